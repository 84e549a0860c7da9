// SPDX-License-Identifier: MIT
// Rescue maps: the mapfile text parsed or refused with its line, laid over
// a disc, and the title reader reading through it: what the map does not
// hold as read costs the drive exactly the retries.
#include <string>

#include <gtest/gtest.h>

#include "reader_fixture.hpp"
#include "zurudovoru/catalog.h"

namespace {

using zuru::reader::Options;
using zuru_test::StreamDisc;
using zuru_test::TitleDisc;
using zuru_test::VobLayout;

// Owns the map it receives and frees it on destruction, the null left by a refused parse included.
// Pass it by pointer, since a copy would free the same map twice. The -1 values match no expected
// result, so an output that was never set shows up.
struct Parsed {
  int status = -1;
  int line = -1;
  std::string reason;
  zurudovoru_block_map_t *map = nullptr;
  ~Parsed() { zurudovoru_block_map_free(map); }
};

// Hands over the text with its length, so a zero byte inside it still reaches the parser. The
// reason may stay null, which must not be given to std::string, so it becomes an empty string. An
// earlier map in `p` would be overwritten without being freed: use a new Parsed for each call.
void parse(const std::string &text, Parsed *p) {
  const char *reason = nullptr;
  p->status = zurudovoru_block_map_parse(text.data(), text.size(), &p->map, &p->line, &reason);
  p->reason = reason != nullptr ? reason : "";
}

const char *const kHeader = "# Mapfile. Created by GNU ddrescue version 1.27\n"
                            "# current_pos  current_status  current_pass\n"
                            "0x00120000     ?               1\n"
                            "#      pos        size  status\n";

TEST(BlockMap, ParsesWhatDdrescueWritesAndJoinsLikeStatuses) {
  Parsed p;
  parse(std::string(kHeader) + "0x00000000  0x00117000  +\n"
                               "0x00117000  0x00000800  -\n"
                               "0x00117800  0x00000800  /\n"
                               "  0x00118000  32768  *   # decimal and a comment\n"
                               "\n"
                               "0x00120000  0440000  *\n", // octal, the same status: joined
        &p);
  ASSERT_EQ(p.status, ZURUDOVORU_OK) << p.line << " " << p.reason;
  // Five block lines give four entries: the last two are both '*' and touch, as 0x118000 + 32768 =
  // 0x120000.
  ASSERT_EQ(zurudovoru_block_map_count(p.map), 4);
  uint64_t pos = 0, size = 0;
  char status = 0;
  ASSERT_EQ(zurudovoru_block_map_entry(p.map, 3, &pos, &size, &status), ZURUDOVORU_OK);
  EXPECT_EQ(pos, 0x118000u);
  // A leading 0 makes the second size octal: 0440000 is 147456, so the joined entry is 180224
  // bytes long.
  EXPECT_EQ(size, 32768u + 0440000u);
  EXPECT_EQ(status, '*');
  Parsed old_style, empty;
  parse("0 +\n0 4096 +\n", &old_style); // a status line of two fields
  EXPECT_EQ(old_style.status, ZURUDOVORU_OK);
  // A block line of size 0 is accepted here because it is the only one, and it adds no entry.
  parse("0 ? 1\n0x00000000  0x00000000  ?\n", &empty);
  EXPECT_EQ(empty.status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_block_map_count(empty.map), 0);
}

TEST(BlockMap, DamagedMapsAreRefusedWithTheirLine) {
  // Lines count from 1, with comments and blank lines included. In "overflow" the first block line
  // ends exactly at the largest 64-bit position and passes; one more byte is too much. The "zero
  // byte" text needs its explicit length of 16, because a plain C string would end at the zero and
  // leave a valid map.
  const struct {
    const char *name;
    std::string text;
    int line;
    const char *reason;
  } cases[] = {
      {"overlap", "0 ? 1\n0 4096 +\n2048 4096 -\n", 3, "overlaps the line before"},
      {"gap", "0 ? 1\n0 4096 +\n8192 4096 -\n", 3, "leaves a gap after the line before"},
      {"bad block status", "0 ? 1\n0 4096 F\n", 2, "has a status other than ?, *, /, - or +"},
      {"bad status line", "# c\n0 x 1\n", 2, "is not a status line (position, status, pass)"},
      {"pass 0", "0 ? 0\n", 1, "is not a status line (position, status, pass)"},
      {"bad number", "0 ? 1\n0 40g6 +\n", 2, "is not a block line (position, size, status)"},
      {"octal 8", "0 ? 1\n0 08 +\n", 2, "is not a block line (position, size, status)"},
      {"four fields", "0 ? 1\n0 4096 + x\n", 2, "is not a block line (position, size, status)"},
      {"size 0 inside", "0 ? 1\n0 4096 +\n4096 0 -\n", 3, "has a size of 0"},
      {"after empty map", "0 ? 1\n0 0 ?\n0 2048 +\n", 3, "follows the line of an empty map"},
      {"overflow", "0 ? 1\n0 0xFFFFFFFFFFFFFFFF +\n0xFFFFFFFFFFFFFFFF 1 +\n", 3,
       "ends past the largest position"},
      {"no status line", "# only comments\n\n", 2, "ends before the status line"},
      {"long line", "0 ? 1\n" + std::string(2000, ' ') + "0 4096 +\n", 2, "is too long"},
      {"zero byte", std::string("0 ? 1\n0 4096 +\0\n", 16), 2, "holds a zero byte"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p;
    parse(c.text, &p);
    EXPECT_EQ(p.status, ZURUDOVORU_INVALID_ARGUMENT);
    // A refusal gives out no partial map, even when the lines before the bad one were good.
    EXPECT_EQ(p.map, nullptr);
    EXPECT_EQ(p.line, c.line);
    EXPECT_EQ(p.reason, c.reason);
  }
}

// Three plain cells of 3 VOBUs of 4 blocks.
TitleDisc three_cells() {
  TitleDisc d;
  d.layout.add_cell(1, 1, 3);
  d.layout.add_cell(1, 2, 3);
  d.layout.add_cell(1, 3, 3);
  return d;
}

// A map of the disc holding everything as read but blocks [first, last]
// of the title objects, which are marked `status`.
std::string map_with_hole(const StreamDisc &d, uint32_t first, uint32_t last, char status) {
  // Byte positions: `a` is the hole's start and `b` the byte after its last block, hence the + 1.
  // With vob_block 100 and blocks 4 to 7, a = 212992, b = 221184 and the hole is 8192 bytes.
  // Something must remain on both sides of the hole, or a line of size 0 results and the parser
  // may refuse it.
  const uint64_t a = (uint64_t{d.vob_block} + first) * 2048;
  const uint64_t b = (uint64_t{d.vob_block} + last + 1) * 2048;
  const uint64_t end = d.stream->image.size();
  return "0 + 1\n0 " + std::to_string(a) + " +\n" + std::to_string(a) + " " +
         std::to_string(b - a) + " " + status + "\n" + std::to_string(b) + " " +
         std::to_string(end - b) + " +\n";
}

TEST(BlockMap, LaidOverADiscItRefusesLinesPastItsEnd) {
  StreamDisc d(three_cells());
  ASSERT_EQ(zurudovoru_set_stream_size(d.disc, d.stream->image.size()), ZURUDOVORU_OK);
  Parsed p;
  parse("0 + 1\n0 " + std::to_string(d.stream->image.size()) + " +\n" +
            std::to_string(d.stream->image.size()) + " 2048 -\n",
        &p);
  ASSERT_EQ(p.status, ZURUDOVORU_OK);
  int line = 0;
  EXPECT_EQ(zurudovoru_set_block_map(d.disc, p.map, &line), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(line, 3);
  // A map shorter than the disc: what it does not cover was not read.
  Parsed short_map;
  parse("0 + 1\n0 4096 +\n", &short_map);
  ASSERT_EQ(zurudovoru_set_block_map(d.disc, short_map.map, &line), ZURUDOVORU_OK);
  const uint64_t blocks = d.stream->image.size() / 2048;
  // 4096 bytes cover blocks 0 and 1, so all but two are unreadable.
  EXPECT_EQ(zurudovoru_unreadable_blocks(d.disc, 0, blocks), blocks - 2);
  // A block the map holds only in part counts as unreadable.
  Parsed part;
  // Position 3000 lies inside block 1 (bytes 2048 to 4095), but both sides are '+' and join, so
  // the block is held whole.
  parse("0 + 1\n0 3000 +\n3000 " + std::to_string(d.stream->image.size() - 3000) + " +\n", &part);
  // The new map replaces the short one's record; otherwise the blocks from 2 on would still count.
  ASSERT_EQ(zurudovoru_set_block_map(d.disc, part.map, &line), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_unreadable_blocks(d.disc, 0, blocks), 0u); // joined: all read
  Parsed half;
  // Only byte 3000 is unread, yet it costs the whole of block 1.
  parse("0 + 1\n0 3000 +\n3000 1 -\n3001 " + std::to_string(d.stream->image.size() - 3001) + " +\n",
        &half);
  ASSERT_EQ(zurudovoru_set_block_map(d.disc, half.map, &line), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_unreadable_blocks(d.disc, 0, blocks), 1u);
  EXPECT_EQ(zurudovoru_unreadable_blocks(d.disc, 1, 1), 1u);
}

TEST(BlockMap, TheReaderAsksTheDriveOnlyForTheRetries) {
  for (int retries : {0, 1, 3}) {
    SCOPED_TRACE("retries " + std::to_string(retries));
    StreamDisc d(three_cells());
    zurudovoru_set_stream_size(d.disc, d.stream->image.size());  // nothing past the map
    const uint32_t first = d.source.layout.cells()[1].first + 4; // VOBU 1 of cell 1, whole
    Parsed p;
    parse(map_with_hole(d, first, first + 3, '-'), &p);
    ASSERT_EQ(p.status, ZURUDOVORU_OK);
    ASSERT_EQ(zurudovoru_set_block_map(d.disc, p.map, nullptr), ZURUDOVORU_OK);
    // 100 failures are far more than the run can use up, so the drive never delivers these blocks
    // and what remains of the 100 tells how many requests were made.
    for (uint32_t b = first; b <= first + 3; ++b)
      d.flaky(b, 100); // the drive fails them too; each attempt takes one off
    Options o;
    o.skip_errors = true;
    o.retries = retries;
    // Cell 1 comes twice, to show that the second meeting costs no further requests.
    auto r = zuru_test::make_reader(d, d.plan({0, 1, 2, 1}), o);
    d.stream->reset_counts();
    zuru_test::ReadResult got = zuru_test::read_all(r.get());
    EXPECT_EQ(got.last, 0);
    // The whole VOBU is left out (the VOBU map gives the next one) ...
    std::vector<uint32_t> want;
    for (uint32_t b : d.blocks({0, 1, 2, 1}))
      if (b < first || b > first + 3)
        want.push_back(b);
    EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, want));
    // ... its first block asked for `retries` times (the cell played
    // twice), the others never.
    EXPECT_EQ(100 - d.stream->flaky_blocks[d.vob_block + first], retries);
    for (uint32_t b = first + 1; b <= first + 3; ++b)
      EXPECT_EQ(d.stream->flaky_blocks[d.vob_block + b], 100) << b;
    int tried = -1;
    uint64_t f = 0, l = 0;
    // Without retries the four blocks stay one untried range. Otherwise the first block is
    // recorded as tried and splits from the other three, which gives two ranges.
    ASSERT_EQ(zurudovoru_unreadable_range_count(d.disc), retries == 0 ? 1 : 2);
    ASSERT_EQ(zurudovoru_unreadable_range(d.disc, 0, &f, &l, &tried), ZURUDOVORU_OK);
    EXPECT_EQ(f, d.vob_block + first);
    EXPECT_EQ(tried, retries > 0 ? 1 : 0);
  }
}

TEST(BlockMap, ABlockTheDriveReadsAfterAllLeavesTheRecord) {
  StreamDisc d(three_cells());
  zurudovoru_set_stream_size(d.disc, d.stream->image.size());
  const uint32_t b = d.source.layout.cells()[0].first + 5;
  Parsed p;
  // A single block inside VOBU 1 of cell 0, and not marked flaky, so the drive can read it
  // although the map says otherwise.
  parse(map_with_hole(d, b, b, '?'), &p);
  ASSERT_EQ(zurudovoru_set_block_map(d.disc, p.map, nullptr), ZURUDOVORU_OK);
  Options o;
  o.skip_errors = true;
  // At least one retry is needed here: with 0 the drive would not be asked and the block would be
  // skipped.
  o.retries = 1;
  auto r = zuru_test::make_reader(d, d.plan({0, 1, 2}), o);
  zuru_test::ReadResult got = zuru_test::read_all(r.get());
  EXPECT_EQ(got.bytes, VobLayout::pick(d.vob, d.blocks({0, 1, 2})));
  EXPECT_EQ(r->skipped_count(), 0u);
  // The hole was the only thing the map did not hold as read, so one successful read empties the
  // record.
  EXPECT_EQ(zurudovoru_unreadable_range_count(d.disc), 0);
}

} // namespace

namespace {

TEST(OneRun, EveryReadIsOneRunThatLastRunPlaces) {
  // Cells played out of disc order, and a skip: runs end at every change.
  StreamDisc d(three_cells());
  // A data block in the first VOBU of cell 1, so the skip falls inside a cell and not at its edge.
  d.bad(d.source.layout.cells()[1].first + 2);
  Options o;
  o.skip_errors = true;
  o.one_run = true;
  auto r = zuru_test::make_reader(d, d.plan({2, 0, 1}), o);
  // Room for 512 blocks, while the three cells hold 36, so a read that ends early does so because
  // its run ended, not because the buffer was full.
  std::vector<uint8_t> buf(512 * 2048);
  std::vector<uint32_t> placed;
  for (;;) {
    const int32_t n = r->read(buf.data(), 512);
    ASSERT_GE(n, 0);
    if (n == 0)
      break;
    // One run must account for every block returned; a smaller count would leave blocks of this
    // read without a place.
    ASSERT_EQ(r->last_run().count, static_cast<uint32_t>(n));
    for (uint32_t k = 0; k < r->last_run().count; ++k)
      placed.push_back(r->last_run().first + k);
  }
  std::vector<uint32_t> want;
  // The left-out range is taken from the reader's own report, so this checks where the blocks are
  // placed and not how far the skip reaches.
  for (uint32_t b : d.blocks({2, 0, 1}))
    if (r->skipped_count() == 0 || b < r->skipped(0).first || b > r->skipped(0).last)
      want.push_back(b);
  EXPECT_EQ(placed, want);
}

} // namespace
