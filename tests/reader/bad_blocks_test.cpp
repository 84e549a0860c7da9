// SPDX-License-Identifier: MIT
// What an unreadable block costs the drive: 1 + retries requests per disc
// handle, however often the title meets it, and the disc's record of
// blocks known unreadable that makes it so.
#include <string>

#include <gtest/gtest.h>

#include "blocks/bad_blocks.hpp"
#include "reader_fixture.hpp"
#include "support/system_calls.hpp"
#include "support/temp_dir.hpp"

namespace {

using zuru::BadState;
using zuru::reader::Options;
using zuru_test::Call;
using zuru_test::TitleDisc;
using zuru_test::VobLayout;

// Two plain cells of 3 VOBUs of 4 blocks.
TitleDisc two_cells() {
  TitleDisc d;
  d.layout.add_cell(1, 1, 3);
  d.layout.add_cell(1, 2, 3);
  return d;
}

// The disc as an image file, opened by path: its reads are preads.
struct FileDisc {
  explicit FileDisc(const TitleDisc &t) : source(t) {
    path = dir.write("disc.iso", t.image(&vob_block));
    disc = DVDOpen(path.c_str());
  }
  ~FileDisc() {
    if (disc != nullptr)
      DVDClose(disc);
  }
  FileDisc(const FileDisc &) = delete;
  FileDisc &operator=(const FileDisc &) = delete;

  off_t byte_of(uint32_t block) const { return off_t{vob_block + block} * 2048; }
  zuru::reader::Plan plan(const std::vector<size_t> &cells) const {
    std::vector<zuru::reader::CellRef> refs;
    for (size_t i : cells)
      refs.push_back(zuru_test::cell_ref(source.layout.cells().at(i)));
    zuru::reader::Plan p;
    EXPECT_TRUE(zuru::reader::select_cells(refs.data(), refs.size(), 1, &p));
    return p;
  }
  zuru_test::ReaderPtr reader(const std::vector<size_t> &cells, const Options &o) const {
    return zuru_test::ReaderPtr(zuru::reader::Reader::create(disc, plan(cells), o));
  }

  TitleDisc source;
  zuru_test::TempDir dir;
  std::string path;
  uint32_t vob_block = 0;
  dvd_disc_t *disc = nullptr;
};

struct CostCase {
  const char *name;
  int retries;
  bool whole;     // the drive refuses a request reaching the block whole
  uint32_t block; // in VOBU 1 of cell 0: 0 is its navigation pack
  bool nav_packs; // only the packs are read: the pack is asked for alone
  int asks;       // requests that asked for the block, whole run
};

class UnreadableBlockCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(UnreadableBlockCost, IsPaidOncePerDiscHowEverOftenTheBlockIsMet) {
  const CostCase &c = GetParam();
  FileDisc d(two_cells());
  ASSERT_NE(d.disc, nullptr);
  const uint32_t bad = d.source.layout.cells()[0].first + 4 + c.block;
  Options o;
  o.skip_errors = true;
  o.retries = c.retries;
  o.nav_packs = c.nav_packs;
  zuru_test::ScopedSystemCalls calls;
  calls.damage(d.byte_of(bad), d.byte_of(bad) + 2047, c.whole);
  // Cell 0 is played twice, then a second reader of the same disc meets
  // the block again: the drive is asked for it by the first meeting only.
  auto first = d.reader({0, 1, 0}, o);
  zuru_test::ReadResult got = zuru_test::read_all(first.get(), c.nav_packs ? 1 : 64);
  EXPECT_EQ(got.last, 0);
  EXPECT_EQ(first->skipped_count(), 2u);
  auto again = d.reader({0}, o);
  got = zuru_test::read_all(again.get(), c.nav_packs ? 1 : 64);
  EXPECT_EQ(got.last, 0);
  EXPECT_EQ(again->skipped_count(), 1u);
  EXPECT_EQ(calls.preads_asking_for(d.byte_of(bad)), c.asks) << calls.trace_text();
  BadState state;
  EXPECT_EQ(zuru::bad_blocks_find(d.disc, d.vob_block + bad, 1, &state), d.vob_block + bad);
  EXPECT_EQ(state, BadState::failed);
}

// A block met inside a longer read costs that read and then the retries;
// with no retries it is still asked for once alone, to learn which block
// of the run failed. A pack read alone costs 1 + retries exactly.
INSTANTIATE_TEST_SUITE_P(
    Drives, UnreadableBlockCost,
    ::testing::Values(CostCase{"stops_there_no_retry", 0, false, 2, false, 2},
                      CostCase{"stops_there_two_retries", 2, false, 2, false, 3},
                      CostCase{"refuses_whole_no_retry", 0, true, 2, false, 2},
                      CostCase{"refuses_whole_one_retry", 1, true, 2, false, 2},
                      CostCase{"refuses_whole_three_retries", 3, true, 2, false, 4},
                      CostCase{"pack_alone_no_retry", 0, true, 0, true, 1},
                      CostCase{"pack_alone_two_retries", 2, true, 0, true, 3}),
    [](const ::testing::TestParamInfo<CostCase> &i) { return std::string(i.param.name); });

TEST(UnreadableBlockCost, ABlockReadAfterAllIsNotRecorded) {
  zuru_test::StreamDisc d(two_cells());
  const uint32_t bad = d.source.layout.cells()[0].first + 5;
  d.flaky(bad, 2); // the run fails, the block alone fails, the third request reads it
  Options o;
  o.retries = 2;
  auto r = zuru_test::make_reader(d, d.plan({0, 1}), o);
  zuru_test::ReadResult got = zuru_test::read_all(r.get());
  EXPECT_EQ(got.last, 0);
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, d.blocks({0, 1})));
  EXPECT_EQ(zuru::bad_blocks_ranges(d.disc), 0u);
}

// ---- The record -------------------------------------------------------------

TEST(BadBlockRecord, KeepsDisjointMergedRangesThroughEveryChange) {
  zuru_test::StreamDisc d(two_cells());
  ASSERT_NE(d.disc, nullptr);
  const auto F = BadState::failed, M = BadState::missing, N = BadState::none;
  struct Step {
    uint64_t first, last;
    BadState state;
    size_t ranges; // held after the step
  };
  const Step steps[] = {
      {10, 19, M, 1}, {20, 29, M, 1}, // touching, same state: one range 10-29
      {15, 15, F, 3},                 // split: 10-14 M, 15 F, 16-29 M
      {16, 16, F, 3},                 // joins the failed block: 15-16 F
      {15, 16, M, 1},                 // back: 10-29 M
      {12, 12, N, 2},                 // forgotten: 10-11, 13-29
      {0, 100, F, 1},                 // covers everything
      {0, 100, N, 0},
  };
  for (const Step &s : steps) {
    ASSERT_TRUE(zuru::bad_blocks_set(d.disc, s.first, s.last, s.state));
    EXPECT_EQ(zuru::bad_blocks_ranges(d.disc), s.ranges) << s.first << "-" << s.last;
  }
  ASSERT_TRUE(zuru::bad_blocks_set(d.disc, 10, 29, M));
  ASSERT_TRUE(zuru::bad_blocks_set(d.disc, 15, 15, F));
  ASSERT_TRUE(zuru::bad_blocks_set(d.disc, 12, 12, N));
  const struct {
    uint64_t first, count, found;
    BadState state;
  } finds[] = {{0, 10, UINT64_MAX, N}, {0, 11, 10, M},   {12, 1, UINT64_MAX, N}, {12, 4, 13, M},
               {15, 1, 15, F},         {16, 100, 16, M}, {30, 1, UINT64_MAX, N}};
  for (const auto &f : finds) {
    BadState state;
    EXPECT_EQ(zuru::bad_blocks_find(d.disc, f.first, f.count, &state), f.found) << f.first;
    EXPECT_EQ(state, f.state) << f.first;
  }
}

TEST(BadBlockRecord, DeviceReadsStopBeforeAKnownBlockWithoutAskingTheDrive) {
  zuru_test::StreamDisc d(two_cells());
  const uint32_t abs = d.vob_block + d.source.layout.cells()[0].first;
  ASSERT_TRUE(zuru::bad_blocks_set(d.disc, abs + 3, abs + 3, BadState::failed));
  std::vector<uint8_t> buf(8 * 2048);
  d.stream->reset_counts();
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(d.disc, abs, 8, buf.data()), 3);
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(d.disc, abs + 3, 1, buf.data()), -1);
  EXPECT_EQ(d.stream->block_reads[abs + 3], 0u);
  EXPECT_EQ(zuru::DVDDeviceReadBlocksDirect(d.disc, abs + 3, 1, buf.data()), 1);
}

} // namespace
