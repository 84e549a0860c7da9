// SPDX-License-Identifier: MIT
// The report page of a disc of 99 titles of 99 chapters each (eleven title
// sets of nine titles, each title one chain of 99 one-cell programs) against
// the baseline of the same run: opening the disc and building its catalogue,
// which the page starts from. The page adds the tables of every title's
// chapters and cells, the map, the command listing and the play trace; the
// graph is measured once without Graphviz (PATH emptied: its section then
// says dot is missing) and, where dot is installed, once with it, whose run
// of dot is most of the cost. The image is a file in a temporary folder;
// the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include "times_reporter.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../tools/zurudovoru/inspect.hpp"
#include "../tools/zurudovoru/pictures.hpp"
#include "../tools/zurudovoru/report.hpp"
#include "support/catalog_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr int kSets = 11, kTitlesPerSet = 9, kChapters = 99;

std::map<std::string, double> g_seconds;

const std::string &disc_path() {
  static zuru_test::TempDir dir;
  static const std::string path = [] {
    std::vector<zuru_test::VideoTitleSet> sets;
    for (int s = 0; s < kSets; ++s)
      sets.push_back(zuru_test::VideoDisc::simple(kTitlesPerSet, kChapters, 37).sets[0]);
    return dir.write("big.iso", zuru_test::VideoDisc::of(std::move(sets)).image());
  }();
  return path;
}

void BM_OpenAndCatalogue(benchmark::State &state) {
  for (auto _ : state) {
    inspector::DiscSource src = inspector::open_source(disc_path());
    zurudovoru::Catalog cat = inspector::open_catalog(src);
    benchmark::DoNotOptimize(cat.get());
  }
}
BENCHMARK(BM_OpenAndCatalogue)->Unit(benchmark::kMillisecond);

void report(benchmark::State &state, bool with_dot) {
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  if (!with_dot)
    ::setenv("PATH", "", 1);
  size_t bytes = 0;
  for (auto _ : state) {
    inspector::DiscSource src = inspector::open_source(disc_path());
    zurudovoru::Catalog cat = inspector::open_catalog(src);
    const std::string page = inspector::report_html(src, cat);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  ::setenv("PATH", saved.c_str(), 1);
  state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_Report(benchmark::State &state) { report(state, false); }
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond);

void BM_ReportWithDot(benchmark::State &state) {
  if (!inspector::dot_available()) {
    state.SkipWithError("no Graphviz dot on PATH");
    return;
  }
  report(state, true);
}
BENCHMARK(BM_ReportWithDot)->Unit(benchmark::kMillisecond);

class MedianReporter : public zuru_bench::TimesReporter {
public:
  using TimesReporter::TimesReporter;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        g_seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    TimesReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char **argv) {
  inspector::set_verbose(false);
  std::vector<char *> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=5";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char min_time[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleave, min_time, aggregates});
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianReporter reporter(g_seconds);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double base = g_seconds["BM_OpenAndCatalogue"];
  for (const char *name : {"BM_Report", "BM_ReportWithDot"})
    if (base > 0 && g_seconds[name] > 0)
      std::printf("%s / open and catalogue: %.2fx\n", name, g_seconds[name] / base);
  benchmark::Shutdown();
  return 0;
}
