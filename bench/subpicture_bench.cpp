// SPDX-License-Identifier: MIT
// The sub-picture scan (zurudovoru_spu_*) of a long title against a plain
// pread loop over the same blocks of the same image, in the same run; and
// the scan's allocations for a short and a long title.
//
// The title: 12 cells of 50 VOBUs of 64 blocks (38,400 blocks, 75 MiB),
// each VOBU a navigation pack, one sub-picture unit of one of four
// streams (one in three forced; far more units than a film has) and 62
// video packs, on a UDF image file opened as a player opens one. The scan
// reads every block through the stream demultiplexer (which passes over
// the packs of one video packet and splits the others to their headers)
// and reassembles the units; the pread loop reads the image's blocks of
// the title objects in 256-block steps, as the demultiplexer's reads go.
// The page cache is warm after the first pass, so the ratio (scan / pread
// throughput, medians of alternated runs) shows what the scan adds. Goal:
// at least 0.9; about 0.85 once the video packs were passed over (0.74
// before), the rest mostly the reader's copies.
//
// Memory: the scan allocates what it needs when it opens, and nothing
// per block or per unit; printed are the allocations and the largest
// request of a scan of one cell and of all twelve.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/alloc.hpp"
#include "support/pes_pack.hpp"
#include "support/spu_disc.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/subpicture.h"

namespace {

constexpr int kCells = 12;
constexpr int kVobus = 50;
constexpr int kBlocks = 64;
constexpr int32_t kChunk = 256;

// A disc of `cells` cells.
zuru_test::SpuDisc long_disc(int cells) {
  zuru_test::SpuDisc d;
  std::vector<size_t> laid;
  for (int c = 0; c < cells; ++c)
    laid.push_back(d.title.layout.add_cell(1, static_cast<uint8_t>(c + 1), kVobus, kBlocks));
  d.title.pgcs.push_back(zuru_test::PgcSpec{laid, {1}});
  d.title.titles.push_back(zuru_test::TitleSpec{});
  d.streams = {{"en", 1, 0}, {"fr", 1, 1}, {"de", 1, 2}, {"es", 9, 3}};
  zuru_test::SpuSpec normal, forced;
  normal.width = 400;
  normal.height = 40;
  forced = normal;
  forced.forced = true;
  const std::vector<uint8_t> units[2] = {zuru_test::spu_unit(normal), zuru_test::spu_unit(forced)};
  zuru_test::PesSpec video;
  video.stream_id = 0xE0;
  video.pts = 0;
  video.payload.assign(2048 - 14 - 6 - 3 - 5, 0x5a);
  const std::vector<uint8_t> video_pack = zuru_test::data_pack(0, {video});
  int n = 0;
  for (size_t c = 0; c < laid.size(); ++c) {
    const std::vector<uint32_t> blocks = d.data_blocks(laid[c]);
    for (size_t b = 0; b < blocks.size(); ++b) {
      if (b % (kBlocks - 1) == 0) {
        const uint64_t pts = 90000 * c + 900 * (b / (kBlocks - 1));
        d.put_unit(n % 4, pts, units[n % 3 == 0 ? 1 : 0], {blocks[b]});
        ++n;
      } else {
        d.put_pack(blocks[b], video_pack);
      }
    }
  }
  return d;
}

struct Fixture {
  zuru_test::TempDir dir;
  std::string iso;
  uint32_t first = 0, blocks = 0; // the title objects in the image
  dvd_disc_t *disc = nullptr;
  zurudovoru_catalog_t *cat = nullptr;
  int fd = -1;

  explicit Fixture(int cells) {
    const zuru_test::SpuDisc d = long_disc(cells);
    zuru_test::UdfImage img;
    zuru_test::add_info(img, 0, zuru_test::InfoPair(d.title.manager_ifo()));
    zuru_test::add_info(img, 1, zuru_test::InfoPair(d.title_set_ifo()));
    img.add_file("/VIDEO_TS/VTS_01_1.VOB", d.vob());
    iso = dir.write("long.iso", img.build());
    first = img.file_block("/VIDEO_TS/VTS_01_1.VOB");
    blocks = d.title.layout.blocks();
    disc = DVDOpen(iso.c_str());
    if (disc == nullptr || zurudovoru_catalog_open(disc, &cat) != ZURUDOVORU_OK)
      std::abort();
    fd = ::open(iso.c_str(), O_RDONLY);
    if (fd < 0)
      std::abort();
  }
  ~Fixture() {
    ::close(fd);
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  }
};

Fixture &fixture() {
  static Fixture f(kCells);
  return f;
}

// Units found by one scan; -1 on failure.
int64_t scan(Fixture &f) {
  zurudovoru_spu_t *d = nullptr;
  if (zurudovoru_spu_open(f.disc, f.cat, 1, nullptr, &d) != ZURUDOVORU_OK)
    return -1;
  const zurudovoru_spu_unit_t *u = nullptr;
  int64_t units = 0, forced = 0;
  int r;
  while ((r = zurudovoru_spu_next(d, &u)) == 1) {
    ++units;
    forced += zurudovoru_spu_unit_forced(u);
  }
  benchmark::DoNotOptimize(forced);
  zurudovoru_spu_close(d);
  return r == 0 ? units : -1;
}

void BM_pread(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<uint8_t> buf(size_t{kChunk} * DVD_BLOCK_LEN);
  for (auto _ : state) {
    for (uint32_t b = 0; b < f.blocks; b += kChunk) {
      const uint32_t n = std::min<uint32_t>(f.blocks - b, kChunk);
      const size_t want = size_t{n} * DVD_BLOCK_LEN;
      if (::pread(f.fd, buf.data(), want, static_cast<off_t>(f.first + b) * DVD_BLOCK_LEN) !=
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

void BM_scan(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state) {
    if (scan(f) != int64_t{kCells} * kVobus) {
      state.SkipWithError("units missing");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{f.blocks} * DVD_BLOCK_LEN);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (!r.error_occurred && it != r.counters.end() && r.run_type == Run::RT_Iteration)
        rates_[r.run_name.function_name].push_back(it->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double raw = rate("pread"), lib = rate("scan");
    if (raw > 0 && lib > 0)
      std::printf("\nThroughput ratio (sub-picture scan / pread): %.3f (goal >= 0.9)\n", lib / raw);
  }

private:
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

// The allocations of one scan (open to close) of a title of `cells` cells.
void print_allocations(int cells) {
  Fixture f(cells);
  zuru::testing::reset_counts();
  zuru::testing::reset_largest_request();
  const int64_t units = scan(f);
  std::printf("scan of %2d cells (%6u blocks, %5lld units): %llu allocations, largest %zu bytes\n",
              cells, f.blocks, static_cast<long long>(units),
              static_cast<unsigned long long>(zuru::testing::allocation_count()),
              zuru::testing::largest_request());
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  print_allocations(1);
  print_allocations(kCells);
  fixture();
  for (int i = 0; i < 5; ++i) {
    benchmark::RegisterBenchmark("pread", BM_pread)->MinTime(0.3);
    benchmark::RegisterBenchmark("scan", BM_scan)->MinTime(0.3);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
