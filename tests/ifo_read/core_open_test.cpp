// SPDX-License-Identifier: MIT
// Opening and closing IFO handles: the real sample disc, the fall-back to
// the backup and the per-disc memory of bad IFOs, the management-only
// opens, file names in messages, release, and allocation failures.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.hpp"
#include "blocks/disc_internal.hpp"
#include "ifo_read/core_fixture.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "support/alloc_sweep.hpp"
#include "support/memory_stream.hpp"

namespace {

using zuru_core_test::BuiltDisc;
using zuru_core_test::DiscPtr;
using zuru_core_test::ifo_messages;
using zuru_core_test::IfoPtr;
using zuru_core_test::Mode;
using zuru_core_test::TreeDisc;
using zuru_test::CaptureLog;
using zuru_test::InfoPair;

constexpr int kWarn = DVD_LOGGER_LEVEL_WARN;

InfoPair sample_pair(int title) { return zuru_core_test::BuiltDisc::sample_pair(title); }

InfoPair damaged(InfoPair p, bool ifo, bool bup) {
  if (ifo)
    zuru_test::damage(p.ifo);
  if (bup)
    zuru_test::damage(p.bup);
  return p;
}

bool no_flags(const dvd_disc_t *disc) {
  for (uint8_t b : disc->ifo_backup_first)
    if (b != 0)
      return false;
  return true;
}

// ---- The sample disc ---------------------------------------------------

class SampleDisc : public testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    disc.reset(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path(GetParam()).c_str()));
    ASSERT_NE(disc, nullptr) << log.dump();
    log.clear();
  }
  CaptureLog log;
  DiscPtr disc;
};

TEST_P(SampleDisc, ManagementTablesAreTheAuthoredOnes) {
  IfoPtr vmg(ifoOpenVMGI(disc.get()));
  ASSERT_NE(vmg, nullptr) << log.dump();
  EXPECT_EQ(vmg->ifo_format, IFO_FORMAT_VIDEO);
  ASSERT_NE(vmg->vmgi_mat, nullptr);
  EXPECT_EQ(std::string(vmg->vmgi_mat->vmg_identifier, 12), "DVDVIDEO-VMG");
  EXPECT_EQ(vmg->vmgi_mat->vmg_nr_of_title_sets, 1);
  EXPECT_EQ(vmg->vmgi_mat->vmgi_last_sector, 5u); // a 12288-byte file
  EXPECT_EQ(vmg->vmgi_mat->vmgm_video_attr.video_format, 1u);
  EXPECT_EQ(vmg->vmgi_mat->nr_of_vmgm_audio_streams, 1);
  EXPECT_EQ(vmg->vmgi_mat->vmgm_audio_attr.channels, 1u); // 2 channels
  EXPECT_EQ(vmg->tt_srpt, nullptr);                       // nothing else is read
  EXPECT_EQ(vmg->samg, nullptr);

  IfoPtr vts(ifoOpenVTSI(disc.get(), 1));
  ASSERT_NE(vts, nullptr) << log.dump();
  EXPECT_EQ(vts->ifo_format, IFO_FORMAT_VIDEO);
  const vtsi_mat_t *m = vts->vtsi_mat;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::string(m->vts_identifier, 12), "DVDVIDEO-VTS");
  EXPECT_EQ(m->vts_video_attr.mpeg_version, 1u);         // MPEG-2
  EXPECT_EQ(m->vts_video_attr.video_format, 1u);         // PAL
  EXPECT_EQ(m->vts_video_attr.display_aspect_ratio, 0u); // 4:3
  EXPECT_EQ(m->vts_video_attr.picture_size, 0u);         // 720 wide
  EXPECT_EQ(m->nr_of_vts_audio_streams, 1);
  EXPECT_EQ(m->vts_audio_attr[0].audio_format, 0u); // AC-3
  EXPECT_EQ(m->vts_audio_attr[0].channels, 0u);     // 1 channel
  EXPECT_EQ(m->vts_audio_attr[0].sample_frequency, 0u);
  EXPECT_EQ(m->vts_audio_attr[0].lang_code, zuru_test::lang_code("en"));
  EXPECT_EQ(m->nr_of_vts_subp_streams, 1);
  EXPECT_EQ(m->vts_subp_attr[0].lang_code, zuru_test::lang_code("en"));
  EXPECT_EQ(m->vtsm_vobs, 0u); // no menus
  EXPECT_NE(m->vtstt_vobs, 0u);
  // Written by a real authoring tool: no check fires.
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST_P(SampleDisc, FullOpensReadCleanly) {
  for (int title : {0, 1}) {
    IfoPtr ifo(ifoOpen(disc.get(), title));
    ASSERT_NE(ifo, nullptr) << title << "\n" << log.dump();
    EXPECT_EQ(ifo->ifo_format, IFO_FORMAT_VIDEO);
    EXPECT_EQ(ifo->vmgi_mat != nullptr, title == 0);
    EXPECT_EQ(ifo->vtsi_mat != nullptr, title == 1);
  }
  EXPECT_TRUE(log.lines.empty()) << log.dump();
  EXPECT_TRUE(no_flags(disc.get()));
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleDisc, testing::Values("sample", "sample.iso"),
                         [](const auto &param) {
                           return std::string(param.index == 0 ? "tree" : "image");
                         });

// ---- ifoOpen: the backup and the per-disc flags -------------------------

// The fall-back paths, on a directory tree and on a UDF image.
class OpenModes : public testing::TestWithParam<Mode> {};
INSTANTIATE_TEST_SUITE_P(Modes, OpenModes, testing::Values(Mode::tree, Mode::image),
                         [](const auto &param) { return zuru_core_test::mode_name(param.param); });

TEST_P(OpenModes, OpenDamagedIfoFallsBackAndIsRemembered) {
  for (int title : {0, 1}) {
    BuiltDisc t(GetParam());
    t.put(title, damaged(sample_pair(title), true, false));
    dvd_disc_t *disc = t.open();
    const std::string name = zuru_test::info_file_name(title, false);
    {
      IfoPtr ifo(ifoOpen(disc, title));
      ASSERT_NE(ifo, nullptr) << t.log.dump();
      EXPECT_EQ(t.log.lines.size(), 1u) << t.log.dump();
      EXPECT_TRUE(
          t.log.has("Invalid IFO for title " + std::to_string(title) + " (" + name + ").", kWarn))
          << t.log.dump();
    }
    EXPECT_TRUE(zuru::backup_first(disc, title));
    t.log.clear();
    // The next open goes to the backup first and never sees the bad IFO.
    IfoPtr again(ifoOpen(disc, title));
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
  }
}

TEST_P(OpenModes, OpenMissingIfoFallsBackSilently) {
  BuiltDisc t(GetParam());
  InfoPair p = sample_pair(1);
  p.ifo.clear();
  t.put(1, p);
  dvd_disc_t *disc = t.open();
  IfoPtr ifo(ifoOpen(disc, 1));
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifo_messages(t.log), std::vector<std::string>{}) << t.log.dump();
  EXPECT_TRUE(zuru::backup_first(disc, 1));
  EXPECT_FALSE(zuru::backup_first(disc, 0));
}

TEST_P(OpenModes, OpenBothCopiesBad) {
  BuiltDisc t(GetParam());
  t.put(1, damaged(sample_pair(1), true, true));
  dvd_disc_t *disc = t.open();
  EXPECT_EQ(ifoOpen(disc, 1), nullptr);
  ASSERT_EQ(t.log.lines.size(), 2u) << t.log.dump();
  EXPECT_EQ(t.log.lines[0].text, "Invalid IFO for title 1 (VTS_01_0.IFO).");
  EXPECT_EQ(t.log.lines[1].text, "Invalid IFO for title 1 (VTS_01_0.BUP).");
  EXPECT_TRUE(no_flags(disc));
  // With the flag set the backup is attempted twice.
  zuru::set_backup_first(disc, 1);
  t.log.clear();
  EXPECT_EQ(ifoOpen(disc, 1), nullptr);
  EXPECT_EQ(t.log.count("Invalid IFO for title 1 (VTS_01_0.BUP)."), 2u) << t.log.dump();
  EXPECT_EQ(t.log.lines.size(), 2u);
  // Neither copy at all: no message of ours.
  t.log.clear();
  EXPECT_EQ(ifoOpen(disc, 2), nullptr);
  EXPECT_EQ(ifo_messages(t.log), std::vector<std::string>{}) << t.log.dump();
}

// Every table that follows the management table, made unreachable in the
// IFO alone (its position beyond what a file position can address): a
// required table sends the open to the backup, a tolerated one only leaves
// its member null while the tables after it are still read.
TEST_P(OpenModes, EachTableIsRequiredOrToleratedByItsPlace) {
  using Member = const void *(*)(const ifo_info_t *);
  struct Case {
    int title;
    size_t field; // offset of the table's position in the management table
    bool fatal;
    const char *label;
    Member member;
  };
  const Case cases[] = {
      {0, 0x84, true, "first_play_pgc",
       [](const ifo_info_t *i) -> const void * { return i->first_play_pgc; }},
      {0, 0xc4, true, "tt_srpt", [](const ifo_info_t *i) -> const void * { return i->tt_srpt; }},
      {0, 0xc8, false, "pgci_ut", [](const ifo_info_t *i) -> const void * { return i->pgci_ut; }},
      {0, 0xcc, false, "ptl_mait", [](const ifo_info_t *i) -> const void * { return i->ptl_mait; }},
      {0, 0xd0, true, "vts_atrt", [](const ifo_info_t *i) -> const void * { return i->vts_atrt; }},
      {0, 0xd4, false, "txtdt_mgi",
       [](const ifo_info_t *i) -> const void * { return i->txtdt_mgi; }},
      {0, 0xd8, false, "menu_c_adt",
       [](const ifo_info_t *i) -> const void * { return i->menu_c_adt; }},
      {0, 0xdc, false, "menu_vobu_admap",
       [](const ifo_info_t *i) -> const void * { return i->menu_vobu_admap; }},
      {1, 0xc8, true, "vts_ptt_srpt",
       [](const ifo_info_t *i) -> const void * { return i->vts_ptt_srpt; }},
      {1, 0xcc, true, "vts_pgcit",
       [](const ifo_info_t *i) -> const void * { return i->vts_pgcit; }},
      {1, 0xd0, false, "title set pgci_ut",
       [](const ifo_info_t *i) -> const void * { return i->pgci_ut; }},
      {1, 0xd4, false, "vts_tmapt",
       [](const ifo_info_t *i) -> const void * { return i->vts_tmapt; }},
      {1, 0xd8, false, "title set menu_c_adt",
       [](const ifo_info_t *i) -> const void * { return i->menu_c_adt; }},
      {1, 0xdc, false, "title set menu_vobu_admap",
       [](const ifo_info_t *i) -> const void * { return i->menu_vobu_admap; }},
      {1, 0xe0, true, "vts_c_adt",
       [](const ifo_info_t *i) -> const void * { return i->vts_c_adt; }},
      {1, 0xe4, true, "vts_vobu_admap",
       [](const ifo_info_t *i) -> const void * { return i->vts_vobu_admap; }},
  };
  for (const Case &k : cases) {
    BuiltDisc t(GetParam());
    InfoPair p = sample_pair(k.title);
    // Sector 0x00100000 starts at byte 2^31, as does the first-play
    // chain's byte offset 0x80000000.
    p.ifo[k.field] = k.field == 0x84 ? 0x80 : 0x00;
    p.ifo[k.field + 1] = k.field == 0x84 ? 0x00 : 0x10;
    p.ifo[k.field + 2] = p.ifo[k.field + 3] = 0;
    t.put(k.title, p);
    dvd_disc_t *disc = t.open();
    IfoPtr ifo(ifoOpen(disc, k.title));
    ASSERT_NE(ifo, nullptr) << k.label << "\n" << t.log.dump();
    const std::string invalid = "Invalid IFO for title " + std::to_string(k.title) + " (" +
                                zuru_test::info_file_name(k.title, false) + ").";
    EXPECT_EQ(t.log.count(invalid), k.fatal ? 1u : 0u) << k.label << "\n" << t.log.dump();
    EXPECT_EQ(zuru::backup_first(disc, k.title), k.fatal) << k.label;
    // From the backup the table is there; from the IFO it is not.
    EXPECT_EQ(k.member(ifo.get()) != nullptr, k.fatal) << k.label;
    // The last required table of the file was still read.
    EXPECT_NE(k.title == 0 ? static_cast<const void *>(ifo->vts_atrt)
                           : static_cast<const void *>(ifo->vts_vobu_admap),
              nullptr)
        << k.label;
  }
}

// Identification goes by content: a title set file in the manager's place
// is read as a title set.
TEST(IfoOpen, IdentifiesByContentNotByNumber) {
  TreeDisc t;
  t.put(0, sample_pair(1));
  IfoPtr ifo(ifoOpen(t.open(), 0));
  ASSERT_NE(ifo, nullptr) << t.log.dump();
  EXPECT_EQ(ifo->vmgi_mat, nullptr);
  EXPECT_NE(ifo->vtsi_mat, nullptr);
}

// The disc keeps 128 flags (titles 0..127) but callers loop up to counts
// read from the disc: any other title reads as clear, is never set, and
// nothing outside the flags is touched.
TEST(IfoOpen, TitlesWithoutAFlagNeverSetOne) {
  TreeDisc t;
  for (int title : {128, 200, 999}) {
    InfoPair p = sample_pair(1);
    p.ifo.clear();
    t.put(title, p);
  }
  dvd_disc_t *disc = t.open();
  for (int title : {128, 200, 999, -1, INT_MIN, INT_MAX}) {
    for (int round = 0; round < 2; ++round) {
      IfoPtr ifo(ifoOpen(disc, title));
      EXPECT_EQ(ifo != nullptr, title >= 128 && title <= 999) << title;
    }
    EXPECT_FALSE(zuru::backup_first(disc, title)) << title;
  }
  EXPECT_TRUE(no_flags(disc));
  EXPECT_EQ(ifo_messages(t.log), std::vector<std::string>{}) << t.log.dump();
}

// Names in messages are cut to 12 characters.
TEST(IfoOpen, LongFileNamesAreCut) {
  TreeDisc t;
  t.put(100, damaged(sample_pair(1), true, true));
  EXPECT_EQ(ifoOpen(t.open(), 100), nullptr);
  ASSERT_EQ(t.log.lines.size(), 2u) << t.log.dump();
  EXPECT_EQ(t.log.lines[0].text, "Invalid IFO for title 100 (VTS_100_0.IF).");
  EXPECT_EQ(t.log.lines[1].text, "Invalid IFO for title 100 (VTS_100_0.BU).");
}

// ---- ifoOpenVMGI ---------------------------------------------------------

TEST(IfoOpenVMGI, FallsBackOnADamagedIfoWithoutSettingTheFlag) {
  TreeDisc t;
  t.put(0, damaged(InfoPair(zuru_test::vmgi_file()), true, false));
  dvd_disc_t *disc = t.open();
  IfoPtr ifo(ifoOpenVMGI(disc));
  ASSERT_NE(ifo, nullptr);
  EXPECT_NE(ifo->vmgi_mat, nullptr);
  ASSERT_EQ(t.log.lines.size(), 1u) << t.log.dump();
  EXPECT_EQ(t.log.lines[0].text, "ifoOpenVMGI(): Invalid main menu IFO (VIDEO_TS.IFO).");
  EXPECT_EQ(t.log.lines[0].level, kWarn);
  EXPECT_FALSE(zuru::backup_first(disc, 0));
}

// A management-only open of one IFO/BUP pair: which copies exist or are
// damaged, whether the title's backup-first flag is set, and what follows.
struct ManagementCase {
  const char *label = "";
  bool ifo = true, bup = true;
  bool damage_ifo = false, damage_bup = false;
  bool flag = false;
  std::vector<std::string> messages = {};
  bool opens = true;
};

TEST_P(OpenModes, OpenVMGIFailures) {
  using Case = ManagementCase;
  const std::vector<Case> cases = {
      // A missing IFO ends the open: the backup is not tried.
      {.label = "IFO missing",
       .ifo = false,
       .messages = {"Can't open file VIDEO_TS.IFO."},
       .opens = false},
      {.label = "both damaged",
       .damage_ifo = true,
       .damage_bup = true,
       .messages = {"ifoOpenVMGI(): Invalid main menu IFO (VIDEO_TS.IFO).",
                    "ifoOpenVMGI(): Invalid main menu IFO (VIDEO_TS.BUP)."},
       .opens = false},
      // The flag sends it to the backup first, and then only there.
      {.label = "flag, IFO damaged", .damage_ifo = true, .flag = true},
      {.label = "flag, backup damaged",
       .damage_bup = true,
       .flag = true,
       .messages = {"ifoOpenVMGI(): Invalid main menu IFO (VIDEO_TS.BUP)."},
       .opens = false},
      {.label = "flag, backup missing",
       .bup = false,
       .flag = true,
       .messages = {"Can't open file VIDEO_TS.BUP."},
       .opens = false},
  };
  for (const auto &k : cases) {
    BuiltDisc t(GetParam());
    InfoPair p(zuru_test::vmgi_file());
    if (k.damage_ifo)
      zuru_test::damage(p.ifo);
    if (k.damage_bup)
      zuru_test::damage(p.bup);
    if (!k.ifo)
      p.ifo.clear();
    if (!k.bup)
      p.bup.clear();
    t.put(0, p);
    dvd_disc_t *disc = t.open();
    if (k.flag)
      zuru::set_backup_first(disc, 0);
    IfoPtr ifo(ifoOpenVMGI(disc));
    EXPECT_EQ(ifo != nullptr, k.opens) << k.label;
    EXPECT_EQ(ifo_messages(t.log), k.messages) << k.label;
  }
}

// ---- ifoOpenVTSI ---------------------------------------------------------

TEST(IfoOpenVTSI, TitleOutOfRangeTouchesNothing) {
  zuru_test::MemoryStream s(std::vector<uint8_t>(300 * 2048, 0));
  DiscPtr disc(DVDOpenStream2(s.priv(), s.log_cb(), s.cb()));
  ASSERT_NE(disc, nullptr);
  s.log.clear();
  s.reset_counts();
  for (int title : {0, 100, -1}) {
    EXPECT_EQ(ifoOpenVTSI(disc.get(), title), nullptr);
    EXPECT_TRUE(s.log.has("ifoOpenVTSI invalid title (" + std::to_string(title) + ").", kWarn))
        << s.log.dump();
  }
  EXPECT_EQ(s.log.lines.size(), 3u);
  EXPECT_EQ(s.reads + s.seeks, 0u);
}

TEST_P(OpenModes, OpenVTSIFallsBackToTheBackupWithoutSettingTheFlag) {
  using Case = ManagementCase;
  const std::vector<Case> cases = {
      {.label = "IFO missing", .ifo = false, .messages = {"Can't open file VTS_01_0.IFO."}},
      {.label = "IFO damaged",
       .damage_ifo = true,
       .messages = {"Invalid IFO for title 1 (VTS_01_0.IFO)."}},
      {.label = "both missing",
       .ifo = false,
       .bup = false,
       .messages = {"Can't open file VTS_01_0.IFO.", "Can't open file VTS_01_0.BUP."},
       .opens = false},
      {.label = "both damaged",
       .damage_ifo = true,
       .damage_bup = true,
       .messages = {"Invalid IFO for title 1 (VTS_01_0.IFO).",
                    "Invalid IFO for title 1 (VTS_01_0.BUP)."},
       .opens = false},
      {.label = "flag, IFO damaged", .damage_ifo = true, .flag = true},
      {.label = "flag, backup damaged",
       .damage_bup = true,
       .flag = true,
       .messages = {"Invalid IFO for title 1 (VTS_01_0.BUP)."},
       .opens = false},
  };
  for (const auto &k : cases) {
    BuiltDisc t(GetParam());
    InfoPair p(zuru_test::vtsi_file());
    if (k.damage_ifo)
      zuru_test::damage(p.ifo);
    if (k.damage_bup)
      zuru_test::damage(p.bup);
    if (!k.ifo)
      p.ifo.clear();
    if (!k.bup)
      p.bup.clear();
    t.put(1, p);
    dvd_disc_t *disc = t.open();
    if (k.flag)
      zuru::set_backup_first(disc, 1);
    IfoPtr ifo(ifoOpenVTSI(disc, 1));
    EXPECT_EQ(ifo != nullptr, k.opens) << k.label;
    if (ifo) {
      EXPECT_NE(ifo->vtsi_mat, nullptr) << k.label;
    }
    EXPECT_EQ(ifo_messages(t.log), k.messages) << k.label;
    EXPECT_EQ(zuru::backup_first(disc, 1), k.flag) << k.label;
  }
}

// The management-only opens read one table: a manager file is no title set.
TEST(IfoOpenVTSI, ManagerFileIsInvalid) {
  TreeDisc t;
  t.put(1, InfoPair(zuru_test::vmgi_file()));
  EXPECT_EQ(ifoOpenVTSI(t.open(), 1), nullptr);
  EXPECT_EQ(t.log.count("Invalid IFO for title 1"), 2u) << t.log.dump();
}

// ---- ifoClose --------------------------------------------------------------

TEST(IfoClose, NullAndUnidentifiedHandles) {
  ifoClose(nullptr);
  TreeDisc t;
  t.put(1, InfoPair(zuru_test::vtsi_file()));
  dvd_disc_t *disc = t.open();
  const int64_t live = zuru::testing::live_allocations();
  auto *ifo = zuru::alloc_zeroed<ifo_info_t>();
  ifo->disc = disc;
  ifo->file = DVDOpenFile(disc, 1, DVD_DOMAIN_INFO);
  ASSERT_NE(ifo->file, nullptr);
  ifoClose(ifo); // format 0: closes the file, releases the handle
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

// ---- Seek targets ------------------------------------------------------------

// Offsets come from 32-bit disc fields times 2048 or plus a base; the file
// calls take an int. Targets beyond INT_MAX are refused before the call, and
// a failed seek (-1) is never taken for the target 0xFFFFFFFF.
TEST(SeekTargets, ComputedIn64BitsAndRefusedBeyondInt) {
  TreeDisc t;
  t.put(1, InfoPair(zuru_test::vtsi_file())); // 6 blocks
  IfoPtr ifo(ifoOpenVTSI(t.open(), 1));
  ASSERT_NE(ifo, nullptr);
  EXPECT_TRUE(zuru::ifo::seek_to(ifo.get(), 5 * 2048));
  EXPECT_TRUE(zuru::ifo::seek_to(ifo.get(), 6 * 2048)); // the end is a position
  EXPECT_FALSE(zuru::ifo::seek_to(ifo.get(), 6 * 2048 + 1));
  EXPECT_FALSE(zuru::ifo::seek_to(ifo.get(), 0xFFFFFFFFull));
  EXPECT_FALSE(zuru::ifo::seek_to(ifo.get(), uint64_t{0xFFFFFFFF} * 2048));
  EXPECT_FALSE(zuru::ifo::seek_to(ifo.get(), uint64_t{INT_MAX} + 1));
  EXPECT_FALSE(zuru::ifo::seek_to(ifo.get(), uint64_t{1} << 32));
  uint8_t b[4];
  EXPECT_FALSE(zuru::ifo::read_bytes(ifo.get(), b, 0));
  EXPECT_TRUE(zuru::ifo::seek_to(ifo.get(), 0));
  EXPECT_TRUE(zuru::ifo::read_bytes(ifo.get(), b, 4));
  EXPECT_EQ(std::memcmp(b, "DVDV", 4), 0);
  EXPECT_EQ(zuru::ifo::file_bytes(ifo.get()), 6u * 2048);
}

// ---- Allocation failures -------------------------------------------------------

TEST_P(OpenModes, EveryAllocationFailureReleasesEverything) {
  BuiltDisc t(GetParam());
  t.put_sample(0);
  t.put_sample(1);
  dvd_disc_t *disc = t.open();
  // Warm the disc's own caches (an image's file system) first: what the
  // disc keeps for its lifetime is no leak of an IFO open.
  ifoClose(ifoOpen(disc, 0));
  ifoClose(ifoOpen(disc, 1));
  auto sweep = [&](const char *label, auto open) {
    uint64_t n = zuru_test::sweep_allocation_failures([&](uint64_t) {
      ifo_info_t *ifo = open();
      ifoClose(ifo);
      std::memset(disc->ifo_backup_first, 0, sizeof disc->ifo_backup_first);
    });
    EXPECT_GT(n, 1u) << label;
  };
  sweep("VMGI", [&] { return ifoOpenVMGI(disc); });
  sweep("VTSI", [&] { return ifoOpenVTSI(disc, 1); });
  sweep("open 0", [&] { return ifoOpen(disc, 0); });
  sweep("open 1", [&] { return ifoOpen(disc, 1); });
  // A clean run after the sweeps still works.
  IfoPtr ifo(ifoOpen(disc, 1));
  EXPECT_NE(ifo, nullptr);
}

} // namespace
