// SPDX-License-Identifier: MIT
// Check reporting: the three message forms, the hexadecimal text of a zero
// check for any field length, and its allocation failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/alloc.hpp"
#include "ifo_read/core_fixture.hpp"
#include "ifo_read/ifo_internal.hpp"

namespace {

// A handle that only carries a disc for logging.
struct LogHandle {
  zuru_core_test::TreeDisc tree;
  ifo_info_t ifo{};
  LogHandle() { ifo.disc = tree.open(); }
  const zuru_test::CaptureLog &log() const { return tree.log; }
};

TEST(CheckReports, HexTextIsFileOrderForAnyLength) {
  LogHandle h;
  struct Case {
    std::vector<uint8_t> bytes;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {{0x01}, "01"},
      {{0x00, 0xAB, 0x0F}, "00ab0f"},
      {std::vector<uint8_t>(1000, 0xFF), std::string(2000, 'f')},
  };
  for (const auto &k : cases) {
    h.tree.log.clear();
    zuru::ifo::report_zero_bytes(&h.ifo, "/some/dir/reader.cpp", 7, "t->zero", k.bytes.data(),
                                 k.bytes.size());
    ASSERT_EQ(h.log().lines.size(), 1u);
    EXPECT_EQ(h.log().lines[0].level, DVD_LOGGER_LEVEL_ERROR);
    // Only our file's name, not the build machine's directories.
    EXPECT_EQ(h.log().lines[0].text, "Zero check failed in reader.cpp:7 for t->zero : 0x" + k.hex);
  }
  // A multi-byte integer checked on its raw bytes shows them as they stand
  // in the file, whatever the host's byte order.
  const uint8_t raw[4] = {0x00, 0x00, 0x01, 0x02};
  h.tree.log.clear();
  CHECK_ZERO_BYTES(&h.ifo, raw, sizeof raw, "t->zero_4");
  ASSERT_EQ(h.log().lines.size(), 1u);
  EXPECT_NE(h.log().lines[0].text.find("for t->zero_4 : 0x00000102"), std::string::npos);
}

TEST(CheckReports, MessageStillLoggedWhenTheTextCannotBeHad) {
  LogHandle h;
  const uint8_t b[3] = {1, 2, 3};
  zuru::testing::fail_allocation_at(1);
  zuru::ifo::report_zero_bytes(&h.ifo, "r.cpp", 9, "x->zero_1", b, sizeof b);
  zuru::testing::fail_allocation_at(0);
  EXPECT_TRUE(
      h.log().has("Zero check failed in r.cpp:9 for x->zero_1 : 0x", DVD_LOGGER_LEVEL_ERROR))
      << h.log().dump();
}

TEST(CheckReports, ValueAndBitFormsAndNoReportWhenClean) {
  LogHandle h;
  const uint8_t clean[5] = {};
  uint32_t n = 3;
  CHECK_ZERO_BYTES(&h.ifo, clean, sizeof clean, "quiet");
  CHECK_ZERO_BITS(&h.ifo, 0u, "quiet");
  CHECK_VALUE(&h.ifo, n == 3);
  EXPECT_TRUE(h.log().lines.empty());
  const int value_line = __LINE__ + 1;
  CHECK_VALUE(&h.ifo, n <= 2);
  const int bits_line = __LINE__ + 1;
  CHECK_ZERO_BITS(&h.ifo, 0x7Fu, "r->bits");
  ASSERT_EQ(h.log().lines.size(), 2u);
  EXPECT_EQ(h.log().lines[0].level, DVD_LOGGER_LEVEL_WARN);
  EXPECT_EQ(h.log().lines[0].text, "CHECK_VALUE failed in core_check_test.cpp:" +
                                       std::to_string(value_line) + " for n <= 2");
  EXPECT_EQ(h.log().lines[1].level, DVD_LOGGER_LEVEL_WARN);
  EXPECT_EQ(h.log().lines[1].text, "Zero check failed in core_check_test.cpp:" +
                                       std::to_string(bits_line) + "\n    for r->bits = 0x7f");
}

} // namespace
