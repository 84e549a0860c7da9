// SPDX-License-Identifier: MIT
// Opening files of disc images (image mode): names by domain and disc
// kind, title sets read as one run of blocks, the whole-file copy of small
// information files, DVDFileStat, and allocation failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_test_util.hpp"
#include "support/alloc_sweep.hpp"
#include "support/disc_tree.hpp"
#include "support/memory_stream.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/udf.h"

using namespace zuru_files_test;
using zuru_test::MemoryStream;
using zuru_test::part_tag;
using zuru_test::pattern_blocks;
using zuru_test::UdfImage;

namespace {

// Builds small video and audio discs as UDF images in memory, opens them through stream callbacks
// and checks what file opens, stats and reads return. Blocks carry a tag naming the file they
// belong to, so a test can tell from the data which file or part a read reached. Table-driven
// tests open a new disc for each row, which keeps its log and read counts apart from those of
// other rows. The remaining tests cover the limits on parts and copy size, a bad block during the
// copy, and refused allocations.
constexpr int kError = DVD_LOGGER_LEVEL_ERROR;
constexpr int kWarn = DVD_LOGGER_LEVEL_WARN;
constexpr int kInfo = DVD_LOGGER_LEVEL_INFO;

// Each single file has its own tag, so an IFO and its BUP of equal length can still be told apart
// by their data.
constexpr uint32_t kVmgIfo = 900, kVmgBup = 901, kVmgVob = 902, kVtsIfo = 903, kVtsBup = 904,
                   kSamg = 905;

// Writes whole pattern blocks followed by extra bytes of 0xEE. The extra makes a file whose byte
// size is no multiple of 2048, which separates sizes counted in blocks from sizes counted in
// bytes.
void add(UdfImage &img, const std::string &path, uint32_t tag, size_t blocks, size_t extra = 0) {
  std::vector<uint8_t> bytes = pattern_blocks(tag, 0, blocks);
  bytes.resize(bytes.size() + extra, 0xEE);
  img.add_file(path, std::move(bytes));
}

// The same discs as the directory-tree tests, as images.
UdfImage video_image() {
  UdfImage img;
  add(img, "/VIDEO_TS/VIDEO_TS.IFO", kVmgIfo, 3);
  add(img, "/VIDEO_TS/VIDEO_TS.VOB", kVmgVob, 4);
  add(img, "/VIDEO_TS/VIDEO_TS.BUP", kVmgBup, 3);
  add(img, "/VIDEO_TS/VTS_01_0.IFO", kVtsIfo, 2);
  add(img, "/VIDEO_TS/VTS_01_0.VOB", part_tag(1, 0), 5);
  // Part k has 10 * k blocks, so in the joined title set the parts start at blocks 0, 10 and 30
  // and the total is 60.
  for (int k = 1; k <= 3; ++k)
    add(img, "/VIDEO_TS/VTS_01_" + std::to_string(k) + ".VOB", part_tag(1, k),
        static_cast<size_t>(10 * k));
  // This file has 2 * 2048 + 100 = 4196 bytes: an open reports 2 blocks, a stat reports all 4196
  // bytes.
  add(img, "/VIDEO_TS/VTS_01_0.BUP", kVtsBup, 2, 100);
  // Title set 2: parts 1, 2 and 4.
  add(img, "/VIDEO_TS/VTS_02_1.VOB", part_tag(2, 1), 3);
  add(img, "/VIDEO_TS/VTS_02_2.VOB", part_tag(2, 2), 4);
  // With part 3 absent the list ends after part 2. Title set 2 therefore has 3 + 4 = 7 blocks, and
  // these 5 are not counted.
  add(img, "/VIDEO_TS/VTS_02_4.VOB", part_tag(2, 4), 5);
  return img;
}

UdfImage audio_image() {
  UdfImage img;
  add(img, "/AUDIO_TS/AUDIO_TS.IFO", kVmgIfo, 3);
  add(img, "/AUDIO_TS/AUDIO_PP.IFO", kSamg, 1);
  add(img, "/AUDIO_TS/AUDIO_TS.VOB", kVmgVob, 4);
  add(img, "/AUDIO_TS/ATS_01_0.IFO", kVtsIfo, 2);
  add(img, "/AUDIO_TS/ATS_01_1.AOB", part_tag(1, 1), 6);
  add(img, "/AUDIO_TS/ATS_01_2.AOB", part_tag(1, 2), 8);
  // Part 0 of title set 3 is reached by a stat of that title's menu; an open of the same menu goes
  // to AUDIO_TS.VOB instead.
  add(img, "/AUDIO_TS/ATS_03_0.AOB", part_tag(3, 0), 9);
  return img;
}

// An image and the disc opened on it. The member order matters: members are destroyed in reverse,
// so the disc is closed while the stream its callbacks use still exists.
struct StreamDisc {
  StreamDisc(UdfImage &img, bool audio) : stream(img.build()) {
    disc.reset(audio ? DVDOpenStreamAudio(stream.priv(), stream.log_cb(), stream.cb())
                     : DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
  }
  MemoryStream stream;
  DiscPtr disc;
};

// Reads the tag back as a big-endian 32-bit number from the first four bytes, so the pointer must
// be at the start of a block with at least four bytes readable.
uint32_t tag_of(const uint8_t *block) {
  return static_cast<uint32_t>(block[0]) << 24 | block[1] << 16 | block[2] << 8 | block[3];
}

// One open and its expected outcome. The domain is a plain int so that a row can hold a value
// outside the named domains, such as 5.
struct OpenCase {
  bool audio;
  int title;
  int domain;
  const char *first; // the file whose first block the open starts at; null: fails
  int size_blocks;
  bool copy; // a whole-file copy is made
  const char *message;
  int level;
};

// Sizes are whole blocks summed over the parts found: 10 + 20 + 30 = 60 for video title set 1 and
// 6 + 8 = 14 for audio title set 1. Some failures are silent and others log one message, so a null
// message is itself an expectation.
const OpenCase kOpenCases[] = {
    {false, 0, DVD_DOMAIN_INFO, "/VIDEO_TS/VIDEO_TS.IFO", 3, true, nullptr, 0},
    {false, 0, DVD_DOMAIN_INFO_BACKUP, "/VIDEO_TS/VIDEO_TS.BUP", 3, true, nullptr, 0},
    {false, 0, DVD_DOMAIN_MENU_VOBS, "/VIDEO_TS/VIDEO_TS.VOB", 4, false, nullptr, 0},
    {false, 0, DVD_DOMAIN_TITLE_VOBS, nullptr, 0, false, nullptr, 0},
    {false, 1, DVD_DOMAIN_INFO, "/VIDEO_TS/VTS_01_0.IFO", 2, true, nullptr, 0},
    {false, 1, DVD_DOMAIN_INFO_BACKUP, "/VIDEO_TS/VTS_01_0.BUP", 2, true, nullptr, 0},
    {false, 1, DVD_DOMAIN_MENU_VOBS, "/VIDEO_TS/VTS_01_0.VOB", 5, false, nullptr, 0},
    {false, 1, DVD_DOMAIN_TITLE_VOBS, "/VIDEO_TS/VTS_01_1.VOB", 60, false, nullptr, 0},
    {false, 2, DVD_DOMAIN_TITLE_VOBS, "/VIDEO_TS/VTS_02_1.VOB", 7, false, nullptr, 0},
    {false, 2, DVD_DOMAIN_INFO, nullptr, 0, false,
     "DVDOpenFileUDF:UDFFindFile /VIDEO_TS/VTS_02_0.IFO failed", kError},
    {false, 2, DVD_DOMAIN_MENU_VOBS, nullptr, 0, false, nullptr, 0},
    {false, 4, DVD_DOMAIN_TITLE_VOBS, nullptr, 0, false, nullptr, 0},
    {false, 1, DVD_DOMAIN_SAMG_INFO, nullptr, 0, false, "SAMG IFO is exclusive to DVD-Audio",
     kWarn},
    {false, 1, 5, nullptr, 0, false, "Invalid domain for file open.", kWarn},
    {false, -1, DVD_DOMAIN_INFO, nullptr, 0, false, nullptr, 0},
    {true, 0, DVD_DOMAIN_INFO, "/AUDIO_TS/AUDIO_TS.IFO", 3, true, nullptr, 0},
    {true, 1, DVD_DOMAIN_INFO, "/AUDIO_TS/ATS_01_0.IFO", 2, true, nullptr, 0},
    // The simple audio manager is read from the disc, whatever the title.
    {true, 6, DVD_DOMAIN_SAMG_INFO, "/AUDIO_TS/AUDIO_PP.IFO", 1, false, nullptr, 0},
    {true, 0, DVD_DOMAIN_MENU_VOBS, "/AUDIO_TS/AUDIO_TS.VOB", 4, false, nullptr, 0},
    {true, 3, DVD_DOMAIN_MENU_VOBS, "/AUDIO_TS/AUDIO_TS.VOB", 4, false,
     "Defaulting to the only menu on DVD-Audio discs", kInfo},
    {true, 1, DVD_DOMAIN_TITLE_VOBS, "/AUDIO_TS/ATS_01_1.AOB", 14, false, nullptr, 0},
    {true, 0, DVD_DOMAIN_TITLE_VOBS, nullptr, 0, false, nullptr, 0},
};

// The two images are shared by all rows, while each row gets a fresh disc and log; that is why the
// message count can be checked exactly.
TEST(FileOpenImage, DomainsAndDiscKinds) {
  UdfImage video = video_image(), audio = audio_image();
  for (const OpenCase &c : kOpenCases) {
    SCOPED_TRACE(std::string(c.audio ? "audio" : "video") + " title " + std::to_string(c.title) +
                 " domain " + std::to_string(c.domain));
    UdfImage &img = c.audio ? audio : video;
    StreamDisc sd(img, c.audio);
    ASSERT_TRUE(sd.disc);
    FilePtr file(DVDOpenFile(sd.disc.get(), c.title, c.domain));
    if (c.first == nullptr) {
      EXPECT_EQ(file, nullptr);
    } else {
      ASSERT_NE(file, nullptr) << sd.stream.log.dump();
      // In an image the start block is the file's position on the disc, not 0 as for a file of a
      // directory tree.
      EXPECT_EQ(file->start_block, img.file_block(c.first));
      EXPECT_EQ(DVDFileSize(file.get()), c.size_blocks);
      EXPECT_EQ(file->cache != nullptr, c.copy);
      // Image mode reads a title set as one run from its start block, so the per-part slots used
      // for directory trees must stay empty.
      for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(file->part_inputs[k], nullptr);
        EXPECT_EQ(file->part_blocks[k], 0);
      }
      // The whole file in one read: the parts of a title set lie one after
      // the other.
      std::vector<uint8_t> all = read_all_blocks(file.get());
      size_t at = static_cast<size_t>(img.file_block(c.first)) * 2048;
      // read_all_blocks returns an empty vector when a read comes up short; stopping here keeps
      // memcmp from reading beyond it.
      ASSERT_EQ(all.size(), static_cast<size_t>(c.size_blocks) * 2048);
      EXPECT_EQ(0, std::memcmp(all.data(), sd.stream.image.data() + at, all.size()));
    }
    if (c.message != nullptr) {
      // The count comes first because has() alone would accept further, unexpected messages.
      EXPECT_EQ(sd.stream.log.lines.size(), 1u) << sd.stream.log.dump();
      EXPECT_TRUE(sd.stream.log.has(c.message, c.level)) << sd.stream.log.dump();
    } else {
      EXPECT_TRUE(sd.stream.log.lines.empty()) << sd.stream.log.dump();
    }
  }
}

TEST(FileOpenImage, TitleSetSpansItsParts) {
  UdfImage img = video_image();
  StreamDisc sd(img, false);
  FilePtr f(DVDOpenFile(sd.disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> all = read_all_blocks(f.get());
  ASSERT_EQ(all.size(), 60u * 2048);
  EXPECT_EQ(tag_of(&all[0]), part_tag(1, 1));
  // Blocks 10 and 30 are the first of parts 2 and 3, and 59 is the last of all, so a wrong offset
  // at either boundary shows up as a wrong tag.
  EXPECT_EQ(tag_of(&all[10 * 2048]), part_tag(1, 2));
  EXPECT_EQ(tag_of(&all[30 * 2048]), part_tag(1, 3));
  EXPECT_EQ(tag_of(&all[59 * 2048]), part_tag(1, 3));
}

// A title set uses all nine parts a disc may have: the ninth counts in the
// file's size and its stat, a tenth is never looked for.
TEST(FileOpenImage, TitleSetOfNineParts) {
  UdfImage img;
  // Part k has k blocks, so the total tells which parts were counted: nine give 45, and a tenth
  // would make it 55.
  for (int k = 1; k <= 10; ++k)
    add(img, "/VIDEO_TS/VTS_03_" + std::to_string(k) + ".VOB", part_tag(3, k),
        static_cast<size_t>(k));
  StreamDisc sd(img, false);
  FilePtr f(DVDOpenFile(sd.disc.get(), 3, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DVDFileSize(f.get()), 45); // 1 + 2 + ... + 9 blocks
  std::vector<uint8_t> all = read_all_blocks(f.get());
  ASSERT_EQ(all.size(), 45u * 2048);
  // Part 9 covers blocks 36 to 44, so this is its last block.
  EXPECT_EQ(tag_of(&all[44 * 2048]), part_tag(3, 9));
  dvd_file_stat_t st{};
  ASSERT_EQ(DVDFileStat(sd.disc.get(), 3, DVD_DOMAIN_TITLE_VOBS, &st), 0);
  EXPECT_EQ(st.part_count, 9);
  EXPECT_EQ(st.part_sizes[8], 9 * 2048);
  EXPECT_EQ(st.total_size, 45 * 2048);
}

// Information files below 128 KiB are copied whole at open; byte reads are
// then served from memory.
TEST(FileOpenImage, WholeFileCopyBelow128KiB) {
  struct Case {
    size_t bytes;
    // The first two sizes lie on either side of the limit: 131071 bytes are copied, 131072 are
    // not. The 300-byte file is copied although it holds no whole block.
    bool copy;
  } cases[] = {{131071, true}, {131072, false}, {300, true}, {2048, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    UdfImage img;
    // Rounds up so that the pattern covers the last partial block, then cuts to the exact length:
    // 131071 bytes need 64 blocks, 300 need one.
    std::vector<uint8_t> ifo = pattern_blocks(kVtsIfo, 0, (c.bytes + 2047) / 2048);
    ifo.resize(c.bytes);
    img.add_file("/VIDEO_TS/VTS_01_0.IFO", ifo);
    StreamDisc sd(img, false);
    FilePtr f(DVDOpenFile(sd.disc.get(), 1, DVD_DOMAIN_INFO));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cache != nullptr, c.copy);
    // The size in blocks rounds down: 131071 bytes give 63 and 300 give 0.
    EXPECT_EQ(DVDFileSize(f.get()), static_cast<int32_t>(c.bytes / 2048));
    // The read below needs bytes 100 to 1999, which the 300-byte file does not have.
    if (c.bytes < 2048)
      continue;
    // Clears the reads made while opening the disc and the file, so that the count below belongs
    // to the byte read alone.
    sd.stream.reset_counts();
    std::vector<uint8_t> got(2048);
    ASSERT_EQ(DVDFileSeek(f.get(), 100), 100);
    ASSERT_EQ(QuillonBytes(f.get(), got.data(), 1900), 1900);
    EXPECT_EQ(0, std::memcmp(got.data(), ifo.data() + 100, 1900));
    EXPECT_EQ(sd.stream.reads == 0, c.copy);
  }
}

// A copy whose read fails is dropped silently; reads then go to the disc.
TEST(FileOpenImage, FailedCopyFallsBackToTheDisc) {
  UdfImage img;
  img.add_file("/VIDEO_TS/VIDEO_TS.IFO", pattern_blocks(kVmgIfo, 0, 3));
  MemoryStream stream(img.build());
  DiscPtr disc(DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
  // Look the file up first, so that only its data block fails.
  uint32_t size = 0;
  uint32_t block = UDFFindFile(disc.get(), "/VIDEO_TS/VIDEO_TS.IFO", &size);
  ASSERT_NE(block, 0u);
  // The last of the three blocks fails, which spoils the whole-file copy but leaves the first
  // block, needed by the 16-byte read below, readable.
  stream.bad_blocks.insert(block + 2);
  FilePtr f(DVDOpenFile(disc.get(), 0, DVD_DOMAIN_INFO));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->cache, nullptr);
  EXPECT_TRUE(stream.log.lines.empty()) << stream.log.dump();
  uint8_t buf[16];
  EXPECT_EQ(QuillonBytes(f.get(), buf, 16), 16);
  EXPECT_EQ(tag_of(buf), kVmgIfo);
}

// One stat and its expected outcome, with the size in bytes of each part in order. The vector's
// length is also the expected part count.
struct StatCase {
  bool audio;
  int title;
  int domain;
  int result;
  std::vector<int64_t> sizes;
};

TEST(FileStatImage, Table) {
  UdfImage video = video_image(), audio = audio_image();
  const StatCase cases[] = {
      {false, 0, DVD_DOMAIN_INFO, 0, {3 * 2048}},
      {false, 1, DVD_DOMAIN_INFO_BACKUP, 0, {2 * 2048 + 100}},
      {false, 1, DVD_DOMAIN_MENU_VOBS, 0, {5 * 2048}},
      {false, 1, DVD_DOMAIN_TITLE_VOBS, 0, {10 * 2048, 20 * 2048, 30 * 2048}},
      {false, 2, DVD_DOMAIN_TITLE_VOBS, 0, {3 * 2048, 4 * 2048}},
      {false, 0, DVD_DOMAIN_TITLE_VOBS, -1, {}},
      {false, 2, DVD_DOMAIN_INFO, -1, {}},
      {true, 2, DVD_DOMAIN_SAMG_INFO, 0, {2048}},
      {true, 1, DVD_DOMAIN_TITLE_VOBS, 0, {6 * 2048, 8 * 2048}},
      // Stat keeps the title of an audio menu: ATS_03_0.AOB.
      {true, 3, DVD_DOMAIN_MENU_VOBS, 0, {9 * 2048}},
      {true, 1, DVD_DOMAIN_MENU_VOBS, -1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.audio ? "audio" : "video") + " title " + std::to_string(c.title) +
                 " domain " + std::to_string(c.domain));
    StreamDisc sd(c.audio ? audio : video, c.audio);
    dvd_file_stat_t st{};
    ASSERT_EQ(DVDFileStat(sd.disc.get(), c.title, c.domain, &st), c.result);
    // A failed stat has no sizes to compare, and the log is not checked for these rows either.
    if (c.result != 0)
      continue;
    // Must hold before the loop, which indexes part_sizes by the number of expected sizes.
    ASSERT_EQ(st.part_count, static_cast<int>(c.sizes.size()));
    int64_t total = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(st.part_sizes[i], c.sizes[i]);
      total += c.sizes[i];
    }
    EXPECT_EQ(st.total_size, total);
    EXPECT_TRUE(sd.stream.log.lines.empty()) << sd.stream.log.dump();
  }
}

TEST(FileOpenImage, AllocationFailuresReleaseEverything) {
  UdfImage img = video_image();
  StreamDisc sd(img, false);
  // Fill the disc's UDF cache first: it belongs to the disc, not the file.
  for (int d = DVD_DOMAIN_INFO; d <= DVD_DOMAIN_TITLE_VOBS; ++d)
    DVDCloseFile(DVDOpenFile(sd.disc.get(), 1, static_cast<dvd_domain_t>(d)));
  for (int d = DVD_DOMAIN_INFO; d <= DVD_DOMAIN_TITLE_VOBS; ++d) {
    SCOPED_TRACE(d);
    // Depending on which allocation is refused the open may fail or succeed, so both are accepted.
    // FilePtr closes the file on every way out of the callback, leaving nothing held between runs.
    zuru_test::sweep_allocation_failures([&](uint64_t) {
      FilePtr f(DVDOpenFile(sd.disc.get(), 1, static_cast<dvd_domain_t>(d)));
      if (f == nullptr)
        return;
      // 3000 bytes end inside the second block, so the read is not a plain whole-block one. It
      // must deliver everything or 0, never a partial count.
      uint8_t buf[3000];
      int64_t got = QuillonBytes(f.get(), buf, sizeof buf);
      EXPECT_TRUE(got == 0 || got == static_cast<int64_t>(sizeof buf));
    });
  }
  // The message of a failed file record.
  zuru::testing::fail_allocation_at(1);
  sd.stream.log.clear();
  // The UDF cache was filled above, so the first allocation of this open is the file record, as
  // the message checked below confirms.
  EXPECT_EQ(DVDOpenFile(sd.disc.get(), 1, DVD_DOMAIN_INFO), nullptr);
  // Switches the failure off and resets the counters before anything else allocates, so that
  // neither reaches a later test.
  zuru::testing::fail_allocation_at(0);
  zuru::testing::reset_counts();
  EXPECT_TRUE(sd.stream.log.has("DVDOpenFileUDF:malloc failed", kError)) << sd.stream.log.dump();
}

} // namespace
