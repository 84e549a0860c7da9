// SPDX-License-Identifier: MIT
// The reader's C API on catalogue titles: playback order across chains,
// chapter ranges, angles by number, DVD-Audio tracks, and its refusals.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "reader_fixture.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/ifo_builder.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/demux.h"
#include "zurudovoru/reader.h"
#include "zurudovoru/subpicture.h"

namespace {

using zuru_test::PgcSpec;
using zuru_test::Ptt;
using zuru_test::StreamDisc;
using zuru_test::TitleDisc;
using zuru_test::TitleSpec;
using zuru_test::VobLayout;

// Keeps a disc and the catalogue opened on it together for one test. The constructor cannot use
// ASSERT, which returns from the function, so a failed open only records a failure, and the tests
// that read titles successfully check cat for null themselves first.
struct Catalogued {
  explicit Catalogued(const TitleDisc &t) : disc(t) {
    EXPECT_EQ(zurudovoru_catalog_open(disc.disc, &cat), ZURUDOVORU_OK);
  }
  // The destructor body runs before the members are destroyed, so the catalogue is closed while
  // its disc is still open.
  ~Catalogued() { zurudovoru_catalog_close(cat); }
  // Must stay declared before cat: members are initialised in declaration order, and the
  // constructor body needs a finished disc to open the catalogue on.
  StreamDisc disc;
  zurudovoru_catalog_t *cat = nullptr;
};

// Reads title `title` with the given angle and chapters; the status of the
// open, and the bytes.
int read_title(const Catalogued &c, int title, int angle, int first, int last,
               std::vector<uint8_t> *bytes) {
  zurudovoru_reader_options_t *o = zurudovoru_reader_options_new();
  // Values the setters refuse end up as a recorded failure here, so callers pass only values that
  // are valid in themselves. Whether the title has such an angle or chapter is decided at the
  // open.
  EXPECT_EQ(zurudovoru_reader_options_set_angle(o, angle), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_reader_options_set_chapters(o, first, last), ZURUDOVORU_OK);
  zurudovoru_reader_t *r = nullptr;
  int st = zurudovoru_reader_open_title(c.disc.disc, c.cat, title, o, &r);
  // Freed before the first read: the reader has to work from what it took out of the options at
  // the open.
  zurudovoru_reader_options_free(o);
  if (st != ZURUDOVORU_OK) {
    // A refused open must hand back no reader, so there is nothing to close, and bytes is left as
    // the caller passed it.
    EXPECT_EQ(r, nullptr);
    return st;
  }
  // Reads count in blocks of 2048 bytes, so a return of n means n * 2048 valid bytes at the front
  // of the buffer. The loop ends on 0 and on a negative error alike; a read that broke off early
  // shows up as short bytes in the caller's comparison.
  std::vector<uint8_t> buf(100 * 2048);
  for (int32_t n; (n = zurudovoru_reader_read(r, buf.data(), 100)) > 0;)
    bytes->insert(bytes->end(), buf.begin(), buf.begin() + n * 2048);
  EXPECT_EQ(zurudovoru_reader_skipped_count(r), 0);
  zurudovoru_reader_close(r);
  return st;
}

// Cells 0-4 of 2 VOBUs each. Title 1 plays them 3, 1, 4 in one chain (a
// chapter per cell); title 2 has chapters in two chains: chain 2 plays 0
// and 2 (a chapter each), chain 3 plays 4.
TitleDisc two_titles() {
  TitleDisc t;
  // The loop numbers cells from 1, while the chains and the expectations use indices from 0: the
  // cell added with c = 4 is cell 3.
  for (uint8_t c = 1; c <= 5; ++c)
    t.layout.add_cell(1, c, 2);
  // The first list of a chain holds the cells in playing order, the second the position, from 1,
  // at which each program starts. In {3, 1, 4} with {1, 2, 3}, program 2 starts at the second
  // position, which is cell 1.
  t.pgcs = {PgcSpec{{3, 1, 4}, {1, 2, 3}}, PgcSpec{{0, 2}, {1, 2}}, PgcSpec{{4}, {1}}};
  // A title is its number of angles and its chapters, each a pair of chain and program. Title 2's
  // last chapter, Ptt{3, 1}, is program 1 of chain 3 and so plays cell 4.
  t.titles = {TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}},
              TitleSpec{1, {Ptt{2, 1}, Ptt{2, 2}, Ptt{3, 1}}}};
  return t;
}

TEST(ReaderTitles, PlaybackOrderAndChapterRanges) {
  Catalogued c(two_titles());
  ASSERT_NE(c.cat, nullptr);
  // Chapters 0 to 0 ask for the whole title; other ranges include both ends. Chapters 2 to 3 of
  // title 2 start at cell 2 in one chain and go on with cell 4 in the next, so the range has to
  // cross chains.
  struct Case {
    int title, first, last;
    std::vector<size_t> cells;
  } cases[] = {
      {1, 0, 0, {3, 1, 4}}, {1, 2, 3, {1, 4}}, {1, 1, 1, {3}},
      {2, 0, 0, {0, 2, 4}}, {2, 2, 3, {2, 4}}, {2, 3, 3, {4}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE("title " + std::to_string(k.title) + " chapters " + std::to_string(k.first) + "-" +
                 std::to_string(k.last));
    // A fresh vector for each case, because read_title appends to what it is given.
    std::vector<uint8_t> got;
    ASSERT_EQ(read_title(c, k.title, 1, k.first, k.last, &got), ZURUDOVORU_OK);
    // The order of the cells counts: title 1 must give cell 3 before cell 1 although it lies later
    // in the VOB. Comparing inside EXPECT_TRUE keeps a mismatch from printing both buffers.
    EXPECT_TRUE(got == VobLayout::pick(c.disc.vob, c.disc.blocks(k.cells)));
  }
}

TEST(ReaderTitles, AnglesOfAnInterleavedTitle) {
  TitleDisc t;
  t.layout.add_cell(1, 1, 2);
  // Adds three cells, one for each angle, at indices 1 to 3, so the cell added next has index 4.
  t.layout.add_angle_block(1, 2, 3, 3, 2);
  t.layout.add_cell(1, 5, 2);
  // Program 2 starts at position 2 and program 3 at position 5, which puts the three angle cells
  // at positions 2 to 4 into a single chapter.
  t.pgcs = {PgcSpec{{0, 1, 2, 3, 4}, {1, 2, 5}}};
  t.titles = {TitleSpec{3, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}}};
  Catalogued c(t);
  ASSERT_NE(c.cat, nullptr);
  for (int angle = 1; angle <= 3; ++angle) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    std::vector<uint8_t> got;
    ASSERT_EQ(read_title(c, 1, angle, 0, 0, &got), ZURUDOVORU_OK);
    // The list names the cells of all three angles; the angle argument makes blocks() keep the
    // chosen angle's share of the block, along with the cells outside it.
    EXPECT_TRUE(got == VobLayout::pick(c.disc.vob, c.disc.blocks({0, 1, 2, 3, 4}, angle)));
    // Chapter 2 is the angle block alone.
    got.clear();
    ASSERT_EQ(read_title(c, 1, angle, 2, 2, &got), ZURUDOVORU_OK);
    EXPECT_TRUE(got == VobLayout::pick(c.disc.vob, c.disc.blocks({1, 2, 3}, angle)));
  }
  std::vector<uint8_t> unused;
  // Angle 4 passes the options, which take 1 to 9, and is refused at the open because this title
  // has three angles.
  EXPECT_EQ(read_title(c, 1, 4, 0, 0, &unused), ZURUDOVORU_NO_SUCH_ANGLE);
}

// The catalogue's size of a title with an interleaved angle block counts
// angle 1's units only: the bytes a copy of the title writes, and of the
// block's chapter the bytes of that chapter.
TEST(ReaderTitles, SizeOfAnInterleavedTitleIsWhatAngleOneReads) {
  TitleDisc t;
  t.layout.add_cell(1, 1, 2);
  t.layout.add_angle_block(1, 2, 3, 3, 2);
  t.layout.add_cell(1, 5, 2);
  t.pgcs = {PgcSpec{{0, 1, 2, 3, 4}, {1, 2, 5}}};
  t.titles = {TitleSpec{3, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}}};
  Catalogued c(t);
  ASSERT_NE(c.cat, nullptr);
  // The catalogue indexes titles and chapters from 0 while the reader numbers them from 1: index 0
  // here is the title opened as 1 below, and chapter index 1 is the chapter read as 2 to 2.
  const zurudovoru_title_t *title = zurudovoru_catalog_title(c.cat, 0);
  std::vector<uint8_t> whole, block;
  ASSERT_EQ(read_title(c, 1, 1, 0, 0, &whole), ZURUDOVORU_OK);
  ASSERT_EQ(read_title(c, 1, 1, 2, 2, &block), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_title_size_bytes(title), whole.size());
  EXPECT_EQ(zurudovoru_chapter_blocks(zurudovoru_title_chapter(title, 1)) * 2048, block.size());
}

TEST(ReaderTitles, RefusalsAndArguments) {
  Catalogued c(two_titles());
  std::vector<uint8_t> unused;
  EXPECT_EQ(read_title(c, 3, 1, 0, 0, &unused), ZURUDOVORU_NO_SUCH_TITLE);
  EXPECT_EQ(read_title(c, 0, 1, 0, 0, &unused), ZURUDOVORU_NO_SUCH_TITLE);
  // The range is well formed, so the options accept it; the open refuses it since title 1 ends at
  // chapter 3.
  EXPECT_EQ(read_title(c, 1, 1, 2, 4, &unused), ZURUDOVORU_NO_SUCH_CHAPTER);
  // A value that is neither null nor a real reader, and is never dereferenced. Finding null
  // afterwards proves that the refused open wrote to r.
  zurudovoru_reader_t *r = reinterpret_cast<zurudovoru_reader_t *>(1);
  EXPECT_EQ(zurudovoru_reader_open_title(nullptr, c.cat, 1, nullptr, &r),
            ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(r, nullptr);
  zurudovoru_reader_options_t *o = zurudovoru_reader_options_new();
  EXPECT_EQ(zurudovoru_reader_options_set_chapters(o, 3, 2), ZURUDOVORU_INVALID_ARGUMENT);
  // Zero is valid only when both ends are zero; a range cannot leave just its start open.
  EXPECT_EQ(zurudovoru_reader_options_set_chapters(o, 0, 2), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_reader_options_set_angle(o, 10), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_reader_options_set_retries(o, ZURUDOVORU_READER_MAX_RETRIES + 1),
            ZURUDOVORU_INVALID_ARGUMENT);
  zurudovoru_reader_options_free(o);
  // Positive returns are block counts, so read reports a failure as the negated status.
  EXPECT_EQ(zurudovoru_reader_read(nullptr, nullptr, 1), -ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_reader_error_block(nullptr), -1);
  // Closing null has to be harmless; the check is simply that the test survives the call.
  zurudovoru_reader_close(nullptr);
}

// Every handle that reads a title takes the same angles, chapters and
// retries: rows at each limit, one value either side, through each family.
TEST(ReaderOptions, EveryReadingHandleTakesTheSameValues) {
  constexpr int ok = ZURUDOVORU_OK, bad = ZURUDOVORU_INVALID_ARGUMENT;
  constexpr int max = ZURUDOVORU_READER_MAX_RETRIES;
  zurudovoru_reader_options_t *r = zurudovoru_reader_options_new();
  zurudovoru_demux_options_t *d = zurudovoru_demux_options_new();
  zurudovoru_spu_options_t *s = zurudovoru_spu_options_new();
  ASSERT_TRUE(r != nullptr && d != nullptr && s != nullptr);
  // The first entry spells out std::pair so that the list's element type can be deduced; the plain
  // braces after it convert to that type.
  for (const auto &[angle, want] : {std::pair{0, bad}, {1, ok}, {9, ok}, {10, bad}, {-1, bad}}) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(zurudovoru_reader_options_set_angle(r, angle), want);
    EXPECT_EQ(zurudovoru_demux_options_set_angle(d, angle), want);
    EXPECT_EQ(zurudovoru_spu_options_set_angle(s, angle), want);
  }
  struct Chapters {
    int first, last, want;
  };
  // Accepted are 0 to 0, and ranges with 1 <= first <= last. The rows break this one way at a
  // time: reversed, zero at one end, negative at one end.
  for (const Chapters &c : {Chapters{0, 0, ok},
                            {1, 1, ok},
                            {2, 2, ok},
                            {1, 3, ok},
                            {3, 2, bad},
                            {0, 2, bad},
                            {2, 0, bad},
                            {-1, 1, bad},
                            {1, -1, bad}}) {
    SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
    EXPECT_EQ(zurudovoru_reader_options_set_chapters(r, c.first, c.last), c.want);
    EXPECT_EQ(zurudovoru_demux_options_set_chapters(d, c.first, c.last), c.want);
  }
  // Zero retries is a valid choice, and the maximum itself is still accepted; the first refused
  // values are -1 and max + 1.
  for (const auto &[retries, want] : {std::pair{-1, bad}, {0, ok}, {max, ok}, {max + 1, bad}}) {
    SCOPED_TRACE(retries);
    EXPECT_EQ(zurudovoru_reader_options_set_retries(r, retries), want);
    EXPECT_EQ(zurudovoru_demux_options_set_retries(d, retries), want);
  }
  zurudovoru_reader_options_free(r);
  zurudovoru_demux_options_free(d);
  zurudovoru_spu_options_free(s);
}

// A title the catalogue lists but that cannot be read fails at the open,
// with the reason as its status, rather than reading as an empty title.
TEST(ReaderTitles, UnreadableTitlesFailAtOpen) {
  // What is done to the disc. A row can use none and still expect a refusal, since the chapters it
  // asks for may enter no cell on an intact disc.
  enum class Damage { none, no_title_set, title_set_damaged, no_cell, cells_reversed };
  struct Case {
    const char *what;
    Damage damage;
    int first, last; // chapters asked for
    int status;
  } cases[] = {
      {"intact", Damage::none, 0, 0, ZURUDOVORU_OK},
      {"manager without its title set", Damage::no_title_set, 0, 0, ZURUDOVORU_TITLE_SET_MISSING},
      {"IFO and BUP damaged", Damage::title_set_damaged, 0, 0, ZURUDOVORU_TITLE_SET_DAMAGED},
      {"chapters enter no cell", Damage::no_cell, 0, 0, ZURUDOVORU_NO_CELL},
      {"the chapter asked for enters no cell", Damage::none, 3, 3, ZURUDOVORU_NO_CELL},
      {"its neighbour does", Damage::none, 2, 3, ZURUDOVORU_OK},
      {"cells end before they start", Damage::cells_reversed, 0, 0, ZURUDOVORU_CELLS_DAMAGED},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Each case builds its own disc image, so no damage carries over to the next row.
    TitleDisc t;
    t.layout.add_cell(1, 1, 2);
    t.layout.add_cell(1, 2, 2);
    // Chapter 3 enters program 7, which the chain does not have.
    t.pgcs = {PgcSpec{{0, 1}, {1, 2}}};
    t.titles = {TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 7}}}};
    // The chain has two programs, so chapters entering programs 5 and 6 leave the title without a
    // single cell to play.
    if (k.damage == Damage::no_cell)
      t.titles = {TitleSpec{1, {Ptt{1, 5}, Ptt{1, 6}}}};
    // Has to be set before the information files are built from t further down, or the image would
    // hold intact cells.
    t.cells_end_before_start = k.damage == Damage::cells_reversed;
    zuru_test::UdfImage img;
    if (k.damage == Damage::no_title_set || k.damage == Damage::title_set_damaged) {
      // The manager goes in by itself and still lists the title, which is why the catalogue can
      // open and the refusal comes from the title open.
      zuru_test::add_info(img, 0, zuru_test::InfoPair(t.manager_ifo()));
      if (k.damage == Damage::title_set_damaged) {
        std::vector<uint8_t> ifo = t.title_set_ifo().data;
        zuru_test::damage(ifo);
        // The same damaged bytes serve as IFO and BUP, so falling back to the backup cannot rescue
        // the title set.
        zuru_test::add_info(img, 1, zuru_test::InfoPair(ifo, ifo));
        img.add_file("/VIDEO_TS/VTS_01_1.VOB", t.layout.bytes());
      }
    } else {
      t.add_to(img);
    }
    zuru_test::MemoryStream stream(img.build());
    dvd_disc_t *disc = DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
    ASSERT_NE(disc, nullptr);
    zurudovoru_catalog_t *cat = nullptr;
    // The catalogue must open for every row, damaged or not; the failure under test belongs to the
    // title open that follows.
    ASSERT_EQ(zurudovoru_catalog_open(disc, &cat), ZURUDOVORU_OK);
    zurudovoru_reader_options_t *o = zurudovoru_reader_options_new();
    ASSERT_EQ(zurudovoru_reader_options_set_chapters(o, k.first, k.last), ZURUDOVORU_OK);
    // Starts as a value that is not null, so that the null check for refused rows shows the open
    // cleared it.
    zurudovoru_reader_t *r = reinterpret_cast<zurudovoru_reader_t *>(1);
    // The second open, inside the message, is evaluated only if the first status was not the
    // expected one.
    EXPECT_EQ(zurudovoru_reader_open_title(disc, cat, 1, o, &r), k.status)
        << zurudovoru_strerror(zurudovoru_reader_open_title(disc, cat, 1, o, &r));
    // The demultiplexer reads through the same plan: the same refusals.
    zurudovoru_demux_options_t *dopts = zurudovoru_demux_options_new();
    ASSERT_EQ(zurudovoru_demux_options_set_chapters(dopts, k.first, k.last), ZURUDOVORU_OK);
    zurudovoru_demux_t *dm = nullptr;
    EXPECT_EQ(zurudovoru_demux_open_title(disc, cat, 1, dopts, &dm), k.status);
    zurudovoru_demux_close(dm);
    zurudovoru_demux_options_free(dopts);
    if (k.status == ZURUDOVORU_OK) {
      std::vector<uint8_t> buf(2048);
      // An accepted open must also deliver: one block asked for, one block returned.
      EXPECT_EQ(zurudovoru_reader_read(r, buf.data(), 1), 1);
    } else {
      EXPECT_EQ(r, nullptr);
      // A status without a text of its own would come back as "unknown status", so each refusal in
      // the table needs an entry in zurudovoru_strerror.
      EXPECT_STRNE(zurudovoru_strerror(k.status), "unknown status");
    }
    // Handles are released in the reverse order of their opening: reader, catalogue, disc. For
    // refused rows r is null here.
    zurudovoru_reader_close(r);
    zurudovoru_reader_options_free(o);
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  }
}

TEST(ReaderTitles, SkippedRangesThroughTheApi) {
  Catalogued c(two_titles());
  // The second block of cell 1's first VOBU. Title 1 plays this cell between cells 3 and 4, so
  // reading has to resume after the gap.
  const uint32_t bad = c.disc.source.layout.cells()[1].first + 1;
  c.disc.bad(bad);
  zurudovoru_reader_options_t *o = zurudovoru_reader_options_new();
  // With skipping on, a bad block is recorded and passed over, and the read loop below runs on to
  // the end of the title.
  zurudovoru_reader_options_set_skip_errors(o, 1);
  zurudovoru_reader_t *r = nullptr;
  ASSERT_EQ(zurudovoru_reader_open_title(c.disc.disc, c.cat, 1, o, &r), ZURUDOVORU_OK);
  zurudovoru_reader_options_free(o);
  std::vector<uint8_t> buf(64 * 2048);
  while (zurudovoru_reader_read(r, buf.data(), 64) > 0) {
  }
  ASSERT_EQ(zurudovoru_reader_skipped_count(r), 1);
  int set = 0;
  uint32_t first = 0, last = 0;
  ASSERT_EQ(zurudovoru_reader_skipped_range(r, 0, &set, &first, &last), ZURUDOVORU_OK);
  EXPECT_EQ(set, 1);
  EXPECT_EQ(first, bad);
  EXPECT_EQ(last, bad + 2); // the rest of the cell's first VOBU
  // A VOBU of this layout has 4 blocks. With the second one bad, blocks 2 to 4 are given up and
  // the first is kept, so 3 are skipped.
  EXPECT_EQ(zurudovoru_reader_skipped_blocks(r), 3u);
  // Ranges are indexed from 0, so with one range recorded, index 1 is already out of bounds.
  EXPECT_EQ(zurudovoru_reader_skipped_range(r, 1, &set, &first, &last),
            ZURUDOVORU_INVALID_ARGUMENT);
  // Title 1 plays 3 cells of 8 blocks, 24 in all; less the 3 skipped, 21 count as read.
  EXPECT_EQ(zurudovoru_reader_blocks_read(r), 3u * 8 - 3);
  zurudovoru_reader_close(r);
}

TEST(ReaderTitles, NavigationPacksAndTheirPlacesThroughTheApi) {
  // Title 2 of the chains, chapters 2-3 (cells 2 and 4), pack by pack:
  // each pack's bytes and place, the full read's order.
  Catalogued c(two_titles());
  zurudovoru_reader_options_t *o = zurudovoru_reader_options_new();
  ASSERT_EQ(zurudovoru_reader_options_set_nav_packs(o, 1), ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_reader_options_set_chapters(o, 2, 3), ZURUDOVORU_OK);
  zurudovoru_reader_t *r = nullptr;
  ASSERT_EQ(zurudovoru_reader_open_title(c.disc.disc, c.cat, 2, o, &r), ZURUDOVORU_OK);
  zurudovoru_reader_options_free(o);
  int set = -1;
  // Starting values that do not add up to zero: had the call below left all three alone, their sum
  // would be -1 + 1 + 1 = 1.
  uint32_t first = 1, count = 1;
  // Before the first read there is no run to report, and the call still succeeds, giving zeros.
  EXPECT_EQ(zurudovoru_reader_last_run(r, &set, &first, &count), ZURUDOVORU_OK);
  EXPECT_EQ(set + first + count, 0u);
  std::vector<uint32_t> places;
  std::vector<uint8_t> got;
  uint8_t buf[2048];
  // One block per call, so that last_run after each read describes exactly the pack just returned.
  while (zurudovoru_reader_read(r, buf, 1) == 1) {
    ASSERT_EQ(zurudovoru_reader_last_run(r, &set, &first, &count), ZURUDOVORU_OK);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(count, 1u);
    places.push_back(first);
    got.insert(got.end(), buf, buf + 2048);
  }
  // The expected places come from the layout, not from the reader: the blocks of cells 2 and 4 at
  // which a VOBU starts. Two cells of 2 VOBUs make 4 packs.
  std::vector<uint32_t> want;
  for (size_t cell : {2, 4})
    for (uint32_t b : c.disc.source.layout.cells()[cell].blocks)
      if (std::count(c.disc.source.layout.vobu_starts().begin(),
                     c.disc.source.layout.vobu_starts().end(), b) != 0)
        want.push_back(b);
  EXPECT_EQ(places, want);
  EXPECT_TRUE(got == VobLayout::pick(c.disc.vob, want));
  // With navigation packs alone requested, the blocks passed over between them do not count as
  // read.
  EXPECT_EQ(zurudovoru_reader_blocks_read(r), want.size());
  zurudovoru_reader_close(r);
  EXPECT_EQ(zurudovoru_reader_options_set_nav_packs(nullptr, 1), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_reader_last_run(nullptr, &set, &first, nullptr),
            ZURUDOVORU_INVALID_ARGUMENT);
  // The loop left set at 1, so a 0 here shows that the refused call cleared it.
  EXPECT_EQ(set, 0);
}

TEST(ReaderTracks, EachTrackIsItsStretchOfTheAudioObjects) {
  const zuru_test::AudioDisc fixture = zuru_test::AudioDisc::small();
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  fixture.write_tree(tree);
  dvd_disc_t *disc = DVDOpenAudio(nullptr, nullptr, tree.root().c_str());
  ASSERT_NE(disc, nullptr);
  zurudovoru_catalog_t *cat = nullptr;
  ASSERT_EQ(zurudovoru_catalog_open(disc, &cat), ZURUDOVORU_OK);
  // Joins the parts of a set's audio objects straight from the files on disk, stopping at the
  // first empty one. Block numbers in the tables below count through this joined stretch, and the
  // expected bytes do not depend on the library's own reading.
  auto objects = [&](int set) {
    std::vector<uint8_t> all;
    for (int part = 1; part <= 9; ++part) {
      std::vector<uint8_t> p = zuru_test::read_file(
          tree.dir.at(tree.folder() + "/" + tree.on_disk(tree.part_name(set, part))));
      if (p.empty())
        break;
      all.insert(all.end(), p.begin(), p.end());
    }
    return all;
  };
  // Blocks first to last, both included, are counted within the set. Audio title 2 follows title 1
  // in set 1, so its only track is block 4, while title 3 starts again at block 0 of set 2.
  struct Case {
    int audio_title, track, set;
    uint32_t first, last;
  } cases[] = {{1, 1, 1, 0, 1}, {1, 2, 1, 2, 3}, {2, 1, 1, 4, 4},
               {3, 1, 2, 0, 0}, {3, 2, 2, 1, 2}, {3, 3, 2, 3, 3}};
  for (const Case &k : cases) {
    SCOPED_TRACE("audio title " + std::to_string(k.audio_title) + " track " +
                 std::to_string(k.track));
    zurudovoru_reader_t *r = nullptr;
    ASSERT_EQ(zurudovoru_reader_open_track(disc, cat, k.audio_title, k.track, nullptr, &r),
              ZURUDOVORU_OK);
    std::vector<uint8_t> got, buf(16 * 2048);
    for (int32_t n; (n = zurudovoru_reader_read(r, buf.data(), 16)) > 0;)
      got.insert(got.end(), buf.begin(), buf.begin() + n * 2048);
    std::vector<uint8_t> all = objects(k.set);
    // Guards the iterators below, which would run past the end if the joined files were shorter
    // than the track's range.
    ASSERT_GE(all.size(), size_t{k.last + 1} * 2048);
    // For blocks 2 to 3 this takes bytes 4096 up to, but not including, 8192.
    EXPECT_TRUE(got == std::vector<uint8_t>(all.begin() + k.first * 2048,
                                            all.begin() + (k.last + 1) * 2048));
    zurudovoru_reader_close(r);
  }
  // Audio objects carry no navigation packs: a track hands out none.
  zurudovoru_reader_options_t *o = zurudovoru_reader_options_new();
  zurudovoru_reader_options_set_nav_packs(o, 1);
  zurudovoru_reader_t *r = nullptr;
  ASSERT_EQ(zurudovoru_reader_open_track(disc, cat, 1, 1, o, &r), ZURUDOVORU_OK);
  zurudovoru_reader_options_free(o);
  uint8_t block[2048];
  // The open succeeds and the first read already reports the end with 0, not with a negative
  // error.
  EXPECT_EQ(zurudovoru_reader_read(r, block, 1), 0);
  zurudovoru_reader_close(r);
  // Audio title 1 has two tracks and the disc three audio titles, so track 3 and, on the next
  // line, title 4 are the first numbers past each end.
  EXPECT_EQ(zurudovoru_reader_open_track(disc, cat, 1, 3, nullptr, &r), ZURUDOVORU_NO_SUCH_TRACK);
  EXPECT_EQ(zurudovoru_reader_open_track(disc, cat, 4, 1, nullptr, &r), ZURUDOVORU_NO_SUCH_TITLE);
  // A whole audio title: its tracks one after another (title 3: set 2's
  // blocks 0 to 3).
  const struct {
    int audio_title, set;
    uint32_t blocks;
  } whole[] = {{1, 1, 4}, {2, 1, 1}, {3, 2, 4}};
  for (const auto &w : whole) {
    SCOPED_TRACE("audio title " + std::to_string(w.audio_title));
    ASSERT_EQ(zurudovoru_reader_open_audio_title(disc, cat, w.audio_title, nullptr, &r),
              ZURUDOVORU_OK);
    std::vector<uint8_t> got, buf(16 * 2048);
    for (int32_t n; (n = zurudovoru_reader_read(r, buf.data(), 16)) > 0;)
      got.insert(got.end(), buf.begin(), buf.begin() + n * 2048);
    zurudovoru_reader_close(r);
    std::vector<uint8_t> all = objects(w.set);
    // Title 2 begins behind the 4 blocks of title 1 in the same set; titles 1 and 3 each begin
    // their own set at block 0.
    const uint32_t first = w.audio_title == 2 ? 4 : 0;
    ASSERT_GE(all.size(), size_t{first + w.blocks} * 2048);
    EXPECT_TRUE(got == std::vector<uint8_t>(all.begin() + first * 2048,
                                            all.begin() + (first + w.blocks) * 2048));
  }
  EXPECT_EQ(zurudovoru_reader_open_audio_title(disc, cat, 4, nullptr, &r),
            ZURUDOVORU_NO_SUCH_TITLE);
  // r still held the address of the reader closed in the loop, so null here means that the refused
  // open overwrote it.
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(zurudovoru_reader_open_audio_title(disc, cat, 0, nullptr, &r),
            ZURUDOVORU_NO_SUCH_TITLE);
  EXPECT_EQ(zurudovoru_reader_open_audio_title(nullptr, cat, 1, nullptr, &r),
            ZURUDOVORU_INVALID_ARGUMENT);
  // The catalogue goes before the disc it was opened on, as in the tests above.
  zurudovoru_catalog_close(cat);
  DVDClose(disc);
}

} // namespace
