// SPDX-License-Identifier: MIT
// The bundled sample disc, as an image and as a directory tree: every file
// opened by domain and read whole equals the tree copy and has the digest
// that independent tools report; DVDFileStat gives the same sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/md5.hpp"
#include "file_test_util.hpp"
#include "support/alloc_sweep.hpp"
#include "support/capture_log.hpp"
#include "support/temp_dir.hpp"

using namespace zuru_files_test;
using zuru_test::CaptureLog;
using zuru_test::read_file;
using zuru_test::sample_path;

namespace {

struct SampleFile {
  int title;
  dvd_domain_t domain;
  const char *name;
  int64_t bytes;
  const char *md5;
};

// From tests/data/FACTS.md.
const SampleFile kFiles[] = {
    {0, DVD_DOMAIN_INFO, "VIDEO_TS.IFO", 12288, "14cb8712c993f0eaf61254e79f749972"},
    {0, DVD_DOMAIN_MENU_VOBS, "VIDEO_TS.VOB", 45056, "076170b1a678567a1f42fac5199bc319"},
    {0, DVD_DOMAIN_INFO_BACKUP, "VIDEO_TS.BUP", 12288, "14cb8712c993f0eaf61254e79f749972"},
    {1, DVD_DOMAIN_INFO, "VTS_01_0.IFO", 12288, "194c52358b008ed13e23552e0c329061"},
    {1, DVD_DOMAIN_TITLE_VOBS, "VTS_01_1.VOB", 1425408, "f99a42ab45b9a38fc8c55fa766ecd732"},
    {1, DVD_DOMAIN_INFO_BACKUP, "VTS_01_0.BUP", 12288, "194c52358b008ed13e23552e0c329061"},
};

std::string hex_md5(const std::vector<uint8_t> &bytes) {
  uint8_t digest[16];
  zuru::md5(bytes.data(), bytes.size(), digest);
  char hex[33];
  for (int i = 0; i < 16; ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

class SampleDisc : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    disc = open_disc(log, sample_path(GetParam()));
    ASSERT_TRUE(disc) << log.dump();
  }
  bool image() const { return disc->device->is_image != 0; }
  CaptureLog log;
  DiscPtr disc;
};

TEST_P(SampleDisc, EveryFileReadWhole) {
  for (const SampleFile &f : kFiles) {
    SCOPED_TRACE(f.name);
    FilePtr file(DVDOpenFile(disc.get(), f.title, f.domain));
    ASSERT_NE(file, nullptr) << log.dump();
    EXPECT_EQ(DVDFileSize(file.get()), f.bytes / 2048);
    // Small information files are copied whole on an image, never in a tree.
    bool info = f.domain == DVD_DOMAIN_INFO || f.domain == DVD_DOMAIN_INFO_BACKUP;
    EXPECT_EQ(file->cache != nullptr, image() && info);
    std::vector<uint8_t> all = read_all_blocks(file.get());
    EXPECT_EQ(all, read_file(sample_path(std::string("sample/VIDEO_TS/") + f.name)));
    EXPECT_EQ(hex_md5(all), f.md5);

    dvd_file_stat_t st{};
    ASSERT_EQ(DVDFileStat(disc.get(), f.title, f.domain, &st), 0);
    EXPECT_EQ(st.part_count, 1);
    EXPECT_EQ(st.total_size, f.bytes);
    EXPECT_EQ(st.part_sizes[0], f.bytes);
  }
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

// Byte reads in small pieces, as the IFO readers do, give the same bytes.
TEST_P(SampleDisc, InformationFileInSmallByteReads) {
  FilePtr file(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO));
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> want = read_file(sample_path("sample/VIDEO_TS/VTS_01_0.IFO"));
  std::vector<uint8_t> got(want.size());
  ASSERT_EQ(DVDFileSeek(file.get(), 0), 0);
  for (size_t at = 0; at < got.size();) {
    size_t n = std::min<size_t>(got.size() - at, 7 + at % 300);
    ASSERT_EQ(QuillonBytes(file.get(), got.data() + at, static_cast<int64_t>(n)),
              static_cast<int64_t>(n))
        << at;
    at += n;
  }
  EXPECT_EQ(got, want);
  uint8_t one;
  EXPECT_EQ(QuillonBytes(file.get(), &one, 1), 0); // at the end
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST_P(SampleDisc, FilesThatAreNotThere) {
  EXPECT_EQ(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_MENU_VOBS), nullptr); // no VTS_01_0.VOB
  EXPECT_EQ(DVDOpenFile(disc.get(), 2, DVD_DOMAIN_TITLE_VOBS), nullptr);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
  EXPECT_EQ(DVDOpenFile(disc.get(), 2, DVD_DOMAIN_INFO), nullptr);
  EXPECT_EQ(log.count("VTS_02_0.IFO failed"), 1u) << log.dump();
  dvd_file_stat_t st{};
  EXPECT_EQ(DVDFileStat(disc.get(), 1, DVD_DOMAIN_MENU_VOBS, &st), -1);
}

TEST_P(SampleDisc, AllocationFailuresReleaseEverything) {
  // The disc's UDF cache, filled by the first lookups, belongs to the disc:
  // fill it before counting what the opens leave behind.
  for (const SampleFile &f : kFiles)
    DVDCloseFile(DVDOpenFile(disc.get(), f.title, f.domain));
  for (const SampleFile &f : kFiles) {
    SCOPED_TRACE(f.name);
    std::vector<uint8_t> want = read_file(sample_path(std::string("sample/VIDEO_TS/") + f.name));
    want.resize(64);
    zuru_test::sweep_allocation_failures([&](uint64_t) {
      FilePtr file(DVDOpenFile(disc.get(), f.title, f.domain));
      if (file == nullptr)
        return;
      std::vector<uint8_t> head(64);
      if (QuillonBytes(file.get(), head.data(), 64) == 64) {
        EXPECT_EQ(head, want);
      }
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleDisc, ::testing::Values("sample.iso", "sample"),
                         [](const auto &p) {
                           return std::string(p.param) == "sample" ? "Tree" : "Image";
                         });

} // namespace
