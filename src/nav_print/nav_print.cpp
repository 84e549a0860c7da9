// SPDX-License-Identifier: MIT
// Dumps of decoded navigation packets (PCI and DSI), one labelled value per
// line.
//
// Not printed: the PCI's user-operations word, the reserved fields of both
// packets, the button commands, and the DSI's audio gap records.
//
// The button loop follows the layout of the highlight information: with g
// button groups, group i holds the 36 / g buttons from (36 / g) * i on, of
// which the first btn_ns are in use. Since (36 / g) * g never exceeds 36,
// every button printed lies inside the 36-button table whatever g holds.
#include <cstdio>

#include "zurudovoru/dump.h"

namespace {

// The DSI search steps in half-seconds: fwd_vobu[i] lies step i ahead,
// bwd_vobu[i] step 18 - i back.
constexpr int kStepHalfSeconds[DSI_VOBU_STEPS] = {240, 120, 60, 20, 15, 14, 13, 12, 11, 10,
                                                  9,   8,   7,  6,  5,  4,  3,  2,  1};

// Halves the table entry, so i = 0 gives 240 * 0.5 = 120.0, i = 4 gives 7.5 and the last step
// gives 0.5. The index is not checked here: callers must keep it from 0 to DSI_VOBU_STEPS - 1.
double step_seconds(int i) { return kStepHalfSeconds[i] * 0.5; }

// The array reference fixes the length at 32, so a zero byte does not end the text as it would in
// a C string. Bytes outside 0x20 to 0x7e come out as dots, which keeps the value on one line and
// one column per byte.
void print_isrc(const uint8_t (&isrc)[32]) {
  std::printf("vobu_isrc     \"");
  for (uint8_t c : isrc)
    std::putchar(c >= 0x20 && c <= 0x7e ? c : '.');
  std::printf("\"\n");
}

} // namespace

// Reads the record through pci without a null test, so the caller must pass a decoded packet. The
// angle, hl_gi and colour sections appear only when they have something to show, while the hli and
// btnit headings are printed for every packet.
extern "C" ZURU_API void navPrint_PCI(const pci_t *pci) {
  const pci_gi_t &gi = pci->pci_gi;
  std::printf("pci packet:\n");
  std::printf("pci_gi:\n");
  std::printf("nv_pck_lbn    0x%08x\n", gi.nv_pck_lbn);
  std::printf("vobu_cat      0x%04x\n", gi.vobu_cat);
  // Presentation times are shown as raw 90 kHz ticks: a difference of 0x00015f90 (90000) is one
  // second.
  std::printf("vobu_s_ptm    0x%08x\n", gi.vobu_s_ptm);
  std::printf("vobu_e_ptm    0x%08x\n", gi.vobu_e_ptm);
  std::printf("vobu_se_e_ptm 0x%08x\n", gi.vobu_se_e_ptm);
  std::printf("e_eltm        ");
  quillon_print_time(&gi.e_eltm);
  std::printf("\n");
  print_isrc(gi.vobu_isrc);

  // Non-seamless angles: only those with a destination.
  const nsml_agli_t &agli = pci->nsml_agli;
  // The table is scanned once before printing so that the heading appears only if at least one
  // line will follow it.
  bool any_angle = false;
  for (uint32_t dsta : agli.nsml_agl_dsta)
    any_angle = any_angle || dsta != 0;
  if (any_angle) {
    std::printf("nsml_agli:\n");
    // Labels count from 1 and keep the angle's own number when others are skipped: if only entry 2
    // is set, the single line reads nsml_agl_c3_dsta.
    for (int a = 0; a < PCI_ANGLE_COUNT; ++a)
      if (agli.nsml_agl_dsta[a] != 0)
        std::printf("nsml_agl_c%d_dsta  0x%08x\n", a + 1, agli.nsml_agl_dsta[a]);
  }

  std::printf("hli:\n");
  const hl_gi_t &hl = pci->hli.hl_gi;
  // Without a highlight status the packet has no buttons, whatever the
  // rest of the highlight information holds.
  const bool highlight = (hl.hli_ss & 0x03) != 0;
  if (highlight) {
    std::printf("hl_gi:\n");
    // The decoder stores the whole 16-bit word; only the two status bits tested above are shown,
    // so 0x8001 prints as 0x1.
    std::printf("hli_ss        0x%01x\n", hl.hli_ss & 0x03);
    std::printf("hli_s_ptm     0x%08x\n", hl.hli_s_ptm);
    std::printf("hli_e_ptm     0x%08x\n", hl.hli_e_ptm);
    std::printf("btn_se_e_ptm  0x%08x\n", hl.btn_se_e_ptm);
    std::printf("btngr_ns      %u\n", static_cast<unsigned>(hl.btngr_ns));
    std::printf("btngr%d_dsp_ty    0x%02x\n", 1, hl.btngr1_dsp_ty);
    std::printf("btngr%d_dsp_ty    0x%02x\n", 2, hl.btngr2_dsp_ty);
    std::printf("btngr%d_dsp_ty    0x%02x\n", 3, hl.btngr3_dsp_ty);
    std::printf("btn_ofn       %d\n", hl.btn_ofn);
    std::printf("btn_ns        %d\n", hl.btn_ns);
    std::printf("nsl_btn_ns    %d\n", hl.nsl_btn_ns);
    std::printf("fosl_btnn     %d\n", hl.fosl_btnn);
    std::printf("foac_btnn     %d\n", hl.foac_btnn);
  }

  // Colours do not depend on the highlight status. One nonzero word is enough to print all three
  // rows, zero rows included, numbered from 0.
  const btn_colit_t &colit = pci->hli.btn_colit;
  bool any_colour = false;
  for (const auto &row : colit.btn_coli)
    any_colour = any_colour || row[0] != 0 || row[1] != 0;
  if (any_colour) {
    std::printf("btn_colit:\n");
    for (int c = 0; c < 3; ++c) {
      std::printf("btn_cqoli %d  %s_coli:  %08x\n", c, "sl", colit.btn_coli[c][0]);
      std::printf("btn_cqoli %d  %s_coli:  %08x\n", c, "ac", colit.btn_coli[c][1]);
    }
  }

  // Both counts are forced to 0 without a highlight, so the lines below may differ from the counts
  // stored in the packet.
  const int groups = highlight ? hl.btngr_ns : 0;
  const int buttons = highlight ? hl.btn_ns : 0;
  std::printf("btnit:\n");
  std::printf("btngr_ns: %i\n", groups);
  std::printf("btn_ns: %i\n", buttons);
  // Must come before the division below: a packet can have a highlight status and still hold zero
  // groups.
  if (groups == 0)
    return;
  const int per_group = PCI_BUTTON_COUNT / groups;
  for (int i = 0; i < groups; ++i) {
    // btn_ns is a full byte and may exceed the group's share: with 2 groups and btn_ns 20, the
    // loop stops after 18 buttons and does not run into the next group.
    for (int j = 0; j < per_group && j < buttons; ++j) {
      // With 3 groups of 12, i = 1 and j = 4 give table entry 16, printed as group 2 btni 5.
      const int n = per_group * i + j;
      if (n >= PCI_BUTTON_COUNT)
        return;
      const btni_t &b = pci->hli.btnit[n];
      std::printf("group %d btni %d:  ", i + 1, j + 1);
      std::printf("btn_coln %u, auto_action_mode %u\n", static_cast<unsigned>(b.btn_coln),
                  static_cast<unsigned>(b.auto_action_mode));
      std::printf("coords   (%u, %u) .. (%u, %u)\n", static_cast<unsigned>(b.x_start),
                  static_cast<unsigned>(b.y_start), static_cast<unsigned>(b.x_end),
                  static_cast<unsigned>(b.y_end));
      // Links are printed as read. The decoder compares them with btn_ns but only reports, so
      // larger numbers can appear here.
      std::printf("up %u, ", static_cast<unsigned>(b.up));
      std::printf("down %u, ", static_cast<unsigned>(b.down));
      std::printf("left %u, ", static_cast<unsigned>(b.left));
      std::printf("right %u\n", static_cast<unsigned>(b.right));
      std::printf("\n");
    }
  }
}

// Needs a valid record, like the PCI dump, but prints every section even when its values are all
// zero; only the category remarks are conditional.
extern "C" ZURU_API void navPrint_DSI(const dsi_t *dsi) {
  const dsi_gi_t &gi = dsi->dsi_gi;
  std::printf("dsi packet:\n");
  std::printf("dsi_gi:\n");
  std::printf("nv_pck_scr     0x%08x\n", gi.nv_pck_scr);
  std::printf("nv_pck_lbn     0x%08x\n", gi.nv_pck_lbn);
  std::printf("vobu_ea        0x%08x\n", gi.vobu_ea);
  std::printf("vobu_1stref_ea 0x%08x\n", gi.vobu_1stref_ea);
  std::printf("vobu_2ndref_ea 0x%08x\n", gi.vobu_2ndref_ea);
  std::printf("vobu_3rdref_ea 0x%08x\n", gi.vobu_3rdref_ea);
  std::printf("vobu_vob_idn   0x%04x\n", gi.vobu_vob_idn);
  std::printf("vobu_c_idn     0x%02x\n", gi.vobu_c_idn);
  std::printf("c_eltm         ");
  quillon_print_time(&gi.c_eltm);
  std::printf("\n");

  const sml_pbi_t &pbi = dsi->sml_pbi;
  std::printf("sml_pbi:\n");
  std::printf("category 0x%04x\n", pbi.category);
  // The flags are tested independently, so one category can give several lines: 0x6000, with bits
  // 14 and 13 set, reports both an ILVU and its beginning.
  if (pbi.category & DSI_CATEGORY_PREU)
    std::printf("VOBU is in preunit\n");
  if (pbi.category & DSI_CATEGORY_ILVU)
    std::printf("VOBU is in ILVU\n");
  if (pbi.category & DSI_CATEGORY_UNIT_START)
    std::printf("VOBU at the beginning of ILVU\n");
  if (pbi.category & DSI_CATEGORY_UNIT_END)
    std::printf("VOBU at end of PREU of ILVU\n");
  std::printf("ilvu_ea       0x%08x\n", pbi.ilvu_ea);
  std::printf("nxt_ilvu_sa   0x%08x\n", pbi.nxt_ilvu_sa);
  std::printf("nxt_ilvu_size 0x%04x\n", pbi.nxt_ilvu_size);
  std::printf("vob_v_s_s_ptm 0x%08x\n", pbi.vob_v_s_s_ptm);
  std::printf("vob_v_e_e_ptm 0x%08x\n", pbi.vob_v_e_e_ptm);

  std::printf("sml_agli:\n");
  // Labels are the array index here, so agl_c0 is angle 1, unlike the PCI dump, which counts from
  // 1.
  for (int a = 0; a < 9; ++a)
    std::printf("agl_c%d address: 0x%08x size 0x%04x\n", a, dsi->sml_agli.angle[a].address,
                dsi->sml_agli.angle[a].size);

  const vobu_sri_t &sri = dsi->vobu_sri;
  std::printf("vobu_sri:\n");
  std::printf("Next VOBU with Video %08x\n", sri.next_video);
  // Forward entries run from the farthest step to the nearest, the same order as the step table,
  // so i indexes both. The pointers are printed whole, including any flag bits.
  for (int i = 0; i < DSI_VOBU_STEPS; ++i)
    std::printf("%3.1f %08x ", step_seconds(i), sri.fwd_vobu[i]);
  std::printf("\n");
  std::printf("Next VOBU %08x\n", sri.next_vobu);
  std::printf("--\n");
  std::printf("Prev VOBU %08x\n", sri.prev_vobu);
  // Backward entries start with the nearest step, so the table is read from its end: i = 0 takes
  // entry 18 and prints 0.5, i = 18 takes entry 0 and prints 120.0.
  for (int i = 0; i < DSI_VOBU_STEPS; ++i)
    std::printf("%3.1f %08x ", step_seconds(DSI_VOBU_STEPS - 1 - i), sri.bwd_vobu[i]);
  std::printf("\n");
  std::printf("Prev VOBU with Video %08x\n", sri.prev_video);

  std::printf("synci:\n");
  // Audio words print as four digits and the sub-picture words after them as eight, so the width
  // tells the two apart on their shared line.
  for (uint16_t a : dsi->synci.audio_sync)
    std::printf("%04x ", a);
  for (uint32_t s : dsi->synci.subp_sync)
    std::printf("%08x ", s);
}
