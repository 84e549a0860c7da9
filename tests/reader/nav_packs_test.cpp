// SPDX-License-Identifier: MIT
// The title reader handing out navigation packs only: one block per VOBU,
// in playback order and through angle blocks as a full read goes, with
// nothing else of the title read; where each block lies; packs whose VOBU
// end is out of bounds, missing or zero; unreadable packs.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/alloc.hpp"
#include "reader_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/nav_packet.hpp"

namespace {

using zuru::reader::Options;
using zuru::reader::Reader;
using zuru_test::IlvuLinks;
using zuru_test::StreamDisc;
using zuru_test::TitleDisc;
using zuru_test::VobLayout;

Options nav_only(bool skip = false) {
  Options o;
  o.nav_packs = true;
  o.skip_errors = skip;
  return o;
}

// What a reader handed out, one block per call, with the place the reader
// gave for each.
struct Walked {
  std::vector<uint32_t> places;
  std::vector<uint8_t> bytes;
  int32_t last = 0;
};

Walked walk(Reader *r) {
  Walked w;
  uint8_t block[2048];
  for (int guard = 0; guard < 100000; ++guard) {
    const int32_t n = r->read(block, 1);
    if (n <= 0) {
      w.last = n;
      break;
    }
    const zuru::reader::Run &run = r->last_run();
    EXPECT_EQ(run.count, 1u);
    EXPECT_EQ(run.title_set, 1);
    w.places.push_back(run.first);
    w.bytes.insert(w.bytes.end(), block, block + 2048);
  }
  return w;
}

// Of `blocks`, those that start a VOBU.
std::vector<uint32_t> packs_of(const StreamDisc &d, const std::vector<uint32_t> &blocks) {
  const std::vector<uint32_t> &all = d.source.layout.vobu_starts();
  const std::set<uint32_t> starts(all.begin(), all.end());
  std::vector<uint32_t> out;
  for (uint32_t b : blocks)
    if (starts.count(b) != 0)
      out.push_back(b);
  return out;
}

// How often each block of the title objects was read since the counts
// were reset; blocks never read are left out.
std::multiset<uint32_t> vob_reads(const StreamDisc &d) {
  std::multiset<uint32_t> out;
  for (uint32_t b = 0; b < d.source.layout.blocks(); ++b)
    for (uint64_t k = 0; k < d.stream->block_reads.at(uint64_t{d.vob_block} + b); ++k)
      out.insert(b);
  return out;
}

// Sets the end of the VOBU at block `at` as its pack gives it (DSI, relative).
void set_vobu_end(StreamDisc &d, uint32_t at, uint32_t rel) {
  for (std::vector<uint8_t> *bytes : {&d.stream->image, &d.vob}) {
    const size_t base = bytes == &d.vob ? 0 : size_t{d.vob_block};
    uint8_t *block = bytes->data() + (base + at) * 2048;
    zuru_test::NavPacketSpans s;
    ASSERT_TRUE(zuru_test::find_nav_packets(block, 2048, s));
    for (int i = 0; i < 4; ++i)
      block[s.dsi_offset + 8 + i] = static_cast<uint8_t>(rel >> (24 - 8 * i));
  }
}

// Breaks the navigation pack at block `at` (its system header's start code).
void break_pack(StreamDisc &d, uint32_t at) {
  d.stream->image[(size_t{d.vob_block} + at) * 2048 + 17] ^= 0xff;
  d.vob[size_t{at} * 2048 + 17] ^= 0xff;
}

struct LayoutCase {
  const char *name;
  int angles; // 0: plain cells played out of disc order
  bool interleaved;
  IlvuLinks links;
};

class NavPacks : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NavPacks, EachVobuOnceInOrderAndNothingElseRead) {
  const LayoutCase &c = GetParam();
  TitleDisc t;
  std::vector<size_t> cells;
  if (c.angles == 0) {
    t.layout.add_cell(1, 1, 3);
    t.layout.add_cell(1, 2, 2, 5);
    t.layout.add_cell(1, 3, 4, 2);
    cells = {2, 0, 1};
  } else {
    t.layout.add_cell(1, 1, 2);
    t.layout.add_angle_block(1, 2, c.angles, /*units=*/3, /*vobus=*/2, /*blocks=*/3, c.interleaved,
                             c.links);
    t.layout.add_cell(1, static_cast<uint8_t>(2 + c.angles), 2);
    for (size_t i = 0; i < t.layout.cells().size(); ++i)
      cells.push_back(i);
  }
  StreamDisc d(t);
  ASSERT_NE(d.disc, nullptr);
  zuru_test::read_all(zuru_test::make_reader(d, d.plan({0})).get()); // file lookups cached
  for (int angle = 1; angle <= (c.angles == 0 ? 1 : c.angles); ++angle) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    const std::vector<uint32_t> want = packs_of(d, d.blocks(cells, angle));
    auto r = zuru_test::make_reader(d, d.plan(cells, angle), nav_only());
    d.stream->reset_counts();
    const Walked got = walk(r.get());
    EXPECT_EQ(got.last, 0);
    EXPECT_EQ(got.places, want);
    EXPECT_TRUE(got.bytes == VobLayout::pick(d.vob, want));
    EXPECT_EQ(r->blocks_read(), want.size());
    const std::multiset<uint32_t> read = vob_reads(d);
    if (c.links == IlvuLinks::none && c.interleaved) {
      // Without unit links the other angles' packs are read to pass over
      // them, once each, and nothing else of their VOBUs.
      const std::vector<uint32_t> &all = d.source.layout.vobu_starts();
      for (uint32_t b : read)
        EXPECT_TRUE(std::count(all.begin(), all.end(), b) == 1 && read.count(b) == 1) << b;
      EXPECT_GT(read.size(), want.size());
    } else {
      EXPECT_EQ(read, std::multiset<uint32_t>(want.begin(), want.end()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NavPacks,
    ::testing::Values(LayoutCase{"plain_out_of_order", 0, false, IlvuLinks::next_address},
                      LayoutCase{"two_interleaved", 2, true, IlvuLinks::next_address},
                      LayoutCase{"three_interleaved", 3, true, IlvuLinks::next_address},
                      LayoutCase{"three_by_seamless_table", 3, true, IlvuLinks::angle_tables},
                      LayoutCase{"three_by_nonseamless_table", 3, true, IlvuLinks::nonseamless},
                      LayoutCase{"three_by_cell_numbers", 3, true, IlvuLinks::none},
                      LayoutCase{"three_not_interleaved", 3, false, IlvuLinks::next_address}),
    [](const ::testing::TestParamInfo<LayoutCase> &i) { return std::string(i.param.name); });

TEST(NavPacksPlaces, LongerReadsPlaceTheirLastRun) {
  // Full reads of 7 blocks over an interleaved angle: the last run is the
  // longest stretch of consecutive blocks that each read ends with, a
  // unit's pack and the rest of the unit as one, wherever reads cross
  // units and cells.
  TitleDisc t;
  t.layout.add_cell(1, 1, 2);
  t.layout.add_angle_block(1, 2, 2, 3, 2, 3);
  StreamDisc d(t);
  const std::vector<uint32_t> all = d.blocks({0, 1, 2}, 2);
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}, 2));
  EXPECT_EQ(r->last_run().count, 0u);
  std::vector<uint8_t> buf(7 * 2048);
  size_t at = 0; // of `all`, the first block of the read
  bool crossed = false;
  for (int32_t n; (n = r->read(buf.data(), 7)) > 0; at += static_cast<size_t>(n)) {
    ASSERT_LE(at + static_cast<size_t>(n), all.size());
    uint32_t count = 1;
    while (count < static_cast<uint32_t>(n) &&
           all[at + static_cast<size_t>(n) - count - 1] + count ==
               all[at + static_cast<size_t>(n) - 1])
      ++count;
    crossed = crossed || count < static_cast<uint32_t>(n);
    const zuru::reader::Run run = r->last_run();
    EXPECT_EQ(run.title_set, 1);
    EXPECT_EQ(run.count, count);
    EXPECT_EQ(run.first, all[at + static_cast<size_t>(n) - count]);
  }
  EXPECT_EQ(at, all.size());
  EXPECT_TRUE(crossed); // some read ended in a run that began inside it
}

TEST(NavPacksEnds, OutOfBoundsZeroAndMissingEnds) {
  // Cells 0 and 1 of 4 VOBUs of 4 blocks, played 1 then 0. The second
  // VOBU of cell 1 is damaged in each case's way.
  TitleDisc t;
  t.layout.add_cell(1, 1, 4);
  t.layout.add_cell(1, 2, 4);
  struct Case {
    const char *name;
    uint32_t end; // the DSI's VOBU end; UINT32_MAX: no pack at all
    bool map;
    std::vector<uint32_t> cell1; // blocks handed out of cell 1, from its first
  } cases[] = {
      {"past_the_cell", 1000, true, {0, 4}},
      {"hostile", 0xfffffffe, true, {0, 4}},
      {"end_of_cell_marker", 0x7fffffff, false, {0, 4}},
      {"zero_by_map", 0, true, {0, 4, 8, 12}},
      {"zero_without_map", 0, false, {0, 4, 5, 6, 7, 8, 12}},
      {"no_pack_by_map", UINT32_MAX, true, {0, 4, 8, 12}},
      {"no_pack_without_map", UINT32_MAX, false, {0, 4, 5, 6, 7, 8, 12}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    StreamDisc d(t, !k.map);
    const uint32_t base = d.source.layout.cells()[1].first;
    if (k.end == UINT32_MAX)
      break_pack(d, base + 4);
    else
      set_vobu_end(d, base + 4, k.end);
    std::vector<uint32_t> want;
    for (uint32_t b : k.cell1)
      want.push_back(base + b);
    for (uint32_t b : packs_of(d, d.source.layout.cells()[0].blocks))
      want.push_back(b);
    auto r = zuru_test::make_reader(d, d.plan({1, 0}), nav_only());
    d.stream->reset_counts();
    const Walked got = walk(r.get());
    EXPECT_EQ(got.last, 0);
    EXPECT_EQ(got.places, want);
    EXPECT_TRUE(got.bytes == VobLayout::pick(d.vob, want));
    // Each block read once at most, and only blocks handed out.
    EXPECT_EQ(vob_reads(d), std::multiset<uint32_t>(want.begin(), want.end()));
  }
}

TEST(NavPacksEnds, HostileUnitsStayInsideTheCell) {
  // Every pack of an interleaved angle block giving a zero or huge VOBU
  // and unit end: angle 2 is walked to its cell's end, no block read twice
  // and none outside the cell.
  for (uint32_t end : {0u, 0xfffffff0u}) {
    SCOPED_TRACE("end " + std::to_string(end));
    TitleDisc t;
    t.layout.add_angle_block(1, 1, 3, 3, 2, 3);
    StreamDisc d(t, true);
    for (uint32_t at : d.source.layout.vobu_starts()) {
      set_vobu_end(d, at, end);
      uint8_t *block = d.stream->image.data() + (size_t{d.vob_block} + at) * 2048;
      zuru_test::NavPacketSpans s;
      ASSERT_TRUE(zuru_test::find_nav_packets(block, 2048, s));
      for (int i = 0; i < 4; ++i) // the unit's end, just after the category
        block[s.dsi_offset + 34 + i] = static_cast<uint8_t>(end >> (24 - 8 * i));
    }
    const zuru_test::LaidCell &cell = d.source.layout.cells()[1];
    auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}, 2), nav_only());
    d.stream->reset_counts();
    const Walked got = walk(r.get());
    EXPECT_EQ(got.last, 0);
    ASSERT_FALSE(got.places.empty());
    EXPECT_EQ(got.places.front(), cell.first);
    const std::multiset<uint32_t> read = vob_reads(d);
    for (uint32_t b : read) {
      EXPECT_EQ(read.count(b), 1u) << b;
      EXPECT_TRUE(b >= cell.first && b <= cell.last) << b;
    }
  }
}

// ---- Unreadable packs ----------------------------------------------------------

TEST(NavPacksErrors, UnreadablePacksStopOrAreSkippedAndDataIsNeverRead) {
  // Plain cells of 4-block VOBUs; in cell 1's second VOBU the pack or a
  // data block is unreadable.
  TitleDisc t;
  t.layout.add_cell(1, 1, 3);
  t.layout.add_cell(1, 2, 3);
  struct Case {
    const char *name;
    uint32_t bad; // within the VOBU
    bool skip, map;
  } cases[] = {
      {"data_block", 2, false, true},        {"pack_stops", 0, false, true},
      {"pack_by_map", 0, true, true},        {"pack_by_next_pack", 0, true, false},
      {"data_block_no_map", 1, true, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    StreamDisc d(t, !k.map);
    const uint32_t vobu = d.source.layout.cells()[1].first + 4;
    d.bad(vobu + k.bad);
    auto r = zuru_test::make_reader(d, d.plan({0, 1}), nav_only(k.skip));
    const Walked got = walk(r.get());
    std::vector<uint32_t> all = packs_of(d, d.blocks({0, 1}));
    if (k.bad != 0) {
      EXPECT_EQ(got.last, 0);
      EXPECT_EQ(got.places, all);
      EXPECT_EQ(r->skipped_count(), 0u);
      continue;
    }
    std::vector<uint32_t> before(all.begin(), std::find(all.begin(), all.end(), vobu));
    if (!k.skip) {
      EXPECT_EQ(got.last, -zuru::reader::kIo);
      EXPECT_EQ(r->error_block(), vobu);
      EXPECT_EQ(got.places, before);
      continue;
    }
    // As a full read: the damaged VOBU is left out whole, the next handed out.
    EXPECT_EQ(got.last, 0);
    all.erase(std::find(all.begin(), all.end(), vobu));
    EXPECT_EQ(got.places, all);
    ASSERT_EQ(r->skipped_count(), 1u);
    EXPECT_EQ(r->skipped(0).first, vobu);
    EXPECT_EQ(r->skipped(0).last, vobu + 3);
  }
}

TEST(NavPacksErrors, AnUnreadableUnitPackLosesOnlyItsVobu) {
  // Angle 2's second unit (two VOBUs) starts with an unreadable pack: the
  // map leads to the unit's second VOBU, and the walk goes on to unit 3.
  TitleDisc t;
  t.layout.add_angle_block(1, 1, 3, 3, 2, 3);
  StreamDisc d(t);
  const zuru_test::LaidCell &cell = d.source.layout.cells()[1];
  const uint32_t unit1 = cell.blocks[8]; // angle 2's VOBUs are 4 blocks
  d.bad(unit1);
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}, 2), nav_only(true));
  const Walked got = walk(r.get());
  EXPECT_EQ(got.last, 0);
  std::vector<uint32_t> want = packs_of(d, cell.blocks);
  want.erase(std::find(want.begin(), want.end(), unit1));
  EXPECT_EQ(got.places, want);
  ASSERT_EQ(r->skipped_count(), 1u);
  EXPECT_EQ(r->skipped(0).first, unit1);
  EXPECT_EQ(r->skipped(0).last, unit1 + 3);
}

TEST(NavPacksCost, EveryAllocationFailureIsReportedAndLeaksNothing) {
  TitleDisc t;
  t.layout.add_cell(1, 1, 6);
  t.layout.add_angle_block(1, 2, 2, 4, 2);
  t.layout.add_cell(1, 4, 6);
  StreamDisc d(t, true);
  const uint32_t bad = d.source.layout.cells()[3].first + 8; // a pack
  d.bad(bad);
  zuru_test::read_all(zuru_test::make_reader(d, d.plan({0})).get());
  const std::vector<uint32_t> all = packs_of(d, d.blocks({0, 1, 2, 3}));
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    zuru::reader::Plan p;
    std::vector<zuru::reader::CellRef> refs;
    for (size_t i = 0; i < 4; ++i)
      refs.push_back(zuru_test::cell_ref(d.source.layout.cells()[i]));
    if (!zuru::reader::select_cells(refs.data(), refs.size(), 1, &p))
      return;
    Reader *r = Reader::create(d.disc, std::move(p), nav_only(true));
    if (r == nullptr)
      return;
    const Walked got = walk(r);
    if (got.last == 0)
      EXPECT_EQ(got.places.size(), all.size() - 1);
    else
      EXPECT_TRUE(got.last == -zuru::reader::kNoMemory || got.last == -zuru::reader::kIo);
    Reader::destroy(r);
  });
}

} // namespace
