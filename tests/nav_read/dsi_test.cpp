// SPDX-License-Identifier: MIT
// navRead_DSI: field placement, its one check, and the bytes it reads.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "nav_read/nav_checks.hpp"
#include "support/nav_packet.hpp"
#include "zurudovoru/nav_read.h"

namespace {

using zuru_test::capture_checks;
using zuru_test::dsi_bytes;
using zuru_test::NavLog;
using Texts = std::vector<std::string>;

// The place that the check messages name before the line number. It is the directory, not the
// file, so the tests look up the line in nav_dsi.cpp separately.
constexpr const char *kSource = "../src/nav_read";

// Decodes from a heap block of exactly 546 bytes (the sanitizer build sees
// any read past it) into a record filled with 0xA5.
dsi_t decode(const std::vector<uint8_t> &bytes) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[DSI_READ_SIZE]);
  // The input must hold at least DSI_READ_SIZE bytes; a shorter vector would be read past its end
  // here, before the decoder runs.
  std::memcpy(exact.get(), bytes.data(), DSI_READ_SIZE);
  dsi_t dsi;
  // The filler makes a field that the decoder forgets to write visible: it would read as 0xA5
  // bytes instead of the zeros or input bytes expected.
  std::memset(&dsi, 0xA5, sizeof dsi);
  navRead_DSI(&dsi, exact.get());
  return dsi;
}

// Turns a record back into packet bytes, cut to the part the decoder reads. Comparing these
// instead of the records keeps padding, which may still hold the filler of decode, out of the
// result.
std::vector<uint8_t> fields(const dsi_t &d) {
  std::vector<uint8_t> b = dsi_bytes(d);
  b.resize(DSI_READ_SIZE);
  return b;
}

TEST(NavReadDsi, ZeroPacketIsAZeroRecordAndLogsNothing) {
  dsi_t got;
  NavLog log =
      capture_checks(kSource, [&] { got = decode(std::vector<uint8_t>(DSI_READ_SIZE, 0)); });
  EXPECT_EQ(log.texts, Texts{});
  EXPECT_EQ(fields(got), std::vector<uint8_t>(DSI_READ_SIZE, 0));
}

TEST(NavReadDsi, AnyBytesRoundTripThroughTheRecord) {
  // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 rng(546);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> bytes(DSI_READ_SIZE);
    for (auto &b : bytes)
      b = static_cast<uint8_t>(rng());
    // Byte 26 is the reserved field zero1. A random non-zero value there would log a check and
    // break the comparison with an empty log.
    bytes[26] = 0;
    dsi_t got;
    NavLog log = capture_checks(kSource, [&] { got = decode(bytes); });
    EXPECT_EQ(log.texts, Texts{});
    // ASSERT ends the test at the first bad round, whose number is in the message.
    ASSERT_EQ(fields(got), bytes) << "round " << round;
  }
}

TEST(NavReadDsi, ReservedByteIsReportedOnceAndKept) {
  std::vector<uint8_t> bytes(DSI_READ_SIZE, 0);
  bytes[26] = 0x5A;
  dsi_t got;
  NavLog log = capture_checks(kSource, [&] { got = decode(bytes); });
  // This must be an ASSERT, since the next statement reads log.lines[0], which does not exist when
  // nothing was logged.
  ASSERT_EQ(log.texts, Texts{"dsi->dsi_gi.zero1 == 0"});
  EXPECT_EQ(log.out, "zurudovoru: CHECK_VALUE failed in ../src/nav_read:" +
                         std::to_string(log.lines[0]) + " for dsi->dsi_gi.zero1 == 0\n");
  // Opens the decoder source and requires the logged line to hold the NAV_CHECK with this very
  // text.
  zuru_test::expect_checks_on_their_lines("nav_dsi.cpp", log);
  EXPECT_EQ(got.dsi_gi.zero1, 0x5A);
  // The neighbours on both sides, bytes 24 to 25 and byte 27, must stay zero, which shows that the
  // 0x5A went to one field only.
  EXPECT_EQ(got.dsi_gi.vobu_vob_idn, 0);
  EXPECT_EQ(got.dsi_gi.vobu_c_idn, 0);
}

TEST(NavReadDsi, CategoryFlags) {
  const uint16_t all =
      DSI_CATEGORY_PREU | DSI_CATEGORY_ILVU | DSI_CATEGORY_UNIT_START | DSI_CATEGORY_UNIT_END;
  // The four flags together are exactly the top four bits, so the mask below can be compared with
  // 0xF000.
  EXPECT_EQ(all, 0xF000);
  // All flags and nothing else, everything but the flags, and one flag alone. For 0x0FFF the
  // masked result is 0.
  for (uint16_t category : {uint16_t{0xF000}, uint16_t{0x0FFF}, uint16_t{0x4000}}) {
    std::vector<uint8_t> bytes(DSI_READ_SIZE, 0);
    // The field is big-endian: 0x0FFF is stored as 0x0F in byte 32 and 0xFF in byte 33.
    bytes[32] = static_cast<uint8_t>(category >> 8);
    bytes[33] = static_cast<uint8_t>(category);
    const dsi_t got = decode(bytes);
    EXPECT_EQ(got.sml_pbi.category, category);
    EXPECT_EQ(got.sml_pbi.category & all, category & 0xF000);
  }
}

// One row of the placement table: bytes put at an offset in an otherwise zero packet, and the
// value one field must then have.
struct Poke {
  const char *label;
  size_t offset;
  std::vector<uint8_t> bytes;
  // Reads one field from the record. Returning uint32_t lets fields of 8, 16 and 32 bits share one
  // table.
  std::function<uint32_t(const dsi_t &)> field;
  uint32_t expected;
};

// gtest would otherwise print the record's bytes, padding included.
std::ostream &operator<<(std::ostream &os, const Poke &p) { return os << p.label; }

class DsiFieldPlacement : public testing::TestWithParam<Poke> {};

TEST_P(DsiFieldPlacement, FieldSitsAtItsOffset) {
  const Poke &c = GetParam();
  std::vector<uint8_t> bytes(DSI_READ_SIZE, 0);
  // Offset plus length must not exceed 546, or the copy would run past the vector. The last row
  // just fits: 542 + 4 = 546.
  std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
  EXPECT_EQ(c.field(decode(bytes)), c.expected) << c.label;
}

// Makes a getter from a member path, so that a row can reach into nested structures and arrays. It
// is removed again after the table.
#define F(expr) [](const dsi_t &d) -> uint32_t { return d.expr; }

// For arrays the rows take the first and last element, which fixes the element size as well. Audio
// gaps are 16 bytes, so number 7 starts at 52 + 7 * 16 = 164; angles are 6 bytes, so the ninth
// starts at 180 + 8 * 6 = 228. The 19 forward entries of 4 bytes end with the one at 238 + 18 * 4
// = 310.
INSTANTIATE_TEST_SUITE_P(
    Table, DsiFieldPlacement,
    testing::Values(
        Poke{"nv_pck_scr", 0, {1, 2, 3, 4}, F(dsi_gi.nv_pck_scr), 0x01020304},
        Poke{"nv_pck_lbn", 4, {0, 0, 2, 0}, F(dsi_gi.nv_pck_lbn), 512},
        Poke{"vobu_ea", 8, {0, 0, 0, 0x2A}, F(dsi_gi.vobu_ea), 42},
        Poke{"vobu_1stref_ea", 12, {0, 0, 0, 1}, F(dsi_gi.vobu_1stref_ea), 1},
        Poke{"vobu_2ndref_ea", 16, {0, 0, 0, 2}, F(dsi_gi.vobu_2ndref_ea), 2},
        Poke{"vobu_3rdref_ea", 20, {0, 0, 0, 3}, F(dsi_gi.vobu_3rdref_ea), 3},
        Poke{"vobu_vob_idn", 24, {0x01, 0x02}, F(dsi_gi.vobu_vob_idn), 0x0102},
        Poke{"vobu_c_idn", 27, {7}, F(dsi_gi.vobu_c_idn), 7},
        Poke{"c_eltm hour", 28, {0x01}, F(dsi_gi.c_eltm.hour), 1},
        Poke{"c_eltm second", 30, {0x59}, F(dsi_gi.c_eltm.second), 0x59},
        Poke{"c_eltm frame", 31, {0x40 | 0x24}, F(dsi_gi.c_eltm.frame_u), 0x64},
        Poke{"category", 32, {0x80, 0x01}, F(sml_pbi.category), 0x8001},
        Poke{"ilvu_ea", 34, {0, 0, 1, 1}, F(sml_pbi.ilvu_ea), 257},
        Poke{"nxt_ilvu_sa", 38, {0, 1, 0, 0}, F(sml_pbi.nxt_ilvu_sa), 65536},
        Poke{"nxt_ilvu_size", 42, {0x12, 0x34}, F(sml_pbi.nxt_ilvu_size), 0x1234},
        Poke{"vob_v_s_s_ptm", 44, {0, 0, 0, 5}, F(sml_pbi.vob_v_s_s_ptm), 5},
        Poke{"vob_v_e_e_ptm", 48, {0, 0, 0, 6}, F(sml_pbi.vob_v_e_e_ptm), 6},
        Poke{"audio 0 stop_ptm1", 52, {0, 0, 0, 1}, F(sml_pbi.audio_gap[0].stop_ptm1), 1},
        Poke{"audio 0 stop_ptm2", 56, {0, 0, 0, 2}, F(sml_pbi.audio_gap[0].stop_ptm2), 2},
        Poke{"audio 0 gap_len1", 60, {0, 0, 0, 3}, F(sml_pbi.audio_gap[0].gap_len1), 3},
        Poke{"audio 0 gap_len2", 64, {0, 0, 0, 4}, F(sml_pbi.audio_gap[0].gap_len2), 4},
        Poke{"audio 7 stop_ptm1", 164, {0, 0, 0, 5}, F(sml_pbi.audio_gap[7].stop_ptm1), 5},
        Poke{"audio 7 gap_len2", 176, {0, 0, 0, 6}, F(sml_pbi.audio_gap[7].gap_len2), 6},
        Poke{"angle 1 address", 180, {0, 0, 1, 0}, F(sml_agli.angle[0].address), 256},
        Poke{"angle 1 size", 184, {0, 9}, F(sml_agli.angle[0].size), 9},
        Poke{"angle 2 address", 186, {0, 0, 0, 8}, F(sml_agli.angle[1].address), 8},
        Poke{"angle 9 address", 228, {0, 0, 0, 7}, F(sml_agli.angle[8].address), 7},
        Poke{"angle 9 size", 232, {1, 0}, F(sml_agli.angle[8].size), 256},
        Poke{"next_video", 234, {0x80, 0, 0, 1}, F(vobu_sri.next_video), 0x80000001},
        Poke{"fwd 120 s", 238, {0, 0, 0, 1}, F(vobu_sri.fwd_vobu[0]), 1},
        Poke{"fwd 0.5 s", 310, {0, 0, 0, 2}, F(vobu_sri.fwd_vobu[18]), 2},
        Poke{"next_vobu", 314, {0, 0, 0, 3}, F(vobu_sri.next_vobu), 3},
        Poke{"prev_vobu", 318, {0, 0, 0, 4}, F(vobu_sri.prev_vobu), 4},
        Poke{"bwd 0.5 s", 322, {0, 0, 0, 5}, F(vobu_sri.bwd_vobu[0]), 5},
        Poke{"bwd 120 s", 394, {0, 0, 0, 6}, F(vobu_sri.bwd_vobu[18]), 6},
        Poke{"prev_video", 398, {0, 0, 0, 7}, F(vobu_sri.prev_video), 7},
        Poke{"audio_sync 0", 402, {0x12, 0x34}, F(synci.audio_sync[0]), 0x1234},
        Poke{"audio_sync 7", 416, {0, 1}, F(synci.audio_sync[7]), 1},
        Poke{"subp_sync 0", 418, {0, 0, 0, 2}, F(synci.subp_sync[0]), 2},
        Poke{"subp_sync 31", 542, {0xAB, 0, 0, 0xCD}, F(synci.subp_sync[31]), 0xAB0000CD}),
    [](const testing::TestParamInfo<Poke> &i) {
      // gtest takes only letters, digits and underscores in these names, so "fwd 0.5 s" becomes
      // "fwd_0_5_s". Labels must still differ after this change, as test names may not repeat.
      std::string s = i.param.label;
      for (char &ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return s;
    });

#undef F

TEST(NavReadDsi, BytesFrom546OnAreNeverRead) {
  // The whole DSI data of a pack with garbage after byte 546 decodes as the
  // same record as with zeros there (and the sanitizer build decodes from
  // exact 546-byte blocks everywhere else).
  std::vector<uint8_t> clean(zuru_test::kDsiDataBytes, 0);
  // Sets the top byte of nv_pck_lbn, so that the two records compared are not just zeros.
  clean[4] = 1;
  std::vector<uint8_t> dirty = clean;
  for (size_t i = DSI_READ_SIZE; i < dirty.size(); ++i)
    dirty[i] = 0xFF;
  dsi_t a, b;
  // Both records start from the same bytes because memcmp also compares padding and whatever the
  // decoder leaves unwritten.
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  navRead_DSI(&a, clean.data());
  navRead_DSI(&b, dirty.data());
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(NavReadDsiDeathTest, NullBufferEndsTheProcessWithoutAMessage) {
  dsi_t dsi;
  // The statement runs in a child process, and gtest matches the pattern against standard error
  // only. dup2 therefore sends standard output there too, so the empty pattern covers both
  // streams. The process must end by SIGABRT, not by a normal exit or another signal.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        navRead_DSI(&dsi, nullptr);
      },
      testing::KilledBySignal(SIGABRT), "^$");
}

} // namespace
