// SPDX-License-Identifier: MIT
// The printable form of disc text, byte by byte and cut to a buffer.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "zurudovoru/dump.h"

namespace {

std::string printable(const std::string &bytes) {
  std::string out(4 * bytes.size() + 1, '\0');
  const size_t n = zurudovoru_printable_text(out.data(), out.size(), bytes.data(), bytes.size());
  EXPECT_LT(n, out.size());
  out.resize(n);
  return out;
}

TEST(PrintableText, EveryByteValue) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    std::string want = one;
    if (b < 0x20 || b == 0x7f || (b >= 0x80 && b <= 0x9f))
      want = hex;
    else if (b == '\\')
      want = "\\\\";
    EXPECT_EQ(printable(one), want) << "byte " << b;
  }
}

TEST(PrintableText, WellFormedTextIsUnchangedAndHostileTextIsInert) {
  EXPECT_EQ(printable("DVDVIDEO-VMG"), "DVDVIDEO-VMG");
  EXPECT_EQ(printable("Provider 1.0 (c) ~"), "Provider 1.0 (c) ~");
  EXPECT_EQ(printable(std::string("\x1b]0;x\x07", 6)), "\\x1b]0;x\\x07");
  // A backslash on the disc cannot pass for an escape.
  EXPECT_EQ(printable("\\x1b"), "\\\\x1b");
  // The UTF-8 form of CSI (C2 9B): the lead byte is Latin-1, the second a
  // C1 byte, so no C1 control survives.
  EXPECT_EQ(printable("\xc2\x9b\xe9"), "\xc2\\x9b\xe9");
  EXPECT_EQ(printable(std::string("a\0b", 3)), "a\\x00b");
}

TEST(PrintableText, CutToTheBufferAtWholeCharacters) {
  const std::string text = "ab\x1b"
                           "cd";
  struct Case {
    size_t size;
    const char *want;
  } cases[] = {{1, ""},        {2, "a"},        {3, "ab"},        {4, "ab"},        {6, "ab"},
               {7, "ab\\x1b"}, {8, "ab\\x1bc"}, {9, "ab\\x1bcd"}, {20, "ab\\x1bcd"}};
  for (const Case &c : cases) {
    char out[32];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(zurudovoru_printable_text(out, c.size, text.data(), text.size()), 8u);
    EXPECT_STREQ(out, c.want) << "buffer of " << c.size;
  }
  // Sizing calls and a null text.
  EXPECT_EQ(zurudovoru_printable_text(nullptr, 0, text.data(), text.size()), 8u);
  char out[4] = "xyz";
  EXPECT_EQ(zurudovoru_printable_text(out, sizeof out, nullptr, 5), 0u);
  EXPECT_STREQ(out, "");
}

TEST(PrintableText, FieldsEndAtTheirFirstZero) {
  EXPECT_EQ(zuru::field_length("abc\0def", 7), 3u);
  EXPECT_EQ(zuru::field_length("abcdefgh", 4), 4u);
  EXPECT_EQ(zuru::field_length("", 1), 0u);
}

} // namespace
