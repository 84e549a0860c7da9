// SPDX-License-Identifier: MIT
// The inspector's nav: the navigation packs of a title in playback order
// (across chains, out of disc order, through angle blocks), the block each
// VOBU lies at, and the sample's dumps exactly as they have always read.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/nav_packet.hpp"
#include "support/pes_pack.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"

namespace {

using zuru_test::PgcSpec;
using zuru_test::Ptt;
using zuru_test::TitleDisc;
using zuru_test::TitleSpec;

const std::string kIso = zuru_test::sample_path("sample.iso");
const std::string kTree = zuru_test::sample_path("sample");

std::string golden(const char *name) {
  const std::vector<uint8_t> b = zuru_test::read_file(std::string(ZURU_NAV_DIR) + "/" + name);
  return {b.begin(), b.end()};
}

// The "vobu N: block B, vob V, cell C" part of each summary line.
std::vector<std::string> vobus(const std::string &summary) {
  std::vector<std::string> out;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) {
    const size_t end = line.find(", s_ptm");
    out.push_back(line.substr(0, end));
  }
  return out;
}

// The summary lines a walk over these VOBU starts gives, with the cell
// each belongs to.
std::vector<std::string> expected(const TitleDisc &t, const std::vector<size_t> &cells) {
  const std::vector<uint32_t> &all = t.layout.vobu_starts();
  const std::set<uint32_t> starts(all.begin(), all.end());
  std::vector<std::string> out;
  for (size_t c : cells) {
    const zuru_test::LaidCell &cell = t.layout.cells()[c];
    for (uint32_t b : cell.blocks)
      if (starts.count(b) != 0)
        out.push_back("vobu " + std::to_string(out.size() + 1) + ": block " + std::to_string(b) +
                      ", vob " + std::to_string(cell.vob_id) + ", cell " +
                      std::to_string(cell.cell_id));
  }
  return out;
}

TEST(NavSample, DumpsReadAsTheyAlwaysHave) {
  // The sample's single chain is its whole title: the walk and every dump
  // are byte for byte what nav printed when it walked that chain itself.
  for (const std::string &disc : {kIso, kTree}) {
    Result full = run({"nav", disc, "--title", "1"});
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.out, golden("sample-title1.txt")) << disc;
    EXPECT_EQ(full.err, "");
    Result sum = run({"nav", disc, "--title", "1", "--summary"});
    ASSERT_EQ(sum.status, 0) << sum.err;
    EXPECT_EQ(sum.out, golden("sample-title1-summary.txt")) << disc;
  }
  Result lim = run({"nav", kTree, "--title", "1", "--limit", "1"});
  ASSERT_EQ(lim.status, 0) << lim.err;
  const std::string all = golden("sample-title1.txt");
  EXPECT_EQ(lim.out, all.substr(0, all.find("vobu 2 at block")));
}

TEST(NavSample, ChaptersAreTheirStretchOfTheWalk) {
  // Chapter 2 is the sample's second cell: VOBUs 3 to 5, numbered anew.
  Result r = run({"nav", kIso, "--title", "1", "--chapters", "2", "--summary"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vobus(r.out), (std::vector<std::string>{"vobu 1: block 205, vob 1, cell 2",
                                                    "vobu 2: block 264, vob 1, cell 2",
                                                    "vobu 3: block 325, vob 1, cell 2"}));
}

// The sample's folder with its title objects cut after `blocks` blocks.
void cut_sample(const zuru_test::TempDir &dir, size_t blocks) {
  for (const char *f : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"})
    dir.write(std::string("VIDEO_TS/") + f, zuru_test::read_file(kTree + "/VIDEO_TS/" + f));
  std::vector<uint8_t> vob = zuru_test::read_file(kTree + "/VIDEO_TS/VTS_01_1.VOB");
  vob.resize(blocks * 2048);
  dir.write("VIDEO_TS/VTS_01_1.VOB", vob);
}

uint32_t block_of(const std::string &summary_line) {
  return static_cast<uint32_t>(std::stoul(summary_line.substr(summary_line.find("block ") + 6)));
}

TEST(NavSample, OnlyTheNavigationPacksAreRead) {
  // The objects cut just after the last VOBU's pack: the rest of that VOBU
  // is not on the disc, and the walk does not miss it.
  const std::vector<std::string> all = vobus(golden("sample-title1-summary.txt"));
  zuru_test::TempDir dir;
  cut_sample(dir, block_of(all.back()) + 1);
  Result r = run({"nav", dir.path(), "--title", "1", "--summary"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, golden("sample-title1-summary.txt"));
  EXPECT_EQ(r.err, "");
}

TEST(NavSample, UnreadableBlocksStopTheWalkOrAreSkipped) {
  // The sample with its title objects cut in half: the walk stops at the
  // first pack past the cut, or with --skip-errors goes on past it, lists
  // what it left out and ends with status 3.
  zuru_test::TempDir dir;
  const size_t keep = zuru_test::read_file(kTree + "/VIDEO_TS/VTS_01_1.VOB").size() / 2 / 2048;
  cut_sample(dir, keep);
  std::vector<std::string> before; // the VOBUs whose packs lie before the cut
  uint32_t first_lost = 0;
  for (const std::string &line : vobus(golden("sample-title1-summary.txt")))
    if (block_of(line) < keep)
      before.push_back(line);
    else if (first_lost == 0)
      first_lost = block_of(line);
  ASSERT_FALSE(before.empty());
  ASSERT_NE(first_lost, 0u);

  Result r = run({"nav", dir.path(), "--title", "1", "--summary"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(vobus(r.out), before);
  EXPECT_NE(r.err.find("VTS_01_1.VOB: read error at block " + std::to_string(first_lost)),
            std::string::npos)
      << r.err;

  r = run({"nav", dir.path(), "--title", "1", "--summary", "--skip-errors", "--retries", "0"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(vobus(r.out), before);
  EXPECT_NE(r.err.find("zurudovoru: title 1 walked without "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  VTS_01_1.VOB blocks " + std::to_string(first_lost) + "-"),
            std::string::npos)
      << r.err;
}

// Cells 0-4 of 2 VOBUs each, in disc order. Title 1 plays 3, 1, 4 in one
// chain; title 2's chapters lie in two chains: chain 2 plays 0 and 2,
// chain 3 plays 4.
TitleDisc chains_and_order() {
  TitleDisc t;
  for (uint8_t c = 1; c <= 5; ++c)
    t.layout.add_cell(1, c, 2, 3 + c);
  t.pgcs = {PgcSpec{{3, 1, 4}, {1, 2, 3}}, PgcSpec{{0, 2}, {1, 2}}, PgcSpec{{4}, {1}}};
  t.titles = {TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}},
              TitleSpec{1, {Ptt{2, 1}, Ptt{2, 2}, Ptt{3, 1}}}};
  return t;
}

TEST(NavOrder, TitlesAcrossChainsAndOutOfDiscOrder) {
  const TitleDisc t = chains_and_order();
  zuru_test::TempDir dir;
  const std::string image = dir.write("chains.img", t.image());
  struct Case {
    const char *title, *chapters;
    std::vector<size_t> cells;
  } cases[] = {
      {"1", "", {3, 1, 4}},
      {"1", "2-3", {1, 4}},
      {"2", "", {0, 2, 4}},
      {"2", "3", {4}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string("title ") + k.title + " chapters " + k.chapters);
    std::vector<std::string> args = {"nav", image, "--title", k.title, "--summary"};
    if (*k.chapters != '\0')
      args.insert(args.end(), {"--chapters", k.chapters});
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vobus(r.out), expected(t, k.cells)) << r.out;
  }
}

TEST(NavAngles, EachAngleShowsExactlyItsOwnVobus) {
  struct Case {
    bool interleaved;
    zuru_test::IlvuLinks links;
  } cases[] = {{true, zuru_test::IlvuLinks::next_address},
               {true, zuru_test::IlvuLinks::none},
               {false, zuru_test::IlvuLinks::next_address}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.interleaved ? "interleaved" : "not interleaved");
    TitleDisc t;
    t.layout.add_cell(1, 1, 2);
    t.layout.add_angle_block(1, 2, 3, 3, 2, 3, k.interleaved, k.links);
    t.layout.add_cell(1, 5, 2);
    t.pgcs = {PgcSpec{{0, 1, 2, 3, 4}, {1, 2, 5}}};
    t.titles = {TitleSpec{3, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}}};
    zuru_test::TempDir dir;
    const std::string image = dir.write("angles.img", t.image());
    for (int angle = 1; angle <= 3; ++angle) {
      Result r = run({"nav", image, "--title", "1", "--angle", std::to_string(angle), "--summary"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(vobus(r.out), expected(t, {0, static_cast<size_t>(angle), 4}))
          << "angle " << angle << "\n"
          << r.out;
    }
  }
}

// Sets the address a VOBU's navigation pack gives for itself (PCI and DSI)
// in an image whose title objects start at block `vob`.
void claim_place(std::vector<uint8_t> &image, uint32_t vob, uint32_t at, uint32_t claimed) {
  uint8_t *block = image.data() + (size_t{vob} + at) * 2048;
  zuru_test::NavPacketSpans s;
  ASSERT_TRUE(zuru_test::find_nav_packets(block, 2048, s));
  for (size_t off : {s.pci_offset, s.dsi_offset + 4})
    for (int i = 0; i < 4; ++i)
      block[off + i] = static_cast<uint8_t>(claimed >> (24 - 8 * i));
}

TEST(NavPlaces, PacksThatMisstateTheirAddress) {
  // A pack's own address is not trusted: the block printed is where the
  // reader found the pack, after a jump to another cell of the title as in
  // the middle of a cell.
  const TitleDisc t = chains_and_order();
  uint32_t vob = 0;
  std::vector<uint8_t> image = t.image(&vob);
  const uint32_t first_of_3 = t.layout.cells()[3].first;
  const std::vector<std::string> want = expected(t, {3, 1, 4});
  claim_place(image, vob, first_of_3, 7);
  claim_place(image, vob, t.layout.cells()[1].first, 0x7ffffff0);
  claim_place(image, vob, t.layout.cells()[1].first + 5, first_of_3); // its second VOBU
  zuru_test::TempDir dir;
  const std::string path = dir.write("lies.img", image);
  Result r = run({"nav", path, "--title", "1", "--summary"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vobus(r.out), want);

  // So also where the reader went on at the next unit of an interleaved
  // angle, whose pack misstates its address.
  TitleDisc a;
  a.layout.add_angle_block(1, 1, 2, 2, 1);
  a.pgcs = {PgcSpec{{0, 1}, {1}}};
  a.titles = {TitleSpec{2, {Ptt{1, 1}}}};
  std::vector<uint8_t> img = a.image(&vob);
  const std::vector<std::string> angle2 = expected(a, {1});
  ASSERT_EQ(angle2.size(), 2u);
  const uint32_t second_unit = a.layout.cells()[1].blocks.back() - 3; // 4-block VOBUs
  claim_place(img, vob, second_unit, 3);
  const std::string p2 = dir.write("unit.img", img);
  r = run({"nav", p2, "--title", "1", "--angle", "2", "--summary"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vobus(r.out), angle2);
}

TEST(NavPlaces, EveryPackMisstatingItsAddressInALongTitle) {
  // Thirty one-VOBU cells played last to first, a chapter each, every pack
  // naming a block past the objects: each VOBU is shown at the start of the
  // cell the title plays next, also when a chapter range starts far in.
  TitleDisc t;
  PgcSpec pgc;
  pgc.programs.clear();
  TitleSpec title;
  title.parts.clear();
  for (uint8_t c = 1; c <= 30; ++c) {
    t.layout.add_cell(1, c, 1);
    pgc.cells.insert(pgc.cells.begin(), c - 1);
    pgc.programs.push_back(c);
    title.parts.push_back(Ptt{1, c});
  }
  t.pgcs = {pgc};
  t.titles = {title};
  uint32_t vob = 0;
  std::vector<uint8_t> image = t.image(&vob);
  for (uint32_t start : t.layout.vobu_starts())
    claim_place(image, vob, start, 0x7ffffff0);
  zuru_test::TempDir dir;
  const std::string path = dir.write("long.img", image);
  Result all = run({"nav", path, "--title", "1", "--summary"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(vobus(all.out), expected(t, pgc.cells));
  Result tail = run({"nav", path, "--title", "1", "--chapters", "25-30", "--summary"});
  ASSERT_EQ(tail.status, 0) << tail.err;
  EXPECT_EQ(vobus(tail.out), expected(t, {5, 4, 3, 2, 1, 0}));
}

TEST(NavPlaces, AVobuWithoutItsNavigationPackStopsTheWalk) {
  const TitleDisc t = chains_and_order();
  uint32_t vob = 0;
  std::vector<uint8_t> image = t.image(&vob);
  // Cell 1's second VOBU (5-block VOBUs) loses its system header.
  const uint32_t at = t.layout.cells()[1].first + 5;
  image[(size_t{vob} + at) * 2048 + 17] ^= 0xff;
  zuru_test::TempDir dir;
  const std::string path = dir.write("nopack.img", image);
  Result r = run({"nav", path, "--title", "1", "--summary"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(vobus(r.out).size(), 3u) << r.out; // cell 3's two, cell 1's first
  EXPECT_NE(r.err.find("VTS_01_1.VOB: block " + std::to_string(at) + " is not a navigation pack"),
            std::string::npos)
      << r.err;
}

TEST(NavPlaces, ShortPacketsAtTheBlockEndAreNoNavigationPack) {
  // A pack whose system header swells until two private stream 2 packets
  // of 10 data bytes end the block: decoding a PCI and a DSI from there
  // would read past the block.
  const TitleDisc t = chains_and_order();
  uint32_t vob = 0;
  std::vector<uint8_t> image = t.image(&vob);
  const uint32_t at = t.layout.cells()[1].first + 5;
  std::vector<uint8_t> pack = zuru_test::pack_header();
  std::vector<uint8_t> system = zuru_test::system_header();
  const size_t swell = 2048 - pack.size() - system.size() - 2 * (6 + 11);
  system.insert(system.end(), swell, 0xFF);
  system[4] = static_cast<uint8_t>((18 + swell) >> 8);
  system[5] = static_cast<uint8_t>(18 + swell);
  zuru_test::append(pack, system);
  for (uint8_t sub : {0, 1}) {
    zuru_test::PesSpec p;
    p.stream_id = 0xBF;
    p.payload.assign(11, 0x00);
    p.payload[0] = sub;
    zuru_test::append(pack, zuru_test::pes_packet(p));
  }
  ASSERT_EQ(pack.size(), 2048u);
  std::copy(pack.begin(), pack.end(), image.begin() + static_cast<long>((size_t{vob} + at) * 2048));
  zuru_test::TempDir dir;
  const std::string path = dir.write("short.img", image);
  Result r = run({"nav", path, "--title", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VTS_01_1.VOB: block " + std::to_string(at) + " is not a navigation pack"),
            std::string::npos)
      << r.err;
}

TEST(NavRefusals, OutOfRangeAndWrongDiscsInWords) {
  TitleDisc t;
  t.layout.add_angle_block(1, 1, 3, 2, 1);
  t.pgcs = {PgcSpec{{0, 1, 2}, {1}}};
  t.titles = {TitleSpec{3, {Ptt{1, 1}}}};
  zuru_test::TempDir dir;
  const std::string image = dir.write("angles.img", t.image());
  const zuru_test::AudioDisc audio = zuru_test::AudioDisc::small();
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  audio.write_tree(tree);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"nav", image, "--title", "1", "--angle", "4"},
       1,
       "angle 4 is out of range (title 1 has 3 angles)"},
      {{"nav", image, "--title", "2"}, 1, "title 2 is out of range (the disc has 1 titles)"},
      {{"nav", kIso, "--title", "1", "--chapters", "2-5"},
       1,
       "chapters 2-5 are out of range (title 1 has 3 chapters)"},
      // Malformed or reversed: a usage error, before the disc is opened.
      {{"nav", kIso, "--title", "1", "--chapters", "x"},
       2,
       "--chapters: x: expected A or A-B (chapter numbers from 1)"},
      {{"nav", kIso, "--title", "1", "--chapters", "3-2"},
       2,
       "--chapters: 3-2: expected A or A-B with 1 <= A <= B"},
      {{"nav", kIso, "--title", "1", "--angle", "0"}, 2, "--angle"},
      {{"nav", tree.root(), "--title", "1"}, 1, "a DVD-Audio disc"},
  };
  for (const Case &k : cases) {
    Result r = run(k.args);
    EXPECT_EQ(r.status, k.status) << k.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(k.err), std::string::npos) << k.args.back() << ": " << r.err;
    EXPECT_EQ(r.out, "");
  }
}

} // namespace
