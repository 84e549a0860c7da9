// SPDX-License-Identifier: MIT
// ifoOpen of every title set of a disc, against the number of sets.
//
// A disc of N title sets holds 3 N + 3 files in VIDEO_TS, and every
// information file is found by name there. If a lookup costs time in the
// number of names, opening every set costs time in N squared; the figure
// to watch is the time per set as N grows (10, 33, 99): flat is linear.
//
// Each iteration opens the disc afresh from an in-memory UDF image (the
// caches cold, as a program meets a new disc) and opens the manager and
// every title set. The manager is the sample's with its count of title sets
// changed; every set is the sample's title set information file.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_read.h"

namespace {

void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

std::vector<uint8_t> sample_file(const char *name) {
  return zuru_test::read_file(zuru_test::sample_path(std::string("sample/VIDEO_TS/") + name));
}

std::vector<uint8_t> disc_of(int sets) {
  zuru_test::UdfImage img;
  std::vector<uint8_t> vmg = sample_file("VIDEO_TS.IFO");
  vmg[0x3e] = static_cast<uint8_t>(sets >> 8); // vmg_nr_of_title_sets
  vmg[0x3f] = static_cast<uint8_t>(sets);
  img.add_file("/VIDEO_TS/VIDEO_TS.IFO", vmg);
  img.add_file("/VIDEO_TS/VIDEO_TS.BUP", vmg);
  img.add_file("/VIDEO_TS/VIDEO_TS.VOB", std::vector<uint8_t>(2048, 0));
  const std::vector<uint8_t> vts = sample_file("VTS_01_0.IFO");
  for (int t = 1; t <= sets; ++t) {
    char name[40];
    std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02d_0.IFO", t);
    img.add_file(name, vts);
    std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02d_0.BUP", t);
    img.add_file(name, vts);
    std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02d_1.VOB", t);
    img.add_file(name, std::vector<uint8_t>(2048, 0));
  }
  return img.build();
}

void BM_IfoOpenEverySet(benchmark::State &state) {
  const int sets = static_cast<int>(state.range(0));
  zuru_test::MemoryStream s(disc_of(sets));
  for (auto _ : state) {
    dvd_disc_t *disc = DVDOpenStream2(s.priv(), &kQuiet, s.cb());
    int opened = 0;
    for (int t = 0; t <= sets; ++t) {
      ifo_info_t *ifo = ifoOpen(disc, t);
      opened += ifo != nullptr;
      ifoClose(ifo);
    }
    DVDClose(disc);
    if (opened != sets + 1)
      state.SkipWithError("an information file did not open");
  }
  // Microseconds per information file opened (shown with an "s" suffix:
  // the library prints an inverted rate as seconds).
  state.counters["us_per_file"] = benchmark::Counter(static_cast<double>(sets + 1) * 1e-6,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_IfoOpenEverySet)->Arg(10)->Arg(33)->Arg(99)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
