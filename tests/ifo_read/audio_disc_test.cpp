// SPDX-License-Identifier: MIT
// A whole DVD-Audio disc: opened, identified, every table read and closed,
// with the audio rules of the layers below (names, AOB title objects, the
// only menu, file sizes, disc identity) on the same fixture.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/md5.hpp"
#include "ifo_read/audio_fixture.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using namespace zuru_audio_test;
using zuru_test::AudioDisc;

// ---- The whole road -------------------------------------------------------

TEST(AudioDisc, OpensEveryInformationFileOfATree) {
  for (zuru_test::TreeLayout layout :
       {zuru_test::TreeLayout::upper, zuru_test::TreeLayout::lower, zuru_test::TreeLayout::root}) {
    SCOPED_TRACE(static_cast<int>(layout));
    zuru_test::DiscTree tree(layout, true);
    AudioDisc::small().write_tree(tree);
    zuru_test::CaptureLog log;
    DiscPtr disc(DVDOpenAudio(log.priv(), log.cb(), tree.root().c_str()));
    ASSERT_NE(disc, nullptr);
    {
      IfoPtr manager(ifoOpen(disc.get(), 0));
      expect_manager(manager.get());
      IfoPtr one(ifoOpen(disc.get(), 1));
      expect_title_set(one.get(), 1);
      IfoPtr two(ifoOpen(disc.get(), 2));
      expect_title_set(two.get(), 2);
    }
    // A good disc says nothing; no flag was set.
    EXPECT_TRUE(log.lines.empty()) << log.dump();
    for (int title = 0; title < 3; ++title)
      EXPECT_FALSE(zuru::backup_first(disc.get(), title));
    EXPECT_EQ(ifoOpen(disc.get(), 3), nullptr); // no such title set
  }
}

// The same tree opened as DVD-Video has no VIDEO_TS: nothing to read. An
// audio manager found under the video name is still identified by content.
TEST(AudioDisc, IdentificationGoesByContent) {
  zuru_test::TempDir dir;
  const AudioDisc d = AudioDisc::small();
  dir.write("VIDEO_TS/VIDEO_TS.IFO", d.amg_ifo().data);
  dir.write("VIDEO_TS/VTS_01_0.IFO", d.title_sets[0].ifo().data);
  zuru_test::CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), dir.path().c_str()));
  ASSERT_NE(disc, nullptr);
  // The audio manager's tables are read, then the simple audio manager is
  // refused on a video disc: the open is invalid.
  EXPECT_EQ(ifoOpen(disc.get(), 0), nullptr);
  EXPECT_TRUE(log.has("SAMG IFO is exclusive to DVD-Audio", DVD_LOGGER_LEVEL_WARN)) << log.dump();
  EXPECT_TRUE(log.has("Invalid IFO for title 0 (VIDEO_TS.IFO).", DVD_LOGGER_LEVEL_WARN));
  // An audio title set needs nothing else.
  log.clear();
  IfoPtr ats(ifoOpen(disc.get(), 1));
  expect_title_set(ats.get(), 1);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST(AudioDisc, ManagementOnlyOpens) {
  TreeAudio t;
  dvd_disc_t *disc = t.open();
  IfoPtr vmgi(ifoOpenVMGI(disc));
  ASSERT_NE(vmgi, nullptr);
  EXPECT_EQ(vmgi->ifo_format, IFO_FORMAT_AUDIO);
  EXPECT_NE(vmgi->amgi_mat, nullptr);
  EXPECT_EQ(vmgi->tracks_info_table_1, nullptr);
  EXPECT_EQ(vmgi->samg, nullptr);
  for (int title : {1, 2}) {
    IfoPtr vtsi(ifoOpenVTSI(disc, title));
    ASSERT_NE(vtsi, nullptr);
    EXPECT_EQ(vtsi->ifo_format, IFO_FORMAT_AUDIO);
    EXPECT_NE(vtsi->atsi_mat, nullptr);
    EXPECT_EQ(vtsi->atsi_tt, nullptr);
    // The remaining tables can be read onto it later.
    EXPECT_EQ(ifoRead_TT(vtsi.get()), 1);
  }
  EXPECT_EQ(ifoRead_TIF(vmgi.get(), 1), 1);
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
  // An audio title set that is not there.
  EXPECT_EQ(ifoOpenVTSI(disc, 3), nullptr);
  EXPECT_TRUE(t.log.has("Can't open file ATS_03_0.IFO.", DVD_LOGGER_LEVEL_WARN)) << t.log.dump();
  EXPECT_TRUE(t.log.has("Can't open file ATS_03_0.BUP.", DVD_LOGGER_LEVEL_WARN));
}

// Without AUDIO_PP.IFO, and with one of 0 entries, both attempts of the
// manager read the audio manager and its tracks tables and then fail; the
// management-only open still works.
TEST(AudioDisc, ManagerWithoutUsableSimpleAudioManager) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "no entries");
    AudioDisc d = AudioDisc::small();
    if (missing)
      d.with_samg = false;
    else
      d.samg.nr_of_entries = 0;
    TreeAudio t(d);
    dvd_disc_t *disc = t.open();
    EXPECT_EQ(ifoOpen(disc, 0), nullptr);
    EXPECT_EQ(t.log.count("Invalid IFO for title 0 (AUDIO_TS.IFO)."), 1u) << t.log.dump();
    EXPECT_EQ(t.log.count("Invalid IFO for title 0 (AUDIO_TS.BUP)."), 1u);
    EXPECT_EQ(t.log.count("AUDIO_PP.IFO"), missing ? 2u : 0u);
    EXPECT_FALSE(zuru::backup_first(disc, 0));
    IfoPtr vmgi(ifoOpenVMGI(disc));
    ASSERT_NE(vmgi, nullptr);
    EXPECT_NE(vmgi->amgi_mat, nullptr);
    // Title sets do not need it.
    IfoPtr one(ifoOpen(disc, 1));
    expect_title_set(one.get(), 1);
  }
}

TEST(AudioDisc, FatalTablesMakeTheFileInvalid) {
  struct Case {
    const char *label;
    std::function<void(AudioDisc &)> damage;
    int title;
    const char *name;
  };
  const std::vector<Case> cases = {
      {"tracks info 1 without entries", [](AudioDisc &d) { d.tif1.tracks_info.clear(); }, 0,
       "AUDIO_TS"},
      {"tracks info 2 without entries", [](AudioDisc &d) { d.tif2.tracks_info.clear(); }, 0,
       "AUDIO_TS"},
      {"title table without titles", [](AudioDisc &d) { d.title_sets[1].tt.nr_of_titles = 0; }, 2,
       "ATS_02_0"},
      {"a title without tracks", [](AudioDisc &d) { d.title_sets[0].tt.titles[1].nr_tracks = 0; },
       1, "ATS_01_0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    c.damage(d);
    TreeAudio t(d);
    EXPECT_EQ(ifoOpen(t.open(), c.title), nullptr);
    const std::string prefix = "Invalid IFO for title " + std::to_string(c.title) + " (" + c.name;
    EXPECT_TRUE(t.log.has(prefix + ".IFO).", DVD_LOGGER_LEVEL_WARN)) << t.log.dump();
    EXPECT_TRUE(t.log.has(prefix + ".BUP).", DVD_LOGGER_LEVEL_WARN));
    EXPECT_EQ(t.log.lines.size(), 2u) << t.log.dump();
  }
}

// A damaged audio IFO falls back to its backup, and later opens go to the
// backup first.
TEST(AudioDisc, DamagedFilesFallBackToTheirBackups) {
  AudioDisc d = AudioDisc::small();
  TreeAudio t(d);
  std::vector<uint8_t> amg = d.amg_ifo().data;
  zuru_test::damage(amg);
  t.tree.add("AUDIO_TS.IFO", amg);
  std::vector<uint8_t> ats = d.title_sets[1].ifo().data;
  zuru_test::damage(ats);
  t.tree.add("ATS_02_0.IFO", ats);
  dvd_disc_t *disc = t.open();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    t.log.clear();
    IfoPtr manager(ifoOpen(disc, 0));
    expect_manager(manager.get());
    IfoPtr two(ifoOpen(disc, 2));
    expect_title_set(two.get(), 2);
    if (round == 0) {
      EXPECT_EQ(t.log.lines.size(), 2u) << t.log.dump();
      EXPECT_TRUE(t.log.has("Invalid IFO for title 0 (AUDIO_TS.IFO).", DVD_LOGGER_LEVEL_WARN));
      EXPECT_TRUE(t.log.has("Invalid IFO for title 2 (ATS_02_0.IFO).", DVD_LOGGER_LEVEL_WARN));
    } else {
      EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
    }
    EXPECT_TRUE(zuru::backup_first(disc, 0));
    EXPECT_TRUE(zuru::backup_first(disc, 2));
    EXPECT_FALSE(zuru::backup_first(disc, 1));
  }
}

// Every allocation of ifoOpen on each audio file can fail: the open then
// fails or falls back, and nothing stays allocated.
TEST(AudioDisc, AllocationFailuresInIfoOpenLeaveNothingBehind) {
  TreeAudio t;
  dvd_disc_t *disc = t.open();
  for (int title : {0, 1, 2}) {
    SCOPED_TRACE(title);
    const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
      ifo_info_t *ifo = ifoOpen(disc, title);
      if (ifo != nullptr) {
        if (title == 0)
          expect_manager(ifo, false); // a read would allocate: not here
        else
          expect_title_set(ifo, title);
      }
      ifoClose(ifo);
    });
    EXPECT_GT(made, 5u);
  }
}

// The DVD-Video readers called on DVD-Audio handles find no video table to
// work from: they fail and leave every member as it was.
TEST(AudioDisc, VideoReadersRefuseAudioHandles) {
  TreeAudio t;
  dvd_disc_t *disc = t.open();
  using Reader = int (*)(ifo_info_t *);
  const Reader readers[] = {ifoRead_FP_PGC,      ifoRead_PGCIT,        ifoRead_PGCI_UT,
                            ifoRead_TT_SRPT,     ifoRead_VTS_PTT_SRPT, ifoRead_C_ADT,
                            ifoRead_TITLE_C_ADT, ifoRead_VOBU_ADMAP,   ifoRead_TITLE_VOBU_ADMAP,
                            ifoRead_VTS_TMAPT,   ifoRead_PTL_MAIT,     ifoRead_VTS_ATRT,
                            ifoRead_TXTDT_MGI};
  for (int title : {0, 1}) {
    SCOPED_TRACE(title);
    // Full handles and management-only ones (whose file is the IFO itself).
    IfoPtr full(ifoOpen(disc, title));
    IfoPtr bare(title == 0 ? ifoOpenVMGI(disc) : ifoOpenVTSI(disc, title));
    for (ifo_info_t *ifo : {full.get(), bare.get()}) {
      ASSERT_NE(ifo, nullptr);
      const ifo_info_t before = *ifo;
      for (size_t i = 0; i < sizeof readers / sizeof readers[0]; ++i)
        EXPECT_EQ(readers[i](ifo), 0) << "reader " << i;
      EXPECT_EQ(0, std::memcmp(&before, ifo, sizeof before));
      EXPECT_EQ(zuru::ifoRead_VMGI(ifo), 0);
      EXPECT_EQ(zuru::ifoRead_VTSI(ifo), 0);
      EXPECT_EQ(ifo->vmgi_mat, nullptr);
      EXPECT_EQ(ifo->vtsi_mat, nullptr);
    }
  }
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
}

// ---- The audio rules of the layers below ---------------------------------

TEST(AudioDisc, FilesCarryAudioNames) {
  TreeAudio t;
  dvd_disc_t *disc = t.open();
  // Title objects: ATS_01_1.AOB and ATS_01_2.AOB as one file.
  FilePtr aob(DVDOpenFile(disc, 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(aob, nullptr);
  EXPECT_EQ(DVDFileSize(aob.get()), 5);
  std::vector<uint8_t> block(2048);
  ASSERT_EQ(QuillonBlocks(aob.get(), 3, 1, block.data()), 1);
  EXPECT_EQ(block, zuru_test::pattern_blocks(zuru_test::part_tag(1, 2), 0, 1));
  FilePtr aob2(DVDOpenFile(disc, 2, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(aob2, nullptr);
  EXPECT_EQ(DVDFileSize(aob2.get()), 4);
  EXPECT_EQ(DVDOpenFile(disc, 3, DVD_DOMAIN_TITLE_VOBS), nullptr);
  EXPECT_EQ(DVDOpenFile(disc, 0, DVD_DOMAIN_TITLE_VOBS), nullptr);

  // Information files and backups by audio names.
  for (int title : {0, 1, 2})
    for (dvd_domain_t domain : {DVD_DOMAIN_INFO, DVD_DOMAIN_INFO_BACKUP}) {
      FilePtr f(DVDOpenFile(disc, title, domain));
      ASSERT_NE(f, nullptr) << title << " " << domain;
      char id[12];
      ASSERT_EQ(QuillonBytes(f.get(), id, 12), 12);
      EXPECT_EQ(std::string(id, 12), title == 0 ? "DVDAUDIO-AMG" : "DVDAUDIO-ATS");
    }
  // The simple audio manager for any title number.
  for (int title : {0, 2, 77}) {
    FilePtr f(DVDOpenFile(disc, title, DVD_DOMAIN_SAMG_INFO));
    ASSERT_NE(f, nullptr) << title;
    EXPECT_EQ(DVDFileSize(f.get()), 1);
  }
  // The only menu: AUDIO_TS.VOB whatever the title, silently in path mode.
  for (int title : {0, 1, 3}) {
    FilePtr menu(DVDOpenFile(disc, title, DVD_DOMAIN_MENU_VOBS));
    ASSERT_NE(menu, nullptr) << title;
    EXPECT_EQ(DVDFileSize(menu.get()), 2);
    ASSERT_EQ(QuillonBlocks(menu.get(), 0, 1, block.data()), 1);
    EXPECT_EQ(block, zuru_test::pattern_blocks(zuru_test::part_tag(0, 0), 0, 1));
  }
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
}

TEST(AudioDisc, FileSizesByAudioNames) {
  TreeAudio t;
  dvd_disc_t *disc = t.open();
  dvd_file_stat_t st;
  ASSERT_EQ(DVDFileStat(disc, 1, DVD_DOMAIN_TITLE_VOBS, &st), 0);
  EXPECT_EQ(st.part_count, 2);
  EXPECT_EQ(st.part_sizes[0], 3 * 2048);
  EXPECT_EQ(st.part_sizes[1], 2 * 2048);
  EXPECT_EQ(st.total_size, 5 * 2048);
  ASSERT_EQ(DVDFileStat(disc, 0, DVD_DOMAIN_SAMG_INFO, &st), 0);
  EXPECT_EQ(st.total_size, 2048);
  ASSERT_EQ(DVDFileStat(disc, 0, DVD_DOMAIN_INFO, &st), 0);
  EXPECT_EQ(st.total_size, 3 * 2048);
  ASSERT_EQ(DVDFileStat(disc, 2, DVD_DOMAIN_INFO_BACKUP, &st), 0);
  // Menu sizes keep the title: ATS_01_0.AOB exists, ATS_02_0.AOB does not,
  // though both titles open AUDIO_TS.VOB.
  ASSERT_EQ(DVDFileStat(disc, 1, DVD_DOMAIN_MENU_VOBS, &st), 0);
  EXPECT_EQ(st.total_size, 2048);
  EXPECT_EQ(DVDFileStat(disc, 2, DVD_DOMAIN_MENU_VOBS, &st), -1);
  ASSERT_EQ(DVDFileStat(disc, 0, DVD_DOMAIN_MENU_VOBS, &st), 0);
  EXPECT_EQ(st.total_size, 2 * 2048);
}

TEST(AudioDisc, IdentityHashesTheManagerAndItsTitleSets) {
  const AudioDisc d = AudioDisc::small();
  std::vector<uint8_t> all = d.amg_ifo().data;
  for (const auto &ts : d.title_sets) {
    const std::vector<uint8_t> f = ts.ifo().data;
    all.insert(all.end(), f.begin(), f.end());
  }
  uint8_t want[16];
  zuru::md5(all.data(), all.size(), want);

  TreeAudio t(d);
  uint8_t got[16] = {};
  ASSERT_EQ(DVDDiscID(t.open(), got), 0) << t.log.dump();
  EXPECT_EQ(0, std::memcmp(got, want, 16));
}

} // namespace
