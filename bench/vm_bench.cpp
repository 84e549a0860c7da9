// SPDX-License-Identifier: MIT
// A player's run to the first title, against the catalogue's build and
// against opening the information files it reads.
//
// The run opens the manager and the title sets it reaches (ifoOpen) and
// then follows the commands. Two baselines are measured in the same run:
// the catalogue's build (zurudovoru_catalog_open, which opens every
// information file and runs the commands itself over them; goal: a ratio
// of at most 1), and ifoOpen of the files the run reads, which says what
// the commands, menus and trace cost on top of reading the tables.
// Two discs: the bundled sample (first play jumps to title 1) and a
// builder disc of 99 titles in one title set whose first play goes
// through the manager's title menu, where the highlighted button starts
// title 99. At the end the ratios are printed.
#include <benchmark/benchmark.h>

#include "times_reporter.hpp"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include "support/command_disc.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.h"

namespace {

void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

struct Disc {
  zuru_test::TempDir dir;
  dvd_disc_t *disc = nullptr;
  int expected_title = 0;
  ~Disc() { DVDClose(disc); }
};

Disc &sample() {
  static Disc d;
  if (d.disc == nullptr) {
    d.disc = DVDOpen2(nullptr, &kQuiet, zuru_test::sample_path("sample.iso").c_str());
    d.expected_title = 1;
  }
  return d;
}

Disc &ninety_nine() {
  static Disc d;
  if (d.disc == nullptr) {
    using namespace zuru_test;
    CommandDisc c;
    c.first_play->pre = {cmd("71 00 00 00 00 63 00 00"), cmd("30 06 00 00 00 42 00 00")};
    ChainPlan menu;
    menu.entry_id = 0x82;
    CellPlan still;
    still.still_time = 255;
    still.menu = MenuPlan{{cmd("30 02 00 00 00 01 00 00"), cmd("30 02 00 00 00 63 00 00")}};
    menu.cells = {still};
    menu.pre = {cmd("56 00 00 00 08 00 00 00")};
    c.vmg_menus = {menu};
    c.title_sets.push_back(TitleSetPlan::plain(99, 600));
    for (ChainPlan &chain : c.title_sets[0].chains)
      chain.cells.assign(20, CellPlan::of(30));
    c.write(d.dir);
    d.disc = DVDOpen2(nullptr, &kQuiet, d.dir.path().c_str());
    d.expected_title = 99;
  }
  return d;
}

Disc &disc_of(const benchmark::State &state) {
  return state.range(0) == 0 ? sample() : ninety_nine();
}

void BM_PlayToFirstTitle(benchmark::State &state) {
  Disc &d = disc_of(state);
  for (auto _ : state) {
    zurudovoru_play_t *p = zurudovoru_play(d.disc, nullptr);
    const zurudovoru_played_title_t *t = zurudovoru_play_title(p, 0);
    if (zurudovoru_played_title_number(t) != d.expected_title)
      state.SkipWithError("the run did not reach the expected title");
    zurudovoru_play_free(p);
  }
}

// The files the run reads: the manager and title set 1.
void BM_OpenItsInformationFiles(benchmark::State &state) {
  Disc &d = disc_of(state);
  for (auto _ : state) {
    ifo_info_t *vmg = ifoOpen(d.disc, 0);
    ifo_info_t *vts = ifoOpen(d.disc, 1);
    if (vmg == nullptr || vts == nullptr)
      state.SkipWithError("cannot open the information files");
    ifoClose(vts);
    ifoClose(vmg);
  }
}

void BM_CatalogueBuild(benchmark::State &state) {
  Disc &d = disc_of(state);
  for (auto _ : state) {
    zurudovoru_catalog_t *cat = nullptr;
    if (zurudovoru_catalog_open(d.disc, &cat) != ZURUDOVORU_OK ||
        zurudovoru_catalog_main_title(cat) != d.expected_title)
      state.SkipWithError("the catalogue does not rank the first-played title first");
    zurudovoru_catalog_close(cat);
  }
}

BENCHMARK(BM_CatalogueBuild)->Arg(0)->Arg(99)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenItsInformationFiles)->Arg(0)->Arg(99)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayToFirstTitle)->Arg(0)->Arg(99)->Unit(benchmark::kMicrosecond);

std::map<std::string, double> g_time;

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  zuru_bench::TimesReporter reporter(g_time);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char *arg : {"0", "99"}) {
    const std::string play = std::string("BM_PlayToFirstTitle/") + arg;
    const std::string open = std::string("BM_OpenItsInformationFiles/") + arg;
    const std::string build = std::string("BM_CatalogueBuild/") + arg;
    const char *name = arg[0] == '0' ? "sample" : "99 titles";
    if (g_time.count(play) != 0 && g_time.count(build) != 0)
      std::printf("%s: run to the first title / catalogue build: %.2f\n", name,
                  g_time[play] / g_time[build]);
    if (g_time.count(play) != 0 && g_time.count(open) != 0)
      std::printf("%s: run to the first title / ifoOpen of its files: %.2f\n", name,
                  g_time[play] / g_time[open]);
  }
  benchmark::Shutdown();
  return 0;
}
