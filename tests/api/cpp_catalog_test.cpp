// SPDX-License-Identifier: MIT
// The catalogue through the C++ layer: its status in the Error, and ranges
// over titles, chapters, cells and streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.hpp"

namespace {

using zuru_test::sample_path;

// Opens the sample image as a catalogue, drops the disc, then walks the ranges the C++ layer
// offers and checks them against the C accessors. The order matters: the disc is emptied before
// the first title is read, so the later checks also prove that the catalogue stands alone. A
// second test covers the two ways opening can fail, and the status each reports.
TEST(CppCatalog, RangesOverTitlesChaptersCellsAndStreams) {
  auto disc = zurudovoru::Disc::open(sample_path("sample.iso"));
  ASSERT_TRUE(disc);
  auto cat = zurudovoru::Catalog::open(*disc);
  ASSERT_TRUE(cat) << cat.error().message;
  *disc = zurudovoru::Disc(); // the catalogue does not need its disc

  const auto titles = cat->titles();
  ASSERT_EQ(titles.size(), 1u);
  const zurudovoru_title_t *title = titles[0];
  EXPECT_EQ(cat->main_title(), title);
  // Indexing past the end yields null instead of undefined behaviour.
  EXPECT_EQ(titles[1], nullptr);
  EXPECT_EQ(zurudovoru_title_duration_ms(title), 5000);

  std::vector<int64_t> starts;
  for (const zurudovoru_chapter_t *chapter : zurudovoru::chapters(title))
    starts.push_back(zurudovoru_chapter_start_ms(chapter));
  EXPECT_EQ(starts, (std::vector<int64_t>{0, 1200, 3000}));

  // Standard algorithms accept the ranges.
  static_assert(std::ranges::forward_range<zurudovoru::Cells>);
  // The cells must add up to the whole title, so one skipped or visited twice would show in the
  // frame sum.
  const auto cells = zurudovoru::cells(title);
  uint64_t frames = 0;
  for (const zurudovoru_cell_t *cell : cells)
    frames += zurudovoru_cell_duration_frames(cell);
  EXPECT_EQ(frames, zurudovoru_title_duration_frames(title));
  // Counts by walking the iterators, which ties begin and end to size().
  EXPECT_EQ(std::ranges::distance(cells), static_cast<std::ptrdiff_t>(cells.size()));

  auto audio = zurudovoru::audio_streams(title);
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_STREQ(zurudovoru_audio_format(audio[0]), "AC-3");
  EXPECT_STREQ(zurudovoru_audio_language(audio[0]), "en");
  auto subs = zurudovoru::subpictures(title);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_STREQ(zurudovoru_subpicture_language(*subs.begin()), "en");

  EXPECT_EQ(cat->title_sets().size(), 1u);
  EXPECT_TRUE(cat->audio_titles().empty());
  // A null title has no items.
  EXPECT_TRUE(zurudovoru::chapters(nullptr).empty());
}

TEST(CppCatalog, ErrorCarriesTheCatalogueStatus) {
  zuru_test::TempDir dir;
  dir.mkdir("empty/VIDEO_TS");
  // The disc opens because the directory exists; only the catalogue finds nothing in it. The empty
  // logger keeps the expected messages out of the test output.
  auto disc = zurudovoru::Disc::open(dir.at("empty"), [](dvd_log_level_t, std::string_view) {});
  ASSERT_TRUE(disc);
  auto cat = zurudovoru::Catalog::open(*disc);
  ASSERT_FALSE(cat);
  EXPECT_EQ(cat.error().status, ZURUDOVORU_NOT_A_DVD);
  // rfind with position 0 tests for a prefix, so the message may go on with details.
  EXPECT_EQ(cat.error().message.rfind(zurudovoru_strerror(ZURUDOVORU_NOT_A_DVD), 0), 0u)
      << cat.error().message;

  // An empty Disc is reported as a bad argument, distinct from a disc without DVD content.
  auto none = zurudovoru::Catalog::open(zurudovoru::Disc());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().status, ZURUDOVORU_INVALID_ARGUMENT);
}

} // namespace
