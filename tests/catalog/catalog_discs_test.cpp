// SPDX-License-Identifier: MIT
// Whole discs: DVD-Audio and hybrid discs, title set files without a
// manager, missing and damaged title sets, and the failures of the open.
#include "blocks/disc_query.hpp"
#include "catalog/catalog_fixture.hpp"
#include "support/audio_disc.hpp"
#include "zurudovoru/reader.h"

namespace {

using namespace zuru_cat_test;
using zuru_test::AudioDisc;
using zuru_test::InfoPair;
using zuru_test::VideoDisc;

// One expected track. Numbers count from 1 and times are in milliseconds from the start of the
// title. A last sector of -1 means the end is not known, which in this data is the case for the
// final track of a title.
struct TrackWant {
  int number;
  int64_t start_ms, duration_ms, first, last;
};

// One expected audio title. The number restarts at 1 in each title set, and the duration is the
// sum of the tracks: title 1 of set 2 lasts 3 x 2000 = 6000 ms.
struct AudioTitleWant {
  int set, number;
  int64_t duration_ms;
  std::vector<TrackWant> tracks;
};

// The audio side of AudioDisc::small().
const std::vector<AudioTitleWant> kSmallAudio = {
    {1, 1, 4000, {{1, 0, 2000, 0, 1}, {2, 2000, 2000, 2, -1}}},
    {1, 2, 1000, {{1, 0, 1000, 4, -1}}},
    {2, 1, 6000, {{1, 0, 2000, 0, 0}, {2, 2000, 2000, 1, 2}, {3, 4000, 2000, 3, -1}}},
};

// Compares the audio side of a catalogue with kSmallAudio. An ASSERT that fails in here returns
// from this helper only, so the calling test goes on with its own checks afterwards.
void expect_small_audio(const zurudovoru_catalog_t *cat) {
  // Fatal, because the loop below asks for a title at every index of kSmallAudio.
  ASSERT_EQ(zurudovoru_catalog_audio_title_count(cat), 3);
  for (size_t i = 0; i < kSmallAudio.size(); ++i) {
    SCOPED_TRACE("audio title " + std::to_string(i));
    const AudioTitleWant &w = kSmallAudio[i];
    const zurudovoru_audio_title_t *t = zurudovoru_catalog_audio_title(cat, static_cast<int>(i));
    EXPECT_EQ(zurudovoru_audio_title_title_set(t), w.set);
    EXPECT_EQ(zurudovoru_audio_title_number(t), w.number);
    EXPECT_EQ(zurudovoru_audio_title_duration_ms(t), w.duration_ms);
    // Fatal for the same reason: the inner loop is bounded by the expected tracks, not by those
    // the catalogue holds.
    ASSERT_EQ(zurudovoru_audio_title_track_count(t), static_cast<int>(w.tracks.size()));
    for (size_t k = 0; k < w.tracks.size(); ++k) {
      // The accessor's index is zero-based while the track's own number starts at 1, so index 0
      // must return track 1.
      const zurudovoru_audio_track_t *tr = zurudovoru_audio_title_track(t, static_cast<int>(k));
      EXPECT_EQ(zurudovoru_audio_track_number(tr), w.tracks[k].number);
      EXPECT_EQ(zurudovoru_audio_track_start_ms(tr), w.tracks[k].start_ms);
      EXPECT_EQ(zurudovoru_audio_track_duration_ms(tr), w.tracks[k].duration_ms);
      EXPECT_EQ(zurudovoru_audio_track_first_sector(tr), w.tracks[k].first);
      EXPECT_EQ(zurudovoru_audio_track_last_sector(tr), w.tracks[k].last);
    }
  }
  // Three titles but two title sets, as the first two titles share set 1. The format, sample rate
  // and channels belong to the set, not to the title.
  ASSERT_EQ(zurudovoru_catalog_audio_title_set_count(cat), 2);
  const zurudovoru_title_set_t *one = zurudovoru_catalog_audio_title_set(cat, 0);
  EXPECT_STREQ(zurudovoru_title_set_audio_format(one), "LPCM");
  EXPECT_EQ(zurudovoru_title_set_audio_sample_rate(one), 96000);
  EXPECT_EQ(zurudovoru_title_set_audio_channels(one), 2);
  EXPECT_STREQ(zurudovoru_title_set_audio_format(zurudovoru_catalog_audio_title_set(cat, 1)),
               "DTS");
}

// Tests written with TEST_P run once for each Mode, under the suite name Forms/Discs. The plain
// TEST(Discs, ...) cases do not use this class and run once, under Discs, so a filter for one name
// does not select the other.
class Discs : public testing::TestWithParam<Mode> {};
// The generator ends each test name in its mode, as in Forms/Discs.AudioDisc/tree. GoogleTest
// needs these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, Discs, testing::Values(Mode::tree, Mode::image),
                         [](const auto &p) { return std::string(mode_name(p.param)); });

// Builds the same content as an image or as a folder tree, with the video side added on request.
// as_audio changes only the call that opens the disc, never what is on it, so a hybrid disc can be
// opened from either side.
std::unique_ptr<Opened> open_audio_disc(Mode m, bool with_video, bool as_audio) {
  const AudioDisc a = AudioDisc::small();
  const VideoDisc v = VideoDisc::simple(2, 2, 30);
  if (m == Mode::image) {
    zuru_test::UdfImage img;
    a.add_to(img);
    if (with_video)
      v.add_to(img);
    // Built only after both sides have been added, since the bytes passed on here are the whole
    // image.
    return open_image(img.build(), as_audio);
  }
  // The lambda may capture the local discs by reference because open_tree runs it before
  // returning.
  return open_tree(
      [&](const zuru_test::TempDir &dir) {
        // files() gives bare names, so the folder is put in front here; write_tree on the video
        // disc places its own files.
        for (const zuru_test::DiscFile &f : a.files())
          dir.write("AUDIO_TS/" + f.name, f.bytes);
        if (with_video)
          v.write_tree(dir);
      },
      as_audio);
}

TEST_P(Discs, AudioDisc) {
  auto o = open_audio_disc(GetParam(), false, true);
  ASSERT_EQ(o->status, ZURUDOVORU_OK) << zurudovoru_strerror(o->status);
  EXPECT_EQ(zurudovoru_catalog_kind(o->cat), ZURUDOVORU_KIND_AUDIO);
  // With no video side there are no video titles, which is also why main_title is null in the
  // document below.
  EXPECT_EQ(zurudovoru_catalog_title_count(o->cat), 0);
  EXPECT_NE(zurudovoru_catalog_disc_id(o->cat), nullptr);
  EXPECT_TRUE(o->warnings().empty());
  expect_small_audio(o->cat);
  nlohmann::json doc = o->json();
  EXPECT_EQ(doc["kind"], "dvd-audio");
  EXPECT_TRUE(doc["main_title"].is_null());
  // Title index 2 is title 1 of set 2; its third track starts after two tracks of 2000 ms.
  EXPECT_EQ(doc["audio_titles"][2]["tracks"][2]["start_ms"], 4000);
  // The unknown last sector, -1 from the accessor, is written as null in the document.
  EXPECT_TRUE(doc["audio_titles"][2]["tracks"][2]["last_sector"].is_null());
}

// Both sides, whichever the disc was opened as; the disc identifier is the
// one DVDDiscID gives for the way it was opened.
TEST_P(Discs, HybridDisc) {
  // The expectations are the same for both ways of opening; only the identifier may differ, so it
  // is computed afresh from each disc handle.
  for (bool as_audio : {false, true}) {
    SCOPED_TRACE(as_audio ? "opened as DVD-Audio" : "opened as DVD-Video");
    auto o = open_audio_disc(GetParam(), true, as_audio);
    ASSERT_EQ(o->status, ZURUDOVORU_OK);
    EXPECT_EQ(zurudovoru_catalog_kind(o->cat), ZURUDOVORU_KIND_HYBRID);
    EXPECT_EQ(zurudovoru_catalog_title_count(o->cat), 2);
    // Index 1 is the second title: 2 chapters of 30 seconds make 60000 ms.
    EXPECT_EQ(zurudovoru_title_duration_ms(o->title(1)), 60000);
    expect_small_audio(o->cat);
    EXPECT_TRUE(o->warnings().empty());
    unsigned char id[16];
    ASSERT_EQ(DVDDiscID(o->disc, id), 0);
    // 32 digits and the terminator. Each step writes two digits and a terminator that the next
    // step overwrites; the last one, for i = 15, lands at index 32.
    char hex[33];
    for (int i = 0; i < 16; ++i)
      std::snprintf(hex + 2 * i, 3, "%02x", id[i]);
    EXPECT_STREQ(zurudovoru_catalog_disc_id(o->cat), hex);
    EXPECT_EQ(o->json()["kind"], "hybrid");
  }
}

// Menus of the manager and of a title set: language units (two sharing one
// table), menu types from the entry chains, durations.
TEST(Discs, Menus) {
  VideoDisc d = VideoDisc::simple(1, 1, 10);
  zuru_test::Pgcit menus;
  menus.chains = {zuru_test::chain({zuru_test::cell(0, 9, zuru_test::hmsf(0, 0, 30))}),
                  zuru_test::chain({zuru_test::cell(10, 19, zuru_test::hmsf(0, 1, 0))}),
                  zuru_test::chain({zuru_test::cell(20, 29, zuru_test::hmsf(0, 0, 5)),
                                    zuru_test::cell(30, 39, zuru_test::hmsf(0, 0, 5))})};
  // One search entry for each chain, filled in by the loop below.
  menus.srp.assign(3, zuru_test::PgciSrp{});
  const uint8_t ids[] = {0x83, 0x85, 0x00}; // root, audio, a chain no menu enters by
  // The third time is the sum of that chain's two 5-second cells.
  const zuru_test::Time times[] = {zuru_test::hmsf(0, 0, 30), zuru_test::hmsf(0, 1, 0),
                                   zuru_test::hmsf(0, 0, 10)};
  for (size_t i = 0; i < 3; ++i) {
    menus.srp[i].entry_id = ids[i];
    // The builder refers to chains from 0, while the catalogue numbers them from 1, hence the i +
    // 1 expected further down.
    menus.srp[i].chain = i;
    menus.chains[i].playback_time = times[i]; // a menu's duration is its chain's
  }
  zuru_test::PgciUt ut;
  // The only table in the unit table, so the menus listed under "en" and "fr" must come out alike.
  ut.pgcits = {menus};
  ut.lu = {zuru_test::PgciLu{zuru_test::lang_code("en"), 0, 0xc0, 0, {}},
           zuru_test::PgciLu{zuru_test::lang_code("fr"), 0, 0xc0, 0, {}}};
  d.sets[0].tables.menu_pgci_ut = ut;
  // A menu table without any language unit is enough for the manager to count as a domain. It
  // comes first, which puts the title set's domain at index 1.
  d.manager.menu_pgci_ut = zuru_test::PgciUt{};
  auto o = open_video(d, Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_catalog_menu_domain_count(o->cat), 2); // the manager's and the set's
  EXPECT_EQ(zurudovoru_menu_domain_title_set(zurudovoru_catalog_menu_domain(o->cat, 0)), 0);
  const zurudovoru_menu_domain_t *dom = zurudovoru_catalog_menu_domain(o->cat, 1);
  EXPECT_EQ(zurudovoru_menu_domain_title_set(dom), 1);
  ASSERT_EQ(zurudovoru_menu_domain_language_count(dom), 2);
  EXPECT_STREQ(zurudovoru_menu_language_code(zurudovoru_menu_domain_language(dom, 1)), "fr");
  const zurudovoru_menu_language_t *en = zurudovoru_menu_domain_language(dom, 0);
  EXPECT_EQ(zurudovoru_menu_language_exists(en), 0xc0);
  ASSERT_EQ(zurudovoru_menu_language_menu_count(en), 3);
  // A chain without a menu type has a null name. EXPECT_STREQ accepts null pointers and treats
  // null as equal only to null.
  const char *types[] = {"root", "audio", nullptr};
  const int64_t ms[] = {30000, 60000, 10000};
  for (int i = 0; i < 3; ++i) {
    const zurudovoru_menu_t *m = zurudovoru_menu_language_menu(en, i);
    EXPECT_EQ(zurudovoru_menu_pgc(m), i + 1);
    EXPECT_STREQ(zurudovoru_menu_type_name(m), types[i]);
    EXPECT_EQ(zurudovoru_menu_cell_count(m), i == 2 ? 2 : 1);
    EXPECT_EQ(zurudovoru_menu_duration_ms(m), ms[i]);
  }
  // Reads the second language of the title set's domain, to show that the shared table is listed
  // under "fr" as well.
  nlohmann::json j = o->json()["menus"][1]["languages"][1];
  EXPECT_EQ(j["language"], "fr");
  EXPECT_EQ(j["menus"][0]["type"], "root");
  EXPECT_TRUE(j["menus"][2]["type"].is_null());
}

// Each information file is read once: the handles opened for the model
// also give the disc identifier; backups are never read.
TEST(Discs, EachInformationFileReadOnce) {
  VideoDisc d = VideoDisc::simple(2, 3, 10);
  d.sets.push_back(VideoDisc::simple(1, 2, 10).sets[0]);
  // Adding a set does not enter its titles in the manager's title list; this call lists title 1 of
  // set 2.
  d.list_title(2, 1);
  zuru_test::UdfImage img;
  d.add_to(img);
  auto o = open_image(img.build());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  // Asked for before the reads are counted, so that a file read again for the identifier would
  // show up as a second read.
  ASSERT_NE(zurudovoru_catalog_disc_id(o->cat), nullptr);
  for (const char *name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_02_0.IFO", "VIDEO_TS.BUP",
                           "VTS_01_0.BUP", "VTS_02_0.BUP"}) {
    const std::string path = std::string("/VIDEO_TS/") + name;
    const uint32_t first = img.file_block(path);
    // Rounds up to whole 2048-byte blocks: a file of 2049 bytes takes 2.
    const uint64_t blocks = (img.data_length(path) + 2047) / 2048;
    const bool backup = std::string(name).find("BUP") != std::string::npos;
    for (uint64_t b = first; b < first + blocks; ++b)
      EXPECT_EQ(o->stream->block_reads[b], backup ? 0u : 1u) << name << " block " << b - first;
  }
}

// An audio side whose manager cannot be read leaves the video side whole.
TEST(Discs, HybridWithDamagedAudioSide) {
  const VideoDisc v = VideoDisc::simple(1, 2, 30);
  auto o = open_tree([&](const zuru_test::TempDir &dir) {
    v.write_tree(dir);
    // Only the IFO is written, filled with a byte pattern that is no valid manager, and there is
    // no backup to fall back on.
    dir.write("AUDIO_TS/AUDIO_TS.IFO", std::vector<uint8_t>(2048, 0x55));
  });
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  // The kind is video, not hybrid, because the audio side could not be listed.
  EXPECT_EQ(zurudovoru_catalog_kind(o->cat), ZURUDOVORU_KIND_VIDEO);
  EXPECT_EQ(zurudovoru_catalog_title_count(o->cat), 1);
  EXPECT_EQ(o->warnings(), std::vector<std::string>{"AUDIO_TS.IFO and AUDIO_TS.BUP: damaged; the "
                                                    "DVD-Audio side is not listed"});
}

// The other side is read through a view of the disc: the disc stays on its
// side, and a title set of the other side read from its backup leaves the
// disc's own backup-first flags (numbered by its own title sets) clear.
TEST(Discs, OtherSideLeavesTheDiscAsItWas) {
  const AudioDisc a = AudioDisc::small();
  const VideoDisc v = VideoDisc::simple(2, 2, 30);
  auto o = open_tree(
      [&](const zuru_test::TempDir &dir) {
        for (const zuru_test::DiscFile &f : a.files())
          dir.write("AUDIO_TS/" + f.name, f.bytes);
        v.write_tree(dir);
        // Has to come after write_tree, as it replaces the good file that call wrote. The BUP
        // stays intact, so set 1 is read from its backup.
        dir.write("VIDEO_TS/VTS_01_0.IFO", std::vector<uint8_t>(2048, 0x55));
      },
      true);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_catalog_kind(o->cat), ZURUDOVORU_KIND_HYBRID);
  EXPECT_EQ(zurudovoru_title_set_state(zurudovoru_catalog_title_set(o->cat, 0)),
            ZURUDOVORU_SET_FROM_BACKUP);
  EXPECT_EQ(zurudovoru_disc_is_audio(o->disc), 1);
  // Video set 1 came from its backup, and the disc, opened as audio, has a set 1 of its own; a
  // flag carried over would appear here under title 1.
  for (int title = 0; title < 128; ++title)
    EXPECT_FALSE(zuru::backup_first(o->disc, title)) << title;
}

// Title set files without VIDEO_TS.IFO: each set's titles, numbered within
// the set, and a warning that the manager is missing.
TEST_P(Discs, TitleSetsWithoutManager) {
  VideoDisc d = VideoDisc::simple(2, 3, 10);
  // Set 2 has a single title of 4 chapters, unlike the two titles of 3 chapters in set 1, so a
  // mix-up of the sets would show.
  d.sets.push_back(VideoDisc::simple(1, 4, 5).sets[0]);
  d.with_manager = false;
  auto o = open_video(d, GetParam());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_FALSE(zurudovoru_catalog_has_manager(o->cat));
  // The open succeeds without a manager, but there is no identifier to give.
  EXPECT_EQ(zurudovoru_catalog_disc_id(o->cat), nullptr);
  EXPECT_EQ(o->warnings(), std::vector<std::string>{"VIDEO_TS.IFO and VIDEO_TS.BUP: missing; "
                                                    "titles are numbered within their title set"});
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 3);
  // Numbering starts again with each set: the third title is number 1 of set 2. A title's number
  // and its number within the set are therefore the same here.
  const int sets[] = {1, 1, 2}, numbers[] = {1, 2, 1}, chapters[] = {3, 3, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zurudovoru_title_title_set(o->title(i)), sets[i]);
    EXPECT_EQ(zurudovoru_title_number(o->title(i)), numbers[i]);
    EXPECT_EQ(zurudovoru_title_title_in_set(o->title(i)), numbers[i]);
    EXPECT_EQ(zurudovoru_title_chapter_count(o->title(i)), chapters[i]);
    EXPECT_EQ(zurudovoru_title_angles(o->title(i)), 1);
  }
  EXPECT_TRUE(o->json()["disc_id"].is_null());
}

// A missing title set and one read from its backup are warnings, never a
// failure; a title of the missing set has unknown streams (null), not none.
TEST(Discs, MissingAndDamagedTitleSets) {
  VideoDisc d = VideoDisc::simple(1, 2, 10);
  d.sets.push_back(d.sets[0]);
  // Lists a title of set 2, whose files are not written below. Set 3 is added afterwards and stays
  // unlisted, so the catalogue has two titles but three sets.
  d.list_title(2, 1);
  d.sets.push_back(d.sets[0]);
  auto o = open_tree([&](const zuru_test::TempDir &dir) {
    zuru_test::write_info(dir, 0, InfoPair(d.manager_file()));
    InfoPair one(d.sets[0].file());
    zuru_test::damage(one.ifo);
    zuru_test::write_info(dir, 1, one);
    InfoPair three(d.sets[2].file());
    zuru_test::damage(three.ifo);
    zuru_test::damage(three.bup);
    zuru_test::write_info(dir, 3, three);
  });
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(o->warnings(), (std::vector<std::string>{
                               "VTS_01_0.IFO: damaged, read from VTS_01_0.BUP",
                               "VTS_02_0.IFO and VTS_02_0.BUP: missing",
                               "VTS_03_0.IFO and VTS_03_0.BUP: damaged or unreadable",
                           }));
  const int states[] = {ZURUDOVORU_SET_FROM_BACKUP, ZURUDOVORU_SET_MISSING, ZURUDOVORU_SET_DAMAGED};
  // Sets that could not be read are counted too, and index i stands for set i + 1.
  ASSERT_EQ(zurudovoru_catalog_title_set_count(o->cat), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(zurudovoru_title_set_state(zurudovoru_catalog_title_set(o->cat, i)), states[i]);
  // 2 chapters of 10 seconds, complete although set 1 was read from its backup.
  EXPECT_EQ(zurudovoru_title_duration_ms(o->title(0)), 20000);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 1);
  nlohmann::json t2 = o->json()["titles"][1];
  EXPECT_EQ(t2["title_set"], 2);
  for (const char *k : {"duration_ms", "frames", "size_bytes", "audio", "subpictures", "video",
                        "chapters", "cells"})
    EXPECT_TRUE(t2[k].is_null()) << k;
  EXPECT_EQ(o->json()["title_sets"][1]["state"], "missing");
  EXPECT_EQ(zurudovoru_catalog_manager_state(o->cat), ZURUDOVORU_SET_OK);
}

// The manager's file has a state of its own, as a title set's does.
TEST(Discs, ManagerState) {
  const VideoDisc d = VideoDisc::simple();
  // manager says whether any manager file is written; the other two flags shape its IFO only and
  // have no effect when manager is false.
  const struct {
    const char *label;
    bool manager, damaged_ifo, ifo_there;
    int state;
  } cases[] = {
      {"intact", true, false, true, ZURUDOVORU_SET_OK},
      {"IFO damaged", true, true, true, ZURUDOVORU_SET_FROM_BACKUP},
      {"only the backup", true, false, false, ZURUDOVORU_SET_FROM_BACKUP},
      {"title sets only", false, false, false, ZURUDOVORU_SET_MISSING},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    auto o = open_tree([&](const zuru_test::TempDir &dir) {
      InfoPair m(d.manager_file());
      if (k.damaged_ifo)
        zuru_test::damage(m.ifo);
      // An empty half of the pair stands for a file that is not there, which leaves the backup as
      // the only copy.
      if (!k.ifo_there)
        m.ifo.clear();
      if (k.manager)
        zuru_test::write_info(dir, 0, m);
      // Written in every case, so that the folder still holds a disc that opens when the manager
      // is left out.
      zuru_test::write_info(dir, 1, InfoPair(d.sets[0].file()));
    });
    ASSERT_EQ(o->status, ZURUDOVORU_OK);
    EXPECT_EQ(zurudovoru_catalog_manager_state(o->cat), k.state);
  }
  EXPECT_EQ(zurudovoru_catalog_manager_state(nullptr), ZURUDOVORU_SET_MISSING);
}

// One way to fill a folder and the status its open must give. std::function lets lambdas with and
// without captures share one array.
struct StatusCase {
  const char *label;
  std::function<void(const zuru_test::TempDir &)> fill;
  int status;
};

TEST(Discs, FailuresOfTheOpen) {
  const VideoDisc d = VideoDisc::simple();
  const StatusCase cases[] = {
      {"empty folder", [](const zuru_test::TempDir &dir) { dir.mkdir("VIDEO_TS"); },
       ZURUDOVORU_NOT_A_DVD},
      {"manager and backup damaged",
       [&](const zuru_test::TempDir &dir) {
         InfoPair m(d.manager_file());
         zuru_test::damage(m.ifo);
         zuru_test::damage(m.bup);
         zuru_test::write_info(dir, 0, m);
         zuru_test::write_info(dir, 1, InfoPair(d.sets[0].file()));
       },
       ZURUDOVORU_MANAGER_DAMAGED},
      {"manager only as a backup",
       [&](const zuru_test::TempDir &dir) {
         zuru_test::write_info(dir, 0, InfoPair({}, d.manager_file().data));
         zuru_test::write_info(dir, 1, InfoPair(d.sets[0].file()));
       },
       ZURUDOVORU_OK},
  };
  for (const StatusCase &c : cases) {
    SCOPED_TRACE(c.label);
    auto o = open_tree(c.fill);
    EXPECT_EQ(o->status, c.status) << zurudovoru_strerror(o->status);
    // The catalogue pointer is null exactly when the status is not OK.
    EXPECT_EQ(o->cat == nullptr, c.status != ZURUDOVORU_OK);
  }
  // Opens the backup-only disc once more to check its warning, and keeps the disc handle for the
  // argument checks below.
  auto o = open_tree([&](const zuru_test::TempDir &dir) {
    zuru_test::write_info(dir, 0, InfoPair({}, d.manager_file().data));
    zuru_test::write_info(dir, 1, InfoPair(d.sets[0].file()));
  });
  EXPECT_EQ(o->warnings(),
            std::vector<std::string>{"VIDEO_TS.IFO: missing, read from VIDEO_TS.BUP"});

  // A non-null value that is never dereferenced: it shows that a refused open sets the caller's
  // pointer to null instead of leaving it alone.
  zurudovoru_catalog_t *cat = reinterpret_cast<zurudovoru_catalog_t *>(1);
  EXPECT_EQ(zurudovoru_catalog_open(nullptr, &cat), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(cat, nullptr);
  EXPECT_EQ(zurudovoru_catalog_open(o->disc, nullptr), ZURUDOVORU_INVALID_ARGUMENT);
  zurudovoru_catalog_close(nullptr);
  EXPECT_STREQ(zurudovoru_strerror(ZURUDOVORU_MANAGER_DAMAGED),
               "the manager's information file and its backup are both damaged");
  // The loop below recognises a status without words of its own by this very text, so the two
  // strings have to change together.
  EXPECT_STREQ(zurudovoru_strerror(99), "unknown status");
  // Every status any call returns has words of its own, the title reader's too.
  for (int status : std::initializer_list<int>{
           ZURUDOVORU_OK, ZURUDOVORU_NOT_A_DVD, ZURUDOVORU_MANAGER_DAMAGED, ZURUDOVORU_IO,
           ZURUDOVORU_NO_MEMORY, ZURUDOVORU_INVALID_ARGUMENT, ZURUDOVORU_NO_SUCH_TITLE,
           ZURUDOVORU_NO_SUCH_ANGLE, ZURUDOVORU_NO_SUCH_CHAPTER, ZURUDOVORU_NO_SUCH_TRACK})
    EXPECT_STRNE(zurudovoru_strerror(status), "unknown status") << status;
  // Accessors accept a null object: pointers come back null, and a duration comes back as -1, not
  // as 0.
  EXPECT_EQ(zurudovoru_catalog_title(nullptr, 0), nullptr);
  EXPECT_EQ(zurudovoru_title_duration_ms(nullptr), -1);
  EXPECT_EQ(zurudovoru_catalog_json(nullptr), nullptr);
}

} // namespace
