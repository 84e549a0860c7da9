// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "base/cursor.hpp"

namespace {

const uint8_t kBytes[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01};

TEST(Cursor, ReadsBothByteOrders) {
  zuru::Cursor be(kBytes, sizeof kBytes);
  EXPECT_EQ(be.be16(), 0x1234);
  EXPECT_EQ(be.be32(), 0x56789abcu);
  EXPECT_EQ(be.u8(), 0xde);
  EXPECT_TRUE(be.ok());
  zuru::Cursor le(kBytes, sizeof kBytes);
  EXPECT_EQ(le.le16(), 0x3412);
  EXPECT_EQ(le.le32(), 0xbc9a7856u);
  zuru::Cursor l64(kBytes, sizeof kBytes);
  EXPECT_EQ(l64.le64(), 0xf0debc9a78563412ull);
  zuru::Cursor b64(kBytes, sizeof kBytes);
  EXPECT_EQ(b64.be64(), 0x123456789abcdef0ull);
  EXPECT_EQ(b64.be24(), 0u); // one byte left: fails
  EXPECT_FALSE(b64.ok());
}

TEST(Cursor, FailedReadDoesNotAdvanceAndStaysFailed) {
  zuru::Cursor c(kBytes, 3);
  EXPECT_EQ(c.be16(), 0x1234);
  EXPECT_EQ(c.be16(), 0); // only one byte left
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.pos(), 2u);
  EXPECT_EQ(c.u8(), 0); // stays failed even though a byte is there
  uint8_t out[4] = {1, 2, 3, 4};
  c.bytes(out, 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 0);
}

TEST(Cursor, SubAndSeekStayInsideTheSpan) {
  zuru::Cursor c(kBytes, sizeof kBytes);
  zuru::Cursor s = c.sub(7, 100); // cut to the 2 bytes that exist
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.be16(), 0xf001);
  EXPECT_FALSE(c.sub(10, 1).ok());
  zuru::Cursor a = c.at(9);
  EXPECT_TRUE(a.ok());
  EXPECT_FALSE(a.has(1));
  a.seek(10);
  EXPECT_FALSE(a.ok());
  zuru::Cursor n(nullptr, 100); // a null span holds nothing
  EXPECT_EQ(n.size(), 0u);
  EXPECT_EQ(n.span(1), nullptr);
}

TEST(Cursor, SubAndAtOfAFailedCursorStayFailed) {
  zuru::Cursor c(kBytes, sizeof kBytes);
  c.skip(sizeof kBytes + 1);
  ASSERT_FALSE(c.ok());
  // A decoder that reads a record through sub() after an earlier failure
  // must not see its bytes as good ones.
  zuru::Cursor s = c.sub(0, 4);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.be16(), 0);
  EXPECT_FALSE(c.at(0).ok());
}

TEST(Cursor, SkipRefusesHugeCountsWithoutWrapping) {
  zuru::Cursor c(kBytes, sizeof kBytes);
  c.u8();
  c.skip(SIZE_MAX);
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.pos(), 1u);
}

} // namespace
