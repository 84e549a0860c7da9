// SPDX-License-Identifier: MIT
// The title reader over builder discs: playback order, angle blocks
// (interleaved, followed through the navigation packs in each of the ways
// they may describe the units, and not interleaved), unreadable blocks
// with and without skipping, and what a read costs.
#include <string>

#include <gtest/gtest.h>

#include "base/alloc.hpp"
#include "reader_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/disc_tree.hpp"

namespace {

using zuru::reader::Options;
using zuru::reader::Plan;
using zuru::reader::Reader;
using zuru_test::IlvuLinks;
using zuru_test::StreamDisc;
using zuru_test::TitleDisc;
using zuru_test::VobLayout;

// Three plain cells of 3, 2 and 4 VOBUs of 4 blocks.
TitleDisc plain_cells() {
  // In blocks the cells are 12, 8 and 16 long, 36 in all. The tests pick them by position in the
  // layout, 0 to 2, not by the cell ids 1 to 3 given here.
  TitleDisc d;
  d.layout.add_cell(1, 1, 3);
  d.layout.add_cell(1, 2, 2);
  d.layout.add_cell(1, 3, 4);
  return d;
}

// The plan plays the last cell first, so a reader that followed disc order instead of plan order
// would return the right number of bytes in the wrong sequence.
TEST(ReaderOrder, PlaysCellsInTheGivenOrderInLongRuns) {
  StreamDisc d(plain_cells());
  ASSERT_NE(d.disc, nullptr);
  const std::vector<size_t> order{2, 0, 1};
  // The reader is declared after the disc and so is destroyed before it. That order matters,
  // because the reader works on the dvd_disc_t that StreamDisc closes in its destructor.
  auto r = zuru_test::make_reader(d, d.plan(order));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->estimated_blocks(), 36u);
  zuru_test::read_all(zuru_test::make_reader(d, d.plan({0})).get()); // file lookups cached
  // The reset has to follow the warm-up read above, or the lookups made by the first open would
  // count towards the limit of three reads below.
  d.stream->reset_counts();
  // 512 blocks per call is more than the longest cell, 16 blocks, so the size of the buffer never
  // splits a cell into several reads.
  zuru_test::ReadResult got = zuru_test::read_all(r.get(), 512);
  EXPECT_EQ(got.last, 0);
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, d.blocks(order)));
  EXPECT_EQ(r->blocks_read(), 36u);
  EXPECT_EQ(r->skipped_count(), 0u);
  // One read per cell, not one per block.
  EXPECT_LE(d.stream->reads, 3u);
}

// One angle block layout: how many angles it has, whether their units are interleaved, and which
// navigation pack fields link one unit of an angle to its next.
struct AngleCase {
  const char *name;
  int angles;
  bool interleaved;
  IlvuLinks links;
};

class ReaderAngles : public ::testing::TestWithParam<AngleCase> {};

// The angle block sits between two plain cells, so the test also covers entering the block and
// leaving it for the cell that follows.
TEST_P(ReaderAngles, EachAngleReadsExactlyItsOwnVobus) {
  const AngleCase &c = GetParam();
  TitleDisc t;
  t.layout.add_cell(1, 1, 2);
  t.layout.add_angle_block(1, 2, c.angles, /*units=*/3, /*vobus=*/2, /*blocks=*/3, c.interleaved,
                           c.links);
  // The angle cells take the ids from 2 on, one per angle, so the closing cell gets the next free
  // one: with 3 angles they are 2, 3 and 4, and this is 5.
  t.layout.add_cell(1, static_cast<uint8_t>(2 + c.angles), 2);
  StreamDisc d(t);
  ASSERT_NE(d.disc, nullptr);
  std::vector<size_t> cells;
  // All angles' cells go into the list. Choosing one of them is left to select_cells, which plan()
  // calls with the angle.
  for (size_t i = 0; i < d.source.layout.cells().size(); ++i)
    cells.push_back(i);
  // The loop goes one past the last angle on purpose, to cover the request for an angle that the
  // block lacks.
  for (int angle = 1; angle <= c.angles + 1; ++angle) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    auto r = zuru_test::make_reader(d, d.plan(cells, angle));
    ASSERT_NE(r, nullptr);
    // Seven blocks per call does not line up with the four-block VOBUs of the plain cells, so
    // calls end in the middle of a VOBU and the next one has to carry on from there.
    zuru_test::ReadResult got = zuru_test::read_all(r.get(), 7);
    EXPECT_EQ(got.last, 0);
    // An angle the block does not have plays angle 1.
    const int played = angle > c.angles ? 1 : angle;
    std::vector<uint32_t> want = d.blocks(cells, played);
    // The sizes are compared first because a failure then shows both numbers, while the comparison
    // of the contents below reports only that they differ.
    EXPECT_EQ(got.bytes.size(), want.size() * 2048);
    EXPECT_TRUE(got.bytes == VobLayout::pick(d.vob, want));
    EXPECT_EQ(r->skipped_count(), 0u);
  }
}

// The four link styles run with the same three angles, so among those cases only the way to the
// next unit differs and the expected blocks do not.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReaderAngles,
    ::testing::Values(AngleCase{"two_interleaved", 2, true, IlvuLinks::next_address},
                      AngleCase{"three_interleaved", 3, true, IlvuLinks::next_address},
                      AngleCase{"three_by_seamless_table", 3, true, IlvuLinks::angle_tables},
                      AngleCase{"three_by_nonseamless_table", 3, true, IlvuLinks::nonseamless},
                      AngleCase{"three_by_cell_numbers", 3, true, IlvuLinks::none},
                      AngleCase{"three_not_interleaved", 3, false, IlvuLinks::next_address}),
    [](const ::testing::TestParamInfo<AngleCase> &i) { return std::string(i.param.name); });

// The estimate comes from the cell's sector span, which also covers other angles' units, so it is
// divided by the number of angles. What is really read is the angle's own blocks.
TEST(ReaderAngles, InterleavedCellCountsItsShareOfTheBlock) {
  TitleDisc t;
  t.layout.add_angle_block(1, 1, 3, 2, 1, 3);
  StreamDisc d(t);
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}, 2));
  ASSERT_NE(r, nullptr);
  // Angle 2's cell spans its units and angle 3's first unit between them.
  const zuru_test::LaidCell &c = d.source.layout.cells()[1];
  // Adding 2 before dividing by the 3 angles rounds up: a span of 10 blocks would count as 4, not
  // 3.
  EXPECT_EQ(r->estimated_blocks(), (uint64_t{c.last} - c.first + 1 + 2) / 3);
  EXPECT_EQ(zuru_test::read_all(r.get()).bytes.size(), c.blocks.size() * 2048);
}

// Only the selection is tested here; no disc is needed, because select_cells works from the cell
// references alone.
TEST(ReaderAngles, SelectionKeepsOneCellPerBlock) {
  // Cells by (block mode, block type): plain, a block of 3, a block of 2
  // straight after it, a block cut short (first, middle, then plain).
  const uint8_t modes[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {1, 1},
                              {3, 1}, {1, 1}, {2, 1}, {0, 0}};
  std::vector<zuru::reader::CellRef> cells;
  for (uint32_t i = 0; i < 9; ++i) {
    zuru::reader::CellRef c;
    c.title_set = 1;
    // The first sector is ten times the index, so a result names its cell: 70 is cell 7, the
    // middle cell of the block that was cut short.
    c.first_sector = 10 * i;
    c.last_sector = 10 * i + 9;
    c.block_mode = modes[i][0];
    c.block_type = modes[i][1];
    cells.push_back(c);
  }
  // The blocks start at cells 1, 4 and 6. Angle 3 exists only in the first, so it gives 30 there,
  // and the other two fall back to their first cells, 40 and 60. The plain cells 0 and 80 are kept
  // for every angle.
  const struct {
    int angle;
    std::vector<uint32_t> firsts;
  } cases[] = {{1, {0, 10, 40, 60, 80}}, {2, {0, 20, 50, 70, 80}}, {3, {0, 30, 40, 60, 80}}};
  for (const auto &k : cases) {
    Plan p;
    ASSERT_TRUE(zuru::reader::select_cells(cells.data(), cells.size(), k.angle, &p));
    std::vector<uint32_t> firsts;
    for (size_t i = 0; i < p.size(); ++i)
      firsts.push_back(p[i].first);
    EXPECT_EQ(firsts, k.firsts) << "angle " << k.angle;
  }
}

// ---- Unreadable blocks ------------------------------------------------------

// Block `k` of VOBU `v` of cell `cell` (VOBUs of 4 blocks in plain_cells).
uint32_t plain_block(const StreamDisc &d, size_t cell, uint32_t v, uint32_t k) {
  // This holds because a plain cell's blocks are contiguous. A `v` equal to the cell's VOBU count
  // gives the block just past the cell, which the skip test uses as a resume point.
  return d.source.layout.cells()[cell].first + v * 4 + k;
}

// Drops the blocks from `first` to `last`, both included, and keeps the order of the rest. Passing
// the same number twice removes a single block.
std::vector<uint32_t> without(std::vector<uint32_t> blocks, uint32_t first, uint32_t last) {
  std::vector<uint32_t> out;
  for (uint32_t b : blocks)
    if (b < first || b > last)
      out.push_back(b);
  return out;
}

TEST(ReaderErrors, WithoutSkippingTheFirstErrorStopsWithItsBlock) {
  StreamDisc d(plain_cells());
  // This is the seventh block of the second cell. With the 12 blocks of the first cell, 18 blocks
  // come before it in the plan.
  const uint32_t bad = plain_block(d, 1, 1, 2);
  d.bad(bad);
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}));
  zuru_test::ReadResult got = zuru_test::read_all(r.get(), 64);
  EXPECT_EQ(got.last, -zuru::reader::kIo);
  EXPECT_EQ(r->error_block(), bad);
  EXPECT_EQ(r->error_title_set(), 1);
  // What lies before the bad block was handed out first.
  std::vector<uint32_t> all = d.blocks({0, 1, 2});
  std::vector<uint32_t> before(all.begin(), std::find(all.begin(), all.end(), bad));
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, before));
  // And the reader stays failed.
  uint8_t block[2048];
  // A further call must repeat the error. Returning 0 would look like a normal end, and returning
  // data would hide the gap.
  EXPECT_EQ(r->read(block, 1), -zuru::reader::kIo);
}

TEST(ReaderErrors, RetriesRecoverABlockThatFailsAFewTimes) {
  for (int retries : {2, 3}) {
    SCOPED_TRACE("retries " + std::to_string(retries));
    // Each pass needs its own disc, since the failures set by flaky() are used up as the block is
    // requested.
    StreamDisc d(plain_cells());
    const uint32_t bad = plain_block(d, 0, 2, 1);
    // The run fails, the block alone fails, and once more: the fourth
    // request, the third retry, reads it.
    d.flaky(bad, 3);
    Options o;
    o.retries = retries;
    auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}), o);
    zuru_test::ReadResult got = zuru_test::read_all(r.get(), 64);
    // Two retries make three requests in all, and those are exactly the three that fail.
    if (retries == 2) {
      EXPECT_EQ(got.last, -zuru::reader::kIo);
      EXPECT_EQ(r->error_block(), bad);
    } else {
      EXPECT_EQ(got.last, 0);
      EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, d.blocks({0, 1, 2})));
    }
  }
}

// Where the damage lies in the second plain cell, and whether the title set info that holds the
// VOBU map is damaged too.
struct SkipCase {
  const char *name;
  bool damage_info; // no VOBU map: the reader looks for the next navigation pack
  uint32_t vobu, block;
};

class ReaderSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(ReaderSkip, PlainCellResumesAtTheNextVobu) {
  const SkipCase &c = GetParam();
  StreamDisc d(plain_cells(), c.damage_info);
  ASSERT_NE(d.disc, nullptr);
  const uint32_t bad = plain_block(d, 1, c.vobu, c.block);
  d.bad(bad);
  // Marks the following block as well when it is in the same VOBU: block 1 is joined by block 2,
  // while block 3 stays alone. The second bad block lies in the range being skipped, so it must
  // not produce a second record.
  d.bad(bad + 1 <= plain_block(d, 1, c.vobu, 3) ? bad + 1 : bad);
  Options o;
  o.skip_errors = true;
  o.retries = 2;
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}), o);
  zuru_test::ReadResult got = zuru_test::read_all(r.get(), 64);
  EXPECT_EQ(got.last, 0);
  // For VOBU 0 this is the start of VOBU 1. For VOBU 1, the cell's last, it is the first block
  // after the cell, where the next cell begins.
  const uint32_t resume = plain_block(d, 1, c.vobu + 1, 0);
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, without(d.blocks({0, 1, 2}), bad, resume - 1)));
  ASSERT_EQ(r->skipped_count(), 1u);
  EXPECT_EQ(r->skipped(0).title_set, 1);
  EXPECT_EQ(r->skipped(0).first, bad);
  EXPECT_EQ(r->skipped(0).last, resume - 1);
  // The range includes both ends, so damage at block 1 of a VOBU costs 3 blocks and damage at its
  // navigation pack, block 0, costs all 4.
  EXPECT_EQ(r->skipped_blocks(), uint64_t{resume} - bad);
}

// Each position is run with the info intact and with it damaged. Both ways of finding the resume
// point must lose the same blocks.
INSTANTIATE_TEST_SUITE_P(Ways, ReaderSkip,
                         ::testing::Values(SkipCase{"by_vobu_map", false, 0, 1},
                                           SkipCase{"nav_pack_by_map", false, 0, 0},
                                           SkipCase{"by_next_nav_pack", true, 0, 1},
                                           SkipCase{"nav_pack_by_scan", true, 0, 0},
                                           // The cell's last block: nothing of it is left
                                           // to resume in, the next cell follows.
                                           SkipCase{"last_block_by_map", false, 1, 3},
                                           SkipCase{"last_block_by_scan", true, 1, 3}),
                         [](const ::testing::TestParamInfo<SkipCase> &i) {
                           return std::string(i.param.name);
                         });

// The unit size decides what can be saved: with two VOBUs per unit the second may survive damage
// to the first, with one the rest of the unit is gone.
struct IlvuSkipCase {
  const char *name;
  int vobus_per_unit;
  uint32_t vobu, block; // in unit 1 of angle 2
  bool damage_info;
};

class ReaderIlvuSkip : public ::testing::TestWithParam<IlvuSkipCase> {};

TEST_P(ReaderIlvuSkip, InterleavedCellLosesOnlyTheDamagedPartOfItsUnit) {
  const IlvuSkipCase &c = GetParam();
  TitleDisc t;
  t.layout.add_angle_block(1, 1, 3, /*units=*/3, c.vobus_per_unit, /*blocks=*/3);
  StreamDisc d(t, c.damage_info);
  // Angle 2's VOBUs are 4 blocks; its unit 1 starts after its unit 0.
  const zuru_test::LaidCell &cell = d.source.layout.cells()[1];
  const uint32_t unit_blocks = 4 * static_cast<uint32_t>(c.vobus_per_unit);
  // `cell.blocks` lists only this angle's blocks, so the index steps over the other angles' units
  // that lie between on the disc. With two VOBUs per unit, entry 8 is the first block of unit 1.
  const uint32_t unit1 = cell.blocks[unit_blocks];
  const uint32_t bad = unit1 + c.vobu * 4 + c.block;
  d.bad(bad);
  Options o;
  o.skip_errors = true;
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}, 2), o);
  zuru_test::ReadResult got = zuru_test::read_all(r.get(), 16);
  EXPECT_EQ(got.last, 0);
  // The rest of the damaged VOBU is lost, or the whole unit when the VOBU
  // was its only one.
  const uint32_t lost_last = c.vobus_per_unit == 1 ? unit1 + 3 : unit1 + c.vobu * 4 + 3;
  // For damage at block 2 of the second VOBU, `bad` is unit1 + 6 and `lost_last` is unit1 + 7, so
  // two blocks go missing. Unit 2 must still be found and played in full.
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, without(cell.blocks, bad, lost_last)));
  // More than one record is accepted here; the total below fixes how much may be lost. The
  // assertion also guards the access to record 0.
  ASSERT_GE(r->skipped_count(), 1u);
  EXPECT_EQ(r->skipped(0).first, bad);
  EXPECT_EQ(r->skipped_blocks(), uint64_t{lost_last} - bad + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReaderIlvuSkip,
    ::testing::Values(IlvuSkipCase{"data_block_by_map", 2, 0, 1, false},
                      IlvuSkipCase{"unit_pack_by_map", 2, 0, 0, false},
                      IlvuSkipCase{"second_vobu_by_map", 2, 1, 2, false},
                      IlvuSkipCase{"only_vobu_by_map", 1, 0, 1, false},
                      IlvuSkipCase{"only_vobu_pack_by_cell_numbers", 1, 0, 0, false},
                      IlvuSkipCase{"data_block_by_scan", 2, 0, 1, true}),
    [](const ::testing::TestParamInfo<IlvuSkipCase> &i) { return std::string(i.param.name); });

// The plan entry has 4 readable blocks followed by 1001 that lie beyond the title objects.
TEST(ReaderErrors, CellPastTheEndOfTheObjects) {
  StreamDisc d(plain_cells());
  const uint32_t end = d.source.layout.blocks();
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipping" : "stopping");
    // The plan is built anew in each pass because it is moved into the reader.
    zuru::reader::Plan p;
    zuru::reader::Entry e;
    e.title_set = 1;
    e.first = end - 4;
    e.last = end + 1000;
    ASSERT_TRUE(p.push(e));
    Options o;
    o.skip_errors = skip;
    auto r = zuru_test::make_reader(d, std::move(p), o);
    zuru_test::ReadResult got = zuru_test::read_all(r.get(), 64);
    EXPECT_EQ(got.bytes.size(), 4u * 2048);
    if (skip) {
      EXPECT_EQ(got.last, 0);
      ASSERT_EQ(r->skipped_count(), 1u);
      // The whole missing tail must be one record running to the entry's last block, not one
      // record per block.
      EXPECT_EQ(r->skipped(0).first, end);
      EXPECT_EQ(r->skipped(0).last, end + 1000);
    } else {
      EXPECT_EQ(got.last, -zuru::reader::kIo);
      EXPECT_EQ(r->error_block(), end);
    }
  }
}

// The bad block is the first of a VOBU. In a video plan that would cost all 4 blocks of the VOBU;
// with `audio` set only the block itself is lost, leaving 11 of the cell's 12.
TEST(ReaderErrors, AudioObjectsSkipBlockByBlock) {
  StreamDisc d(plain_cells());
  Plan p = d.plan({0});
  p.audio = true;
  const uint32_t bad = plain_block(d, 0, 1, 0); // a navigation pack means nothing here
  d.bad(bad);
  Options o;
  o.skip_errors = true;
  auto r = zuru_test::make_reader(d, std::move(p), o);
  zuru_test::ReadResult got = zuru_test::read_all(r.get(), 64);
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, without(d.blocks({0}), bad, bad)));
  ASSERT_EQ(r->skipped_count(), 1u);
  EXPECT_EQ(r->skipped(0).last, bad);
}

TEST(ReaderErrors, MissingTitleObjectsFailAtTheFirstBlock) {
  TitleDisc t = plain_cells();
  StreamDisc d(t);
  // The entry is written by hand because cell_ref() gives every cell title set 1.
  Plan p;
  zuru::reader::Entry e;
  e.title_set = 2; // no VTS_02_1.VOB
  e.first = 5;
  e.last = 9;
  ASSERT_TRUE(p.push(e));
  auto r = zuru_test::make_reader(d, std::move(p));
  uint8_t block[2048];
  EXPECT_EQ(r->read(block, 1), -zuru::reader::kIo);
  // The error names the entry's first block and its title set, although no block of that set could
  // be read.
  EXPECT_EQ(r->error_block(), 5);
  EXPECT_EQ(r->error_title_set(), 2);
}

// ---- Cost ------------------------------------------------------------------------

TitleDisc mixed_title() {
  // The layout's cells are 0 for the first plain cell, 1 and 2 for the two angles, and 3 for the
  // last plain cell. A plan made from all four keeps three.
  TitleDisc t;
  t.layout.add_cell(1, 1, 6);
  t.layout.add_angle_block(1, 2, 2, 4, 2);
  t.layout.add_cell(1, 4, 6);
  return t;
}

TEST(ReaderCost, NothingIsAllocatedPerBlock) {
  StreamDisc d(mixed_title());
  // The first open of the title objects fills the disc's UDF cache.
  zuru_test::read_all(zuru_test::make_reader(d, d.plan({0})).get());
  uint64_t made[2] = {0, 0};
  const int32_t chunks[2] = {1, 64};
  for (int i = 0; i < 2; ++i) {
    auto r = zuru_test::make_reader(d, d.plan({0, 1, 2, 3}, 2));
    // Counting starts after the reader exists, so only what reading allocates is compared between
    // the two chunk sizes.
    zuru::testing::reset_counts();
    zuru_test::ReadResult got = zuru_test::read_all(r.get(), chunks[i]);
    made[i] = zuru::testing::allocation_count();
    EXPECT_EQ(got.last, 0);
    EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, d.blocks({0, 1, 2, 3}, 2)));
  }
  // Block by block or in runs, the same few allocations (the file's).
  EXPECT_EQ(made[0], made[1]);
  // Equal counts alone would also pass if both were large, so the number itself is limited too.
  EXPECT_LE(made[0], 4u);
}

TEST(ReaderCost, EveryAllocationFailureIsReportedAndLeaksNothing) {
  StreamDisc d(mixed_title());
  // The bad blocks are in different cells, each at block 1 of a VOBU, so skipping them gives two
  // separate records.
  const uint32_t bad1 = d.source.layout.cells()[0].first + 5;
  const uint32_t bad2 = d.source.layout.cells()[3].first + 9;
  d.bad(bad1);
  d.bad(bad2);
  // The disc's own caches are filled once, outside the sweep.
  zuru_test::read_all(zuru_test::make_reader(d, d.plan({0})).get());
  // Each pass repeats the whole path from selecting cells to destroying the reader. Failing to
  // select the cells or to create the reader is a valid outcome and ends the pass early.
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    Plan p;
    std::vector<zuru::reader::CellRef> refs;
    for (size_t i = 0; i < 4; ++i)
      refs.push_back(zuru_test::cell_ref(d.source.layout.cells()[i]));
    if (!zuru::reader::select_cells(refs.data(), refs.size(), 1, &p))
      return;
    Options o;
    o.skip_errors = true;
    Reader *r = Reader::create(d.disc, std::move(p), o);
    if (r == nullptr)
      return;
    zuru_test::ReadResult got = zuru_test::read_all(r, 64);
    // A pass that reaches the end must have recorded both gaps; a failed allocation may stop the
    // read with an error, but may not lose a record unnoticed.
    if (got.last == 0)
      EXPECT_EQ(r->skipped_count(), 2u);
    else
      EXPECT_TRUE(got.last == -zuru::reader::kNoMemory || got.last == -zuru::reader::kIo);
    // The reader is held by a plain pointer, so it has to be destroyed here, after a failed read
    // as well as after a complete one.
    Reader::destroy(r);
  });
}

// ---- A directory tree -----------------------------------------------------------

TEST(ReaderTree, RunsCrossFromOnePartFileIntoTheNext) {
  TitleDisc t = mixed_title();
  zuru_test::DiscTree tree;
  zuru_test::write_info(tree.dir, 0, zuru_test::InfoPair(t.manager_ifo()));
  zuru_test::write_info(tree.dir, 1, zuru_test::InfoPair(t.title_set_ifo()));
  std::vector<uint8_t> vob = t.layout.bytes();
  const size_t split = 10 * 2048; // inside the first cell's third VOBU
  // The first part holds blocks 0 to 9 and the second starts with block 10. Cell sectors count
  // through both parts as one sequence.
  tree.add("VTS_01_1.VOB", std::vector<uint8_t>(vob.begin(), vob.begin() + split));
  tree.add("VTS_01_2.VOB", std::vector<uint8_t>(vob.begin() + split, vob.end()));
  dvd_disc_t *disc = DVDOpen(tree.root().c_str());
  ASSERT_NE(disc, nullptr);
  std::vector<zuru::reader::CellRef> refs;
  for (const zuru_test::LaidCell &c : t.layout.cells())
    refs.push_back(zuru_test::cell_ref(c));
  for (int angle : {1, 2}) {
    Plan p;
    ASSERT_TRUE(zuru::reader::select_cells(refs.data(), refs.size(), angle, &p));
    zuru_test::ReaderPtr r(Reader::create(disc, std::move(p), Options{}));
    // With 512 blocks per call the buffer does not end the run at block 10, so the reader itself
    // has to handle the change of file inside the first cell.
    zuru_test::ReadResult got = zuru_test::read_all(r.get(), 512);
    EXPECT_EQ(got.last, 0);
    std::vector<uint32_t> want;
    for (size_t i = 0; i < t.layout.cells().size(); ++i) {
      const zuru_test::LaidCell &c = t.layout.cells()[i];
      // The angle cells are at positions 1 and 2, so position and angle number coincide. This
      // depends on exactly one plain cell coming before the block.
      if (c.block_type == 1 && static_cast<int>(i) != angle)
        continue;
      want.insert(want.end(), c.blocks.begin(), c.blocks.end());
    }
    EXPECT_TRUE(got.bytes == VobLayout::pick(vob, want));
  }
  // The readers are gone by now, each destroyed at the end of its loop pass, so none outlives the
  // disc.
  DVDClose(disc);
}

} // namespace
