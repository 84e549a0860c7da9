// SPDX-License-Identifier: MIT
// The title reader's throughput against a plain pread loop over the same
// bytes, in the same run.
//
// The title is the bundled sample's, made 100 times as long: its title
// objects repeated 100 times (136 MiB) in a directory tree, read as one
// stretch of cells. Each iteration copies the whole title through the
// reader into a 1 MiB buffer (512 blocks per call, as the inspector's copy
// does), or reads the same file with pread in the same 1 MiB steps. The
// page cache is warm after the first pass, so the ratio shows what the
// reader adds per call. Printed at the end: reader / pread, the
// medians of alternated runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "reader/reader.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/disc.h"

namespace {

constexpr int kRepeat = 100;
constexpr int32_t kChunk = 512;

struct Fixture {
  zuru_test::TempDir dir;
  std::string vob;
  uint32_t blocks = 0;
  dvd_disc_t *disc = nullptr;
  int fd = -1;

  Fixture() {
    std::vector<uint8_t> one =
        zuru_test::read_file(zuru_test::sample_path("sample/VIDEO_TS/VTS_01_1.VOB"));
    if (one.empty())
      std::abort();
    std::vector<uint8_t> all;
    all.reserve(one.size() * kRepeat);
    for (int i = 0; i < kRepeat; ++i)
      all.insert(all.end(), one.begin(), one.end());
    for (const char *f : {"VIDEO_TS.IFO", "VTS_01_0.IFO"})
      dir.write(std::string("VIDEO_TS/") + f,
                zuru_test::read_file(zuru_test::sample_path(std::string("sample/VIDEO_TS/") + f)));
    vob = dir.write("VIDEO_TS/VTS_01_1.VOB", all);
    blocks = static_cast<uint32_t>(all.size() / DVD_BLOCK_LEN);
    disc = DVDOpen(dir.path().c_str());
    fd = ::open(vob.c_str(), O_RDONLY);
    if (disc == nullptr || fd < 0)
      std::abort();
  }
  ~Fixture() {
    ::close(fd);
    DVDClose(disc);
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_pread(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<uint8_t> buf(size_t{kChunk} * DVD_BLOCK_LEN);
  for (auto _ : state) {
    for (uint32_t b = 0; b < f.blocks; b += kChunk) {
      uint32_t n = f.blocks - b < uint32_t{kChunk} ? f.blocks - b : uint32_t{kChunk};
      size_t want = size_t{n} * DVD_BLOCK_LEN;
      if (::pread(f.fd, buf.data(), want, static_cast<off_t>(b) * DVD_BLOCK_LEN) !=
          static_cast<ssize_t>(want)) {
        state.SkipWithError("short read");
        return;
      }
      benchmark::DoNotOptimize(buf.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{f.blocks} * DVD_BLOCK_LEN);
}

void BM_reader(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<uint8_t> buf(size_t{kChunk} * DVD_BLOCK_LEN);
  for (auto _ : state) {
    zuru::reader::Plan plan;
    zuru::reader::Entry e;
    e.title_set = 1;
    e.first = 0;
    e.last = f.blocks - 1;
    plan.push(e);
    zuru::reader::Reader *r = zuru::reader::Reader::create(f.disc, std::move(plan), {});
    uint64_t got = 0;
    for (int32_t n; (n = r->read(buf.data(), kChunk)) > 0;) {
      got += static_cast<uint64_t>(n);
      benchmark::DoNotOptimize(buf.data());
    }
    zuru::reader::Reader::destroy(r);
    if (got != f.blocks) {
      state.SkipWithError("short title");
      return;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{f.blocks} * DVD_BLOCK_LEN);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (r.error_occurred || it == r.counters.end())
        continue;
      if (r.run_type == Run::RT_Iteration)
        rates_[r.run_name.function_name].push_back(it->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double raw = rate("pread"), lib = rate("reader");
    if (raw > 0 && lib > 0)
      std::printf("\nThroughput ratio (title reader / pread, %d blocks per call): %.3f\n", kChunk,
                  lib / raw);
  }

private:
  // The median of the alternated runs.
  double rate(const std::string &name) const {
    auto it = rates_.find(name);
    if (it == rates_.end() || it->second.empty())
      return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> rates_;
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  fixture();
  // Alternated, so that load from elsewhere on the machine hits both alike.
  for (int i = 0; i < 5; ++i) {
    benchmark::RegisterBenchmark("pread", BM_pread)->MinTime(0.3);
    benchmark::RegisterBenchmark("reader", BM_reader)->MinTime(0.3);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
