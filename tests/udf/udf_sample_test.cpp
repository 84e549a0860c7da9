// SPDX-License-Identifier: MIT
// The bundled sample disc, mastered by tools outside this project: every
// file where the independent tools found it, the volume names, and the
// cost of opening everything with the cache on.
#include <gtest/gtest.h>

#include <cstring>

#include "support/capture_log.hpp"
#include "support/temp_dir.hpp"
#include "udf/udf_fixture.hpp"

namespace {

using namespace zuru_udf_test;
using zuru_test::MemoryStream;

struct SampleFile {
  const char *path;
  uint32_t block;
  uint32_t bytes;
};
// tests/data/FACTS.md
const SampleFile kSampleFiles[] = {
    {"/VIDEO_TS/VIDEO_TS.IFO", 278, 12288},   {"/VIDEO_TS/VIDEO_TS.VOB", 284, 45056},
    {"/VIDEO_TS/VIDEO_TS.BUP", 306, 12288},   {"/VIDEO_TS/VTS_01_0.IFO", 312, 12288},
    {"/VIDEO_TS/VTS_01_1.VOB", 318, 1425408}, {"/VIDEO_TS/VTS_01_0.BUP", 1014, 12288},
};

MemoryStream sample_stream() {
  return MemoryStream(zuru_test::read_file(zuru_test::sample_path("sample.iso")));
}

TEST(UdfSample, EveryFileAtItsBlockWithItsSizeFromTheImageFile) {
  zuru_test::CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path("sample.iso").c_str()));
  ASSERT_NE(disc, nullptr);
  for (int level : {1, 0}) {
    DVDUDFCacheLevel(disc.get(), level);
    for (const SampleFile &f : kSampleFiles) {
      uint32_t size = 1;
      EXPECT_EQ(UDFFindFile(disc.get(), f.path, &size), f.block) << f.path << " level " << level;
      EXPECT_EQ(size, f.bytes) << f.path;
    }
    uint32_t size = 1;
    EXPECT_EQ(UDFFindFile(disc.get(), "/VIDEO_TS/VTS_01_0.VOB", &size), 0u);
    EXPECT_EQ(size, 0u);
  }
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST(UdfSample, VolumeNames) {
  MemoryStream s = sample_stream();
  DiscPtr disc = open_stream(s);
  char volid[32];
  std::memset(volid, 'x', sizeof volid);
  EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), volid, sizeof volid), 12);
  EXPECT_STREQ(volid, "ZURU_SAMPLE");

  uint8_t set[200];
  std::memset(set, 0xEE, sizeof set);
  EXPECT_EQ(UDFGetVolumeSetIdentifier(disc.get(), set, sizeof set), 128);
  EXPECT_EQ(set[0], 8);
  EXPECT_EQ(std::memcmp(set + 1, "6B2A755100001A2F", 16), 0);
  EXPECT_EQ(set[128], 0xEE); // 128 bytes written, no terminator
}

// The descriptor blocks of the sample, each needed once per disc: 256 the
// anchor; 32-35 the main sequence up to its logical volume descriptor
// (primary, implementation use, partition, logical volume); 257 the file set
// descriptor; 258 its terminator, read in the same request as 259 (no seek
// over one block); 259/260 the root's file entry and directory; 263/264 those of
// VIDEO_TS; 265-270 the six file entries of VIDEO_TS, all read by the first
// lookup there (pre-caching).
const std::vector<uint64_t> kDescriptorBlocks = {32,  33,  34,  35,  256, 257, 258, 259, 260,
                                                 263, 264, 265, 266, 267, 268, 269, 270};

std::vector<uint64_t> blocks_read(const MemoryStream &s) {
  std::vector<uint64_t> out;
  for (size_t b = 0; b < s.block_reads.size(); ++b)
    if (s.block_reads[b] != 0)
      out.push_back(b);
  return out;
}

TEST(UdfSample, CachedLookupsReadEachDescriptorBlockOnce) {
  MemoryStream s = sample_stream();
  DiscPtr disc = open_stream(s);
  for (int round = 0; round < 2; ++round)
    for (const SampleFile &f : kSampleFiles) {
      uint32_t size = 0;
      ASSERT_EQ(UDFFindFile(disc.get(), f.path, &size), f.block);
    }
  EXPECT_EQ(blocks_read(s), kDescriptorBlocks);
  EXPECT_EQ(s.total_block_reads(), kDescriptorBlocks.size());
}

// Opening every information file, backup and video object of the sample:
// the descriptor blocks once each, plus the whole-file copies of the four
// IFO and BUP files (6 blocks each). A missing part or menu costs nothing
// more: its directory is in the cache.
TEST(UdfSample, OpeningEveryFileCostsTheDescriptorsOnceAndTheSmallFileCopies) {
  MemoryStream s = sample_stream();
  DiscPtr disc = open_stream(s);
  const struct {
    int title;
    dvd_domain_t domain;
  } opens[] = {{0, DVD_DOMAIN_INFO},     {0, DVD_DOMAIN_INFO_BACKUP}, {0, DVD_DOMAIN_MENU_VOBS},
               {1, DVD_DOMAIN_INFO},     {1, DVD_DOMAIN_INFO_BACKUP}, {1, DVD_DOMAIN_TITLE_VOBS},
               {1, DVD_DOMAIN_MENU_VOBS}};
  int opened = 0;
  for (const auto &o : opens) {
    dvd_file_t *f = DVDOpenFile(disc.get(), o.title, o.domain);
    opened += f != nullptr;
    DVDCloseFile(f);
  }
  EXPECT_EQ(opened, 6); // VTS_01_0.VOB does not exist
  const uint64_t copies = 4 * 6;
  EXPECT_EQ(s.total_block_reads(), kDescriptorBlocks.size() + copies);
  for (uint64_t b : kDescriptorBlocks)
    EXPECT_EQ(s.block_reads[b], 1u) << "block " << b;
}

} // namespace
