// SPDX-License-Identifier: MIT
// QuillonBlocks throughput on a large title set against a plain pread loop
// over the same bytes, in the same run.
//
// A 256 MiB title set is written once to a temporary folder (path mode)
// and, for image mode, into a UDF image. Each iteration reads the whole
// file front to back in reads of N blocks; the page cache is warm after the
// first pass, so the figures compare the per-read cost of the library with
// the system calls alone. At the end the ratios of the library to pread and
// to lseek + read are printed per mode and read size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/udf_image.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/udf.h"

namespace {

constexpr int64_t kBlock = DVD_BLOCK_LEN;
constexpr int64_t kFileBlocks = 256 * 1024 * 1024 / kBlock; // 256 MiB

struct Fixture {
  std::string dir;
  std::string vob;          // path mode: <dir>/VIDEO_TS/VTS_01_1.VOB
  std::string image;        // image mode: <dir>/disc.iso
  int64_t image_offset = 0; // byte offset of the title set inside the image
  dvd_disc_t *path_disc = nullptr, *image_disc = nullptr;
  dvd_file_t *path_file = nullptr, *image_file = nullptr;
  int vob_fd = -1, image_fd = -1;

  Fixture() {
    char tmpl[] = "/tmp/zuru-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr)
      std::abort();
    dir = tmpl;
    std::string ts = dir + "/VIDEO_TS";
    ::mkdir(ts.c_str(), 0755);
    vob = ts + "/VTS_01_1.VOB";

    // Distinct bytes per block, so that a wrong offset would show in a
    // checksum; the benchmark itself does not look at them.
    std::vector<uint8_t> data(static_cast<size_t>(kFileBlocks * kBlock));
    for (size_t i = 0; i < data.size(); i += 8)
      std::memcpy(&data[i], &i, 8);
    write_file(vob, data);

    zuru_test::UdfImage img;
    img.add_file("/VIDEO_TS/VTS_01_1.VOB", std::move(data));
    image = dir + "/disc.iso";
    write_file(image, img.build());

    path_disc = DVDOpen(dir.c_str());
    image_disc = DVDOpen(image.c_str());
    path_file = DVDOpenFile(path_disc, 1, DVD_DOMAIN_TITLE_VOBS);
    image_file = DVDOpenFile(image_disc, 1, DVD_DOMAIN_TITLE_VOBS);
    uint32_t size = 0;
    uint32_t first = UDFFindFile(image_disc, "/VIDEO_TS/VTS_01_1.VOB", &size);
    if (path_file == nullptr || image_file == nullptr || first == 0 ||
        size != static_cast<uint32_t>(kFileBlocks * kBlock)) {
      std::fprintf(stderr, "read_bench: cannot open the title set\n");
      std::abort();
    }
    image_offset = static_cast<int64_t>(first) * kBlock;
    vob_fd = ::open(vob.c_str(), O_RDONLY);
    image_fd = ::open(image.c_str(), O_RDONLY);
  }

  ~Fixture() {
    DVDCloseFile(path_file);
    DVDCloseFile(image_file);
    DVDClose(path_disc);
    DVDClose(image_disc);
    ::close(vob_fd);
    ::close(image_fd);
    ::unlink(vob.c_str());
    ::unlink(image.c_str());
    ::rmdir((dir + "/VIDEO_TS").c_str());
    ::rmdir(dir.c_str());
  }

  static void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      std::abort();
    std::fclose(f);
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// One pass over the file per iteration, in reads of `blocks` blocks.
template <typename Read> void pass(benchmark::State &state, Read read) {
  const int32_t blocks = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> buf(static_cast<size_t>(blocks) * kBlock);
  for (auto _ : state) {
    for (int64_t b = 0; b + blocks <= kFileBlocks; b += blocks) {
      if (!read(static_cast<int32_t>(b), blocks, buf.data())) {
        state.SkipWithError("short read");
        return;
      }
      benchmark::DoNotOptimize(buf.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (kFileBlocks / blocks) * blocks * kBlock);
}

bool pread_blocks(int fd, int64_t base, int32_t block, int32_t blocks, uint8_t *buf) {
  size_t want = static_cast<size_t>(blocks) * kBlock;
  return ::pread(fd, buf, want, base + block * kBlock) == static_cast<ssize_t>(want);
}

// The input layer's contract, position then read, as two system calls.
bool seek_read_blocks(int fd, int64_t base, int32_t block, int32_t blocks, uint8_t *buf) {
  size_t want = static_cast<size_t>(blocks) * kBlock;
  off_t at = static_cast<off_t>(base + block * kBlock);
  return ::lseek(fd, at, SEEK_SET) == at && ::read(fd, buf, want) == static_cast<ssize_t>(want);
}

void BM_raw_path(benchmark::State &state) {
  Fixture &f = fixture();
  pass(state,
       [&](int32_t b, int32_t n, uint8_t *buf) { return pread_blocks(f.vob_fd, 0, b, n, buf); });
}
void BM_seekread_path(benchmark::State &state) {
  Fixture &f = fixture();
  pass(state, [&](int32_t b, int32_t n, uint8_t *buf) {
    return seek_read_blocks(f.vob_fd, 0, b, n, buf);
  });
}
void BM_library_path(benchmark::State &state) {
  Fixture &f = fixture();
  pass(state, [&](int32_t b, int32_t n, uint8_t *buf) {
    return QuillonBlocks(f.path_file, b, n, buf) == n;
  });
}
void BM_raw_image(benchmark::State &state) {
  Fixture &f = fixture();
  pass(state, [&](int32_t b, int32_t n, uint8_t *buf) {
    return pread_blocks(f.image_fd, f.image_offset, b, n, buf);
  });
}
void BM_seekread_image(benchmark::State &state) {
  Fixture &f = fixture();
  pass(state, [&](int32_t b, int32_t n, uint8_t *buf) {
    return seek_read_blocks(f.image_fd, f.image_offset, b, n, buf);
  });
}
void BM_library_image(benchmark::State &state) {
  Fixture &f = fixture();
  pass(state, [&](int32_t b, int32_t n, uint8_t *buf) {
    return QuillonBlocks(f.image_file, b, n, buf) == n;
  });
}

// Registered in main, interleaved: for each mode and read size the pread
// baseline, lseek + read (what the input layer does under every read), then
// the library, so that load from elsewhere on the machine hits all three
// alike.
const int kSizes[] = {1, 16, 64, 512};

// Prints the usual table, then library / raw throughput per mode and size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.error_occurred)
        continue;
      auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end())
        continue;
      // With repetitions the median stands for the name; without, the run.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[r.run_name.function_name + "/" + r.run_name.args] = it->second.value;
      else if (r.run_type == Run::RT_Iteration)
        singles_[r.run_name.function_name + "/" + r.run_name.args] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nThroughput ratios (QuillonBlocks / pread, QuillonBlocks / lseek+read):\n");
    for (const char *mode : {"path", "image"})
      for (int n : kSizes) {
        std::string suffix = std::string(mode) + "/" + std::to_string(n);
        double raw = rate("raw_" + suffix), lib = rate("library_" + suffix);
        double seek_read = rate("seekread_" + suffix);
        if (raw > 0 && lib > 0 && seek_read > 0)
          std::printf("  %-5s %3d blocks per read: %.3f  %.3f\n", mode, n, lib / raw,
                      lib / seek_read);
      }
  }

private:
  double rate(const std::string &name) const {
    auto it = medians_.find(name);
    if (it != medians_.end())
      return it->second;
    it = singles_.find(name);
    return it == singles_.end() ? 0 : it->second;
  }
  std::map<std::string, double> medians_, singles_;
};

// The one-block figures again, robust to a busy machine: batches of 512
// one-block reads, pread and QuillonBlocks alternating over the same
// blocks, and each side's fastest batch kept. A batch that other work
// interrupted is slower, never faster, so the minima compare the two
// costs without the load.
void paired_one_block_ratios() {
  Fixture &f = fixture();
  std::vector<uint8_t> buf(kBlock);
  constexpr int kBatch = 512, kRounds = 400;
  const struct {
    const char *mode;
    int fd;
    int64_t base;
    dvd_file_t *file;
  } modes[] = {{"path", f.vob_fd, 0, f.path_file},
               {"image", f.image_fd, f.image_offset, f.image_file}};
  std::printf("\nOne-block reads, fastest of %d alternating batches (QuillonBlocks / pread):\n",
              kRounds);
  for (const auto &m : modes) {
    double best_raw = 1e30, best_lib = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      const int32_t first = (round * kBatch) % static_cast<int32_t>(kFileBlocks - kBatch);
      for (int side = 0; side < 2; ++side) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t b = first; b < first + kBatch; ++b) {
          bool ok = side == 0 ? pread_blocks(m.fd, m.base, b, 1, buf.data())
                              : QuillonBlocks(m.file, b, 1, buf.data()) == 1;
          if (!ok)
            std::abort();
          benchmark::DoNotOptimize(buf.data());
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double &best = side == 0 ? best_raw : best_lib;
        best = s < best ? s : best;
      }
    }
    std::printf("  %-5s %.3f  (%.0f ns vs %.0f ns a read)\n", m.mode, best_raw / best_lib,
                best_lib / kBatch * 1e9, best_raw / kBatch * 1e9);
  }
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  fixture(); // build the files before the first timing
  using Fn = void (*)(benchmark::State &);
  const struct {
    const char *mode;
    Fn raw, seek_read, library;
  } modes[] = {{"path", BM_raw_path, BM_seekread_path, BM_library_path},
               {"image", BM_raw_image, BM_seekread_image, BM_library_image}};
  for (const auto &m : modes)
    for (int n : kSizes) {
      std::string mode = m.mode;
      benchmark::RegisterBenchmark(("raw_" + mode).c_str(), m.raw)->Arg(n)->MinTime(0.5);
      benchmark::RegisterBenchmark(("seekread_" + mode).c_str(), m.seek_read)->Arg(n)->MinTime(0.5);
      benchmark::RegisterBenchmark(("library_" + mode).c_str(), m.library)->Arg(n)->MinTime(0.5);
    }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  paired_one_block_ratios();
  return 0;
}
