// SPDX-License-Identifier: MIT
// The catalogue of the bundled sample disc against its independently
// reported facts (tests/data/FACTS.md), as an image and as a tree.
#include "catalog/catalog_fixture.hpp"

namespace {

using namespace zuru_cat_test;

// SetUp opens the sample disc in the form the parameter names and leaves the result in the shared
// member o, which the test bodies then query. One test reads the catalogue through the C
// accessors, one through the JSON document and one through the printed overview, so the same disc
// id, duration, chapters and streams are checked by more than one route. The expected values are
// the same literals for both forms, so a result that depended on how the disc was opened would
// fail one of the two runs.
class SampleCatalog : public testing::TestWithParam<Mode> {
protected:
  void SetUp() override {
    if (GetParam() == Mode::tree) {
      o = std::make_unique<Opened>();
      // The disc handle has to be in place before catalogue() runs. Passing the fixture's own log
      // to DVDOpen2 sends the library's messages there instead of to its default output.
      o->disc =
          DVDOpen2(o->own_log.priv(), o->own_log.cb(), zuru_test::sample_path("sample").c_str());
      o->catalogue();
    } else {
      o = open_image(zuru_test::read_file(zuru_test::sample_path("sample.iso")));
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
    // catalogue without checking the status again.
    ASSERT_EQ(o->status, ZURUDOVORU_OK);
  }
  // GoogleTest builds a new fixture for each test and parameter, so no opened disc is shared
  // between tests.
  std::unique_ptr<Opened> o;
};

// The generator's result becomes the suffix of the test name, so mode_name must give a distinct
// name for each mode, made only of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Forms, SampleCatalog, testing::Values(Mode::tree, Mode::image),
                         [](const auto &p) { return std::string(mode_name(p.param)); });

TEST_P(SampleCatalog, DiscAndTitle) {
  const zurudovoru_catalog_t *cat = o->cat;
  EXPECT_EQ(zurudovoru_catalog_kind(cat), ZURUDOVORU_KIND_VIDEO);
  EXPECT_STREQ(zurudovoru_catalog_disc_id(cat), "3747869b4ab56124b14044430e6af1b6");
  EXPECT_TRUE(o->warnings().empty());
  // Looking for the audio side of a hybrid disc logs nothing.
  EXPECT_TRUE(o->log().lines.empty()) << o->log().dump();
  ASSERT_EQ(zurudovoru_catalog_title_count(cat), 1);
  ASSERT_EQ(zurudovoru_catalog_title_set_count(cat), 1);
  EXPECT_EQ(zurudovoru_title_set_state(zurudovoru_catalog_title_set(cat, 0)), ZURUDOVORU_SET_OK);

  const zurudovoru_title_t *t = o->title(0);
  EXPECT_EQ(zurudovoru_title_number(t), 1);
  EXPECT_EQ(zurudovoru_title_title_set(t), 1);
  EXPECT_EQ(zurudovoru_title_angles(t), 1);
  EXPECT_EQ(zurudovoru_title_duration_frames(t), 125u); // 5 s at 25 fps
  // Starting from zero makes the checks below fail if the call leaves either output unwritten.
  uint32_t num = 0, den = 0;
  zurudovoru_title_frame_rate(t, &num, &den);
  EXPECT_EQ(num, 25u);
  EXPECT_EQ(den, 1u);
  EXPECT_EQ(zurudovoru_title_duration_ms(t), 5000);
  // The title objects: VTS_01_1.VOB's 1425408 bytes.
  EXPECT_EQ(zurudovoru_title_size_bytes(t), 1425408u);

  const int64_t starts[] = {0, 1200, 3000};
  ASSERT_EQ(zurudovoru_title_chapter_count(t), 3);
  for (int i = 0; i < 3; ++i) {
    const zurudovoru_chapter_t *c = zurudovoru_title_chapter(t, i);
    EXPECT_EQ(zurudovoru_chapter_number(c), i + 1);
    EXPECT_EQ(zurudovoru_chapter_start_ms(c), starts[i]);
    // The accessor counts cells from 0, while the JSON document counts them from 1: chapter 2
    // gives 1 here and 2 there.
    EXPECT_EQ(zurudovoru_chapter_first_cell(c), i);
  }

  EXPECT_STREQ(zurudovoru_title_video_standard(t), "PAL");
  EXPECT_STREQ(zurudovoru_title_video_aspect(t), "4:3");
  EXPECT_EQ(zurudovoru_title_video_width(t), 720);
  EXPECT_EQ(zurudovoru_title_video_height(t), 576);
  EXPECT_EQ(zurudovoru_title_video_mpeg_version(t), 2);

  ASSERT_EQ(zurudovoru_title_audio_count(t), 1);
  const zurudovoru_audio_t *a = zurudovoru_title_audio(t, 0);
  EXPECT_STREQ(zurudovoru_audio_format(a), "AC-3");
  EXPECT_EQ(zurudovoru_audio_channels(a), 1);
  EXPECT_EQ(zurudovoru_audio_sample_rate(a), 48000);
  EXPECT_STREQ(zurudovoru_audio_language(a), "en");
  EXPECT_EQ(zurudovoru_audio_stream_id(a), 0x80);
  ASSERT_EQ(zurudovoru_title_subpicture_count(t), 1);
  EXPECT_STREQ(zurudovoru_subpicture_language(zurudovoru_title_subpicture(t, 0)), "en");

  EXPECT_EQ(zurudovoru_catalog_main_title(cat), 1);
  // Its first-play chain jumps to title 1: the title the disc plays first.
  EXPECT_EQ(zurudovoru_title_rank_reasons(t), unsigned{ZURUDOVORU_REASON_FIRST_PLAYED});

  // The manager's one title menu.
  ASSERT_EQ(zurudovoru_catalog_menu_domain_count(cat), 1);
  const zurudovoru_menu_domain_t *d = zurudovoru_catalog_menu_domain(cat, 0);
  EXPECT_EQ(zurudovoru_menu_domain_title_set(d), 0);
  ASSERT_EQ(zurudovoru_menu_domain_language_count(d), 1);
  const zurudovoru_menu_language_t *l = zurudovoru_menu_domain_language(d, 0);
  ASSERT_EQ(zurudovoru_menu_language_menu_count(l), 1);
  EXPECT_STREQ(zurudovoru_menu_type_name(zurudovoru_menu_language_menu(l, 0)), "title");
}

TEST_P(SampleCatalog, JsonDocument) {
  nlohmann::json doc = o->json();
  EXPECT_EQ(doc["schema"], "zurudovoru-info/2");
  EXPECT_EQ(doc["kind"], "dvd-video");
  EXPECT_EQ(doc["disc_id"], "3747869b4ab56124b14044430e6af1b6");
  EXPECT_EQ(doc["main_title"], 1);
  EXPECT_EQ(doc["longest_title"], 1);
  EXPECT_TRUE(doc["warnings"].is_array() && doc["warnings"].empty());
  // A const reference cannot insert missing keys, so t[k] needs the key to exist, whereas indexing
  // the non-const doc would add a null.
  const nlohmann::json &t = doc["titles"][0];
  for (const char *k : {"number", "title_set", "title_in_set", "angles", "duration_ms", "frames",
                        "frame_rate", "size_bytes"})
    EXPECT_TRUE(t[k].is_number()) << k;
  EXPECT_EQ(t["duration_ms"], 5000);
  EXPECT_EQ(t["frames"], 125);
  EXPECT_EQ(t["frame_rate"], 25);
  EXPECT_EQ(t["chapters"][1]["start_ms"], 1200);
  EXPECT_EQ(t["chapters"][1]["first_cell"], 2);
  EXPECT_EQ(t["cells"].size(), 3u);
  // Sectors count from 0 and the last is included: 696 sectors of 2048 bytes make the 1425408
  // bytes of the title objects.
  EXPECT_EQ(t["cells"][2]["last_sector"], 695);
  EXPECT_EQ(t["video"]["standard"], "PAL");
  EXPECT_EQ(t["video"]["height"], 576);
  EXPECT_EQ(t["audio"][0]["stream_id"], 0x80);
  EXPECT_EQ(t["audio"][0]["language"], "en");
  EXPECT_EQ(t["audio"][0]["sample_rate"], 48000);
  EXPECT_TRUE(t["audio"][0]["content"].is_null()); // not specified: null, never 0
  EXPECT_EQ(t["subpictures"][0]["language"], "en");
  ASSERT_EQ(t["palette"].size(), 16u);
  for (const auto &p : t["palette"])
    EXPECT_EQ(p.get<std::string>().size(), 7u);
}

TEST_P(SampleCatalog, Overview) {
  char *text = zurudovoru_catalog_overview(o->cat);
  ASSERT_NE(text, nullptr);
  // The full text is compared, so spacing, line order and the final newline all count.
  EXPECT_EQ(std::string(text),
            "disc id: 3747869b4ab56124b14044430e6af1b6\n"
            "title sets: 1\n"
            "titles: 1, main title: 1 (the title the disc plays first)\n"
            "  title 1: 0:00:05.000, 3 chapters, 1 angle, title set 1, 1.4 MB, PAL 720x576 4:3"
            "  [main title]\n"
            "    audio: en AC-3 1ch 48 kHz\n"
            "    subpictures: en [unavailable]\n"
            "menus:\n"
            "  manager: en: title 0:00:01.000\n");
  // The overview text is released with the same function as the JSON text, and only after the
  // comparison has copied it.
  zurudovoru_json_free(text);
  EXPECT_EQ(zurudovoru_catalog_overview(nullptr), nullptr);
}

} // namespace
