// SPDX-License-Identifier: MIT
// Reading a title PGCIT whose search pointers name thousands of distinct
// chains, the worst case for finding which pointers share a chain.
//
// A disc may declare up to 65535 pointers. Which earlier pointer names the
// same chain is found through a sort, so the work grows with the number of
// chains read rather than with its square. The baseline is the same read
// with a tenth of the pointers, measured in the same run: the ratio of the
// two should stay near 10 (a pairwise search would make it near 100). At
// the end the ratio is printed.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "support/ifo_chains_builder.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_read.h"

namespace {

// The tables declare more chains than a disc should (a check says so on
// every read): keep the log quiet.
void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

struct Fixture {
  zuru_test::TempDir dir;
  dvd_disc_t *disc = nullptr;
  ifo_info_t *ifo = nullptr;
  explicit Fixture(size_t chains) {
    zuru_test::TitleSetTables t;
    t.pgcit = zuru_test::Pgcit{};
    t.pgcit->chains.assign(chains, zuru_test::Pgc{});
    t.pgcit->srp.clear();
    for (size_t i = 0; i < chains; ++i) {
      zuru_test::PgciSrp s;
      s.chain = i;
      t.pgcit->srp.push_back(s);
    }
    t.mat.vts_last_sector = 0x00ffffff; // room for the large table
    zuru_test::write_info(dir, 1, zuru_test::InfoPair(t.file()));
    dir.mkdir("VIDEO_TS");
    disc = DVDOpen2(nullptr, &kQuiet, dir.path().c_str());
    ifo = disc != nullptr ? ifoOpenVTSI(disc, 1) : nullptr;
  }
  ~Fixture() {
    ifoClose(ifo);
    DVDClose(disc);
  }
};

std::map<int64_t, double> g_seconds;

void BM_ReadPgcit(benchmark::State &state) {
  Fixture f(static_cast<size_t>(state.range(0)));
  if (f.ifo == nullptr) {
    state.SkipWithError("cannot open the built title set");
    return;
  }
  for (auto _ : state) {
    int ok = ifoRead_PGCIT(f.ifo);
    benchmark::DoNotOptimize(ok);
    if (ok != 1 || f.ifo->vts_pgcit->nr_of_pgci_srp != state.range(0))
      state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPgcit)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);

// Records each run's time per iteration for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        g_seconds[r.benchmark_name().find("60000") != std::string::npos ? 60000 : 6000] =
            r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_seconds.count(6000) != 0 && g_seconds.count(60000) != 0)
    std::printf("60000 chains / 6000 chains: %.1fx (linear: 10x)\n",
                g_seconds[60000] / g_seconds[6000]);
  benchmark::Shutdown();
  return 0;
}
