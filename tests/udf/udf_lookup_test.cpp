// SPDX-License-Identifier: MIT
// UDFFindFile on built images: every failure case as a one-line variation of
// a good small video disc, at both cache levels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "udf/udf_fixture.hpp"

namespace {

using namespace zuru_udf_test;
using zuru_test::AdForm;
using zuru_test::MemoryStream;
using zuru_test::UdfAd;
using zuru_test::UdfImage;
using zuru_test::UdfNode;
using zuru_test::Vd;

constexpr const char *kTarget = "/VIDEO_TS/VTS_01_1.VOB";
constexpr int64_t kTargetBytes = 8 * 2048;

std::vector<uint8_t> osta8(const std::string &s) {
  std::vector<uint8_t> v(s.size() + 1, 8);
  for (size_t i = 0; i < s.size(); ++i)
    v[i + 1] = static_cast<uint8_t>(s[i]);
  return v;
}
std::vector<uint8_t> osta16(const std::string &s, uint8_t first_high = 0) {
  std::vector<uint8_t> v{16};
  for (char c : s) {
    v.push_back(first_high);
    v.push_back(static_cast<uint8_t>(c));
    first_high = 0;
  }
  return v;
}

enum Want { Found, Missing };

struct Case {
  const char *label;
  std::function<void(UdfImage &)> knob;
  Want want;                // at cache level 1
  Want want_level0;         // at cache level 0
  int64_t missing_size = 0; // the size reported when Missing
  std::function<void(std::vector<uint8_t> &, const UdfImage &)> patch = nullptr;
  const char *path = kTarget;
};

UdfNode &target(UdfImage &img) { return img.node(kTarget); }

void run(const Case &c) {
  UdfImage img = small_image();
  if (c.knob)
    c.knob(img);
  std::vector<uint8_t> image = img.build();
  if (c.patch)
    c.patch(image, img);
  for (int level : {1, 0}) {
    SCOPED_TRACE(std::string(c.label) + ", cache level " + std::to_string(level));
    MemoryStream s(image);
    DiscPtr disc = open_stream(s, level);
    ASSERT_NE(disc, nullptr);
    const Want want = level == 1 ? c.want : c.want_level0;
    uint32_t size = 0xDEADBEEF;
    const uint32_t block = UDFFindFile(disc.get(), c.path, &size);
    if (want == Found) {
      EXPECT_EQ(block, img.file_block(c.path));
      EXPECT_EQ(size, img.node(c.path).data.size());
    } else {
      EXPECT_EQ(block, 0u);
      EXPECT_EQ(size, static_cast<uint32_t>(c.missing_size));
    }
  }
}

// ---- anchor, volume descriptor sequences, file set descriptor ------------

TEST(UdfLookup, VolumeStructure) {
  const std::vector<Vd> no_partition = {Vd::primary, Vd::logical_volume, Vd::terminator};
  const Case cases[] = {
      {"good image", nullptr, Found, Found},
      {"no anchor", [](UdfImage &i) { i.anchor = false; }, Missing, Missing},
      {"anchor with another tag", [](UdfImage &i) { i.anchor_tag = 3; }, Missing, Missing},
      {"main partition numbered 1, reserve has 0", [](UdfImage &i) { i.main.partition_number = 1; },
       Found, Found},
      {"main sequence without partition descriptor",
       [&](UdfImage &i) { i.main.descriptors = no_partition; }, Found, Found},
      {"no partition 0 in either sequence",
       [](UdfImage &i) { i.main.partition_number = i.reserve.partition_number = 1; }, Missing,
       Missing},
      {"logical volumes with 4096-byte blocks",
       [](UdfImage &i) { i.main.logical_block_size = i.reserve.logical_block_size = 4096; }, Found,
       Found},
      {"no logical volume descriptor",
       [](UdfImage &i) {
         i.main.descriptors = i.reserve.descriptors = {Vd::primary, Vd::partition, Vd::terminator};
       },
       Found, Found},
      {"partition after the main terminator, none in reserve",
       [&](UdfImage &i) {
         i.main.descriptors = {Vd::primary, Vd::terminator, Vd::partition};
         i.reserve.descriptors = no_partition;
       },
       Missing, Missing},
      {"main sequence one block long, partition in its second",
       [&](UdfImage &i) {
         i.main.length = 2048;
         i.reserve.descriptors = no_partition;
       },
       Missing, Missing},
      {"main sequence of 2049 bytes covers two blocks",
       [&](UdfImage &i) {
         i.main.length = 2049;
         i.main.descriptors = {Vd::primary, Vd::blank, Vd::partition};
         i.reserve.descriptors = no_partition;
       },
       Missing, Missing},
      {"main sequence of 4097 bytes reaches its third block",
       [&](UdfImage &i) {
         i.main.length = 4097;
         i.main.descriptors = {Vd::primary, Vd::blank, Vd::partition};
         i.reserve.descriptors = no_partition;
       },
       Found, Found},
      {"sequence lengths 0: scanned up to the terminator",
       [](UdfImage &i) { i.main.length = i.reserve.length = 0; }, Found, Found},
      {"root ICB in partition reference 1", [](UdfImage &i) { i.node("/").icb_partition = 1; },
       Missing, Missing},
      {"no file set descriptor before the terminator", [](UdfImage &i) { i.fsd_tag = 0; }, Missing,
       Missing},
      {"file set descriptor after empty blocks", [](UdfImage &i) { i.fsd_offset = 3; }, Found,
       Found},
      {"no file set descriptor, partition length 2^32 - 1: the scan ends at the image's end",
       [](UdfImage &i) {
         i.fsd_tag = 0;
         i.fsd_terminator = false;
         i.partition_length = 0xFFFFFFFF;
       },
       Missing, Missing},
      // The scan stops at the partition's last block.
      {"no file set descriptor, no terminator: the scan ends with the partition",
       [](UdfImage &i) {
         i.fsd_tag = 0;
         i.fsd_terminator = false;
         i.partition_length = 1;
       },
       Missing, Missing},
      {"root entry not a directory", [](UdfImage &i) { i.node("/").file_type = 5; }, Missing,
       Missing},
      {"root entry with another tag", [](UdfImage &i) { i.node("/").fe_tag = 0; }, Missing,
       Missing},
  };
  for (const Case &c : cases)
    run(c);
}

// The scan of a volume descriptor sequence ends once it holds partition 0
// and a logical volume of 2048-byte blocks; a logical volume of another
// block size does not end it, so the rest of the sequence is read up to
// its terminator (where a later descriptor could still be found).
TEST(UdfLookup, OnlyALogicalVolumeOf2048ByteBlocksEndsTheScan) {
  for (uint32_t size : {2048u, 4096u}) {
    SCOPED_TRACE(size);
    UdfImage img = small_image(); // primary, implementation use, partition, volume, ...
    img.main.logical_block_size = size;
    MemoryStream s(img.build());
    DiscPtr disc = open_stream(s);
    ASSERT_NE(disc, nullptr);
    uint32_t bytes = 0;
    EXPECT_EQ(UDFFindFile(disc.get(), kTarget, &bytes), img.file_block(kTarget));
    const uint32_t terminator = img.main_block + 5;
    EXPECT_EQ(s.block_reads[terminator] > 0, size != 2048);
  }
}

// ---- file entries and their allocation descriptors ----------------------

TEST(UdfLookup, FileEntries) {
  auto at_fe = [](const char *path, size_t offset, uint16_t v) {
    return [=](std::vector<uint8_t> &image, const UdfImage &img) {
      UdfImage::put_le16(image, img.entry_offset(path) + offset, v);
    };
  };
  const Case cases[] = {
      {"long descriptors", [](UdfImage &i) { target(i).ad = AdForm::long_ad; }, Found, Found},
      {"extended descriptors", [](UdfImage &i) { target(i).ad = AdForm::extended_ad; }, Found,
       Found},
      {"ICB flags above bits 0-2 ignored", [](UdfImage &i) { target(i).icb_flags = 0x0418; }, Found,
       Found},
      {"ICB strategy 4096", [](UdfImage &i) { target(i).icb_strategy = 4096; }, Found, Found},
      {"no allocation descriptors: size from the information length",
       [](UdfImage &i) { target(i).no_ads = true; }, Missing, Missing, kTargetBytes},
      {"no allocation descriptors: low 32 bits of the information length",
       [](UdfImage &i) {
         target(i).no_ads = true;
         target(i).info_length = 0x100001234;
       },
       Missing, Missing, 0x1234},
      {"short: a zero-location descriptor first is replaced",
       [](UdfImage &i) {
         target(i).ads_before = {UdfAd{0, 10}};
       },
       Found, Found},
      {"short: the first descriptor with a location wins",
       [](UdfImage &i) {
         target(i).ads_after = {UdfAd{3, 2048}};
       },
       Found, Found},
      {"long: the last descriptor wins",
       [](UdfImage &i) {
         target(i).ad = AdForm::long_ad;
         target(i).ads_before = {UdfAd{3, 2048}};
       },
       Found, Found},
      {"extended: the last descriptor wins",
       [](UdfImage &i) {
         target(i).ad = AdForm::extended_ad;
         target(i).ads_after = {UdfAd{0, 77}};
       },
       Missing, Missing, 77},
      {"long descriptor in partition reference 1",
       [](UdfImage &i) { target(i).ad = AdForm::long_ad; }, Missing, Missing, 0,
       at_fe(kTarget, 176 + 8, 1)},
      {"type 3 with L_AD 8 reads one short descriptor",
       [](UdfImage &i) { target(i).icb_flags = 3; }, Found, Found},
      {"type 3 with L_AD 16 reads one long descriptor",
       [](UdfImage &i) {
         target(i).icb_flags = 3;
         target(i).ad = AdForm::long_ad;
       },
       Found, Found},
      {"type 3 with L_AD 20 reads one extended descriptor",
       [](UdfImage &i) {
         target(i).icb_flags = 3;
         target(i).ad = AdForm::extended_ad;
       },
       Found, Found},
      {"type 3 with L_AD 12 reads none",
       [](UdfImage &i) {
         target(i).icb_flags = 3;
         target(i).l_ad = 12;
       },
       Missing, Missing, kTargetBytes},
      {"type 4 reads none", [](UdfImage &i) { target(i).icb_flags = 4; }, Missing, Missing,
       kTargetBytes},
      {"type 7 reads none", [](UdfImage &i) { target(i).icb_flags = 7; }, Missing, Missing,
       kTargetBytes},
      {"extended attributes before the descriptors", [](UdfImage &i) { target(i).l_ea = 40; },
       Found, Found},
      {"176 + L_EA + L_AD past the block", [](UdfImage &i) { target(i).l_ad = 2048 - 176 + 1; },
       Missing, Missing, kTargetBytes},
      // 176 + L_EA + L_AD is 2^32 + 8: in 32 bits it would wrap to 8 and the
      // descriptors would be taken from the tag.
      {"L_EA near 2^32 does not wrap round",
       [](UdfImage &i) { target(i).l_ea = 0xFFFFFFFFu - 175; }, Missing, Missing, kTargetBytes},
      // Only whole descriptors inside L_AD are decoded: the zero-location one
      // is, the real one behind it, cut by L_AD, is not.
      {"a descriptor cut by L_AD is not decoded",
       [](UdfImage &i) {
         target(i).ads_before = {UdfAd{0, 10}};
         target(i).l_ad = 12;
       },
       Missing, Missing, 10},
      {"an extended descriptor cut by L_AD",
       [](UdfImage &i) {
         target(i).ad = AdForm::extended_ad;
         target(i).l_ad = 19;
       },
       Missing, Missing, kTargetBytes},
      {"entry one block after its ICB, ICB length 4096",
       [](UdfImage &i) {
         target(i).fe_gap = 1;
         target(i).icb_length = 4096;
       },
       Found, Found},
      {"entry one block after its ICB, ICB length 2048", [](UdfImage &i) { target(i).fe_gap = 1; },
       Missing, Missing},
      // (0 - 1) / 2048 in 32 bits would scan two million blocks.
      {"ICB length 0 scans one block",
       [](UdfImage &i) {
         target(i).fe_gap = 1;
         target(i).icb_length = 0;
       },
       Missing, Missing},
      {"ICB length 0, the entry in that block", [](UdfImage &i) { target(i).icb_length = 0; },
       Found, Found},
      {"ICB length 2^30 - 1 running past the image's end",
       [](UdfImage &i) {
         i.node("/VIDEO_TS/VTS_01_0.BUP").fe_tag = 0;
         i.node("/VIDEO_TS/VTS_01_0.BUP").icb_length = 0x3FFFFFFF;
       },
       Missing, Missing, 0, nullptr, "/VIDEO_TS/VTS_01_0.BUP"},
      {"entry with another tag", [](UdfImage &i) { target(i).fe_tag = 0; }, Missing, Missing},
      // Pre-caching reads every entry of VIDEO_TS, so a damaged neighbour
      // fails the lookup; the two-block walk never reads it.
      {"a neighbour's damaged entry fails the pre-caching walk",
       [](UdfImage &i) { i.node("/VIDEO_TS/VTS_01_0.BUP").fe_tag = 0; }, Missing, Found},
      {"empty file", [](UdfImage &i) { i.add_file("/VIDEO_TS/EMPTY.DAT"); }, Missing, Missing, 0,
       nullptr, "/VIDEO_TS/EMPTY.DAT"},
      // Partition start + location is 2^32 + 32: wrapped in 32 bits it would
      // name block 32, the volume descriptors, as the file's data.
      {"data location passing block 2^32 with the partition start", nullptr, Missing, Missing,
       kTargetBytes,
       [](std::vector<uint8_t> &image, const UdfImage &img) {
         UdfImage::put_le32(
             image, img.entry_offset(kTarget) + 176 + 4,
             static_cast<uint32_t>((uint64_t{1} << 32) + 32 - img.partition_start()));
       }},
  };
  for (const Case &c : cases)
    run(c);
}

// ---- directories and names ----------------------------------------------

TEST(UdfLookup, DirectoriesAndNames) {
  // The directory's extent length (its short descriptor's first word).
  auto dir_length = [](const char *dir, std::function<uint32_t(const UdfImage &)> length) {
    return [=](std::vector<uint8_t> &image, const UdfImage &img) {
      UdfImage::put_le32(image, img.entry_offset(dir) + 176, length(img));
    };
  };
  auto fid_end = [](const UdfImage &img, const char *path) {
    return static_cast<uint32_t>(img.fid_offset(path) - size_t{img.dir_block("/VIDEO_TS")} * 2048);
  };
  const Case cases[] = {
      {"16-bit file name", [](UdfImage &i) { target(i).name_form = 16; }, Found, Found},
      {"16-bit directory name", [](UdfImage &i) { i.node("/VIDEO_TS").name_form = 16; }, Found,
       Found},
      {"name in lower case on the disc",
       [](UdfImage &i) { target(i).raw_name = osta8("vts_01_1.vob"); }, Found, Found},
      {"16-bit name with an odd trailing byte",
       [](UdfImage &i) {
         target(i).raw_name = osta16("VTS_01_1.VOB");
         target(i).raw_name.push_back('X');
       },
       Found, Found},
      {"16-bit character above 255 never matches",
       [](UdfImage &i) { target(i).raw_name = osta16("VTS_01_1.VOB", 0x01); }, Missing, Missing},
      {"unknown compression identifier",
       [](UdfImage &i) {
         target(i).raw_name = osta8("VTS_01_1.VOB");
         target(i).raw_name[0] = 9;
       },
       Missing, Missing},
      {"implementation use before the name", [](UdfImage &i) { target(i).l_iu = 32; }, Found,
       Found},
      {"the target's identifier descriptor with another tag",
       [](UdfImage &i) { target(i).fid_tag = 0; }, Missing, Missing},
      {"an earlier identifier with another tag ends the walk",
       [](UdfImage &i) { i.node("/VIDEO_TS/VIDEO_TS.BUP").fid_tag = 0; }, Missing, Missing},
      // The length tells where descriptors may start; one starting inside
      // it is read whole from the data read (the directory's blocks).
      {"directory length ending inside the target's identifier", nullptr, Found, Found, 0,
       dir_length("/VIDEO_TS", [&](const UdfImage &img) { return fid_end(img, kTarget) + 40; })},
      {"directory length ending inside its header", nullptr, Found, Found, 0,
       dir_length("/VIDEO_TS", [&](const UdfImage &img) { return fid_end(img, kTarget) + 1; })},
      {"directory length ending at the target's identifier", nullptr, Missing, Missing, 0,
       dir_length("/VIDEO_TS", [&](const UdfImage &img) { return fid_end(img, kTarget); })},
      {"an identifier starting inside the length runs past the blocks read",
       [](UdfImage &i) { target(i).l_iu = 5000; }, Missing, Missing, 0,
       dir_length("/VIDEO_TS", [&](const UdfImage &img) { return fid_end(img, kTarget) + 40; })},
      {"directory length ending just after the target's identifier", nullptr, Found, Found, 0,
       dir_length("/VIDEO_TS",
                  [&](const UdfImage &img) { return fid_end(img, kTarget) + 38 + 13; })},
      {"directory length 0", nullptr, Missing, Missing, 0,
       dir_length("/VIDEO_TS", [](const UdfImage &) { return 0u; })},
      // The whole directory is in memory at level 1; the two-block window
      // cannot hold a descriptor longer than 4096 bytes.
      {"implementation use longer than the two-block window",
       [](UdfImage &i) { target(i).l_iu = 5000; }, Found, Missing},
      {"a long identifier before the target moves the window",
       [](UdfImage &i) { i.node("/VIDEO_TS/VIDEO_TS.VOB").l_iu = 3000; }, Found, Found},
      {"a file in the root",
       [](UdfImage &i) {
         i.add_file("/README.TXT", {1, 2, 3});
       },
       Found, Found, 0, nullptr, "/README.TXT"},
      {"a deep path", [](UdfImage &i) { i.add_file("/A/B/C/D.BIN", file_bytes(0x70, 5000)); },
       Found, Found, 0, nullptr, "/A/B/C/D.BIN"},
      {"a file taken for a directory", nullptr, Missing, Missing, 0, nullptr,
       "/VIDEO_TS/VIDEO_TS.IFO/X"},
      {"a name that is not there", nullptr, Missing, Missing, 0, nullptr, "/VIDEO_TS/VTS_02_1.VOB"},
      {"image cut inside the file entries", nullptr, Missing, Missing, 0,
       [](std::vector<uint8_t> &image, const UdfImage &img) {
         image.resize(img.entry_offset(kTarget));
       }},
      {"image cut at the VIDEO_TS directory", nullptr, Missing, Missing, 0,
       [](std::vector<uint8_t> &image, const UdfImage &img) {
         image.resize(size_t{img.dir_block("/VIDEO_TS")} * 2048);
       }},
      {"image cut inside the anchor", nullptr, Missing, Missing, 0,
       [](std::vector<uint8_t> &image, const UdfImage &) { image.resize(256 * 2048 + 100); }},
  };
  for (const Case &c : cases)
    run(c);
}

} // namespace

namespace {

// A directory is read whole into memory (cache level 1), so its length
// decides an allocation and a read. A VIDEO_TS directory holds a few
// kilobytes; a length of a gigabyte is damage, and is refused before
// anything is allocated or read, rather than making a player allocate and
// read up to a gigabyte on its first lookup. A merely large directory (the
// root of a disc with many files) still reads.
TEST(UdfLookup, AbsurdDirectoryLengthIsRefusedUnread) {
  struct Length {
    uint32_t bytes;
    Want want;
  } lengths[] = {{4u << 20, Found}, {(1u << 30) - 2048, Missing}};
  for (const Length &l : lengths) {
    SCOPED_TRACE(l.bytes);
    UdfImage img = small_image();
    img.min_blocks = 2600; // room for the 4 MiB directory after its first block
    std::vector<uint8_t> image = img.build();
    // The extent length of VIDEO_TS's short allocation descriptor.
    UdfImage::put_le32(image, img.entry_offset("/VIDEO_TS") + 176, l.bytes);
    MemoryStream s(image);
    DiscPtr disc = open_stream(s, 1);
    ASSERT_NE(disc, nullptr);
    uint32_t size = 0;
    const uint32_t block = UDFFindFile(disc.get(), kTarget, &size);
    const uint32_t dir = img.dir_block("/VIDEO_TS");
    if (l.want == Found) {
      EXPECT_EQ(block, img.file_block(kTarget));
      EXPECT_EQ(s.block_reads[dir], 1u);
    } else {
      EXPECT_EQ(block, 0u);
      EXPECT_EQ(s.block_reads[dir], 0u);
    }
  }
}

} // namespace
