// SPDX-License-Identifier: MIT
// Opening files of directory-tree discs (path mode): names by domain and
// disc kind, the three folder layouts, title sets of up to nine parts, the
// path length limit, DVDFileStat, and allocation failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "file_test_util.hpp"
#include "files/file_internal.hpp"
#include "support/alloc_sweep.hpp"
#include "support/capture_log.hpp"
#include "support/disc_tree.hpp"

using namespace zuru_files_test;
using zuru_test::CaptureLog;
using zuru_test::DiscTree;
using zuru_test::part_tag;
using zuru_test::pattern_blocks;
using zuru_test::TreeLayout;

namespace {

constexpr int kError = DVD_LOGGER_LEVEL_ERROR;
constexpr int kWarn = DVD_LOGGER_LEVEL_WARN;

// Tags of the single files of the trees below.
constexpr uint32_t kVmgIfo = 900, kVmgBup = 901, kVmgVob = 902, kVtsIfo = 903, kVtsBup = 904,
                   kSamg = 905;

// A video tree: the manager's three files, title set 1 with its IFO, BUP,
// menu and three title parts; title set 2 with title objects only; and
// entries that are found but cannot be used.
void fill_video(const DiscTree &t) {
  t.add_blocks("VIDEO_TS.IFO", kVmgIfo, 3);
  t.add_blocks("VIDEO_TS.BUP", kVmgBup, 3);
  t.add_blocks("VIDEO_TS.VOB", kVmgVob, 4);
  t.add_blocks("VTS_01_0.IFO", kVtsIfo, 2);
  t.add_blocks("VTS_01_0.BUP", kVtsBup, 2, 100);
  t.add_blocks("VTS_01_0.VOB", part_tag(1, 0), 5);
  t.title_parts(1, {10, 20, 30});
  t.title_parts(2, {7});
  // VTS_03_0.IFO is a folder: found, but the input layer refuses it.
  t.dir.mkdir(t.folder() + "/" + t.on_disk("VTS_03_0.IFO"));
}

// A DVD-Audio tree: manager, simple audio manager, the one menu, audio
// title set 1 in two parts, and a menu-objects file of title set 3 that
// only DVDFileStat looks for.
void fill_audio(const DiscTree &t) {
  t.add_blocks("AUDIO_TS.IFO", kVmgIfo, 3);
  t.add_blocks("AUDIO_PP.IFO", kSamg, 1);
  t.add_blocks("AUDIO_TS.VOB", kVmgVob, 4);
  t.add_blocks("ATS_01_0.IFO", kVtsIfo, 2);
  t.title_parts(1, {6, 8});
  t.add_blocks("ATS_03_0.AOB", part_tag(3, 0), 9);
}

struct OpenCase {
  bool audio;
  int title;
  int domain;
  int size_blocks;     // -1: the open fails
  uint32_t tag;        // tag of block 0
  const char *message; // the one message expected, or null for none
  int level;
};

const OpenCase kOpenCases[] = {
    // Video disc.
    {false, 0, DVD_DOMAIN_INFO, 3, kVmgIfo, nullptr, 0},
    {false, 0, DVD_DOMAIN_INFO_BACKUP, 3, kVmgBup, nullptr, 0},
    {false, 0, DVD_DOMAIN_MENU_VOBS, 4, kVmgVob, nullptr, 0},
    {false, 0, DVD_DOMAIN_TITLE_VOBS, -1, 0, nullptr, 0},
    {false, 1, DVD_DOMAIN_INFO, 2, kVtsIfo, nullptr, 0},
    {false, 1, DVD_DOMAIN_INFO_BACKUP, 2, kVtsBup, nullptr, 0},
    {false, 1, DVD_DOMAIN_MENU_VOBS, 5, part_tag(1, 0), nullptr, 0},
    {false, 1, DVD_DOMAIN_TITLE_VOBS, 60, part_tag(1, 1), nullptr, 0},
    {false, 2, DVD_DOMAIN_TITLE_VOBS, 7, part_tag(2, 1), nullptr, 0},
    {false, 2, DVD_DOMAIN_INFO, -1, 0, "DVDOpenFilePath:findDVDFile /VIDEO_TS/VTS_02_0.IFO failed",
     kError},
    {false, 2, DVD_DOMAIN_INFO_BACKUP, -1, 0,
     "DVDOpenFilePath:findDVDFile /VIDEO_TS/VTS_02_0.BUP failed", kError},
    {false, 2, DVD_DOMAIN_MENU_VOBS, -1, 0, nullptr, 0},
    {false, 4, DVD_DOMAIN_TITLE_VOBS, -1, 0, nullptr, 0},
    {false, 1, DVD_DOMAIN_SAMG_INFO, -1, 0, "SAMG IFO is exclusive to DVD-Audio", kWarn},
    {false, 1, 5, -1, 0, "Invalid domain for file open.", kWarn},
    {false, 1, -1, -1, 0, "Invalid domain for file open.", kWarn},
    {false, -1, DVD_DOMAIN_INFO, -1, 0, nullptr, 0},
    // DVD-Audio disc.
    {true, 0, DVD_DOMAIN_INFO, 3, kVmgIfo, nullptr, 0},
    {true, 1, DVD_DOMAIN_INFO, 2, kVtsIfo, nullptr, 0},
    {true, 0, DVD_DOMAIN_SAMG_INFO, 1, kSamg, nullptr, 0},
    {true, 7, DVD_DOMAIN_SAMG_INFO, 1, kSamg, nullptr, 0},
    {true, 0, DVD_DOMAIN_MENU_VOBS, 4, kVmgVob, nullptr, 0},
    {true, 3, DVD_DOMAIN_MENU_VOBS, 4, kVmgVob, nullptr, 0}, // the one menu, silently
    {true, 1, DVD_DOMAIN_TITLE_VOBS, 14, part_tag(1, 1), nullptr, 0},
    {true, 2, DVD_DOMAIN_TITLE_VOBS, -1, 0, nullptr, 0},
    {true, 0, DVD_DOMAIN_TITLE_VOBS, -1, 0, nullptr, 0},
};

uint32_t tag_of(const uint8_t *block) {
  return static_cast<uint32_t>(block[0]) << 24 | block[1] << 16 | block[2] << 8 | block[3];
}

TEST(FileOpenPath, DomainsAndDiscKinds) {
  DiscTree video(TreeLayout::upper, false), audio(TreeLayout::upper, true);
  fill_video(video);
  fill_audio(audio);
  for (const OpenCase &c : kOpenCases) {
    SCOPED_TRACE(std::string(c.audio ? "audio" : "video") + " title " + std::to_string(c.title) +
                 " domain " + std::to_string(c.domain));
    CaptureLog log;
    DiscPtr disc = open_disc(log, (c.audio ? audio : video).root(), c.audio);
    ASSERT_TRUE(disc);
    FilePtr file(DVDOpenFile(disc.get(), c.title, c.domain));
    if (c.size_blocks < 0) {
      EXPECT_EQ(file, nullptr);
    } else {
      ASSERT_NE(file, nullptr) << log.dump();
      EXPECT_EQ(DVDFileSize(file.get()), c.size_blocks);
      EXPECT_EQ(file->start_block, 0u);
      EXPECT_EQ(file->position, 0);
      EXPECT_EQ(file->cache, nullptr);
      uint8_t block[2048];
      ASSERT_EQ(QuillonBlocks(file.get(), 0, 1, block), 1);
      EXPECT_EQ(tag_of(block), c.tag);
    }
    if (c.message != nullptr) {
      EXPECT_EQ(log.lines.size(), 1u) << log.dump();
      EXPECT_TRUE(log.has(c.message, c.level)) << log.dump();
    } else {
      EXPECT_TRUE(log.lines.empty()) << log.dump();
    }
  }
}

TEST(FileOpenPath, EntryThatIsNotAFileFailsAtTheInputLayer) {
  DiscTree t;
  fill_video(t);
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  ASSERT_TRUE(disc);
  EXPECT_EQ(DVDOpenFile(disc.get(), 3, DVD_DOMAIN_INFO), nullptr);
  std::string full = t.dir.at("VIDEO_TS/VTS_03_0.IFO");
  EXPECT_TRUE(log.has("DVDOpenFilePath:dvdinput_open " + full + " failed", kError)) << log.dump();
  EXPECT_EQ(log.lines.size(), 2u) << log.dump(); // after the input layer's own message
}

TEST(FileOpenPath, NullDiscAndDiscWithoutDevice) {
  EXPECT_EQ(DVDOpenFile(nullptr, 0, DVD_DOMAIN_INFO), nullptr);
  dvd_disc_t bare{};
  EXPECT_EQ(DVDOpenFile(&bare, 0, DVD_DOMAIN_INFO), nullptr);
  DVDCloseFile(nullptr);
}

// Each layout finds the same files; the full path keeps the entry's name as
// the host lists it.
TEST(FileOpenPath, Layouts) {
  struct Case {
    TreeLayout layout;
    bool audio;
    const char *folder; // where VTS_01_0.IFO is expected
  } cases[] = {
      {TreeLayout::upper, false, "VIDEO_TS/VTS_01_0.IFO"},
      {TreeLayout::lower, false, "video_ts/vts_01_0.ifo"},
      {TreeLayout::root, false, "VTS_01_0.IFO"},
      {TreeLayout::upper, true, "AUDIO_TS/ATS_01_0.IFO"},
      {TreeLayout::lower, true, "audio_ts/ats_01_0.ifo"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.folder);
    DiscTree t(c.layout, c.audio);
    t.add_blocks(t.info_name(1), kVtsIfo, 2);
    t.title_parts(1, {3, 4});
    CaptureLog log;
    DiscPtr disc = open_disc(log, t.root(), c.audio);
    ASSERT_TRUE(disc);
    char full[zuru::kFullPathBuffer];
    std::string name = std::string(c.audio ? "/AUDIO_TS/" : "/VIDEO_TS/") + t.info_name(1);
    ASSERT_EQ(zuru::findDVDFile(disc.get(), name.c_str(), full), 1);
    // The folder forms add "/" after the root and end in '/'.
    std::string expect =
        c.layout == TreeLayout::root ? t.dir.at(c.folder) : t.root() + "/" + c.folder;
    EXPECT_EQ(std::string(full), expect);
    FilePtr ifo(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO));
    ASSERT_NE(ifo, nullptr) << log.dump();
    EXPECT_EQ(DVDFileSize(ifo.get()), 2);
    FilePtr vobs(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
    ASSERT_NE(vobs, nullptr);
    EXPECT_EQ(DVDFileSize(vobs.get()), 7);
  }
}

// Where a name is found first: the root, then VIDEO_TS/, then video_ts/.
TEST(FileOpenPath, SearchOrderWhenSeveralFoldersHoldTheFile) {
  const char *places[] = {"VTS_01_0.IFO", "VIDEO_TS/VTS_01_0.IFO", "video_ts/vts_01_0.ifo"};
  for (size_t from = 0; from < 3; ++from) {
    SCOPED_TRACE(places[from]);
    zuru_test::TempDir d;
    for (size_t k = from; k < 3; ++k)
      d.write(places[k], pattern_blocks(static_cast<uint32_t>(700 + k), 0, 1));
    CaptureLog log;
    DiscPtr disc = open_disc(log, d.path());
    ASSERT_TRUE(disc);
    FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO));
    ASSERT_NE(f, nullptr) << log.dump();
    uint8_t block[2048];
    ASSERT_EQ(QuillonBlocks(f.get(), 0, 1, block), 1);
    EXPECT_EQ(tag_of(block), 700 + from);
  }
}

// A disc opened on its VIDEO_TS folder finds the files in its root.
TEST(FileOpenPath, OpenedOnTheVideoTsFolderItself) {
  DiscTree t;
  fill_video(t);
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.dir.at("VIDEO_TS"));
  ASSERT_TRUE(disc);
  FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(f, nullptr) << log.dump();
  EXPECT_EQ(DVDFileSize(f.get()), 60);
}

TEST(FileOpenPath, NamePrefixIsDroppedIgnoringCaseOnlyForTheDiscKind) {
  DiscTree t(TreeLayout::root);
  t.add_blocks("VTS_01_0.IFO", kVtsIfo, 1);
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  char full[zuru::kFullPathBuffer];
  EXPECT_EQ(zuru::findDVDFile(disc.get(), "/video_ts/vts_01_0.ifo", full), 1);
  EXPECT_EQ(zuru::findDVDFile(disc.get(), "VTS_01_0.IFO", full), 1);
  // On a video disc "/AUDIO_TS/" is part of the name: nothing matches it.
  EXPECT_EQ(zuru::findDVDFile(disc.get(), "/AUDIO_TS/VTS_01_0.IFO", full), 0);
  EXPECT_STREQ(full, "");
}

TEST(FileOpenPath, FindInDirectory) {
  zuru_test::TempDir d;
  d.write("Vts_01_0.Ifo", std::string("x"));
  char full[zuru::kFullPathBuffer];
  EXPECT_EQ(zuru::findInDirectory(d.path().c_str(), "VTS_01_0.IFO", full), 0);
  EXPECT_EQ(std::string(full), d.path() + "/Vts_01_0.Ifo");
  std::string slash = d.path() + "/";
  EXPECT_EQ(zuru::findInDirectory(slash.c_str(), "vts_01_0.ifo", full), 0);
  EXPECT_EQ(std::string(full), d.path() + "/Vts_01_0.Ifo");
  EXPECT_EQ(zuru::findInDirectory(d.path().c_str(), "VTS_01_0.BUP", full), -1);
  EXPECT_EQ(zuru::findInDirectory(d.at("missing").c_str(), "VTS_01_0.IFO", full), -2);
}

// The full path may hold 260 characters; one more is not found rather than
// cut short.
TEST(FileOpenPath, FullPathLimit) {
  zuru_test::TempDir d;
  const std::string name = "VTS_01_0.IFO";
  for (size_t total : {zuru::kMaxFullPath, zuru::kMaxFullPath + 1}) {
    SCOPED_TRACE(total);
    // <root>/VIDEO_TS/VTS_01_0.IFO: the root takes what the rest leaves.
    size_t root_len = total - std::strlen("/VIDEO_TS/") - name.size();
    std::string leaf(root_len - d.path().size() - 1, total == zuru::kMaxFullPath ? 'a' : 'b');
    ASSERT_LT(leaf.size(), 255u);
    std::string root = d.path() + "/" + leaf;
    ASSERT_EQ(root.size(), root_len);
    d.write(leaf + "/VIDEO_TS/" + name, pattern_blocks(kVtsIfo, 0, 1));
    CaptureLog log;
    DiscPtr disc = open_disc(log, root);
    ASSERT_TRUE(disc);
    char full[zuru::kFullPathBuffer];
    int found = zuru::findDVDFile(disc.get(), name.c_str(), full);
    FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO));
    if (total == zuru::kMaxFullPath) {
      EXPECT_EQ(found, 1);
      EXPECT_EQ(std::strlen(full), total);
      EXPECT_NE(f, nullptr) << log.dump();
    } else {
      EXPECT_EQ(found, 0);
      EXPECT_EQ(f, nullptr);
      EXPECT_TRUE(log.has("DVDOpenFilePath:findDVDFile /VIDEO_TS/VTS_01_0.IFO failed"));
    }
  }
}

// ---- Title sets of several parts -----------------------------------------

struct PartsCase {
  const char *label;
  std::vector<int> parts; // blocks of part k at k - 1; -1: missing
  int size_blocks;        // -1: the open fails
  int part_count;
};

TEST(FileOpenPath, TitlePartsAndGaps) {
  const PartsCase cases[] = {
      {"one part", {5}, 5, 1},
      {"parts 1, 2 and 4: the gap ends the list", {10, 20, -1, 40}, 30, 2},
      {"nine parts", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 45, 9},
      {"no part 1", {-1, 20}, -1, 0},
      {"an empty part 2", {3, 0, 4}, 7, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    DiscTree t;
    t.title_parts(1, c.parts);
    CaptureLog log;
    DiscPtr disc = open_disc(log, t.root());
    FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
    EXPECT_TRUE(log.lines.empty()) << log.dump();
    if (c.size_blocks < 0) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(DVDFileSize(f.get()), c.size_blocks);
    // Part k sits in slot k - 1, with its input; the slots after the list
    // are empty.
    for (int k = 1; k <= 9; ++k) {
      bool present = k <= c.part_count;
      EXPECT_EQ(f->part_inputs[k - 1] != nullptr, present) << "part " << k;
      EXPECT_EQ(f->part_blocks[k - 1], present ? c.parts[k - 1] : 0) << "part " << k;
    }
  }
}

// A part that is found and examined but cannot be opened ends the list and
// adds no blocks: no slot ever has blocks without an input.
TEST(FileOpenPath, PartThatCannotBeOpenedEndsTheList) {
  DiscTree t;
  t.title_parts(1, {10, -1, 30});
  t.dir.mkdir("VIDEO_TS/VTS_01_2.VOB"); // a folder of the part's name
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DVDFileSize(f.get()), 10);
  EXPECT_EQ(f->part_blocks[1], 0);
  EXPECT_EQ(f->part_inputs[1], nullptr);
  // A read past part 1 finds nothing rather than a part without an input.
  uint8_t buf[2 * 2048];
  EXPECT_EQ(QuillonBlocks(f.get(), 10, 1, buf), 0);
  EXPECT_EQ(QuillonBlocks(f.get(), 9, 2, buf), 1);

  // When part 1 itself cannot be opened there is no file.
  DiscTree t2;
  t2.dir.mkdir("VIDEO_TS/VTS_01_1.VOB");
  t2.title_parts(1, {-1, 5});
  DiscPtr disc2 = open_disc(log, t2.root());
  EXPECT_EQ(DVDOpenFile(disc2.get(), 1, DVD_DOMAIN_TITLE_VOBS), nullptr);
}

// A listed entry that cannot be examined (a dangling link): the part list
// ends with an error; DVDFileStat warns.
TEST(FileOpenPath, PartThatCannotBeExamined) {
  DiscTree t;
  t.title_parts(1, {10});
  ASSERT_EQ(::symlink("nowhere", t.dir.at("VIDEO_TS/VTS_01_2.VOB").c_str()), 0);
  t.title_parts(1, {-1, -1, 30});
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DVDFileSize(f.get()), 10);
  EXPECT_TRUE(log.has("Can't stat() VTS_01_2.VOB.", kError)) << log.dump();

  log.clear();
  dvd_file_stat_t st{};
  EXPECT_EQ(DVDFileStat(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS, &st), 0);
  EXPECT_EQ(st.part_count, 1);
  EXPECT_EQ(st.total_size, 10 * 2048);
  EXPECT_TRUE(log.has("Can't stat() VTS_01_2.VOB.", kWarn)) << log.dump();
}

// Sizes in blocks are 32-bit: a part that would push the title set's count
// past 2^31 - 1 ends the list, and a single file larger than that is cut to
// what can be addressed. (Sparse files: nothing is written.)
TEST(FileOpenPath, BlockCountsStayInt32) {
  DiscTree t;
  const off_t two_tib = off_t{1} << 41; // 2^30 blocks
  for (int k = 1; k <= 2; ++k)
    if (::truncate(t.add(t.part_name(1, k), {}).c_str(), two_tib) != 0)
      GTEST_SKIP() << "no sparse files of 2 TiB here";
  if (::truncate(t.add("VTS_01_0.IFO", {}).c_str(), off_t{5} << 40) != 0)
    GTEST_SKIP() << "no sparse files of 5 TiB here";
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  FilePtr vobs(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(vobs, nullptr);
  EXPECT_EQ(DVDFileSize(vobs.get()), 1 << 30);
  EXPECT_EQ(vobs->part_inputs[1], nullptr);
  FilePtr ifo(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO));
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(DVDFileSize(ifo.get()), INT32_MAX);
  // Stat reports the bytes as they are.
  dvd_file_stat_t st{};
  ASSERT_EQ(DVDFileStat(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS, &st), 0);
  EXPECT_EQ(st.part_count, 2);
  EXPECT_EQ(st.total_size, 2 * int64_t{two_tib});
}

// ---- DVDFileStat ---------------------------------------------------------

struct StatCase {
  bool audio;
  int title;
  int domain;
  int result;
  std::vector<int64_t> sizes; // bytes of each part
  const char *message;        // warning expected, or null
  bool einval;
};

TEST(FileStatPath, Table) {
  DiscTree video, audio(TreeLayout::lower, true);
  fill_video(video);
  fill_audio(audio);
  ASSERT_EQ(::symlink("nowhere", video.dir.at("VIDEO_TS/VTS_05_0.IFO").c_str()), 0);
  const StatCase cases[] = {
      {false, 0, DVD_DOMAIN_INFO, 0, {3 * 2048}, nullptr, false},
      {false, 1, DVD_DOMAIN_INFO_BACKUP, 0, {2 * 2048 + 100}, nullptr, false},
      {false, 1, DVD_DOMAIN_MENU_VOBS, 0, {5 * 2048}, nullptr, false},
      {false, 0, DVD_DOMAIN_MENU_VOBS, 0, {4 * 2048}, nullptr, false},
      {false, 1, DVD_DOMAIN_TITLE_VOBS, 0, {10 * 2048, 20 * 2048, 30 * 2048}, nullptr, false},
      {false, 0, DVD_DOMAIN_TITLE_VOBS, -1, {}, nullptr, false},
      {false, 2, DVD_DOMAIN_INFO, -1, {}, nullptr, false},
      {false, 5, DVD_DOMAIN_INFO, -1, {}, "Can't stat() /VIDEO_TS/VTS_05_0.IFO.", false},
      {false, 1, DVD_DOMAIN_SAMG_INFO, -1, {}, "SAMG IFO is exclusive to DVD-Audio", false},
      {false, -1, DVD_DOMAIN_INFO, -1, {}, nullptr, true},
      {false, 1, 5, -1, {}, "Invalid domain for file stat.", true},
      {false, 1, -3, -1, {}, "Invalid domain for file stat.", true},
      {true, 9, DVD_DOMAIN_SAMG_INFO, 0, {2048}, nullptr, false},
      {true, 1, DVD_DOMAIN_TITLE_VOBS, 0, {6 * 2048, 8 * 2048}, nullptr, false},
      // Stat names the menu after the title set even on DVD-Audio.
      {true, 3, DVD_DOMAIN_MENU_VOBS, 0, {9 * 2048}, nullptr, false},
      {true, 1, DVD_DOMAIN_MENU_VOBS, -1, {}, nullptr, false},
      {true, 0, DVD_DOMAIN_MENU_VOBS, 0, {4 * 2048}, nullptr, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.audio ? "audio" : "video") + " title " + std::to_string(c.title) +
                 " domain " + std::to_string(c.domain));
    CaptureLog log;
    DiscPtr disc = open_disc(log, (c.audio ? audio : video).root(), c.audio);
    ASSERT_TRUE(disc);
    dvd_file_stat_t st;
    std::memset(&st, 0x5A, sizeof st);
    errno = 1234;
    EXPECT_EQ(DVDFileStat(disc.get(), c.title, c.domain, &st), c.result);
    EXPECT_EQ(errno, c.einval ? EINVAL : 1234);
    if (c.result == 0) {
      ASSERT_EQ(st.part_count, static_cast<int>(c.sizes.size()));
      int64_t total = 0;
      for (size_t i = 0; i < c.sizes.size(); ++i) {
        EXPECT_EQ(st.part_sizes[i], c.sizes[i]) << i;
        total += c.sizes[i];
      }
      EXPECT_EQ(st.total_size, total);
    }
    if (c.message != nullptr) {
      EXPECT_TRUE(log.has(c.message, kWarn)) << log.dump();
      EXPECT_EQ(log.lines.size(), 1u) << log.dump();
    } else {
      EXPECT_TRUE(log.lines.empty()) << log.dump();
    }
  }
  errno = 0;
  EXPECT_EQ(DVDFileStat(nullptr, 0, DVD_DOMAIN_INFO, nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  CaptureLog log;
  DiscPtr disc = open_disc(log, video.root());
  errno = 0;
  EXPECT_EQ(DVDFileStat(disc.get(), 0, DVD_DOMAIN_INFO, nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
}

// ---- Allocation failures -------------------------------------------------

TEST(FileOpenPath, AllocationFailuresReleaseEverything) {
  DiscTree t;
  fill_video(t);
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  ASSERT_TRUE(disc);
  for (int domain : {DVD_DOMAIN_INFO, DVD_DOMAIN_MENU_VOBS, DVD_DOMAIN_TITLE_VOBS}) {
    SCOPED_TRACE(domain);
    uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
      log.clear();
      FilePtr f(DVDOpenFile(disc.get(), 1, static_cast<dvd_domain_t>(domain)));
      if (f != nullptr) {
        // Whatever opened reads correctly.
        std::vector<uint8_t> all = read_all_blocks(f.get());
        EXPECT_EQ(all.size(), static_cast<size_t>(DVDFileSize(f.get())) * 2048);
      }
    });
    EXPECT_GT(made, 1u);
  }
  // The failure messages of the information-file open.
  zuru::testing::fail_allocation_at(1); // the input record
  log.clear();
  EXPECT_EQ(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO), nullptr);
  EXPECT_TRUE(log.has("Could not allocate memory.", kError)) << log.dump();
  zuru::testing::fail_allocation_at(3); // input record, device, then the file
  log.clear();
  EXPECT_EQ(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO), nullptr);
  EXPECT_TRUE(log.has("DVDOpenFilePath:dvd_file malloc failed", kError)) << log.dump();
  zuru::testing::fail_allocation_at(0);
  zuru::testing::reset_counts();
}

} // namespace
