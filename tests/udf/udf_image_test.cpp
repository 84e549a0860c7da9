// SPDX-License-Identifier: MIT
// The image builder itself: where it puts things, as the other tests rely on.
#include <gtest/gtest.h>

#include <cstring>

#include "support/udf_image.hpp"

namespace {

using zuru_test::UdfImage;

// Builds small disc images in memory and checks the raw bytes against the positions the builder
// reports. One test adds files of whole and partial blocks and follows their data from block to
// block; the other reads descriptor fields at fixed offsets and recomputes tag checksums. The
// little-endian readers do no bounds checking, so an offset must lie inside the image.
uint16_t le16(const std::vector<uint8_t> &img, size_t at) {
  return static_cast<uint16_t>(img[at] | img[at + 1] << 8);
}
uint32_t le32(const std::vector<uint8_t> &img, size_t at) {
  // The top byte is widened before its shift, because a value of 0x80 or more shifted by 24 as an
  // int would reach the sign bit.
  return static_cast<uint32_t>(img[at] | img[at + 1] << 8 | img[at + 2] << 16) |
         static_cast<uint32_t>(img[at + 3]) << 24;
}

std::vector<uint8_t> filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

TEST(UdfImageBuilder, TitleSetPartsAreContiguousAndHoldTheirBytes) {
  UdfImage img;
  img.add_file("/VIDEO_TS/VTS_01_0.IFO", filled(3000, 0x11));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", filled(2 * 2048, 0x22));
  img.add_file("/VIDEO_TS/VTS_01_2.VOB", filled(2048 + 1, 0x33));
  img.add_file("/VIDEO_TS/VTS_01_3.VOB", filled(2048, 0x44));
  auto image = img.build();

  uint32_t b1 = img.file_block("/VIDEO_TS/VTS_01_1.VOB");
  // Parts take whole blocks: 4096 bytes fill two, 2049 bytes also need two, and 2048 need one,
  // giving starts b1, b1 + 2 and b1 + 4 and an image end at b1 + 5.
  EXPECT_EQ(img.file_block("/VIDEO_TS/VTS_01_2.VOB"), b1 + 2);
  EXPECT_EQ(img.file_block("/VIDEO_TS/VTS_01_3.VOB"), b1 + 4);
  EXPECT_EQ(image.size(), size_t{b1 + 5} * 2048);
  EXPECT_EQ(image[size_t{img.file_block("/VIDEO_TS/VTS_01_0.IFO")} * 2048 + 2999], 0x11);
  EXPECT_EQ(image[size_t{b1 + 4} * 2048 - 1], 0x00); // padding after a partial block
  EXPECT_EQ(image[size_t{b1 + 3} * 2048], 0x33);
}

TEST(UdfImageBuilder, DescriptorsSitWhereMasteringToolsPutThem) {
  UdfImage img;
  img.volume_id = "MOVIE";
  img.add_file("/VIDEO_TS/VIDEO_TS.IFO", filled(10, 1));
  auto image = img.build();

  EXPECT_EQ(std::memcmp(&image[16 * 2048 + 1], "CD001", 5), 0);
  EXPECT_EQ(le16(image, 256 * 2048), 2);        // anchor
  EXPECT_EQ(le32(image, 256 * 2048 + 20), 32u); // main sequence
  EXPECT_EQ(le32(image, 256 * 2048 + 28), 48u); // reserve sequence
  EXPECT_EQ(le16(image, 32 * 2048), 1);         // primary volume descriptor
  EXPECT_EQ(image[32 * 2048 + 24], 8);          // d-string: compression id
  EXPECT_EQ(std::memcmp(&image[32 * 2048 + 25], "MOVIE", 5), 0);
  // The count includes the compression id: 1 + 5 characters = 6.
  EXPECT_EQ(image[32 * 2048 + 55], 6);  // bytes used
  EXPECT_EQ(le16(image, 34 * 2048), 5); // partition descriptor
  EXPECT_EQ(le32(image, 34 * 2048 + 188), 257u);
  // File set descriptor, file entry and file identifier tags; fsd_block() is a block number, while
  // the two offsets are already in bytes.
  EXPECT_EQ(le16(image, size_t{img.fsd_block()} * 2048), 256);
  EXPECT_EQ(le16(image, img.entry_offset("/VIDEO_TS/VIDEO_TS.IFO")), 261);
  EXPECT_EQ(le16(image, img.fid_offset("/VIDEO_TS/VIDEO_TS.IFO")), 257);

  // Every tag's checksum: bytes 0-15 except byte 4, modulo 256.
  for (size_t b : {size_t{32}, size_t{34}, size_t{35}, size_t{256}, size_t{img.fsd_block()}}) {
    uint8_t sum = 0;
    // Byte 4 stores the checksum itself, so it cannot be part of the sum.
    for (size_t i = 0; i < 16; ++i)
      if (i != 4)
        sum = static_cast<uint8_t>(sum + image[b * 2048 + i]);
    EXPECT_EQ(image[b * 2048 + 4], sum) << "block " << b;
  }
}

} // namespace
