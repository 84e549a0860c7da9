// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "zurudovoru/bitreader.h"

namespace {

// One request: how many bits to take, and the expected result, right-aligned in 32 bits.
struct Fetch {
  uint32_t bits;
  uint32_t value;
};

// The label also becomes the test name, so labels must stay distinct once punctuation is replaced.
// The end position is where the next fetch starts: a fully used byte gives the following byte and
// bit 0.
struct Case {
  const char *label;
  std::vector<uint8_t> bytes;
  std::vector<Fetch> fetches;
  uint32_t end_byte;
  int32_t end_bit;
};

class BitReaderCases : public testing::TestWithParam<Case> {};

TEST_P(BitReaderCases, FetchesFieldsMostSignificantFirst) {
  const Case &c = GetParam();
  bit_reader_t br;
  ASSERT_EQ(quillon_getbits_init(&br, c.bytes.data()), 1);
  for (const auto &f : c.fetches)
    EXPECT_EQ(quillon_getbits(&br, f.bits), f.value) << c.label << " bits " << f.bits;
  EXPECT_EQ(br.byte_pos, c.end_byte) << c.label;
  EXPECT_EQ(br.bit_pos, c.end_bit) << c.label;
}

// In "10 bits from bit 2", 3F C0 is 00111111 11000000; after the first two bits, the next ten are
// 1111111100, or 0x3FC. The 32-bit fetch from bit 3 touches five bytes and ends at bit 35, which
// is byte 4, bit 3.
INSTANTIATE_TEST_SUITE_P(
    Table, BitReaderCases,
    testing::Values(
        Case{"4,12,8", {0x12, 0x34, 0x56}, {{4, 0x1}, {12, 0x234}, {8, 0x56}}, 3, 0},
        Case{"eight single bits",
             {0xA5},
             {{1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 1}},
             1,
             0},
        Case{"zero bits inside a byte", {0xF0}, {{3, 7}, {0, 0}, {0, 0}}, 0, 3},
        Case{"zero bits at the start", {0xF0}, {{0, 0}}, 0, 0},
        Case{"10 bits from bit 2", {0x3F, 0xC0}, {{2, 0}, {10, 0x3FC}, {4, 0}}, 2, 0},
        Case{"10 bits from bit 2 leaves bit 4", {0x00, 0x00}, {{2, 0}, {10, 0}}, 1, 4},
        Case{
            "32 bits from bit 3", {0xFF, 0x12, 0x34, 0x56, 0x78}, {{3, 7}, {32, 0xF891A2B3}}, 4, 3},
        Case{"32 bits on a boundary", {0xDE, 0xAD, 0xBE, 0xEF}, {{32, 0xDEADBEEF}}, 4, 0},
        Case{"request ends a partial byte", {0x81, 0x80}, {{7, 0x40}, {2, 0x3}}, 1, 1}),
    [](const testing::TestParamInfo<Case> &i) {
      std::string s = i.param.label;
      // gtest allows only letters, digits and underscores in these names, so "4,12,8" becomes
      // "4_12_8".
      for (char &ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return s;
    });

TEST(BitReader, InitRefusesNullPointersAndLeavesStateAlone) {
  // The address 1 is a placeholder that must not be dereferenced; 7 and 5 are nonzero so that a
  // reset before the null check would show.
  bit_reader_t br{reinterpret_cast<const uint8_t *>(1), 7, 5};
  EXPECT_EQ(quillon_getbits_init(&br, nullptr), 0);
  EXPECT_EQ(br.byte_pos, 7u);
  EXPECT_EQ(br.bit_pos, 5);
  uint8_t b = 0;
  EXPECT_EQ(quillon_getbits_init(nullptr, &b), 0);
}

TEST(BitReader, TouchesOnlyTheBytesThatHoldRequestedBits) {
  // The buffer is exactly ceil(13 / 8) = 2 bytes long; the sanitizer build
  // sees any read past it.
  std::vector<uint8_t> *buf = new std::vector<uint8_t>{0xAB, 0xCD};
  bit_reader_t br;
  quillon_getbits_init(&br, buf->data());
  EXPECT_EQ(quillon_getbits(&br, 5), 0x15u);
  // AB CD is 10101011 11001101: five bits give 10101, then 011 and 11001 join across the byte
  // boundary as 0x79.
  EXPECT_EQ(quillon_getbits(&br, 8), 0x79u);
  EXPECT_EQ(quillon_getbits(&br, 0), 0u);
  delete buf;
}

// The first check accepts any abnormal end with any output. The second requires SIGABRT and points
// standard output at standard error, the only stream gtest matches.
TEST(BitReaderDeathTest, MoreThan32BitsPrintsAndAborts) {
  uint8_t bytes[8] = {};
  EXPECT_DEATH(
      {
        bit_reader_t br;
        quillon_getbits_init(&br, bytes);
        quillon_getbits(&br, 33);
      },
      "");
  // The message goes to standard output, flushed before the end.
  EXPECT_EXIT(
      {
        bit_reader_t br;
        quillon_getbits_init(&br, bytes);
        dup2(2, 1);
        quillon_getbits(&br, 40);
      },
      testing::KilledBySignal(SIGABRT), "Number of bits > 32 in getbits");
}

} // namespace
