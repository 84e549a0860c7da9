// SPDX-License-Identifier: MIT
// Titles as played: parts across program chains, programs of several
// cells, parts that re-enter a chain, angle blocks, exact frame counts.
#include <algorithm>

#include "catalog/catalog_fixture.hpp"

namespace {

using namespace zuru_cat_test;
using zuru_test::cell;
using zuru_test::chain;
using zuru_test::hmsf;
using zuru_test::Ptt;
using zuru_test::VideoDisc;
using zuru_test::VideoTitleSet;

constexpr uint8_t kNtsc = 0xC0;

class Titles : public testing::TestWithParam<Mode> {};
INSTANTIATE_TEST_SUITE_P(Forms, Titles, testing::Values(Mode::tree, Mode::image),
                         [](const auto &p) { return std::string(mode_name(p.param)); });

struct ChapterWant {
  int pgc, program, first_cell, last_cell;
  int64_t start_ms, duration_ms;
};

void expect_chapters(const zurudovoru_title_t *t, const std::vector<ChapterWant> &want) {
  ASSERT_EQ(zurudovoru_title_chapter_count(t), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const zurudovoru_chapter_t *c = zurudovoru_title_chapter(t, static_cast<int>(i));
    SCOPED_TRACE("chapter " + std::to_string(i + 1));
    EXPECT_EQ(zurudovoru_chapter_number(c), static_cast<int>(i + 1));
    EXPECT_EQ(zurudovoru_chapter_pgc(c), want[i].pgc);
    EXPECT_EQ(zurudovoru_chapter_program(c), want[i].program);
    EXPECT_EQ(zurudovoru_chapter_first_cell(c), want[i].first_cell);
    EXPECT_EQ(zurudovoru_chapter_last_cell(c), want[i].last_cell);
    EXPECT_EQ(zurudovoru_chapter_start_ms(c), want[i].start_ms);
    EXPECT_EQ(zurudovoru_chapter_duration_ms(c), want[i].duration_ms);
  }
}

// Title 1 plays chain 1 (programs of one cell) and then chain 2 (one
// program of two cells); title 2 enters chain 1 at its second program.
TEST_P(Titles, PartsAcrossChains) {
  VideoDisc d = VideoDisc::of({VideoTitleSet::of(
      {chain({cell(0, 99, hmsf(0, 0, 10)), cell(100, 299, hmsf(0, 0, 20))}),
       chain({cell(300, 599, hmsf(0, 0, 30)), cell(600, 649, hmsf(0, 0, 5))}, {1})},
      {{Ptt{1, 1}, Ptt{1, 2}, Ptt{2, 1}}, {Ptt{1, 2}}})});
  auto o = open_video(d, GetParam());
  ASSERT_EQ(o->status, ZURUDOVORU_OK) << zurudovoru_strerror(o->status);
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 2);

  const zurudovoru_title_t *t = o->title(0);
  EXPECT_EQ(zurudovoru_title_entry_pgc(t), 1);
  EXPECT_EQ(zurudovoru_title_duration_ms(t), 65000);
  EXPECT_EQ(zurudovoru_title_duration_frames(t), 65u * 25);
  EXPECT_EQ(zurudovoru_title_size_bytes(t), 650u * 2048);
  expect_chapters(t,
                  {{1, 1, 0, 0, 0, 10000}, {1, 2, 1, 1, 10000, 20000}, {2, 1, 2, 3, 30000, 35000}});
  ASSERT_EQ(zurudovoru_title_cell_count(t), 4);
  const int pgcs[] = {1, 1, 2, 2}, numbers[] = {1, 2, 1, 2}, chapters[] = {1, 2, 3, 3};
  for (int i = 0; i < 4; ++i) {
    const zurudovoru_cell_t *c = zurudovoru_title_cell(t, i);
    EXPECT_EQ(zurudovoru_cell_pgc(c), pgcs[i]);
    EXPECT_EQ(zurudovoru_cell_number(c), numbers[i]);
    EXPECT_EQ(zurudovoru_cell_chapter(c), chapters[i]);
  }
  EXPECT_EQ(zurudovoru_cell_first_sector(zurudovoru_title_cell(t, 2)), 300u);
  EXPECT_EQ(zurudovoru_cell_last_sector(zurudovoru_title_cell(t, 3)), 649u);

  const zurudovoru_title_t *t2 = o->title(1);
  EXPECT_EQ(zurudovoru_title_entry_pgc(t2), 1);
  expect_chapters(t2, {{1, 2, 0, 0, 0, 20000}});
}

// A part spans its program's cells up to the next part's entry; a part
// that re-enters its chain at or before itself ends with its own program.
TEST_P(Titles, ProgramsAndReentries) {
  std::vector<zuru_test::CellPlayback> five;
  for (uint32_t i = 0; i < 5; ++i)
    five.push_back(cell(100 * i, 100 * i + 99, hmsf(0, 0, 1 + static_cast<int>(i))));
  VideoDisc d = VideoDisc::of({VideoTitleSet::of(
      {chain(five, {1, 3, 4})}, {{Ptt{1, 1}, Ptt{1, 3}}, {Ptt{1, 2}, Ptt{1, 1}}})});
  auto o = open_video(d, GetParam());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  // Title 1: program 1 (cells 1-2) and program 2 (cell 3) form chapter 1
  // up to program 3's entry, cell 4; chapter 2 runs to the chain's end.
  expect_chapters(o->title(0), {{1, 1, 0, 2, 0, 6000}, {1, 3, 3, 4, 6000, 9000}});
  // Title 2: program 2 alone, then the whole chain again.
  expect_chapters(o->title(1), {{1, 2, 0, 0, 0, 3000}, {1, 1, 1, 5, 3000, 15000}});
}

// Of an angle block only the first angle's cell counts for durations and
// sizes; every cell is listed with its place in the block.
TEST_P(Titles, AngleBlock) {
  std::vector<zuru_test::CellPlayback> cells = {cell(0, 99, hmsf(0, 0, 10))};
  for (unsigned mode = 1; mode <= 3; ++mode) {
    auto c = cell(100 * mode, 100 * mode + 99, hmsf(0, 0, 20));
    c.block_mode = mode;
    c.block_type = 1;
    c.seamless_angle = 1;
    c.interleaved = 1;
    cells.push_back(c);
  }
  cells.push_back(cell(400, 499, hmsf(0, 0, 10)));
  VideoDisc d = VideoDisc::of(
      {VideoTitleSet::of({chain(cells, {1, 2, 5})}, {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}})});
  d.manager.tt_srpt->titles[0].nr_of_angles = 3;
  auto o = open_video(d, GetParam());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  const zurudovoru_title_t *t = o->title(0);
  EXPECT_EQ(zurudovoru_title_angles(t), 3);
  EXPECT_EQ(zurudovoru_title_duration_ms(t), 40000);
  EXPECT_EQ(zurudovoru_title_size_bytes(t), 300u * 2048);
  expect_chapters(t,
                  {{1, 1, 0, 0, 0, 10000}, {1, 2, 1, 3, 10000, 20000}, {1, 3, 4, 4, 30000, 10000}});
  EXPECT_EQ(zurudovoru_chapter_blocks(zurudovoru_title_chapter(t, 1)), 100u);
  const int positions[] = {ZURUDOVORU_BLOCK_NONE, ZURUDOVORU_BLOCK_FIRST, ZURUDOVORU_BLOCK_MIDDLE,
                           ZURUDOVORU_BLOCK_LAST, ZURUDOVORU_BLOCK_NONE};
  for (int i = 0; i < 5; ++i) {
    const zurudovoru_cell_t *c = zurudovoru_title_cell(t, i);
    EXPECT_EQ(zurudovoru_cell_block_position(c), positions[i]) << i;
    EXPECT_EQ(zurudovoru_cell_block_type(c), i >= 1 && i <= 3 ? 1 : 0) << i;
    EXPECT_EQ(zurudovoru_cell_is_angle_1(c), i != 2 && i != 3) << i;
    EXPECT_EQ(zurudovoru_cell_seamless_angle(c), i >= 1 && i <= 3) << i;
  }
  EXPECT_STREQ(
      zurudovoru_block_position_name(zurudovoru_cell_block_position(zurudovoru_title_cell(t, 2))),
      "middle");
  // Played with angle 1, the blocks sum to the title's size.
  EXPECT_EQ(o->json()["titles"][0]["cells"][3]["block"], "last");
}

// NTSC time codes count 30 frames a second of a 30000/1001 clock: three
// one-frame cells last 100.1 ms together; chapter starts are rounded from
// exact sums, never summed from rounded parts.
TEST_P(Titles, FramesAreExact) {
  std::vector<zuru_test::CellPlayback> cells;
  for (uint32_t i = 0; i < 3; ++i)
    cells.push_back(cell(10 * i, 10 * i + 9, hmsf(0, 0, 0, 1, kNtsc)));
  // An hour of NTSC frames in two cells: 107999 + 1 frames.
  VideoDisc d = VideoDisc::of(
      {VideoTitleSet::of({chain(cells), chain({cell(100, 20099, hmsf(0, 59, 59, 29, kNtsc)),
                                               cell(20100, 20199, hmsf(0, 0, 0, 1, kNtsc))})},
                         {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}, {Ptt{2, 1}, Ptt{2, 2}}})});
  auto o = open_video(d, GetParam());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  const zurudovoru_title_t *t = o->title(0);
  EXPECT_EQ(zurudovoru_title_duration_frames(t), 3u);
  uint32_t num = 0, den = 0;
  zurudovoru_title_frame_rate(t, &num, &den);
  EXPECT_EQ(num, 30000u);
  EXPECT_EQ(den, 1001u);
  EXPECT_EQ(zurudovoru_title_duration_ms(t), 100); // 3 x 33.37
  expect_chapters(t, {{1, 1, 0, 0, 0, 33}, {1, 2, 1, 1, 33, 33}, {1, 3, 2, 2, 67, 33}});

  const zurudovoru_title_t *hour = o->title(1);
  EXPECT_EQ(zurudovoru_title_duration_frames(hour), 108000u);
  EXPECT_EQ(zurudovoru_title_duration_ms(hour), 3603600); // 108000 * 1001 / 30
  EXPECT_EQ(zurudovoru_chapter_start_ms(zurudovoru_title_chapter(hour, 1)), 3603567);
  nlohmann::json doc = o->json();
  EXPECT_EQ(doc["titles"][1]["frames"], 108000);
  EXPECT_DOUBLE_EQ(doc["titles"][1]["frame_rate"].get<double>(), 29.97);
  EXPECT_EQ(doc["titles"][1]["frame_rate_fraction"], "30000/1001");
}

// Parts that name no chain, no program or an empty chain point at no cell:
// the chapter is listed without cells and the catalogue says so.
TEST_P(Titles, PartsPointingNowhere) {
  VideoDisc d = VideoDisc::of({VideoTitleSet::of({chain({cell(0, 99, hmsf(0, 0, 10))})},
                                                 {{Ptt{1, 1}, Ptt{7, 1}, Ptt{1, 9}}})});
  auto o = open_video(d, GetParam());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  expect_chapters(o->title(0),
                  {{1, 1, 0, 0, 0, 10000}, {7, 1, -1, -1, -1, -1}, {1, 9, -1, -1, -1, -1}});
  EXPECT_EQ(o->warnings(),
            std::vector<std::string>{"title 1: a part points at no cell of VTS_01_0.IFO"});
  nlohmann::json ch = o->json()["titles"][0]["chapters"][1];
  EXPECT_TRUE(ch["first_cell"].is_null());
  EXPECT_TRUE(ch["start_ms"].is_null());
}

// A few hundred bytes of tables can name the same 99-part title, each part
// playing a whole 255-cell chain, from hundreds of titles: the model stops
// at its bound with a warning instead of growing to millions of cells.
TEST(TitlesBound, ManyTitlesOfOneHugeTitle) {
  std::vector<zuru_test::CellPlayback> cells;
  for (uint32_t i = 0; i < 255; ++i)
    cells.push_back(cell(300 * i, 300 * i + 299, hmsf(0, 0, 1)));
  VideoDisc d =
      VideoDisc::of({VideoTitleSet::of({chain(cells, {1})}, {std::vector<Ptt>(99, Ptt{1, 1})})});
  for (int i = 0; i < 199; ++i)
    d.list_title(1, 1);
  auto o = open_video(d, Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 200);
  EXPECT_EQ(zurudovoru_title_cell_count(o->title(0)), 99 * 255);
  size_t total = 0;
  for (int i = 0; i < 200; ++i)
    total += static_cast<size_t>(zurudovoru_title_cell_count(o->title(i)));
  EXPECT_LE(total, size_t{1} << 17);
  EXPECT_EQ(zurudovoru_title_cell_count(o->title(199)), 0);
  EXPECT_NE(std::find(o->warnings().begin(), o->warnings().end(),
                      "title 6: more cell entries than a title can hold; the rest are not listed"),
            o->warnings().end());
  // Each title plays its one chain 99 times over: a repetition.
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(0)), unsigned{ZURUDOVORU_REASON_REPEATED});
}

} // namespace
