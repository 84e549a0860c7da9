// SPDX-License-Identifier: MIT
// The inspector's pictures, `map` and `graph`, on builder discs: each
// picture is compared whole with the one kept under tests/tools/pictures/
// (ZURU_UPDATE_PICTURES=1 rewrites them after a deliberate change; look at
// the new ones before committing them).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/catalog_disc.hpp"
#include "support/command_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

using zuru_test::cell;
using zuru_test::ChainPlan;
using zuru_test::CommandDisc;
using zuru_test::hmsf;
using zuru_test::MenuPlan;
using zuru_test::Ptt;
using zuru_test::TempDir;
using zuru_test::TitleSetPlan;
using zuru_test::VideoDisc;
using zuru_test::VideoTitleSet;

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the inspector through the shell with `args` (paths here hold no
// shell specials); returns its exit status, standard error in *err.
int inspector(const std::string &args, const TempDir &dir, std::string *err = nullptr,
              const std::string &env = "") {
  const std::string err_file = dir.at("stderr.txt");
  const std::string cmd = env + " " + ZURU_CLI_PATH + " " + args + " 2>" + err_file;
  const int st = std::system(cmd.c_str());
  if (err != nullptr)
    *err = slurp(err_file);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string image_of(const VideoDisc &d, const TempDir &dir, const std::string &volume = "") {
  zuru_test::UdfImage img;
  if (!volume.empty())
    img.volume_id = volume;
  d.add_to(img);
  return dir.write("disc.iso", img.build());
}

VideoDisc angle_disc() {
  std::vector<zuru_test::CellPlayback> cells = {cell(0, 999, hmsf(0, 0, 10))};
  for (unsigned mode = 1; mode <= 3; ++mode) {
    auto c = cell(1000 * mode, 1000 * mode + 999, hmsf(0, 0, 20));
    c.block_mode = mode;
    c.block_type = 1;
    c.seamless_angle = 1;
    c.interleaved = 1;
    cells.push_back(c);
  }
  cells.push_back(cell(4000, 4999, hmsf(0, 0, 10)));
  VideoDisc d = VideoDisc::of({VideoTitleSet::of({zuru_test::chain(cells, {1, 2, 5})},
                                                 {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}}, 6000)});
  d.manager.tt_srpt->titles[0].nr_of_angles = 3;
  return d;
}

// Title 2 is the feature; title 1 plays its cells shuffled, title 3 plays
// them twice over, and a chain no title reaches holds a cell of its own.
VideoDisc decoy_disc() {
  auto pool = [](std::vector<uint32_t> order) {
    std::vector<zuru_test::CellPlayback> v;
    for (uint32_t i : order)
      v.push_back(cell(30000 * (i - 1), 30000 * i - 1, hmsf(0, 2, 0)));
    return v;
  };
  auto parts = [](uint16_t pgcn, uint16_t programs) {
    std::vector<Ptt> p;
    for (uint16_t k = 1; k <= programs; ++k)
      p.push_back(Ptt{pgcn, k});
    return p;
  };
  std::vector<zuru_test::Pgc> chains = {zuru_test::chain(pool({3, 1, 2, 4})),
                                        zuru_test::chain(pool({1, 2, 3, 4})),
                                        zuru_test::chain(pool({1, 2, 3, 4, 1, 2, 3, 4})),
                                        zuru_test::chain({cell(120000, 149999, hmsf(0, 1, 0))})};
  return VideoDisc::of(
      {VideoTitleSet::of(std::move(chains), {parts(1, 4), parts(2, 4), parts(3, 8)}, 150000)});
}

zuru_test::Command hex(const char *s) { return zuru_test::cmd(s); }

// First play jumps to the title menu; its buttons lead to both titles and
// to the title set's root menu, whose buttons return and lead on to its
// audio menu (LinkNextPGC), which goes back up (LinkGoUpPGC). Title 1 calls
// the title menu when it ends. A second menu language has a code of
// XML and DOT specials.
CommandDisc menu_disc() {
  CommandDisc d;
  d.first_play->pre = {hex("30 06 00 00 00 42 00 00")}; // JumpSS VMGM title
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.cells[0].seconds = 10;
  menu.cells[0].menu = MenuPlan{{hex("30 02 00 00 00 01 00 00"), hex("30 02 00 00 00 02 00 00"),
                                 hex("30 06 00 01 01 83 00 00")}};
  d.vmg_menus = {menu};
  zuru_test::MenuUnitPlan other;
  other.language = 0x223C; // '"' '<'
  other.menus = {menu};
  d.more_vmg_menu_units = {other};
  d.title_sets.push_back(TitleSetPlan::plain(2, 60));
  d.title_sets[0].chains[0].post = {hex("30 08 00 00 00 42 00 00")}; // CallSS VMGM title
  ChainPlan root;
  root.entry_id = 0x83;
  root.cells[0].menu = MenuPlan{{hex("30 06 00 00 00 42 00 00"), hex("20 01 00 00 00 00 00 0A")}};
  root.next_pgc = 2; // LinkNextPGC: the audio menu, which goes up again
  ChainPlan audio;
  audio.entry_id = 0x85;
  audio.goup_pgc = 1;
  audio.cells[0].menu = MenuPlan{{hex("20 01 00 00 00 00 00 0C")}};
  d.title_sets[0].menus = {root, audio};
  return d;
}

struct PictureDisc {
  const char *name;
  std::function<std::string(const TempDir &)> write; // the DISC argument
};

const PictureDisc kDiscs[] = {
    {"one_title", [](const TempDir &t) { return image_of(VideoDisc::simple(1, 3, 10), t); }},
    {"angles", [](const TempDir &t) { return image_of(angle_disc(), t); }},
    {"decoys", [](const TempDir &t) { return image_of(decoy_disc(), t); }},
    {"menus",
     [](const TempDir &t) {
       menu_disc().write(t);
       return t.path();
     }},
    {"hostile_name",
     [](const TempDir &t) { return image_of(VideoDisc::simple(1, 1, 10), t, "<b>&\"'\\\x01"); }},
};

class Pictures : public ::testing::TestWithParam<PictureDisc> {};

TEST_P(Pictures, MatchTheKeptPictures) {
  TempDir dir;
  const std::string disc = GetParam().write(dir);
  const bool update = std::getenv("ZURU_UPDATE_PICTURES") != nullptr;
  for (const char *kind : {"map", "graph"}) {
    const std::string file = dir.at(std::string("out.") + kind);
    std::string err;
    ASSERT_EQ(inspector(std::string(kind) + " " + disc + " -o " + file, dir, &err), 0) << err;
    const std::string got = slurp(file);
    // The same disc gives the same bytes.
    ASSERT_EQ(inspector(std::string(kind) + " " + disc + " -o " + file + ".again", dir), 0);
    EXPECT_EQ(slurp(file + ".again"), got) << kind;
    const std::string kept = std::string(ZURU_PICTURES_DIR) + "/" + GetParam().name +
                             (std::string(kind) == "map" ? ".svg" : ".dot");
    if (update) {
      std::ofstream(kept, std::ios::binary) << got;
      continue;
    }
    EXPECT_EQ(got, slurp(kept)) << kind << " of " << GetParam().name << " differs from " << kept;
  }
}

INSTANTIATE_TEST_SUITE_P(Discs, Pictures, ::testing::ValuesIn(kDiscs),
                         [](const auto &p) { return std::string(p.param.name); });

// Disc text reaches the pictures only escaped: the volume name is
// "<b>&"'\" and a control byte.
TEST(Pictures, DiscTextIsEscaped) {
  TempDir dir;
  const std::string disc = kDiscs[4].write(dir);
  ASSERT_EQ(inspector("map " + disc + " -o " + dir.at("m.svg"), dir), 0);
  ASSERT_EQ(inspector("graph " + disc + " -o " + dir.at("g.dot"), dir), 0);
  const std::string svg = slurp(dir.at("m.svg")), dot = slurp(dir.at("g.dot"));
  EXPECT_NE(svg.find("Disc map: &lt;b&gt;&amp;&quot;&apos;\\\\\\x01</text>"), std::string::npos)
      << svg.substr(0, 600);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_NE(dot.find("label=\"Navigation: <b>&\\\"'\\\\\\\\\\\\x01\""), std::string::npos)
      << dot.substr(0, 400);
}

// 99 titles of 11 chapters (1,089 cells) in title objects ten times their
// size: every cell is thinner than a pixel, and the bar stays one block
// per pixel at most.
TEST(Pictures, MapOfAThousandCellsAggregates) {
  TempDir dir;
  VideoDisc d = VideoDisc::simple(99, 11, 10);
  d.sets[0].vob_blocks = 99 * 11 * 100 * 10;
  const std::string disc = image_of(d, dir);
  std::string err;
  ASSERT_EQ(inspector("map " + disc + " -o " + dir.at("m.svg"), dir, &err), 0) << err;
  const std::string svg = slurp(dir.at("m.svg"));
  const size_t bar = svg.find("VTS_01: title video objects, 1089000 sectors, 1089 cells");
  ASSERT_NE(bar, std::string::npos);
  const size_t legend = svg.find(">Legend<", bar);
  ASSERT_NE(legend, std::string::npos);
  size_t rects = 0;
  for (size_t at = svg.find("<rect", bar); at < legend; at = svg.find("<rect", at + 1))
    ++rects;
  EXPECT_LE(rects, 1001u); // the background and at most one block a pixel
  EXPECT_GE(rects, 90u);
  EXPECT_NE(svg.find("blocks in sectors 0-", bar), std::string::npos);
  EXPECT_NE(svg.find("each thinner than a pixel; the largest: VTS_01_1.VOB"), std::string::npos);
  EXPECT_NE(svg.find(">title 99 0:01:50.000<"), std::string::npos);
}

TEST(Pictures, GraphSvgWithoutGraphvizSaysSo) {
  TempDir dir;
  const std::string disc = kDiscs[0].write(dir);
  std::string err;
  EXPECT_EQ(inspector("graph " + disc + " --format svg -o " + dir.at("g.svg"), dir, &err,
                      "PATH=/nonexistent"),
            1);
  EXPECT_NE(err.find("needs Graphviz's dot on PATH (Debian package graphviz)"), std::string::npos)
      << err;
  // DOT needs nothing beyond the inspector.
  EXPECT_EQ(inspector("graph " + disc + " --format dot -o " + dir.at("g.dot"), dir, &err,
                      "PATH=/nonexistent"),
            0)
      << err;
}

// Failures are one line and exit status 1, for both pictures.
TEST(Pictures, FailuresAreOneLine) {
  TempDir dir;
  const std::string disc = kDiscs[0].write(dir);
  dir.write("bad/VIDEO_TS/VIDEO_TS.IFO", std::string(4096, 'x'));
  dir.write("bad/VIDEO_TS/VIDEO_TS.BUP", std::string(4096, 'x'));
  struct Case {
    std::string args, says;
  } cases[] = {
      {"map " + disc + " -o " + dir.at("no/such/dir/m.svg"), "cannot be created"},
      {"graph " + disc + " -o " + dir.at("no/such/dir/g.dot"), "cannot be created"},
      {"map " + dir.at("bad"), "are both damaged or unreadable"},
      {"graph " + dir.at("bad"), "are both damaged or unreadable"},
      {"map " + dir.at("nothing-here"), "zurudovoru: "},
  };
  for (const Case &c : cases) {
    std::string err;
    EXPECT_EQ(inspector(c.args, dir, &err), 1) << c.args;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << c.args << ": " << err;
  }
}

} // namespace
