// SPDX-License-Identifier: MIT
// Allocation failure over zurudovoru_catalog_open, the JSON document and
// the overview:
// every allocation the open and the document make fails once, on the
// sample image, a multi-title builder disc and a hybrid disc. Each run
// ends in a catalogue or a status, never a leak or a crash; the document of
// a catalogue is complete or null.
#include "catalog/catalog_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/audio_disc.hpp"

namespace {

using namespace zuru_cat_test;

void sweep(const std::vector<uint8_t> &image, bool audio, const char *label) {
  SCOPED_TRACE(label);
  zuru_test::MemoryStream stream(image);
  int last_status = -1;
  const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
    stream.pos = 0;
    dvd_disc_t *disc = audio ? DVDOpenStreamAudio(stream.priv(), stream.log_cb(), stream.cb())
                             : DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
    if (disc == nullptr)
      return;
    zurudovoru_catalog_t *cat = nullptr;
    last_status = zurudovoru_catalog_open(disc, &cat);
    EXPECT_EQ(cat == nullptr, last_status != ZURUDOVORU_OK);
    if (cat != nullptr) {
      char *json = zurudovoru_catalog_json(cat);
      if (json != nullptr) {
        EXPECT_FALSE(nlohmann::json::parse(json, nullptr, false).is_discarded());
        zurudovoru_json_free(json);
      }
      // The overview, too, is whole or null: its last line ends it.
      char *text = zurudovoru_catalog_overview(cat);
      if (text != nullptr) {
        const std::string lines = text;
        EXPECT_TRUE(!lines.empty() && lines.back() == '\n');
        zurudovoru_json_free(text);
      }
    }
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  });
  EXPECT_GT(made, 10u);
  EXPECT_EQ(last_status, ZURUDOVORU_OK); // the run with nothing failing
}

TEST(CatalogAlloc, SampleImage) {
  sweep(zuru_test::read_file(zuru_test::sample_path("sample.iso")), false, "sample");
}

TEST(CatalogAlloc, BuilderDiscs) {
  zuru_test::VideoDisc v = zuru_test::VideoDisc::simple(4, 5, 30);
  v.sets[0].tables.menu_pgci_ut = zuru_test::PgciUt{};
  sweep(v.image(), false, "four titles");
  zuru_test::UdfImage img;
  zuru_test::AudioDisc::small().add_to(img);
  zuru_test::VideoDisc::simple(2, 2, 30).add_to(img);
  sweep(img.build(), true, "hybrid");
  // Relations and episodes: a play-all and a copy of every episode.
  sweep(zuru_test::episode_disc({600, 610, 620}, true, true).image(), false, "episodes");
}

} // namespace
