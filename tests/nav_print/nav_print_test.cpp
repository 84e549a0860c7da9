// SPDX-License-Identifier: MIT
// The PCI and DSI dumps, compared whole with the text their formats give.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/capture_stdout.hpp"
#include "zurudovoru/dump.h"

namespace {

using zuru_test::capture_stdout;

// Runs navPrint_PCI on the record and returns what it wrote to standard output. The tests compare
// this with a full expected text, so a changed space or an extra line fails them, not just a wrong
// value.
std::string pci_text(const pci_t &pci) {
  return capture_stdout([&] { navPrint_PCI(&pci); });
}

// The general information of the PCI used below, as printed.
const std::string kPciHead = "pci packet:\n"
                             "pci_gi:\n"
                             "nv_pck_lbn    0x00012345\n"
                             "vobu_cat      0x0abc\n"
                             "vobu_s_ptm    0x00000e10\n"
                             "vobu_e_ptm    0x00005460\n"
                             "vobu_se_e_ptm 0x00000000\n"
                             "e_eltm        00:00:01.12 @ 25.00 fps\n"
                             "vobu_isrc     \"................................\"\n";

// Builds the record that kPciHead describes. The two must change together: a new value here needs
// its printed form there. The tests start from this record and set only the fields they are about.
pci_t base_pci() {
  pci_t pci;
  // A local pci_t starts with indeterminate contents, so it is cleared first. The 32 zero bytes of
  // vobu_isrc are what kPciHead shows as 32 dots, and vobu_se_e_ptm stays zero in the same way.
  std::memset(&pci, 0, sizeof pci);
  pci.pci_gi.nv_pck_lbn = 0x12345;
  pci.pci_gi.vobu_cat = 0xabc;
  // Times are printed as raw hexadecimal counts: 3600 is 0x00000e10, and 21600 below is
  // 0x00005460.
  pci.pci_gi.vobu_s_ptm = 3600;
  pci.pci_gi.vobu_e_ptm = 21600;
  // The last byte holds both the rate and the frame number. In 0x52 the top two bits are 01,
  // printed as 25.00 fps, and the low six bits are 0x12, printed as frame 12.
  pci.pci_gi.e_eltm = {0x00, 0x00, 0x01, 0x52};
  // Non-zero reserved fields and user operations are never printed.
  pci.pci_gi.zero1 = 0xffff;
  pci.pci_gi.vobu_uop_flags.stop = 1;
  return pci;
}

// base_pci leaves hli_ss at zero, so the hl_gi and btn_colit sections are absent, while the btnit
// heading and its two counts are still printed. There is no nsml_agli section either, since each
// angle address is zero.
TEST(NavPrint, PciWithoutHighlightShowsNoButtons) {
  pci_t pci = base_pci();
  // Button data without a highlight status is not shown; the counts read 0.
  pci.hli.hl_gi.btngr_ns = 1;
  pci.hli.hl_gi.btn_ns = 4;
  pci.hli.btnit[0].x_end = 100;
  EXPECT_EQ(pci_text(pci), kPciHead + "hli:\n"
                                      "btnit:\n"
                                      "btngr_ns: 0\n"
                                      "btn_ns: 0\n");
}

TEST(NavPrint, PciAnglesAndIsrc) {
  pci_t pci = base_pci();
  // Angle addresses of zero are left out, so only these two give lines. Labels count from 1: index
  // 3 is printed as c4 and index 8, the last one expected, as c9.
  pci.nsml_agli.nsml_agl_dsta[3] = 0x1234;
  pci.nsml_agli.nsml_agl_dsta[8] = 0xffffffff;
  // Covers both edges of the printable range. The tab, 0x7f and 0x80 must come out as dots, while
  // the space and the tilde are printed as they are.
  const char isrc[] = "US-ABC\t2\x7f\x80 ~~";
  // The terminator is not copied, so 13 bytes are set and the other 19 stay zero from base_pci.
  std::memcpy(pci.pci_gi.vobu_isrc, isrc, sizeof isrc - 1);
  std::string head = kPciHead;
  // Puts 13 characters in place of 12 dots, which makes the quoted text 33 long. The erase below
  // then removes the first dot after the new text, leaving 13 characters and 19 dots.
  head.replace(head.find("\"") + 1, 12, "US-ABC.2.. ~~");
  head.erase(head.find("\"") + 1 + 13, 1); // the field is 32 characters wide
  EXPECT_EQ(pci_text(pci), head + "nsml_agli:\n"
                                  "nsml_agl_c4_dsta  0x00001234\n"
                                  "nsml_agl_c9_dsta  0xffffffff\n"
                                  "hli:\n"
                                  "btnit:\n"
                                  "btngr_ns: 0\n"
                                  "btn_ns: 0\n");
}

// The button table of 36 entries is shared equally between the groups. With two groups each has 18
// entries, so the first button of group 2 is btnit[18], not btnit[1].
TEST(NavPrint, PciTwoGroupsOfOneButton) {
  pci_t pci = base_pci();
  hl_gi_t &hl = pci.hli.hl_gi;
  // 0xfff9 has 01 in its two low bits, so it is printed as 0x1 and counts as a highlight being
  // present.
  hl.hli_ss = 0xfff9; // only the two low bits count
  hl.hli_s_ptm = 1;
  hl.hli_e_ptm = 2;
  hl.btn_se_e_ptm = 3;
  hl.btngr_ns = 2;
  hl.btngr1_dsp_ty = 1;
  hl.btngr2_dsp_ty = 6;
  // The type of the third group is printed although btngr_ns is 2.
  hl.btngr3_dsp_ty = 7;
  // The offset appears on its own line only. The button labels below still start at 1 in each
  // group.
  hl.btn_ofn = 5;
  hl.btn_ns = 1;
  hl.nsl_btn_ns = 1;
  hl.fosl_btnn = 1;
  hl.foac_btnn = 0;
  // The first index is the colour entry and the second picks sl_coli (0) or ac_coli (1), so only
  // the last of the six colour lines is non-zero.
  pci.hli.btn_colit.btn_coli[2][1] = 0x12345678;
  btni_t &b0 = pci.hli.btnit[0];
  // 1023 here and 63 for b0.right are the largest values of ten and six bits, so a value cut short
  // in printing would show.
  b0.btn_coln = 1, b0.x_start = 10, b0.y_start = 20, b0.x_end = 1023, b0.y_end = 40;
  b0.up = 1, b0.down = 2, b0.left = 3, b0.right = 63, b0.auto_action_mode = 2;
  btni_t &b18 = pci.hli.btnit[18];
  // y_start and x_end stay zero, so the expected corners are (7, 0) and (0, 9). Each of the four
  // coordinates thus shows its own place in the line.
  b18.btn_coln = 3, b18.x_start = 7, b18.y_end = 9;
  // Buttons outside the groups' used part are not printed.
  pci.hli.btnit[1].x_start = 99;
  // Index 17 is the last entry of group 1's share, and index 1 above is its second. With btn_ns 1
  // neither is in use, so a 99 in the output means the loop ran too far or used the wrong stride.
  pci.hli.btnit[17].x_start = 99;
  EXPECT_EQ(pci_text(pci), kPciHead + "hli:\n"
                                      "hl_gi:\n"
                                      "hli_ss        0x1\n"
                                      "hli_s_ptm     0x00000001\n"
                                      "hli_e_ptm     0x00000002\n"
                                      "btn_se_e_ptm  0x00000003\n"
                                      "btngr_ns      2\n"
                                      "btngr1_dsp_ty    0x01\n"
                                      "btngr2_dsp_ty    0x06\n"
                                      "btngr3_dsp_ty    0x07\n"
                                      "btn_ofn       5\n"
                                      "btn_ns        1\n"
                                      "nsl_btn_ns    1\n"
                                      "fosl_btnn     1\n"
                                      "foac_btnn     0\n"
                                      "btn_colit:\n"
                                      "btn_cqoli 0  sl_coli:  00000000\n"
                                      "btn_cqoli 0  ac_coli:  00000000\n"
                                      "btn_cqoli 1  sl_coli:  00000000\n"
                                      "btn_cqoli 1  ac_coli:  00000000\n"
                                      "btn_cqoli 2  sl_coli:  00000000\n"
                                      "btn_cqoli 2  ac_coli:  12345678\n"
                                      "btnit:\n"
                                      "btngr_ns: 2\n"
                                      "btn_ns: 1\n"
                                      "group 1 btni 1:  btn_coln 1, auto_action_mode 2\n"
                                      "coords   (10, 20) .. (1023, 40)\n"
                                      "up 1, down 2, left 3, right 63\n"
                                      "\n"
                                      "group 2 btni 1:  btn_coln 3, auto_action_mode 0\n"
                                      "coords   (7, 0) .. (0, 9)\n"
                                      "up 0, down 0, left 0, right 0\n"
                                      "\n");
}

// Counts beyond what the packet's fields can hold (a record filled by a
// caller, not by the decoder) still only print buttons of the table.
TEST(NavPrint, PciButtonLoopStaysInsideTheTable) {
  // One pair of counts and the output it must give. The counts are bytes, so 255 is the largest a
  // caller can store.
  struct Case {
    uint8_t groups, buttons;
    int printed;
    const char *last; // the label of the last button printed
  };
  // Each group gets 36 / groups entries, and the button count is cut to that. For {3, 13} the
  // share is 12, so 13 becomes 12 and 3 * 12 = 36 are printed; {3, 2} fits and gives 6. From 37
  // groups on the share is 0 and nothing is printed.
  const Case cases[] = {
      {1, 255, 36, "group 1 btni 36:  "},
      {3, 13, 36, "group 3 btni 12:  "},
      {3, 2, 6, "group 3 btni 2:  "},
      {36, 255, 36, "group 36 btni 1:  "},
      {37, 255, 0, nullptr},
      {255, 255, 0, nullptr},
  };
  for (const auto &c : cases) {
    pci_t pci = base_pci();
    // Without a highlight status the buttons would be skipped whatever the counts say.
    pci.hli.hl_gi.hli_ss = 1;
    pci.hli.hl_gi.btngr_ns = c.groups;
    pci.hli.hl_gi.btn_ns = c.buttons;
    const std::string text = pci_text(pci);
    size_t printed = 0;
    // Each printed button has one "coords" line, even when its fields are all zero, so counting
    // that word counts the buttons.
    for (size_t at = text.find("coords "); at != std::string::npos;
         at = text.find("coords ", at + 1))
      ++printed;
    // The counts are turned into int for the message because a stream would write a uint8_t as a
    // character.
    EXPECT_EQ(printed, static_cast<size_t>(c.printed)) << int(c.groups) << "/" << int(c.buttons);
    // The labels end in a colon, so "btni 1:" cannot be found inside "btni 12:".
    if (c.last != nullptr) {
      EXPECT_NE(text.rfind(c.last), std::string::npos) << text;
    }
  }
}

// Nearly every field gets a value of its own, so that two fields printed in each other's place
// would change the text.
TEST(NavPrint, Dsi) {
  dsi_t dsi;
  std::memset(&dsi, 0, sizeof dsi);
  dsi.dsi_gi.nv_pck_scr = 0xdeadbeef;
  dsi.dsi_gi.nv_pck_lbn = 0x1f4;
  dsi.dsi_gi.vobu_ea = 0x20;
  dsi.dsi_gi.vobu_1stref_ea = 1;
  dsi.dsi_gi.vobu_2ndref_ea = 2;
  dsi.dsi_gi.vobu_3rdref_ea = 3;
  dsi.dsi_gi.vobu_vob_idn = 0x12;
  dsi.dsi_gi.zero1 = 0xff;
  dsi.dsi_gi.vobu_c_idn = 0xab;
  // 0xc3 has 11 in its top two bits, printed as 29.97 fps, and 03 in the rest, the frame number.
  dsi.dsi_gi.c_eltm = {0x00, 0x01, 0x02, 0xc3};
  // 0xa000 sets the two flags; the low bits 0x123 appear in the category value but add no line of
  // their own.
  dsi.sml_pbi.category = 0xa123; // preunit and beginning of ILVU
  dsi.sml_pbi.ilvu_ea = 4;
  dsi.sml_pbi.nxt_ilvu_sa = 5;
  dsi.sml_pbi.nxt_ilvu_size = 6;
  dsi.sml_pbi.vob_v_s_s_ptm = 7;
  dsi.sml_pbi.vob_v_e_e_ptm = 8;
  dsi.sml_pbi.audio_gap[0].gap_len1 = 0x99; // not printed
  // The casts are needed because braces do not accept a narrowing conversion from int.
  for (int a = 0; a < 9; ++a)
    dsi.sml_agli.angle[a] = {static_cast<uint32_t>(0x10 * a), static_cast<uint16_t>(a)};
  dsi.vobu_sri.next_video = 0x11;
  dsi.vobu_sri.next_vobu = 0x22;
  dsi.vobu_sri.prev_vobu = 0x33;
  dsi.vobu_sri.prev_video = 0x44;
  // Both tables are printed in index order, but their times run in opposite directions:
  // fwd_vobu[0] (0x100) stands beside 120.0, while bwd_vobu[0] (0x200) stands beside 0.5.
  for (int i = 0; i < 19; ++i) {
    dsi.vobu_sri.fwd_vobu[i] = 0x100 + i;
    dsi.vobu_sri.bwd_vobu[i] = 0x200 + i;
  }
  for (int s = 0; s < 8; ++s)
    dsi.synci.audio_sync[s] = static_cast<uint16_t>(0xa0 + s);
  for (int s = 0; s < 32; ++s)
    dsi.synci.subp_sync[s] = static_cast<uint32_t>(s);
  // Replaces the 0x1f set by the loop, so that a value with all 32 bits set is printed too.
  dsi.synci.subp_sync[31] = 0xffffffff;

  // The trailing spaces belong to the format: the lists end in a space, and the synci values end
  // the text without a newline.
  const std::string expected =
      "dsi packet:\n"
      "dsi_gi:\n"
      "nv_pck_scr     0xdeadbeef\n"
      "nv_pck_lbn     0x000001f4\n"
      "vobu_ea        0x00000020\n"
      "vobu_1stref_ea 0x00000001\n"
      "vobu_2ndref_ea 0x00000002\n"
      "vobu_3rdref_ea 0x00000003\n"
      "vobu_vob_idn   0x0012\n"
      "vobu_c_idn     0xab\n"
      "c_eltm         00:01:02.03 @ 29.97 fps\n"
      "sml_pbi:\n"
      "category 0xa123\n"
      "VOBU is in preunit\n"
      "VOBU at the beginning of ILVU\n"
      "ilvu_ea       0x00000004\n"
      "nxt_ilvu_sa   0x00000005\n"
      "nxt_ilvu_size 0x0006\n"
      "vob_v_s_s_ptm 0x00000007\n"
      "vob_v_e_e_ptm 0x00000008\n"
      "sml_agli:\n"
      "agl_c0 address: 0x00000000 size 0x0000\n"
      "agl_c1 address: 0x00000010 size 0x0001\n"
      "agl_c2 address: 0x00000020 size 0x0002\n"
      "agl_c3 address: 0x00000030 size 0x0003\n"
      "agl_c4 address: 0x00000040 size 0x0004\n"
      "agl_c5 address: 0x00000050 size 0x0005\n"
      "agl_c6 address: 0x00000060 size 0x0006\n"
      "agl_c7 address: 0x00000070 size 0x0007\n"
      "agl_c8 address: 0x00000080 size 0x0008\n"
      "vobu_sri:\n"
      "Next VOBU with Video 00000011\n"
      "120.0 00000100 60.0 00000101 30.0 00000102 10.0 00000103 7.5 00000104 7.0 00000105 "
      "6.5 00000106 6.0 00000107 5.5 00000108 5.0 00000109 4.5 0000010a 4.0 0000010b "
      "3.5 0000010c 3.0 0000010d 2.5 0000010e 2.0 0000010f 1.5 00000110 1.0 00000111 "
      "0.5 00000112 \n"
      "Next VOBU 00000022\n"
      "--\n"
      "Prev VOBU 00000033\n"
      "0.5 00000200 1.0 00000201 1.5 00000202 2.0 00000203 2.5 00000204 3.0 00000205 "
      "3.5 00000206 4.0 00000207 4.5 00000208 5.0 00000209 5.5 0000020a 6.0 0000020b "
      "6.5 0000020c 7.0 0000020d 7.5 0000020e 10.0 0000020f 30.0 00000210 60.0 00000211 "
      "120.0 00000212 \n"
      "Prev VOBU with Video 00000044\n"
      "synci:\n"
      "00a0 00a1 00a2 00a3 00a4 00a5 00a6 00a7 "
      "00000000 00000001 00000002 00000003 00000004 00000005 00000006 00000007 "
      "00000008 00000009 0000000a 0000000b 0000000c 0000000d 0000000e 0000000f "
      "00000010 00000011 00000012 00000013 00000014 00000015 00000016 00000017 "
      "00000018 00000019 0000001a 0000001b 0000001c 0000001d 0000001e ffffffff ";
  EXPECT_EQ(capture_stdout([&] { navPrint_DSI(&dsi); }), expected);

  // The other two seamless flags.
  dsi.sml_pbi.category = 0x5000;
  // Only the category has changed since the full comparison. The text searched for runs on to
  // ilvu_ea, so a flag line too many would also fail.
  const std::string text = capture_stdout([&] { navPrint_DSI(&dsi); });
  EXPECT_NE(text.find("category 0x5000\nVOBU is in ILVU\nVOBU at end of PREU of ILVU\nilvu_ea"),
            std::string::npos)
      << text;
}

} // namespace
