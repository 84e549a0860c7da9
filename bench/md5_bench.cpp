// SPDX-License-Identifier: MIT
// MD5 throughput over 64 MiB in memory, beside the cost of the disc
// identifier of the sample disc (directory tree and image). The baseline is
// one pass over the same buffer summing 64-bit words (memory bandwidth), so
// MD5's figure reads as a ratio to what merely touching the bytes costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/md5.hpp"
#include "zurudovoru/disc.h"

namespace {

constexpr size_t kBytes = 64u << 20;

const std::vector<uint8_t> &buffer() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(kBytes);
    uint32_t x = 12345;
    for (auto &b : v) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return v;
  }();
  return data;
}

void BM_Baseline_Sum64(benchmark::State &state) {
  const auto &data = buffer();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (size_t k = 0; k < kBytes; k += 8) {
      uint64_t w;
      std::memcpy(&w, data.data() + k, 8);
      sum += w;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_Baseline_Sum64)->Unit(benchmark::kMillisecond);

void BM_Md5_64MiB(benchmark::State &state) {
  const auto &data = buffer();
  uint8_t digest[16];
  for (auto _ : state) {
    zuru::md5(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_Md5_64MiB)->Unit(benchmark::kMillisecond);

// The identifier of the sample: opening the manager IFO with every table,
// then reading and hashing VIDEO_TS.IFO and VTS_01_0.IFO (24 KiB).
void disc_id(benchmark::State &state, const char *rel) {
  const std::string path = std::string(ZURU_TEST_DATA) + "/" + rel;
  dvd_disc_t *disc = DVDOpen(path.c_str());
  if (disc == nullptr) {
    state.SkipWithError("cannot open the sample disc");
    return;
  }
  unsigned char id[16];
  for (auto _ : state) {
    if (DVDDiscID(disc, id) != 0) {
      state.SkipWithError("DVDDiscID failed");
      break;
    }
    benchmark::DoNotOptimize(id);
  }
  DVDClose(disc);
}

void BM_DiscId_SampleTree(benchmark::State &state) { disc_id(state, "sample"); }
void BM_DiscId_SampleImage(benchmark::State &state) { disc_id(state, "sample.iso"); }
BENCHMARK(BM_DiscId_SampleTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscId_SampleImage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
