// SPDX-License-Identifier: MIT
// Disc identifier and volume names: the sample disc's facts from its image
// and its tree, which files the identifier covers, files too large to hash,
// and the ISO 9660 / UDF volume names with every buffer size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/alloc.hpp"
#include "base/md5.hpp"
#include "support/alloc_sweep.hpp"
#include "support/audio_disc.hpp"
#include "support/capture_log.hpp"
#include "support/disc_tree.hpp"
#include "support/handles.hpp"
#include "support/ifo_builder.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/disc.h"

using zuru_test::CaptureLog;
using zuru_test::TempDir;

namespace {

constexpr const char *kSampleDiscId = "3747869b4ab56124b14044430e6af1b6";

using zuru_test::DiscPtr;

std::string hex(const unsigned char *d, size_t n = 16) {
  std::string s;
  char two[3];
  for (size_t k = 0; k < n; ++k) {
    std::snprintf(two, sizeof two, "%02x", d[k]);
    s += two;
  }
  return s;
}

std::string md5_of(const std::vector<std::vector<uint8_t>> &files) {
  zuru::Md5 ctx;
  zuru::md5_init(&ctx);
  for (const auto &f : files)
    zuru::md5_update(&ctx, f.data(), f.size());
  uint8_t d[16];
  zuru::md5_final(&ctx, d);
  return hex(d);
}

std::vector<uint8_t> sample_file(const std::string &name) {
  return zuru_test::read_file(zuru_test::sample_path("sample/VIDEO_TS/" + name));
}

// The sample's manager IFO claiming `title_sets` title sets (the field at
// byte 0x3E); every reader still accepts it.
std::vector<uint8_t> manager_with_title_sets(uint16_t title_sets) {
  std::vector<uint8_t> ifo = sample_file("VIDEO_TS.IFO");
  ifo[0x3e] = static_cast<uint8_t>(title_sets >> 8);
  ifo[0x3f] = static_cast<uint8_t>(title_sets);
  return ifo;
}

// A title set IFO for the identifier: it is hashed, never parsed.
std::vector<uint8_t> title_set_bytes(int title) {
  return zuru_test::pattern_blocks(static_cast<uint32_t>(0x1d00 + title), 0, 1 + title % 3);
}

std::string vts_name(int title, const char *ext = "IFO") {
  char name[16];
  std::snprintf(name, sizeof name, "VTS_%02d_0.%s", title, ext);
  return name;
}

// ---- MD5 of the sample's files and the identifier ----------------------

struct SampleFile {
  const char *name;
  int title;
  dvd_domain_t domain;
  size_t bytes;
  const char *md5;
};
const SampleFile kSampleFiles[] = {
    {"VIDEO_TS.IFO", 0, DVD_DOMAIN_INFO, 12288, "14cb8712c993f0eaf61254e79f749972"},
    {"VIDEO_TS.VOB", 0, DVD_DOMAIN_MENU_VOBS, 45056, "076170b1a678567a1f42fac5199bc319"},
    {"VIDEO_TS.BUP", 0, DVD_DOMAIN_INFO_BACKUP, 12288, "14cb8712c993f0eaf61254e79f749972"},
    {"VTS_01_0.IFO", 1, DVD_DOMAIN_INFO, 12288, "194c52358b008ed13e23552e0c329061"},
    {"VTS_01_1.VOB", 1, DVD_DOMAIN_TITLE_VOBS, 1425408, "f99a42ab45b9a38fc8c55fa766ecd732"},
    {"VTS_01_0.BUP", 1, DVD_DOMAIN_INFO_BACKUP, 12288, "194c52358b008ed13e23552e0c329061"},
};

class SampleDisc : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    disc.reset(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path(GetParam()).c_str()));
    ASSERT_NE(disc, nullptr) << log.dump();
  }
  CaptureLog log;
  DiscPtr disc;
};

TEST_P(SampleDisc, EveryFileReadWholeHasItsKnownMd5) {
  for (const auto &f : kSampleFiles) {
    SCOPED_TRACE(f.name);
    dvd_file_t *file = DVDOpenFile(disc.get(), f.title, f.domain);
    ASSERT_NE(file, nullptr) << log.dump();
    const int32_t blocks = DVDFileSize(file);
    ASSERT_EQ(static_cast<size_t>(blocks) * 2048, f.bytes);
    std::vector<uint8_t> data(f.bytes);
    EXPECT_EQ(QuillonBlocks(file, 0, blocks, data.data()), blocks);
    uint8_t d[16];
    zuru::md5(data.data(), data.size(), d);
    EXPECT_EQ(hex(d), f.md5);
    DVDCloseFile(file);
  }
}

TEST_P(SampleDisc, IdentifierIsTheKnownOne) {
  unsigned char id[16];
  ASSERT_EQ(DVDDiscID(disc.get(), id), 0) << log.dump();
  EXPECT_EQ(hex(id), kSampleDiscId);
  // It is the digest of the manager's and the title set's IFO.
  EXPECT_EQ(md5_of({sample_file("VIDEO_TS.IFO"), sample_file("VTS_01_0.IFO")}), kSampleDiscId);
}

INSTANTIATE_TEST_SUITE_P(ImageAndTree, SampleDisc, ::testing::Values("sample.iso", "sample"),
                         [](const auto &p) {
                           return std::string(p.param) == "sample" ? "tree" : "image";
                         });

TEST(DiscId, NullArgumentsReturnZeroAndComputeNothing) {
  unsigned char id[16];
  std::memset(id, 0x5a, sizeof id);
  EXPECT_EQ(DVDDiscID(nullptr, id), 0);
  EXPECT_EQ(hex(id), "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"); // untouched
  CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path("sample").c_str()));
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(DVDDiscID(disc.get(), nullptr), 0);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

// Which title set files a manager's count brings in: at most nine, and a
// missing one is skipped.
TEST(DiscId, CoversTheManagerAndAtMostNineTitleSets) {
  struct Case {
    const char *name;
    uint16_t title_sets;
    std::vector<int> present; // title set IFOs on the disc
    std::vector<int> hashed;
  } cases[] = {
      {"twelve title sets recorded",
       12,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"second title set missing", 3, {1, 3}, {1, 3}},
      {"fewer recorded than present", 1, {1, 2}, {1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    zuru_test::DiscTree tree;
    tree.add("VIDEO_TS.IFO", manager_with_title_sets(c.title_sets));
    tree.add("VIDEO_TS.BUP", manager_with_title_sets(c.title_sets));
    for (int t : c.present)
      tree.add(vts_name(t), title_set_bytes(t));
    std::vector<std::vector<uint8_t>> expected{manager_with_title_sets(c.title_sets)};
    for (int t : c.hashed)
      expected.push_back(title_set_bytes(t));
    CaptureLog log;
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()));
    ASSERT_NE(disc, nullptr);
    unsigned char id[16];
    ASSERT_EQ(DVDDiscID(disc.get(), id), 0) << log.dump();
    EXPECT_EQ(hex(id), md5_of(expected));
  }
}

TEST(DiscId, FailsWithoutAManagerOrWithoutAnyFileRead) {
  {
    zuru_test::DiscTree tree;
    tree.add(vts_name(1), title_set_bytes(1));
    CaptureLog log;
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()));
    ASSERT_NE(disc, nullptr);
    unsigned char id[16];
    EXPECT_EQ(DVDDiscID(disc.get(), id), -1);
    EXPECT_TRUE(log.has("DVDDiscId, failed to open VMG IFO", DVD_LOGGER_LEVEL_ERROR)) << log.dump();
  }
  // Only the manager's backup: the count comes from it, but the manager's
  // IFO itself cannot be hashed. With no title set nothing is read at all.
  for (uint16_t title_sets : {0, 1}) {
    SCOPED_TRACE(title_sets);
    zuru_test::DiscTree tree;
    tree.add("VIDEO_TS.BUP", manager_with_title_sets(title_sets));
    tree.add(vts_name(1), title_set_bytes(1));
    CaptureLog log;
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()));
    ASSERT_NE(disc, nullptr);
    unsigned char id[16];
    if (title_sets == 0) {
      EXPECT_EQ(DVDDiscID(disc.get(), id), -1);
      EXPECT_EQ(hex(id), "d41d8cd98f00b204e9800998ecf8427e"); // the digest of nothing
    } else {
      EXPECT_EQ(DVDDiscID(disc.get(), id), 0);
      EXPECT_EQ(hex(id), md5_of({title_set_bytes(1)}));
    }
  }
}

// VIDEO_TS.IFO holding a title set's table is read as a title set (files
// are identified by content): the handle has no video manager table to
// count title sets from, so only that file itself is hashed.
TEST(DiscId, ManagerFileHoldingATitleSetTableHashesItself) {
  zuru_test::DiscTree tree;
  tree.add("VIDEO_TS.IFO", sample_file("VTS_01_0.IFO"));
  tree.add(vts_name(1), title_set_bytes(1));
  CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()));
  ASSERT_NE(disc, nullptr);
  unsigned char id[16];
  ASSERT_EQ(DVDDiscID(disc.get(), id), 0) << log.dump();
  EXPECT_EQ(hex(id), md5_of({sample_file("VTS_01_0.IFO")}));
}

// An information file of 2 GiB or more cannot be read whole: its length
// (blocks * 2048) is taken in 64 bits and the identifier fails instead of
// reading a wrapped length. The file is sparse, so nothing large is
// written.
TEST(DiscId, InformationFileOfTwoGibFails) {
  zuru_test::DiscTree tree;
  tree.add("VIDEO_TS.IFO", manager_with_title_sets(1));
  tree.add("VIDEO_TS.BUP", manager_with_title_sets(1));
  const std::string big = tree.add(vts_name(1), title_set_bytes(1));
  ASSERT_EQ(truncate(big.c_str(), off_t{1} << 31), 0);
  CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()));
  ASSERT_NE(disc, nullptr);
  dvd_file_t *file = DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO);
  ASSERT_NE(file, nullptr) << log.dump();
  EXPECT_EQ(DVDFileSize(file), 1 << 20);
  DVDCloseFile(file);
  log.clear();
  unsigned char id[16];
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(DVDDiscID(disc.get(), id), -1);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
  EXPECT_TRUE(log.has("DVDDiscId, failed to allocate memory for file read", DVD_LOGGER_LEVEL_ERROR))
      << log.dump();
}

// A small image whose UDF entry gives VTS_01_0.IFO a length just under
// 1 GiB (all one extent can hold): the file opens (the recorded size of an image file is only a
// hint), but the identifier refuses the copy before allocating it, as the
// image cannot hold the file, from an image file and from a stream that
// gave its size. No single allocation goes beyond twice the image plus
// 1 MiB.
TEST(DiscId, FileClaimingMoreThanTheImageHoldsIsRefusedBeforeItsCopy) {
  zuru_test::UdfImage img;
  zuru_test::add_info(img, 0, zuru_test::InfoPair(manager_with_title_sets(1), {}));
  zuru_test::add_info(img, 1, zuru_test::InfoPair(title_set_bytes(1), {}));
  const std::string name = "/VIDEO_TS/" + vts_name(1);
  img.node(name).info_length = 0x7ffff800;
  std::vector<uint8_t> image = img.build();
  // Its one short allocation descriptor, after the 176-byte entry.
  zuru_test::UdfImage::put_le32(image, img.entry_offset(name) + 176, 0x3ffff800);
  TempDir dir;
  const std::string path = dir.write("claim.iso", image);
  const size_t bound = 2 * image.size() + (size_t{1} << 20);

  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "image file");
    zuru_test::MemoryStream mem(image);
    CaptureLog file_log;
    CaptureLog &log = stream ? mem.log : file_log; // a stream's logger gets its pointer
    DiscPtr disc(stream ? DVDOpenStream2(mem.priv(), mem.log_cb(), mem.cb())
                        : DVDOpen2(file_log.priv(), file_log.cb(), path.c_str()));
    ASSERT_NE(disc, nullptr);
    if (stream) {
      ASSERT_EQ(zurudovoru_set_stream_size(disc.get(), image.size()), 0);
    }
    dvd_file_t *file = DVDOpenFile(disc.get(), 1, DVD_DOMAIN_INFO);
    ASSERT_NE(file, nullptr) << log.dump();
    EXPECT_EQ(DVDFileSize(file), 0x3ffff800 / 2048); // an extent holds at most 1 GiB
    DVDCloseFile(file);
    log.clear();
    zuru::testing::reset_largest_request();
    unsigned char id[16];
    EXPECT_EQ(DVDDiscID(disc.get(), id), -1);
    EXPECT_LE(zuru::testing::largest_request(), bound);
    EXPECT_TRUE(
        log.has("DVDDiscId, failed to allocate memory for file read", DVD_LOGGER_LEVEL_ERROR))
        << log.dump();
  }
  // A disc not opened from a stream has no stream size to take.
  DiscPtr disc(DVDOpen(path.c_str()));
  EXPECT_EQ(zurudovoru_set_stream_size(disc.get(), 1), -1);
  EXPECT_EQ(zurudovoru_set_stream_size(nullptr, 1), -1);
}

// On a DVD-Audio disc the handle holds the audio manager table, whose
// count of audio title sets bounds the files: AUDIO_TS.IFO and ATS_nn_0.IFO,
// at most ten files.
TEST(DiscId, AudioDiscCountsAudioTitleSets) {
  for (uint8_t title_sets : {2, 12}) {
    SCOPED_TRACE(static_cast<int>(title_sets));
    zuru_test::AudioDisc a = zuru_test::AudioDisc::small();
    a.amgi.amg_nr_of_title_sets = title_sets;
    zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
    a.write_tree(tree);
    // Title sets 3 to 10 exist only as files to be hashed (or not).
    std::vector<std::vector<uint8_t>> ats(11);
    for (const auto &f : a.files())
      for (int t = 1; t <= 2; ++t)
        if (f.name == tree.info_name(t))
          ats[static_cast<size_t>(t)] = f.bytes;
    for (int t = 3; t <= 10; ++t) {
      ats[static_cast<size_t>(t)] = title_set_bytes(t);
      tree.add(tree.info_name(t), ats[static_cast<size_t>(t)]);
    }
    std::vector<std::vector<uint8_t>> expected{a.amg_ifo().data};
    for (int t = 1; t <= (title_sets < 9 ? title_sets : 9); ++t)
      expected.push_back(ats[static_cast<size_t>(t)]);

    CaptureLog log;
    DiscPtr disc(DVDOpenAudio(log.priv(), log.cb(), tree.root().c_str()));
    ASSERT_NE(disc, nullptr);
    unsigned char id[16];
    ASSERT_EQ(DVDDiscID(disc.get(), id), 0) << log.dump();
    EXPECT_EQ(hex(id), md5_of(expected));
  }
}

TEST(DiscId, AllocationFailuresReleaseEverything) {
  CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path("sample").c_str()));
  ASSERT_NE(disc, nullptr);
  // A file that cannot be opened is skipped like a missing one, so a run
  // whose failure hits such an open still succeeds with the digest of the
  // other files; a success without any message is the real identifier.
  bool short_read_seen = false;
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    log.clear();
    unsigned char id[16];
    int r = DVDDiscID(disc.get(), id);
    if (r == 0 && log.lines.empty()) {
      EXPECT_EQ(hex(id), kSampleDiscId);
    }
    short_read_seen |= log.count("DVDDiscId read returned 0 bytes, wanted 12288") > 0;
  });
  // A byte read whose work buffer cannot be had reads nothing.
  EXPECT_TRUE(short_read_seen);
}

// ---- ISO 9660 volume names ----------------------------------------------

// An image of 17 blocks whose block 16 is a primary volume descriptor with
// the given identifiers (blank padded).
std::vector<uint8_t> iso_image(const std::string &volid, const std::string &volset) {
  std::vector<uint8_t> img(17 * 2048, 0);
  uint8_t *pvd = img.data() + 16 * 2048;
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  std::memset(pvd + 40, ' ', 32);
  std::memcpy(pvd + 40, volid.data(), volid.size());
  std::memset(pvd + 190, ' ', 128);
  std::memcpy(pvd + 190, volset.data(), volset.size());
  return img;
}

TEST(IsoVolumeInfo, VolumeIdentifierIsCutAtTheFirstBlankAndTerminated) {
  struct Case {
    std::string volid;
    unsigned size;
    std::string expected;
  } cases[] = {
      {"MY_DISC", 32, "MY_DISC"},
      {"MY_DISC", 4, "MY_"},
      {"MY_DISC", 8, "MY_DISC"},
      {"MY_DISC", 7, "MY_DIS"},
      {"MY_DISC", 1, ""},
      {"MY DISC", 32, "MY"},
      {std::string(32, 'X'), 40, std::string(32, 'X')},
      {"", 32, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.volid + " into " + std::to_string(c.size));
    TempDir dir;
    DiscPtr disc(DVDOpen(dir.write("disc.iso", iso_image(c.volid, "SET")).c_str()));
    ASSERT_NE(disc, nullptr);
    std::vector<char> buf(c.size + 8, '#');
    EXPECT_EQ(DVDISOVolumeInfo(disc.get(), buf.data(), c.size, nullptr, 0), 0);
    EXPECT_EQ(std::string(buf.data()), c.expected);
    EXPECT_EQ(buf[c.size], '#'); // nothing written past the buffer
  }
}

TEST(IsoVolumeInfo, VolumeSetIdentifierIsCopiedUnterminated) {
  TempDir dir;
  DiscPtr disc(DVDOpen(dir.write("disc.iso", iso_image("V", "A SET")).c_str()));
  ASSERT_NE(disc, nullptr);
  std::string padded = "A SET" + std::string(123, ' ');
  for (unsigned size : {200u, 128u, 5u, 3u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> buf(size + 1, '#');
    EXPECT_EQ(DVDISOVolumeInfo(disc.get(), nullptr, 0, buf.data(), size), 0);
    const size_t copied = size < 128 ? size : 128;
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(copied)),
              padded.substr(0, copied));
    EXPECT_EQ(buf[copied], '#');
  }
  // Zero sizes skip the buffers.
  char v = '#';
  unsigned char s = '#';
  EXPECT_EQ(DVDISOVolumeInfo(disc.get(), &v, 0, &s, 0), 0);
  EXPECT_EQ(v, '#');
  EXPECT_EQ(s, '#');
}

TEST(IsoVolumeInfo, FailuresAndDiscsWithoutDescriptors) {
  char volid[33];
  // A null disc fails instead of being followed.
  EXPECT_EQ(DVDISOVolumeInfo(nullptr, volid, sizeof volid, nullptr, 0), -1);
  {
    CaptureLog log;
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path("sample").c_str()));
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(DVDISOVolumeInfo(disc.get(), volid, sizeof volid, nullptr, 0), -1);
    EXPECT_TRUE(log.lines.empty()) << log.dump();
  }
  {
    TempDir dir;
    CaptureLog log;
    std::vector<uint8_t> short_image(10 * 2048, 0);
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), dir.write("short.iso", short_image).c_str()));
    ASSERT_NE(disc, nullptr);
    log.clear();
    EXPECT_EQ(DVDISOVolumeInfo(disc.get(), volid, sizeof volid, nullptr, 0), -1);
    EXPECT_TRUE(log.has("DVDISOVolumeInfo, failed to read ISO9660 Primary Volume Descriptor",
                        DVD_LOGGER_LEVEL_ERROR))
        << log.dump();
  }
  {
    TempDir dir;
    CaptureLog log;
    DiscPtr disc(
        DVDOpen2(log.priv(), log.cb(), dir.write("disc.iso", iso_image("MY_DISC", "SET")).c_str()));
    ASSERT_NE(disc, nullptr);
    zuru_test::sweep_allocation_failures([&](uint64_t k) {
      log.clear();
      int r = DVDISOVolumeInfo(disc.get(), volid, sizeof volid, nullptr, 0);
      if (k == 1) {
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(log.has("DVDISOVolumeInfo, failed to allocate memory for file read",
                            DVD_LOGGER_LEVEL_ERROR));
      }
    });
  }
}

TEST(IsoVolumeInfo, SampleImage) {
  DiscPtr disc(DVDOpen(zuru_test::sample_path("sample.iso").c_str()));
  ASSERT_NE(disc, nullptr);
  char volid[33];
  unsigned char volset[128];
  ASSERT_EQ(DVDISOVolumeInfo(disc.get(), volid, sizeof volid, volset, sizeof volset), 0);
  EXPECT_STREQ(volid, "ZURU_SAMPLE");
  EXPECT_EQ(std::string(volset, volset + 128), "ZURU SET sample" + std::string(113, ' '));
}

// ---- UDF volume names ------------------------------------------------------

TEST(UdfVolumeInfo, SampleImageAgreesWithTheUdfFacts) {
  DiscPtr disc(DVDOpen(zuru_test::sample_path("sample.iso").c_str()));
  ASSERT_NE(disc, nullptr);
  char volid[33];
  unsigned char volset[128];
  ASSERT_EQ(DVDUDFVolumeInfo(disc.get(), volid, sizeof volid, volset, sizeof volset), 0);
  EXPECT_STREQ(volid, "ZURU_SAMPLE");
  EXPECT_EQ(volset[0], 8); // d-string compression identifier
  EXPECT_EQ(std::string(volset + 1, volset + 17), "6B2A755100001A2F");
}

TEST(UdfVolumeInfo, FailuresAndSkippedBuffers) {
  char volid[33];
  unsigned char volset[128];
  EXPECT_EQ(DVDUDFVolumeInfo(nullptr, volid, sizeof volid, volset, sizeof volset), -1);
  {
    DiscPtr disc(DVDOpen(zuru_test::sample_path("sample").c_str()));
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(DVDUDFVolumeInfo(disc.get(), volid, sizeof volid, nullptr, 0), -1);
  }
  // Both buffers skipped: nothing is read.
  zuru_test::MemoryStream s(zuru_test::read_file(zuru_test::sample_path("sample.iso")));
  DiscPtr disc(DVDOpenStream2(s.priv(), s.log_cb(), s.cb()));
  ASSERT_NE(disc, nullptr);
  s.reset_counts();
  EXPECT_EQ(DVDUDFVolumeInfo(disc.get(), nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(DVDUDFVolumeInfo(disc.get(), volid, 0, volset, 0), 0);
  EXPECT_EQ(s.total_block_reads(), 0u);
  // An image without UDF descriptors has no UDF names.
  TempDir dir;
  DiscPtr plain(DVDOpen(dir.write("disc.iso", iso_image("MY_DISC", "SET")).c_str()));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(DVDUDFVolumeInfo(plain.get(), volid, sizeof volid, nullptr, 0), -1);
  EXPECT_EQ(DVDUDFVolumeInfo(plain.get(), nullptr, 0, volset, sizeof volset), -1);
}

} // namespace
