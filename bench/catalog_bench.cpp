// SPDX-License-Identifier: MIT
// The catalogue of a disc of 99 titles of 99 chapters each (eleven title
// sets of nine titles, each title one chain of 99 one-cell programs),
// against the baseline of the same run: ifoOpen and ifoClose of every
// information file the catalogue needs (the manager and the eleven title
// sets), which is the least any title lister must do. The catalogue adds
// the walk of every title's parts and cells, the streams, the ranking, the
// copy of the files the disc identifier covers and the look for an audio
// side. Goal: at most 1.5 times the baseline. The identifier itself is
// digested only when asked for: a second pair compares a catalogue whose
// identifier is asked for with the opens plus DVDDiscID, whose MD5 over the
// ten files costs more than the opens themselves. The image is served from
// memory; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include "times_reporter.hpp"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/catalog_disc.hpp"
#include "support/memory_stream.hpp"
#include "zurudovoru/zurudovoru.h"

namespace {

constexpr int kSets = 11, kTitlesPerSet = 9, kChapters = 99;

void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

std::vector<uint8_t> big_disc() {
  std::vector<zuru_test::VideoTitleSet> sets;
  for (int s = 0; s < kSets; ++s) {
    zuru_test::VideoDisc one = zuru_test::VideoDisc::simple(kTitlesPerSet, kChapters, 37);
    sets.push_back(one.sets[0]);
  }
  return zuru_test::VideoDisc::of(std::move(sets)).image();
}

struct Fixture {
  zuru_test::MemoryStream stream{big_disc()};
  dvd_disc_t *disc = nullptr;
  Fixture() { disc = DVDOpenStream2(&stream, &kQuiet, stream.cb()); }
  ~Fixture() { DVDClose(disc); }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

std::map<std::string, double> g_seconds;

void BM_IfoOpenEveryFile(benchmark::State &state) {
  dvd_disc_t *disc = fixture().disc;
  for (auto _ : state) {
    for (int t = 0; t <= kSets; ++t) {
      ifo_info_t *ifo = ifoOpen(disc, t);
      if (ifo == nullptr)
        state.SkipWithError("ifoOpen failed");
      benchmark::DoNotOptimize(ifo);
      ifoClose(ifo);
    }
  }
}
BENCHMARK(BM_IfoOpenEveryFile)->Unit(benchmark::kMillisecond);

// The same opens and the disc identifier, which the catalogue also gives:
// the MD5 of the ten information files it covers is a fixed cost that no
// reuse of the open handles can avoid.
void BM_IfoOpenEveryFileAndDiscId(benchmark::State &state) {
  dvd_disc_t *disc = fixture().disc;
  for (auto _ : state) {
    for (int t = 0; t <= kSets; ++t) {
      ifo_info_t *ifo = ifoOpen(disc, t);
      benchmark::DoNotOptimize(ifo);
      ifoClose(ifo);
    }
    unsigned char id[16];
    if (DVDDiscID(disc, id) != 0)
      state.SkipWithError("DVDDiscID failed");
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_IfoOpenEveryFileAndDiscId)->Unit(benchmark::kMillisecond);

void BM_Catalogue(benchmark::State &state) {
  dvd_disc_t *disc = fixture().disc;
  for (auto _ : state) {
    zurudovoru_catalog_t *cat = nullptr;
    if (zurudovoru_catalog_open(disc, &cat) != ZURUDOVORU_OK ||
        zurudovoru_catalog_title_count(cat) != kSets * kTitlesPerSet ||
        zurudovoru_title_chapter_count(zurudovoru_catalog_title(cat, 98)) != kChapters)
      state.SkipWithError("catalogue failed");
    benchmark::DoNotOptimize(cat);
    zurudovoru_catalog_close(cat);
  }
}
BENCHMARK(BM_Catalogue)->Unit(benchmark::kMillisecond);

// The catalogue of a caller that also asks for the disc identifier, which
// is digested on that first request.
void BM_CatalogueAndDiscId(benchmark::State &state) {
  dvd_disc_t *disc = fixture().disc;
  for (auto _ : state) {
    zurudovoru_catalog_t *cat = nullptr;
    if (zurudovoru_catalog_open(disc, &cat) != ZURUDOVORU_OK ||
        zurudovoru_catalog_disc_id(cat) == nullptr)
      state.SkipWithError("catalogue failed");
    benchmark::DoNotOptimize(cat);
    zurudovoru_catalog_close(cat);
  }
}
BENCHMARK(BM_CatalogueAndDiscId)->Unit(benchmark::kMillisecond);

void BM_CatalogueJson(benchmark::State &state) {
  zurudovoru_catalog_t *cat = nullptr;
  zurudovoru_catalog_open(fixture().disc, &cat);
  for (auto _ : state) {
    char *json = zurudovoru_catalog_json(cat);
    benchmark::DoNotOptimize(json);
    zurudovoru_json_free(json);
  }
  zurudovoru_catalog_close(cat);
}
BENCHMARK(BM_CatalogueJson)->Unit(benchmark::kMillisecond);

// The relations between titles at their dearest: one title set of 99
// titles of 99 cells, each a rotation of the same cells, so that a search
// for play-alls finds a title starting at every cell of every title. The
// baseline: ifoOpen of the manager and the title set.
struct Rotations {
  zuru_test::MemoryStream stream{rotations_disc()};
  dvd_disc_t *disc = nullptr;
  Rotations() { disc = DVDOpenStream2(&stream, &kQuiet, stream.cb()); }
  ~Rotations() { DVDClose(disc); }
  static std::vector<uint8_t> rotations_disc() {
    std::vector<std::vector<zuru_test::PoolCell>> titles;
    for (int t = 0; t < 99; ++t) {
      titles.emplace_back();
      for (int k = 0; k < 99; ++k)
        titles.back().push_back(zuru_test::PoolCell{(t + k) % 99, 600, 0, 0});
    }
    return zuru_test::VideoDisc::of({zuru_test::pool_set(titles)}).image();
  }
};

Rotations &rotations() {
  static Rotations r;
  return r;
}

void BM_IfoOpenRotations(benchmark::State &state) {
  dvd_disc_t *disc = rotations().disc;
  for (auto _ : state) {
    for (int t = 0; t <= 1; ++t) {
      ifo_info_t *ifo = ifoOpen(disc, t);
      if (ifo == nullptr)
        state.SkipWithError("ifoOpen failed");
      benchmark::DoNotOptimize(ifo);
      ifoClose(ifo);
    }
  }
}
BENCHMARK(BM_IfoOpenRotations)->Unit(benchmark::kMillisecond);

void BM_CatalogueRotations(benchmark::State &state) {
  dvd_disc_t *disc = rotations().disc;
  for (auto _ : state) {
    zurudovoru_catalog_t *cat = nullptr;
    if (zurudovoru_catalog_open(disc, &cat) != ZURUDOVORU_OK ||
        zurudovoru_catalog_title_count(cat) != 99)
      state.SkipWithError("catalogue failed");
    benchmark::DoNotOptimize(cat);
    zurudovoru_catalog_close(cat);
  }
}
BENCHMARK(BM_CatalogueRotations)->Unit(benchmark::kMillisecond);

// The machine may be shared (a fuzzing campaign, other builds): each
// benchmark runs as several repetitions interleaved at random with the
// others, so that a change of load hits the baseline and the catalogue
// alike, and the ratios are of medians. Arguments given on the command line
// come after these defaults and override them.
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
  std::vector<char *> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=9";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char min_time[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleave, min_time, aggregates});
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianReporter reporter(g_seconds);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double base = g_seconds["BM_IfoOpenEveryFile"], cat = g_seconds["BM_Catalogue"];
  const double with_id = g_seconds["BM_IfoOpenEveryFileAndDiscId"];
  const double cat_id = g_seconds["BM_CatalogueAndDiscId"];
  if (base > 0 && cat > 0)
    std::printf("catalogue / ifoOpen of every file: %.2fx (goal: at most 1.5x)\n", cat / base);
  if (with_id > 0 && cat_id > 0)
    std::printf("catalogue and its disc id / (ifoOpen of every file + DVDDiscID): %.2fx\n",
                cat_id / with_id);
  const double rot_base = g_seconds["BM_IfoOpenRotations"];
  const double rot_cat = g_seconds["BM_CatalogueRotations"];
  if (rot_base > 0 && rot_cat > 0)
    std::printf("catalogue / ifoOpen, 99 rotations of 99 cells (the relations' dearest): %.2fx\n",
                rot_cat / rot_base);
  benchmark::Shutdown();
  return 0;
}
