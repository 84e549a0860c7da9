// SPDX-License-Identifier: MIT
// navRead_PCI: field placement, the checks in their order and text, the
// button layout by groups, and hostile packets.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/record_view.hpp"
#include "nav_read/nav_checks.hpp"
#include "support/nav_packet.hpp"
#include "zurudovoru/nav_read.h"

namespace {

using zuru_test::capture_checks;
using zuru_test::count_checks;
using zuru_test::NavLog;
using zuru_test::pci_bytes;
using Texts = std::vector<std::string>;

// Passed to each capture as the source path that check messages carry. MessageFormatAndSink spells
// the same path out in its expected text, so the two have to change together.
constexpr const char *kSource = "../src/nav_read";

// Decodes the first 790 bytes from a heap block of exactly that size (the
// sanitizer build sees any read past it) into a record filled with 0xA5.
pci_t decode(const std::vector<uint8_t> &bytes) {
  // The copy below takes PCI_READ_SIZE bytes without looking at the vector's length, so a caller
  // must supply at least that many. Anything beyond them is dropped, and the decoder then has no
  // spare bytes to read by accident.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[PCI_READ_SIZE]);
  std::memcpy(exact.get(), bytes.data(), PCI_READ_SIZE);
  pci_t pci;
  // A field the decoder forgot to write would keep its part of the 0xA5 pattern, which the
  // comparisons with zero or with known bytes then expose.
  std::memset(&pci, 0xA5, sizeof pci);
  navRead_PCI(&pci, exact.get());
  return pci;
}

// Encodes the record, decodes it under capture and throws the decoded copy away. Use it where only
// the messages matter; tests that also look at the record call capture_checks themselves.
NavLog checks_of(const pci_t &in) {
  return capture_checks(kSource, [&] { decode(pci_bytes(in)); });
}

// The starting point for the cases below. All zeros passes every check: no highlight, and btn_ns
// and btngr_ns are both 0, which the combined check accepts. A test therefore sees only the
// messages caused by the fields it sets.
pci_t blank() {
  pci_t p;
  std::memset(&p, 0, sizeof p);
  return p;
}

// The record's fields as bytes, through the builder: equal records encode
// equally, and the encoding covers every field.
std::vector<uint8_t> fields(const pci_t &p) {
  std::vector<uint8_t> b = pci_bytes(p);
  // Brings the encoding to the length of a test packet, so it can be compared directly with the
  // bytes that were decoded.
  b.resize(PCI_READ_SIZE);
  return b;
}

TEST(NavReadPci, ZeroPacketIsAZeroRecordAndLogsNothing) {
  NavLog log;
  pci_t got;
  log = capture_checks(kSource, [&] { got = decode(std::vector<uint8_t>(PCI_READ_SIZE, 0)); });
  EXPECT_EQ(log.texts, Texts{});
  // Every field was overwritten: none of the 0xA5 filling is left.
  EXPECT_EQ(fields(got), std::vector<uint8_t>(PCI_READ_SIZE, 0));
}

TEST(NavReadPci, AnyBytesRoundTripThroughTheRecord) {
  // Every bit of the 790 bytes lands in some field and nowhere else: the
  // record re-encodes to the same bytes, whatever they are.
  std::mt19937 rng(8);
  // The seed is fixed, so a failing round fails again on the next run, and the round number in the
  // message is enough to find it.
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> bytes(PCI_READ_SIZE);
    for (auto &b : bytes)
      b = static_cast<uint8_t>(rng());
    pci_t got;
    // Random bytes break many checks. The capture only keeps those messages out of the test
    // output; its log is ignored here.
    capture_checks(kSource, [&] { got = decode(bytes); });
    // This comparison alone would miss a mistake that builder and decoder share, such as two
    // fields swapped in both. PciFieldPlacement covers that by pinning fields to fixed offsets.
    ASSERT_EQ(fields(got), bytes) << "round " << round;
  }
}

// Bytes poked at an offset of a zero packet, and what the record shows.
struct Poke {
  const char *label;
  // Counted from the start of the packet. The offset plus the number of bytes must stay within
  // PCI_READ_SIZE, because the copy into the packet is not bounds-checked.
  size_t offset;
  std::vector<uint8_t> bytes;
  // Returns uint32_t whatever the field's width, so bit-fields, bytes and 32-bit words are all
  // compared with the one type of expected value.
  std::function<uint32_t(const pci_t &)> field;
  uint32_t expected;
};

// gtest would otherwise print the record's bytes, padding included.
std::ostream &operator<<(std::ostream &os, const Poke &p) { return os << p.label; }

class PciFieldPlacement : public testing::TestWithParam<Poke> {};

TEST_P(PciFieldPlacement, FieldSitsAtItsOffset) {
  const Poke &c = GetParam();
  std::vector<uint8_t> bytes(PCI_READ_SIZE, 0);
  std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
  pci_t got;
  // Some rows set reserved bits or leave the button counts inconsistent, so messages are normal
  // here and are not examined.
  capture_checks(kSource, [&] { got = decode(bytes); });
  EXPECT_EQ(c.field(got), c.expected) << c.label;
}

// Turns a member path into a lambda that reads it from a record. It lets each row name its field
// once, and it is undefined again right after the table.
#define F(expr) [](const pci_t &p) -> uint32_t { return p.expr; }

// Multi-byte values are big-endian, and bit-fields fill a byte from its top bit. For x_start, byte
// 142 gives its low six bits (0x3F) and byte 143 its high four (0xF), so 63 * 16 + 15 = 0x3FF.
// Rows that share a byte, such as the seven on bytes 110 and 111, each set only their own bits.
// Button entries are 18 bytes apart: button 1 starts at 142 + 18 = 160 and button 35 at 142 + 35 *
// 18 = 772, which ends at byte 789, the last one read.
INSTANTIATE_TEST_SUITE_P(
    Table, PciFieldPlacement,
    testing::Values(
        Poke{"nv_pck_lbn", 0, {0x01, 0x02, 0x03, 0x04}, F(pci_gi.nv_pck_lbn), 0x01020304},
        Poke{"vobu_cat", 4, {0xAB, 0xCD}, F(pci_gi.vobu_cat), 0xABCD},
        Poke{"zero1", 6, {0x12, 0x34}, F(pci_gi.zero1), 0x1234},
        Poke{"uop reserved bits", 8, {0xFF}, F(pci_gi.vobu_uop_flags.zero), 0x7F},
        Poke{"uop first flag", 8, {0x01}, F(pci_gi.vobu_uop_flags.video_pres_mode_change), 1},
        Poke{"uop bit 23", 9, {0x80}, F(pci_gi.vobu_uop_flags.karaoke_audio_pres_mode_change), 1},
        Poke{"uop bit 8", 10, {0x01}, F(pci_gi.vobu_uop_flags.forward_scan), 1},
        Poke{"uop last flag", 11, {0x01}, F(pci_gi.vobu_uop_flags.title_or_time_play), 1},
        Poke{"vobu_s_ptm", 12, {0, 0, 0x1C, 0x20}, F(pci_gi.vobu_s_ptm), 7200},
        Poke{"vobu_e_ptm", 16, {0xFF, 0, 0, 1}, F(pci_gi.vobu_e_ptm), 0xFF000001},
        Poke{"vobu_se_e_ptm", 20, {0, 0, 0, 9}, F(pci_gi.vobu_se_e_ptm), 9},
        Poke{"e_eltm hour", 24, {0x01}, F(pci_gi.e_eltm.hour), 1},
        Poke{"e_eltm frame", 27, {0xC5}, F(pci_gi.e_eltm.frame_u), 0xC5},
        Poke{"isrc first", 28, {0x41}, F(pci_gi.vobu_isrc[0]), 0x41},
        Poke{"isrc last", 59, {0x5A}, F(pci_gi.vobu_isrc[31]), 0x5A},
        Poke{"angle 1", 60, {0, 0, 1, 0}, F(nsml_agli.nsml_agl_dsta[0]), 256},
        Poke{"angle 9", 92, {0x80, 0, 0, 2}, F(nsml_agli.nsml_agl_dsta[8]), 0x80000002},
        Poke{"hli_ss", 96, {0x00, 0x03}, F(hli.hl_gi.hli_ss), 3},
        Poke{"hli_s_ptm", 98, {0, 0, 0, 7}, F(hli.hl_gi.hli_s_ptm), 7},
        Poke{"hli_e_ptm", 102, {0, 0, 1, 0}, F(hli.hl_gi.hli_e_ptm), 256},
        Poke{"btn_se_e_ptm", 106, {1, 0, 0, 0}, F(hli.hl_gi.btn_se_e_ptm), 0x01000000},
        Poke{"hl zero1", 110, {0xC0}, F(hli.hl_gi.zero1), 3},
        Poke{"btngr_ns", 110, {0x30}, F(hli.hl_gi.btngr_ns), 3},
        Poke{"hl zero2", 110, {0x08}, F(hli.hl_gi.zero2), 1},
        Poke{"btngr1_dsp_ty", 110, {0x07}, F(hli.hl_gi.btngr1_dsp_ty), 7},
        Poke{"hl zero3", 111, {0x80}, F(hli.hl_gi.zero3), 1},
        Poke{"btngr2_dsp_ty", 111, {0x50}, F(hli.hl_gi.btngr2_dsp_ty), 5},
        Poke{"hl zero4", 111, {0x08}, F(hli.hl_gi.zero4), 1},
        Poke{"btngr3_dsp_ty", 111, {0x06}, F(hli.hl_gi.btngr3_dsp_ty), 6},
        Poke{"btn_ofn", 112, {9}, F(hli.hl_gi.btn_ofn), 9},
        Poke{"btn_ns", 113, {36}, F(hli.hl_gi.btn_ns), 36},
        Poke{"nsl_btn_ns", 114, {5}, F(hli.hl_gi.nsl_btn_ns), 5},
        Poke{"hl zero5", 115, {0xEE}, F(hli.hl_gi.zero5), 0xEE},
        Poke{"fosl_btnn", 116, {2}, F(hli.hl_gi.fosl_btnn), 2},
        Poke{"foac_btnn", 117, {3}, F(hli.hl_gi.foac_btnn), 3},
        Poke{"colour 1 selection", 118, {1, 2, 3, 4}, F(hli.btn_colit.btn_coli[0][0]), 0x01020304},
        Poke{"colour 1 action", 122, {5, 6, 7, 8}, F(hli.btn_colit.btn_coli[0][1]), 0x05060708},
        Poke{"colour 3 action", 138, {0xF, 0, 0, 0}, F(hli.btn_colit.btn_coli[2][1]), 0x0F000000},
        Poke{"btn_coln", 142, {0xC0}, F(hli.btnit[0].btn_coln), 3},
        Poke{"x_start", 142, {0x3F, 0xF0}, F(hli.btnit[0].x_start), 0x3FF},
        Poke{"x_start low bit", 143, {0x10}, F(hli.btnit[0].x_start), 1},
        Poke{"button zero1", 143, {0x0C}, F(hli.btnit[0].zero1), 3},
        Poke{"x_end", 143, {0x02, 0x01}, F(hli.btnit[0].x_end), 0x201},
        Poke{"auto_action_mode", 145, {0x80}, F(hli.btnit[0].auto_action_mode), 2},
        Poke{"y_start", 145, {0x20, 0x00}, F(hli.btnit[0].y_start), 0x200},
        Poke{"button zero2", 146, {0x04}, F(hli.btnit[0].zero2), 1},
        Poke{"y_end", 146, {0x01, 0x40}, F(hli.btnit[0].y_end), 0x140},
        Poke{"button zero3", 148, {0xC0}, F(hli.btnit[0].zero3), 3},
        Poke{"up", 148, {0x3F}, F(hli.btnit[0].up), 63},
        Poke{"button zero4", 149, {0x40}, F(hli.btnit[0].zero4), 1},
        Poke{"down", 149, {0x05}, F(hli.btnit[0].down), 5},
        Poke{"button zero5", 150, {0x80}, F(hli.btnit[0].zero5), 2},
        Poke{"left", 150, {0x06}, F(hli.btnit[0].left), 6},
        Poke{"button zero6", 151, {0xC0}, F(hli.btnit[0].zero6), 3},
        Poke{"right", 151, {0x07}, F(hli.btnit[0].right), 7},
        Poke{"cmd first byte", 152, {0x30}, F(hli.btnit[0].cmd.bytes[0]), 0x30},
        Poke{"cmd last byte", 159, {0x01}, F(hli.btnit[0].cmd.bytes[7]), 1},
        Poke{"button 1", 160, {0x40}, F(hli.btnit[1].btn_coln), 1},
        Poke{"button 35", 772, {0x80}, F(hli.btnit[35].btn_coln), 2},
        Poke{"last byte read", 789, {0xFE}, F(hli.btnit[35].cmd.bytes[7]), 0xFE}),
    [](const testing::TestParamInfo<Poke> &i) {
      // gtest accepts only letters, digits and underscores in a parameter name, so "uop bit 23"
      // becomes "uop_bit_23". Labels must still differ after this replacement, since names in a
      // suite have to be unique.
      std::string s = i.param.label;
      for (char &ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return s;
    });

#undef F

TEST(NavReadPci, ReservedUserOperationBitsAreNotChecked) {
  // 0xFF at byte 8: the seven reserved bits and video_pres_mode_change.
  std::vector<uint8_t> bytes(PCI_READ_SIZE, 0);
  bytes[8] = 0xFF;
  pci_t got;
  NavLog log = capture_checks(kSource, [&] { got = decode(bytes); });
  EXPECT_EQ(log.texts, Texts{});
  EXPECT_EQ(got.pci_gi.vobu_uop_flags.zero, 0x7Fu);
  EXPECT_EQ(got.pci_gi.vobu_uop_flags.video_pres_mode_change, 1u);
  // This flag is the top bit of byte 9, right after the bits that were set. Its staying 0 shows
  // that nothing spilled over from byte 8.
  EXPECT_EQ(got.pci_gi.vobu_uop_flags.karaoke_audio_pres_mode_change, 0u);
}

TEST(NavReadPci, MessageFormatAndSink) {
  pci_t p = blank();
  // One reserved field from the first check and one from the last general check, so the log holds
  // two messages whose order and line numbers can be compared.
  p.pci_gi.zero1 = 1;
  p.hli.hl_gi.zero5 = 1;
  NavLog log = checks_of(p);
  // Warnings of the default sink: standard output, one line each, with our
  // source path and the line of the check.
  EXPECT_TRUE(log.err.empty()) << log.err;
  // An ASSERT rather than an EXPECT, because the lines below index the first two entries and must
  // not run on a shorter log.
  ASSERT_EQ(log.texts, (Texts{"pci->pci_gi.zero1 == 0", "pci->hli.hl_gi.zero5 == 0"}));
  EXPECT_GT(log.lines[0], 0);
  // The checks run in the order they stand in the source, so the later message must carry the
  // higher line number.
  EXPECT_GT(log.lines[1], log.lines[0]);
  EXPECT_EQ(log.out, "zurudovoru: CHECK_VALUE failed in ../src/nav_read:" +
                         std::to_string(log.lines[0]) + " for pci->pci_gi.zero1 == 0\n" +
                         "zurudovoru: CHECK_VALUE failed in ../src/nav_read:" +
                         std::to_string(log.lines[1]) + " for pci->hli.hl_gi.zero5 == 0\n");
}

TEST(NavReadPci, EveryMessageNamesTheLineOfItsCheck) {
  // Three packets that between them fail every check.
  pci_t general = blank();
  general.pci_gi.zero1 = 1;
  general.hli.hl_gi.zero1 = general.hli.hl_gi.zero2 = general.hli.hl_gi.zero3 = 1;
  general.hli.hl_gi.zero4 = general.hli.hl_gi.zero5 = 1;
  // With both counts still 0, this fails the btn_ns and the btngr_ns check. No groups also means
  // that no button is checked, so this packet covers the general checks alone.
  general.hli.hl_gi.hli_ss = 1; // a highlight without buttons or groups
  pci_t combined = blank();
  // hli_ss is 0 here, which selects the combined check in place of the two separate ones; three
  // buttons with no group fail it.
  combined.hli.hl_gi.btn_ns = 3;
  pci_t buttons = blank();
  buttons.hli.hl_gi.hli_ss = 1;
  // One group with one button puts button 0 in use and leaves buttons 1 to 35 unused, so this
  // single packet reaches both sets of button checks.
  buttons.hli.hl_gi.btngr_ns = 1;
  buttons.hli.hl_gi.btn_ns = 1;
  btni_t &used = buttons.hli.btnit[0];
  used.zero1 = used.zero2 = used.zero3 = used.zero4 = used.zero5 = used.zero6 = 1;
  // Starts of 2 against ends of 1 fail both edge checks, and the links of 2 below exceed btn_ns,
  // which is 1.
  used.x_start = used.y_start = 2;
  used.x_end = used.y_end = 1;
  used.up = used.down = used.left = used.right = 2;
  btni_t &unused = buttons.hli.btnit[1];
  unused.btn_coln = unused.auto_action_mode = 1;
  unused.x_start = unused.y_start = unused.x_end = unused.y_end = 1;
  unused.up = unused.down = unused.left = unused.right = 1;
  // One command byte is enough, since the message has the same text for each of the eight.
  unused.cmd.bytes[7] = 1;

  // Collects distinct texts over the three packets, so a message that repeats is counted once.
  std::set<std::string> seen;
  for (const pci_t *p : {&general, &combined, &buttons}) {
    const NavLog log = checks_of(*p);
    zuru_test::expect_checks_on_their_lines("nav_pci.cpp", log);
    seen.insert(log.texts.begin(), log.texts.end());
  }
  // In order: the reserved field of pci_gi, the five of hl_gi, the three button and group count
  // checks, the six reserved button fields, the six edge and link checks, and the eleven for an
  // unused button: colour, action mode, four edges, four links and the command. A new check needs
  // a packet that fails it and a higher total here.
  EXPECT_EQ(seen.size(), 1 + 5 + 3 + 6 + 6 + 11u);
}

// ---- The checks, in their order and text --------------------------------

const char *const kCombined = "(pci->hli.hl_gi.btn_ns != 0 && pci->hli.hl_gi.btngr_ns != 0) || "
                              "(pci->hli.hl_gi.btn_ns == 0 && pci->hli.hl_gi.btngr_ns == 0)";

// One row of the check table. mutate receives a blank record, and expected is the complete log in
// order, so an extra, missing or moved message fails the case.
struct CheckCase {
  const char *label;
  std::function<void(pci_t &)> mutate;
  Texts expected;
  std::function<void(const pci_t &)> also = nullptr; // what the record keeps
};

class PciChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(PciChecks, LogsExactlyTheseChecksInOrder) {
  const CheckCase &c = GetParam();
  pci_t in = blank();
  c.mutate(in);
  pci_t got;
  NavLog log = capture_checks(kSource, [&] { got = decode(pci_bytes(in)); });
  EXPECT_EQ(log.texts, c.expected) << c.label;
  // A failed check never changes the record.
  EXPECT_EQ(fields(got), fields(in)) << c.label;
  // Most rows leave this empty, and calling an empty std::function throws.
  if (c.also)
    c.also(got);
}

// A button of group 1 in use (btn_ns 2, one group); button 0 starts blank.
void one_group_of_two(pci_t &p) {
  // Together with the two counts below this satisfies the general checks, so a case sees button
  // messages only. Buttons 0 and 1 are in use, 2 to 35 are not, and a link may be at most 2.
  p.hli.hl_gi.hli_ss = 1;
  p.hli.hl_gi.btngr_ns = 1;
  p.hli.hl_gi.btn_ns = 2;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PciChecks,
    testing::Values(
        CheckCase{"reserved fields in order",
                  [](pci_t &p) {
                    p.hli.hl_gi.zero5 = 1;
                    p.hli.hl_gi.zero4 = 1;
                    p.hli.hl_gi.zero3 = 1;
                    p.hli.hl_gi.zero2 = 1;
                    // The field is two bits wide. The value 2 sets only the upper one, so a check
                    // that looked at the lower bit alone would miss it.
                    p.hli.hl_gi.zero1 = 2;
                    p.pci_gi.zero1 = 0x8000;
                  },
                  {"pci->pci_gi.zero1 == 0", "pci->hli.hl_gi.zero1 == 0",
                   "pci->hli.hl_gi.zero2 == 0", "pci->hli.hl_gi.zero3 == 0",
                   "pci->hli.hl_gi.zero4 == 0", "pci->hli.hl_gi.zero5 == 0"}},
        CheckCase{"highlight without buttons or groups",
                  [](pci_t &p) { p.hli.hl_gi.hli_ss = 1; },
                  {"pci->hli.hl_gi.btn_ns != 0", "pci->hli.hl_gi.btngr_ns != 0"}},
        CheckCase{"highlight without groups",
                  [](pci_t &p) {
                    // Status 2 here and 3 in the next case must select the same pair of checks as
                    // status 1 does.
                    p.hli.hl_gi.hli_ss = 2;
                    p.hli.hl_gi.btn_ns = 1;
                  },
                  {"pci->hli.hl_gi.btngr_ns != 0"}},
        CheckCase{"highlight without buttons",
                  [](pci_t &p) {
                    p.hli.hl_gi.hli_ss = 3;
                    p.hli.hl_gi.btngr_ns = 2;
                  },
                  {"pci->hli.hl_gi.btn_ns != 0"}},
        CheckCase{"no highlight, buttons without groups",
                  [](pci_t &p) { p.hli.hl_gi.btn_ns = 3; },
                  {kCombined}},
        CheckCase{"no highlight, groups without buttons",
                  [](pci_t &p) { p.hli.hl_gi.btngr_ns = 1; },
                  {kCombined}},
        CheckCase{"only the two low status bits count",
                  [](pci_t &p) {
                    // 0xFFFC & 3 is 0, so this counts as no highlight and the combined check
                    // answers. If the whole field were tested, the message would be the one about
                    // btngr_ns.
                    p.hli.hl_gi.hli_ss = 0xFFFC;
                    p.hli.hl_gi.btn_ns = 3;
                  },
                  {kCombined}},
        CheckCase{"no highlight, buttons and groups",
                  [](pci_t &p) {
                    // Both counts nonzero satisfy the first half of the combined check. Button 0
                    // is in use, so its x_end of 10 is allowed to be nonzero.
                    p.hli.hl_gi.btn_ns = 1;
                    p.hli.hl_gi.btngr_ns = 1;
                    p.hli.btnit[0].x_end = 10;
                  },
                  {}},
        CheckCase{"button in use: edges and links",
                  [](pci_t &p) {
                    one_group_of_two(p);
                    p.hli.btnit[1].x_start = 20;
                    p.hli.btnit[1].x_end = 10;
                    // The smallest possible failure, a start one past the end. The link of 3 below
                    // is likewise one over the limit of 2, while 63 is the largest value its six
                    // bits can hold.
                    p.hli.btnit[1].y_start = 30;
                    p.hli.btnit[1].y_end = 29;
                    p.hli.btnit[1].up = 3;
                    p.hli.btnit[1].down = 4;
                    p.hli.btnit[1].left = 63;
                    p.hli.btnit[1].right = 5;
                  },
                  {"pci->hli.btnit[n].x_start <= pci->hli.btnit[n].x_end",
                   "pci->hli.btnit[n].y_start <= pci->hli.btnit[n].y_end",
                   "pci->hli.btnit[n].up <= pci->hli.hl_gi.btn_ns",
                   "pci->hli.btnit[n].down <= pci->hli.hl_gi.btn_ns",
                   "pci->hli.btnit[n].left <= pci->hli.hl_gi.btn_ns",
                   "pci->hli.btnit[n].right <= pci->hli.hl_gi.btn_ns"},
                  [](const pci_t &p) {
                    // Reversed edges are reported but kept as they were, neither swapped nor
                    // clamped.
                    EXPECT_EQ(p.hli.btnit[1].x_start, 20);
                    EXPECT_EQ(p.hli.btnit[1].x_end, 10);
                  }},
        CheckCase{"button in use: links up to btn_ns pass",
                  [](pci_t &p) {
                    one_group_of_two(p);
                    // The limit itself passes, and so does 0. Equal edges also pass, since the
                    // check is start <= end.
                    p.hli.btnit[0].up = 2;
                    p.hli.btnit[0].down = 2;
                    p.hli.btnit[0].left = 1;
                    p.hli.btnit[0].right = 0;
                    p.hli.btnit[0].x_start = p.hli.btnit[0].x_end = 5;
                    // Colour, action mode and command are free for a button in use; the same
                    // values on an unused button would each be logged.
                    p.hli.btnit[0].btn_coln = 3;
                    p.hli.btnit[0].auto_action_mode = 1;
                    p.hli.btnit[0].cmd.bytes[0] = 0x20;
                  },
                  {}},
        CheckCase{"button in use: reserved bits first, in order",
                  [](pci_t &p) {
                    one_group_of_two(p);
                    p.hli.btnit[0].zero6 = 1;
                    p.hli.btnit[0].zero5 = 1;
                    p.hli.btnit[0].zero4 = 1;
                    p.hli.btnit[0].zero3 = 1;
                    p.hli.btnit[0].zero2 = 1;
                    p.hli.btnit[0].zero1 = 1;
                    // A link over the limit, to show that the edge and link checks come after the
                    // six reserved ones.
                    p.hli.btnit[0].up = 3;
                  },
                  {"pci->hli.btnit[n].zero1 == 0", "pci->hli.btnit[n].zero2 == 0",
                   "pci->hli.btnit[n].zero3 == 0", "pci->hli.btnit[n].zero4 == 0",
                   "pci->hli.btnit[n].zero5 == 0", "pci->hli.btnit[n].zero6 == 0",
                   "pci->hli.btnit[n].up <= pci->hli.hl_gi.btn_ns"}},
        CheckCase{"button not in use: every field, in order",
                  [](pci_t &p) {
                    one_group_of_two(p);
                    // The first button after the two in use, so an off-by-one in the count would
                    // show here.
                    btni_t &b = p.hli.btnit[2];
                    b.zero1 = b.zero2 = b.zero3 = b.zero4 = b.zero5 = b.zero6 = 1;
                    b.btn_coln = b.auto_action_mode = 1;
                    b.x_start = b.y_start = 1;
                    b.x_end = b.y_end = 1;
                    b.up = b.down = b.left = b.right = 1;
                    // Each nonzero command byte logs its own message, hence the eight equal texts
                    // at the end. With six reserved and ten other fields that makes 24, the
                    // per-button maximum used by the group byte test below.
                    for (auto &byte : b.cmd.bytes)
                      byte = 0x11;
                  },
                  {"pci->hli.btnit[n].zero1 == 0",        "pci->hli.btnit[n].zero2 == 0",
                   "pci->hli.btnit[n].zero3 == 0",        "pci->hli.btnit[n].zero4 == 0",
                   "pci->hli.btnit[n].zero5 == 0",        "pci->hli.btnit[n].zero6 == 0",
                   "pci->hli.btnit[n].btn_coln == 0",     "pci->hli.btnit[n].auto_action_mode == 0",
                   "pci->hli.btnit[n].x_start == 0",      "pci->hli.btnit[n].y_start == 0",
                   "pci->hli.btnit[n].x_end == 0",        "pci->hli.btnit[n].y_end == 0",
                   "pci->hli.btnit[n].up == 0",           "pci->hli.btnit[n].down == 0",
                   "pci->hli.btnit[n].left == 0",         "pci->hli.btnit[n].right == 0",
                   "pci->hli.btnit[n].cmd.bytes[k] == 0", "pci->hli.btnit[n].cmd.bytes[k] == 0",
                   "pci->hli.btnit[n].cmd.bytes[k] == 0", "pci->hli.btnit[n].cmd.bytes[k] == 0",
                   "pci->hli.btnit[n].cmd.bytes[k] == 0", "pci->hli.btnit[n].cmd.bytes[k] == 0",
                   "pci->hli.btnit[n].cmd.bytes[k] == 0", "pci->hli.btnit[n].cmd.bytes[k] == 0"}},
        CheckCase{"button not in use: one message per command byte",
                  [](pci_t &p) {
                    one_group_of_two(p);
                    // First, middle and last byte of the last button: the loop must reach both
                    // ends and must not stop at the first failure.
                    p.hli.btnit[35].cmd.bytes[0] = 1;
                    p.hli.btnit[35].cmd.bytes[3] = 2;
                    p.hli.btnit[35].cmd.bytes[7] = 3;
                  },
                  {"pci->hli.btnit[n].cmd.bytes[k] == 0", "pci->hli.btnit[n].cmd.bytes[k] == 0",
                   "pci->hli.btnit[n].cmd.bytes[k] == 0"}},
        CheckCase{"buttons are checked in table order",
                  [](pci_t &p) {
                    one_group_of_two(p);
                    // The buttons are set in the order 1, 5, 0, but the log must follow the table:
                    // 0, 1, 5, with used and unused buttons mixed in a single pass.
                    p.hli.btnit[1].up = 9;   // in use
                    p.hli.btnit[5].down = 1; // not in use
                    p.hli.btnit[0].zero3 = 1;
                  },
                  {"pci->hli.btnit[n].zero3 == 0", "pci->hli.btnit[n].up <= pci->hli.hl_gi.btn_ns",
                   "pci->hli.btnit[n].down == 0"}},
        CheckCase{"buttons beyond 36 in a group: all in use",
                  [](pci_t &p) {
                    p.hli.hl_gi.hli_ss = 1;
                    p.hli.hl_gi.btngr_ns = 3;
                    // Three groups have 36 / 3 = 12 places each, and 255 is far more than that, so
                    // the count is in effect cut to the group size and all 36 buttons are in use.
                    p.hli.hl_gi.btn_ns = 255;
                    p.hli.btnit[11].up = 63;
                    // A colour on the last button would be logged if it counted as unused. The
                    // link of 63 above passes because the limit is still btn_ns itself, 255, not
                    // 12.
                    p.hli.btnit[35].btn_coln = 2;
                    p.hli.btnit[20].x_start = 2; // x_end 0: fails
                  },
                  {"pci->hli.btnit[n].x_start <= pci->hli.btnit[n].x_end"}}),
    [](const testing::TestParamInfo<CheckCase> &i) {
      std::string s = i.param.label;
      for (char &ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return s;
    });

TEST(NavReadPci, ButtonsInUseFollowTheGroupLayout) {
  // A blank button not in use passes; one with a colour set fails only
  // when it is not in use. So marking each button in turn shows which
  // buttons the decoder counts as in use for each group count.
  struct Layout {
    uint8_t groups;
    uint8_t btn_ns;
    std::set<int> in_use;
  };
  // The 36 buttons are split evenly, and each group uses its first btn_ns places: button n is in
  // use when n % (36 / groups) < btn_ns. For 3 groups of 2, button 13 gives 13 % 12 = 1 and is in
  // use, while button 14 gives 2 and is not.
  const Layout layouts[] = {
      {1, 5, {0, 1, 2, 3, 4}},
      {2, 2, {0, 1, 18, 19}},
      {2, 18, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
               18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}},
      {3, 2, {0, 1, 12, 13, 24, 25}},
      {3, 1, {0, 12, 24}},
      {1, 0, {}},
  };
  for (const Layout &l : layouts) {
    for (int n = 0; n < PCI_BUTTON_COUNT; ++n) {
      pci_t p = blank();
      p.hli.hl_gi.hli_ss = 1;
      p.hli.hl_gi.btngr_ns = l.groups;
      p.hli.hl_gi.btn_ns = l.btn_ns;
      p.hli.btnit[n].btn_coln = 1;
      NavLog log = checks_of(p);
      // Built in the order the decoder logs: the general message for a btn_ns of 0 comes before
      // any button message. In that layout no button is in use, so each marked one is reported.
      Texts expected;
      if (l.btn_ns == 0)
        expected.push_back("pci->hli.hl_gi.btn_ns != 0");
      if (l.in_use.count(n) == 0)
        expected.push_back("pci->hli.btnit[n].btn_coln == 0");
      EXPECT_EQ(log.texts, expected)
          << "groups " << int(l.groups) << " btn_ns " << int(l.btn_ns) << " button " << n;
    }
  }
}

// 36 / groups has no value for zero groups, so no button can be judged used or unused. Each entry
// below holds three values that would be logged for an unused button, yet the log must stay empty.
TEST(NavReadPci, NoGroupsMeansNoButtonChecks) {
  pci_t p = blank();
  for (btni_t &b : p.hli.btnit) {
    b.zero1 = 3;
    b.btn_coln = 1;
    b.cmd.bytes[4] = 9;
  }
  EXPECT_EQ(checks_of(p).texts, Texts{});
}

// ---- Hostile packets -----------------------------------------------------

TEST(NavReadPci, AnyGroupByteAndButtonCountStaysInsideThePacket) {
  // btngr_ns is two bits: whatever byte 110 holds (patterns that would mean
  // 5, 7 or 255 groups included) it decodes to 0 to 3, and the button
  // checks never leave the 36-button table, whatever btn_ns says. The
  // packet sits in a block of exactly 790 bytes.
  for (int byte110 = 0; byte110 < 256; ++byte110) {
    // Chosen around the limits: none, one, a full group of three, the whole table, one past it,
    // and large values up to the byte's maximum.
    for (int btn_ns : {0, 1, 12, 36, 37, 200, 255}) {
      // Filling with 0xFF sets the reserved bits and every field of the unused buttons, which
      // drives the number of failing checks up.
      std::vector<uint8_t> bytes(PCI_READ_SIZE, 0xFF);
      bytes[96] = 0;
      // hli_ss becomes 0 for even and 1 for odd values of byte 110, so both the combined check and
      // the separate pair are exercised.
      bytes[97] = static_cast<uint8_t>(byte110 & 1);
      bytes[110] = static_cast<uint8_t>(byte110);
      bytes[113] = static_cast<uint8_t>(btn_ns);
      pci_t got;
      const long checks = count_checks(kSource, [&] { got = decode(bytes); });
      // Only bits 4 and 5 count. For 0x50 the upper half reads 5, but 5 & 3 leaves 1 group.
      ASSERT_EQ(got.hli.hl_gi.btngr_ns, (byte110 >> 4) & 3);
      ASSERT_EQ(got.hli.hl_gi.btn_ns, btn_ns);
      // At most: 6 + 2 general checks, and per button 6 reserved and 18
      // blank-button checks.
      ASSERT_GE(checks, 0) << "byte 110 " << byte110 << " btn_ns " << btn_ns;
      // 8 + 36 * 24 = 872. A higher count would mean that the button loop ran past the table or
      // that a check was added without raising this bound.
      ASSERT_LE(checks, 8 + 36 * 24);
    }
  }
}

TEST(NavReadPci, RandomPacketsDecodeInsideTheirBytes) {
  std::mt19937 rng(2048);
  // No particular messages are expected. Each round only has to finish with a valid count, reading
  // from the exact-size block that decode allocates. The fixed seed makes a failing round
  // repeatable.
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(PCI_READ_SIZE);
    for (auto &b : bytes)
      b = static_cast<uint8_t>(rng());
    ASSERT_GE(count_checks(kSource, [&] { decode(bytes); }), 0) << "round " << round;
  }
}

// EXPECT_EXIT runs the statement in a child process, so neither the abort nor the redirected
// output touches the test run itself. Standard output is sent to standard error because that is
// the stream gtest matches, and "^$" demands that it be empty.
TEST(NavReadPciDeathTest, NullBufferEndsTheProcessWithoutAMessage) {
  pci_t pci;
  EXPECT_EXIT(
      {
        dup2(2, 1); // anything on standard output would show in the match
        navRead_PCI(&pci, nullptr);
      },
      testing::KilledBySignal(SIGABRT), "^$");
}

} // namespace

namespace {

TEST(RecordView, OneCheckThenFieldsByName) {
  struct Record {
    zuru::Be32 word;
    zuru::Be16 half;
    uint8_t byte;
  };
  // 4 + 2 + 1 bytes with no padding. A plain uint32_t member would bring alignment and round the
  // size up to 8, and the struct could no longer be laid over packet bytes.
  static_assert(zuru::kIsRecordView<Record> && sizeof(Record) == 7);
  const uint8_t raw[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  zuru::Cursor c(raw, sizeof raw);
  // Puts the record at raw[1], an odd address, so the view has to work without alignment. The word
  // is then 34 56 78 9A.
  c.skip(1);
  const Record *r = zuru::view_of<Record>(c);
  // Stops the test here on a null view, since the next lines dereference it.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->word.value(), 0x3456789Au);
  EXPECT_EQ(r->half.value(), 0xBCDEu);
  EXPECT_EQ(r->byte, 0xF0u);
  EXPECT_TRUE(c.ok());
  // Taking the view moved the cursor past the record: 8 bytes less 1 skipped and 7 viewed leaves
  // 0.
  EXPECT_EQ(c.remaining(), 0u);
  // One byte short: no view, and the cursor has failed.
  zuru::Cursor short_one(raw + 2, 6);
  EXPECT_EQ(zuru::view_of<Record>(short_one), nullptr);
  EXPECT_FALSE(short_one.ok());
  // The failure sticks: a second attempt on the same cursor still yields no view.
  EXPECT_EQ(zuru::view_of<Record>(short_one), nullptr);
  // The overload for a pointer and a length accepts exactly sizeof(Record) bytes and returns the
  // same address. The view is not a copy, so the bytes must outlive it.
  EXPECT_EQ(zuru::view_of<Record>(raw, 7), reinterpret_cast<const Record *>(raw));
  // A null pointer gives a null view even though the stated length would be enough.
  EXPECT_EQ(zuru::view_of<Record>(nullptr, 7), nullptr);
}

} // namespace
