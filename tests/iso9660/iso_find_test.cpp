// SPDX-License-Identifier: MIT
// Files of ISO 9660-only images: names as mastering tools write them,
// files of several extents, directories at any depth, damaged records; and
// whole discs opened, identified and read through it, while an image with
// UDF stays read through UDF.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "iso9660/iso_find.hpp"
#include "support/iso_image.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/ifo_read.h"
#include "zurudovoru/udf.h"

namespace {

using zuru_test::IsoImage;
using zuru_test::MemoryStream;

// These tests build disc images in memory, open them through a stream and check where files are
// found in them. A builder lays out the files and can be altered before the image is made, or
// single bytes of the finished image are patched. Lookups return a start block and a byte size,
// which are compared with what the builder placed, and 0 stands for not found. The later tests
// open whole discs and require the same identity, contents and extents whether they are read
// through ISO 9660 or UDF.
std::vector<uint8_t> pattern(size_t bytes, uint8_t seed) {
  std::vector<uint8_t> v(bytes);
  // The i / 2048 term keeps blocks apart: 7 * 2048 is a multiple of 256, so without it each block
  // would repeat the one before and a read from the wrong block could still compare equal.
  for (size_t i = 0; i < bytes; ++i)
    v[i] = static_cast<uint8_t>(seed + i * 7 + i / 2048);
  return v;
}

// Owns a disc together with the stream it reads from. The destructor body closes the disc while
// the stream member is still alive, and copying is deleted because two copies would close one
// handle twice.
struct OpenedImage {
  explicit OpenedImage(std::vector<uint8_t> image) : stream(std::move(image)) {
    disc = DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
  }
  ~OpenedImage() {
    if (disc != nullptr)
      DVDClose(disc);
  }
  OpenedImage(const OpenedImage &) = delete;
  OpenedImage &operator=(const OpenedImage &) = delete;
  MemoryStream stream;
  dvd_disc_t *disc = nullptr;
};

// One lookup to try on the common image. The shape callback runs after the standard files are
// added and before the image is built, so it can alter either the whole image or just the VOB's
// node.
struct LookupCase {
  const char *name;
  std::function<void(IsoImage &, zuru_test::IsoNode &)> shape;
  const char *lookup;
  bool found;
};

class IsoLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IsoLookup, FindsWhatTheRecordsHoldAndNothingElse) {
  const LookupCase &c = GetParam();
  IsoImage img;
  img.add_file("/VIDEO_TS/VIDEO_TS.IFO", pattern(3 * 2048, 1));
  // The 100 extra bytes end the file inside its tenth block, so a size rounded to whole blocks
  // (20480 instead of 18532) would be caught. The reference is used again after shape has run,
  // which may add 120 more files, so it has to stay valid while the image grows.
  zuru_test::IsoNode &vob = img.add_file("/VIDEO_TS/VTS_01_1.VOB", pattern(9 * 2048 + 100, 2));
  img.add_dir("/AUDIO_TS");
  c.shape(img, vob);
  // The image is kept here as well as in the opened disc, so that the block found can be checked
  // against the raw bytes below.
  const std::vector<uint8_t> bytes = img.build();
  OpenedImage d(bytes);
  ASSERT_NE(d.disc, nullptr);
  uint32_t size = 0;
  const uint32_t block = zuru::iso9660_find_file(d.disc, c.lookup, &size);
  if (!c.found) {
    EXPECT_EQ(block, 0u);
    return;
  }
  // Block and size must both be right before the contents are compared, since they decide which
  // part of the image that comparison reads.
  ASSERT_EQ(block, img.file_block("/VIDEO_TS/VTS_01_1.VOB"));
  ASSERT_EQ(size, vob.data.size());
  EXPECT_TRUE(std::equal(vob.data.begin(), vob.data.end(), bytes.begin() + block * 2048L));
}

INSTANTIATE_TEST_SUITE_P(
    Records, IsoLookup,
    ::testing::Values(
        LookupCase{"upper_case_with_version", [](IsoImage &, zuru_test::IsoNode &) {},
                   "/VIDEO_TS/VTS_01_1.VOB", true},
        LookupCase{"looked_up_in_lower_case", [](IsoImage &, zuru_test::IsoNode &) {},
                   "/video_ts/vts_01_1.vob", true},
        LookupCase{"written_in_lower_case",
                   [](IsoImage &i, zuru_test::IsoNode &) { i.lower_case = true; },
                   "/VIDEO_TS/VTS_01_1.VOB", true},
        LookupCase{"without_version", [](IsoImage &, zuru_test::IsoNode &n) { n.version = false; },
                   "/VIDEO_TS/VTS_01_1.VOB", true},
        LookupCase{"three_extents", [](IsoImage &, zuru_test::IsoNode &n) { n.extents = 3; },
                   "/VIDEO_TS/VTS_01_1.VOB", true},
        LookupCase{"extended_attributes_first",
                   [](IsoImage &, zuru_test::IsoNode &n) { n.ear_blocks = 2; },
                   "/VIDEO_TS/VTS_01_1.VOB", true},
        LookupCase{"empty_components_skipped", [](IsoImage &, zuru_test::IsoNode &) {},
                   "//VIDEO_TS///VTS_01_1.VOB", true},
        LookupCase{"directory_of_many_blocks",
                   [](IsoImage &i, zuru_test::IsoNode &) {
                     // The records fill more than one 2048-byte block. ISO 9660 records do not
                     // cross a block boundary, so the walk has to step over the unused tail of a
                     // block and go on in the next.
                     for (int k = 0; k < 120; ++k) // about 6 KiB of records
                       i.add_file("/VIDEO_TS/EXTRA_" + std::to_string(100 + k) + ".BIN",
                                  pattern(10, 3));
                   },
                   "/VIDEO_TS/VTS_01_1.VOB", true},
        // Refused rather than misread.
        LookupCase{"extents_with_a_gap",
                   [](IsoImage &, zuru_test::IsoNode &n) {
                     // The lookup answers with one start block and one size, which cannot describe
                     // a file whose extents have a gap between them.
                     n.extents = 3;
                     n.contiguous = false;
                   },
                   "/VIDEO_TS/VTS_01_1.VOB", false},
        LookupCase{"interleaved", [](IsoImage &, zuru_test::IsoNode &n) { n.unit_size = 1; },
                   "/VIDEO_TS/VTS_01_1.VOB", false},
        LookupCase{"blocks_of_512_bytes",
                   [](IsoImage &i, zuru_test::IsoNode &) { i.block_size = 512; },
                   "/VIDEO_TS/VTS_01_1.VOB", false},
        LookupCase{"a_file_taken_for_a_directory", [](IsoImage &, zuru_test::IsoNode &) {},
                   "/VIDEO_TS/VIDEO_TS.IFO/VTS_01_1.VOB", false},
        LookupCase{"no_such_file", [](IsoImage &, zuru_test::IsoNode &) {},
                   "/VIDEO_TS/VTS_02_1.VOB", false},
        LookupCase{"a_prefix_of_the_name", [](IsoImage &, zuru_test::IsoNode &) {},
                   "/VIDEO_TS/VTS_01_1.VO", false}),
    [](const ::testing::TestParamInfo<LookupCase> &i) { return std::string(i.param.name); });

TEST(IsoLookup, DirectoriesDeeperThanVideoTs) {
  IsoImage img;
  img.add_file("/VIDEO_TS/VIDEO_TS.IFO", pattern(2048, 1));
  img.add_file("/DISC/EXTRAS/2026/DEEP/NOTE.TXT", pattern(300, 9));
  std::string deep = "";
  // Builds exactly kMaxDepth nested directories, so the path to the file inside the last one has
  // one component too many.
  for (int k = 0; k < zuru::kMaxDepth; ++k)
    deep += "/D" + std::to_string(k);
  img.add_file(deep + "/X.BIN", pattern(10, 4));
  OpenedImage d(img.build());
  uint32_t size = 0;
  EXPECT_EQ(zuru::iso9660_find_file(d.disc, "/disc/extras/2026/deep/note.txt", &size),
            img.file_block("/DISC/EXTRAS/2026/DEEP/NOTE.TXT"));
  EXPECT_EQ(size, 300u);
  // Paths of more than kMaxDepth components are not walked.
  EXPECT_EQ(zuru::iso9660_find_file(d.disc, (deep + "/X.BIN").c_str(), &size), 0u);
  // The directory path itself has kMaxDepth components and is still found, which puts the limit
  // between the two lookups. It also shows that a directory can be looked up like a file.
  EXPECT_NE(zuru::iso9660_find_file(d.disc, deep.c_str(), &size), 0u);
}

TEST(IsoLookup, DamagedRecordsAreNotTrusted) {
  IsoImage img;
  img.add_file("/VIDEO_TS/VIDEO_TS.IFO", pattern(2048, 1));
  const std::vector<uint8_t> good = img.build();
  const size_t dir = size_t{img.dir_block("/VIDEO_TS")} * 2048;
  // The self and parent records take 34 bytes each: 33 fixed bytes and a one-byte name. The third
  // record therefore starts at byte 68 of the directory.
  const size_t third = dir + 34 + 34; // the file's record, after self and parent
  // VIDEO_TS's record in the root, after self and parent; its data length
  // made to end inside the file's record.
  const size_t root_record = size_t{img.dir_block("/")} * 2048 + 34 + 34;
  // The name starts at byte 33 of a record. This confirms that VIDEO_TS really is the third record
  // of the root, because the patches below would otherwise damage some other record.
  ASSERT_EQ(0, std::memcmp(good.data() + root_record + 33, "VIDEO_TS", 8));
  // Offsets within a record: 0 is its length, 10 the low byte of the data length, 25 the flags and
  // 32 the name length. Writing 100 and 0 at 10 and 11 makes the directory 100 bytes long, while
  // the file's record starts at 68 and runs past that end. The volume descriptor is in block 16,
  // with its root record at byte 156 and its identifier from byte 1.
  const struct {
    const char *name;
    std::vector<std::pair<size_t, uint8_t>> bytes;
  } patches[] = {
      {"record shorter than its fixed part", {{third, 20}}},
      {"name longer than its record", {{third + 32, 200}}},
      {"record running past the directory", {{root_record + 10, 100}, {root_record + 11, 0}}},
      {"no name", {{third + 32, 0}}},
      {"root record not a directory", {{16 * 2048 + 156 + 25, 0}}},
      {"no volume descriptor", {{16 * 2048 + 1, 'X'}}},
  };
  for (const auto &p : patches) {
    SCOPED_TRACE(p.name);
    // Each case starts again from the good image, so each damage has to be refused by itself.
    std::vector<uint8_t> bad = good;
    for (const auto &[at, value] : p.bytes)
      bad[at] = value;
    OpenedImage d(bad);
    uint32_t size = 0;
    EXPECT_EQ(zuru::iso9660_find_file(d.disc, "/VIDEO_TS/VIDEO_TS.IFO", &size), 0u);
  }
}

// ---- Whole discs ------------------------------------------------------------

zuru_test::TitleDisc small_title() {
  zuru_test::TitleDisc t;
  t.layout.add_cell(1, 1, 3);
  t.layout.add_cell(1, 2, 2);
  t.pgcs = {zuru_test::PgcSpec{{0, 1}, {1, 2}}};
  t.titles = {zuru_test::TitleSpec{1, {zuru_test::Ptt{1, 1}, zuru_test::Ptt{1, 2}}}};
  return t;
}

TEST(IsoDisc, OpensIdentifiesAndReadsLikeTheSameFilesOnUdf) {
  const zuru_test::TitleDisc t = small_title();
  // The builder's letter case changes only the names in the ISO image. The UDF image made from the
  // same title is the reference in both rounds.
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower ? "lower case" : "upper case");
    IsoImage iso;
    iso.lower_case = lower;
    t.add_to(iso);
    OpenedImage a(iso.build());
    OpenedImage b(t.image());
    ASSERT_NE(a.disc, nullptr);
    EXPECT_STREQ(zurudovoru_file_system(a.disc), "iso9660");
    EXPECT_STREQ(zurudovoru_file_system(b.disc), "udf");
    unsigned char id_a[16], id_b[16];
    ASSERT_EQ(DVDDiscID(a.disc, id_a), 0);
    ASSERT_EQ(DVDDiscID(b.disc, id_b), 0);
    // Equal identifiers mean that the ID depends neither on the file system nor on the case in
    // which the names are written.
    EXPECT_EQ(0, std::memcmp(id_a, id_b, 16));
    ifo_info_t *vts = ifoOpen(a.disc, 1);
    ASSERT_NE(vts, nullptr);
    EXPECT_NE(vts->vts_c_adt, nullptr);
    ifoClose(vts);
    // The title set's objects, block for block.
    dvd_file_t *f = DVDOpenFile(a.disc, 1, DVD_DOMAIN_TITLE_VOBS);
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t> vob = t.layout.bytes();
    // The file size is counted in 2048-byte blocks, so the byte count of the layout is divided
    // before comparing.
    ASSERT_EQ(DVDFileSize(f), static_cast<int32_t>(vob.size() / 2048));
    std::vector<uint8_t> got(vob.size());
    EXPECT_EQ(QuillonBlocks(f, 0, DVDFileSize(f), got.data()), DVDFileSize(f));
    EXPECT_EQ(got, vob);
    DVDCloseFile(f);
    uint32_t size = 0;
    EXPECT_EQ(zurudovoru_find_file(a.disc, "/VIDEO_TS/VTS_01_1.VOB", &size),
              iso.file_block("/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(size, vob.size());
  }
}

TEST(IsoDisc, ABridgeImageIsReadThroughUdfAndBothGiveTheSameExtents) {
  dvd_disc_t *disc = DVDOpen(zuru_test::sample_path("sample.iso").c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_STREQ(zurudovoru_file_system(disc), "udf");
  for (const char *name : {"/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VTS_01_0.IFO",
                           "/VIDEO_TS/VTS_01_1.VOB", "/VIDEO_TS/VTS_01_0.BUP"}) {
    SCOPED_TRACE(name);
    uint32_t udf_size = 0, iso_size = 0;
    const uint32_t udf = UDFFindFile(disc, name, &udf_size);
    // A miss in both file systems would give 0 twice and pass the comparison below as agreement,
    // so the UDF block must first be nonzero.
    EXPECT_NE(udf, 0u);
    // Calls the ISO 9660 lookup directly, past the choice of file system that settled on UDF for
    // this disc.
    EXPECT_EQ(zuru::iso9660_find_file(disc, name, &iso_size), udf);
    EXPECT_EQ(iso_size, udf_size);
  }
  DVDClose(disc);
}

TEST(IsoDisc, AnImageWithNeitherFileSystemHasNone) {
  // 300 blocks reach beyond block 16, where ISO 9660 descriptors start, and block 256, where UDF
  // keeps an anchor, so both places exist and hold only zeros.
  OpenedImage d(std::vector<uint8_t>(300 * 2048, 0));
  EXPECT_EQ(zurudovoru_file_system(d.disc), nullptr);
  EXPECT_EQ(DVDOpenFile(d.disc, 0, DVD_DOMAIN_INFO), nullptr);
  zuru_test::TempDir dir;
  // An empty VIDEO_TS directory is enough for the disc to open and to be reported as a directory.
  dvd_disc_t *tree = DVDOpen(dir.mkdir("VIDEO_TS").c_str());
  ASSERT_NE(tree, nullptr);
  EXPECT_STREQ(zurudovoru_file_system(tree), "directory");
  DVDClose(tree);
}

} // namespace
