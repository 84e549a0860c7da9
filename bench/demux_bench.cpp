// SPDX-License-Identifier: MIT
// The demultiplexer's throughput against the title reader and a plain
// pread loop over the same bytes, in the same run.
//
// The title is the bundled sample's objects repeated 100 times (136 MiB)
// in a directory tree, played as one cell. Each iteration splits the whole
// title into its packets (every packet, each payload's first and last
// byte touched; or only the AC-3 sub-stream 0x80), reads it through the
// title reader in 1 MiB calls, or reads the same file with pread in 1 MiB
// steps. The page cache is warm after the first pass. Printed at the end:
// each against pread, the medians of alternated runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "demux/demux.hpp"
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
  zuru::catalog::Title title; // one cell over the whole file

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
    zuru::catalog::PlayCell *c = title.cells.push();
    if (disc == nullptr || fd < 0 || c == nullptr)
      std::abort();
    c->title_set = 1;
    c->first_sector = 0;
    c->last_sector = blocks - 1;
    c->rate = zuru::catalog::kRatePal;
    c->frames = 25 * 60;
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

// Every packet (substream < 0) or only AC-3 stream 0's.
void demux(benchmark::State &state, int substream) {
  Fixture &f = fixture();
  for (auto _ : state) {
    zuru::demux::Demuxer *d = nullptr;
    if (zuru::demux::Demuxer::open_title(f.disc, f.title, {}, &d) != 0) {
      state.SkipWithError("open");
      return;
    }
    if (substream >= 0)
      d->select(0xBD, substream);
    zuru::demux::Packet p;
    uint64_t packets = 0, sum = 0;
    while (d->next(&p) == 1) {
      ++packets;
      if (p.payload_size > 0)
        sum += p.payload[0] + p.payload[p.payload_size - 1];
    }
    const uint64_t read = d->reader().blocks_read();
    zuru::demux::Demuxer::destroy(d);
    benchmark::DoNotOptimize(sum);
    if (read != f.blocks || packets == 0) {
      state.SkipWithError("short title");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{f.blocks} * DVD_BLOCK_LEN);
}

void BM_demux_all(benchmark::State &state) { demux(state, -1); }
void BM_demux_ac3(benchmark::State &state) { demux(state, 0x80); }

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
    const double raw = rate("pread");
    if (raw <= 0)
      return;
    std::printf("\nThroughput ratios to pread (%d blocks per call):\n", kChunk);
    for (const char *name : {"reader", "demux_all", "demux_ac3"})
      std::printf("  %-10s %.3f\n", name, rate(name) / raw);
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
  // Alternated, so that load from elsewhere on the machine hits all alike.
  for (int i = 0; i < 5; ++i) {
    benchmark::RegisterBenchmark("pread", BM_pread)->MinTime(0.3);
    benchmark::RegisterBenchmark("reader", BM_reader)->MinTime(0.3);
    benchmark::RegisterBenchmark("demux_all", BM_demux_all)->MinTime(0.3);
    benchmark::RegisterBenchmark("demux_ac3", BM_demux_ac3)->MinTime(0.3);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
