// SPDX-License-Identifier: MIT
// Our MD5 against the test suite of RFC 1321 (appendix A.5), the padding
// boundaries around 56 and 64 bytes, and feeding the message in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/md5.hpp"

namespace {

std::string hex(const uint8_t d[16]) {
  char out[33];
  for (int k = 0; k < 16; ++k)
    std::snprintf(out + 2 * k, 3, "%02x", d[k]);
  return out;
}

std::string md5_hex(const std::string &s) {
  uint8_t d[16];
  zuru::md5(s.data(), s.size(), d);
  return hex(d);
}

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    const char *msg, *digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(md5_hex(c.msg), c.digest) << '"' << c.msg << '"';
}

// Lengths where the padding spills into a second block (56 and more bytes
// left in the last block) or the message ends on a block boundary.
TEST(Md5, PaddingBoundaries) {
  struct Case {
    size_t n;
    const char *digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},  {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},  {119, "8a7bd0732ed6a28ce75f6dabc90e1613"},
      {120, "5f61c0ccad4cac44c75ff505e1f1e537"}, {128, "e510683b3f5ffe4093d021808bc6ff70"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(md5_hex(std::string(c.n, 'a')), c.digest) << c.n << " bytes";
}

// The digest does not depend on how the message is cut into updates: every
// split point of a 200-byte message, and a million bytes fed in odd pieces.
TEST(Md5, PiecewiseUpdatesGiveTheSameDigest) {
  std::vector<uint8_t> msg(200);
  for (size_t k = 0; k < msg.size(); ++k)
    msg[k] = static_cast<uint8_t>(k * 7 + 3);
  uint8_t whole[16];
  zuru::md5(msg.data(), msg.size(), whole);
  for (size_t cut = 0; cut <= msg.size(); ++cut) {
    zuru::Md5 ctx;
    zuru::md5_init(&ctx);
    zuru::md5_update(&ctx, msg.data(), cut);
    zuru::md5_update(&ctx, msg.data() + cut, msg.size() - cut);
    uint8_t d[16];
    zuru::md5_final(&ctx, d);
    EXPECT_EQ(hex(d), hex(whole)) << "cut at " << cut;
  }

  std::string million(1000000, 'a');
  zuru::Md5 ctx;
  zuru::md5_init(&ctx);
  for (size_t pos = 0, step = 1; pos < million.size(); pos += step, step = step * 3 % 997 + 1)
    zuru::md5_update(&ctx, million.data() + pos, std::min(step, million.size() - pos));
  uint8_t d[16];
  zuru::md5_final(&ctx, d);
  EXPECT_EQ(hex(d), "7707d6ae4e027c70eea2a935c2296f21");
}

} // namespace
