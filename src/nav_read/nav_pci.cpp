// SPDX-License-Identifier: MIT
// PCI, the presentation control information of a navigation pack.
//
// The caller passes the first data byte of the PCI packet (the byte after
// the sub-stream number 0x00 of private stream 2). We read its first 790
// bytes: general information, non-seamless angle information and the
// highlight information up to the end of the button table. Big-endian;
// bit 7 is the most significant bit of a byte.
//
//   offset  size  field
//   PCI_GI (general information)
//        0     4  nv_pck_lbn      block number of this navigation pack
//        4     2  vobu_cat        VOBU category
//        6     2  zero1           reserved
//        8     4  vobu_uop_flags  7 reserved bits, then 25 prohibited
//                                 user operations (bit 24 down to bit 0)
//       12     4  vobu_s_ptm      VOBU start presentation time
//       16     4  vobu_e_ptm      VOBU end presentation time
//       20     4  vobu_se_e_ptm   end time of the sequence end
//       24     4  e_eltm          elapsed time (BCD h, m, s, frame byte)
//       28    32  vobu_isrc       recording code
//   NSML_AGLI (non-seamless angle information)
//       60    36  nsml_agl_dsta   9 x 4: destination for angle 1 to 9
//   HLI_GI (highlight general information)
//       96     2  hli_ss          highlight status (2 low bits)
//       98     4  hli_s_ptm       highlight start time
//      102     4  hli_e_ptm       highlight end time
//      106     4  btn_se_e_ptm    end of button selection
//      110     1  bits 7-6 zero1, 5-4 btngr_ns, 3 zero2, 2-0 btngr1_dsp_ty
//      111     1  bit 7 zero3, 6-4 btngr2_dsp_ty, 3 zero4, 2-0 btngr3_dsp_ty
//      112     1  btn_ofn         button offset number
//      113     1  btn_ns          buttons per group
//      114     1  nsl_btn_ns      numerically selectable buttons
//      115     1  zero5           reserved
//      116     1  fosl_btnn       forcedly selected button
//      117     1  foac_btnn       forcedly activated button
//   BTN_COLIT (button colour information)
//      118    24  3 x (selection colour word, action colour word)
//   BTNIT (button information), 36 buttons of 18 bytes from 142
//        0     3  bits 23-22 btn_coln, 21-12 x_start, 11-10 zero1,
//                 9-0 x_end
//        3     3  bits 23-22 auto_action_mode, 21-12 y_start,
//                 11-10 zero2, 9-0 y_end
//        6     4  per byte: bits 7-6 reserved (zero3 to zero6),
//                 5-0 up, down, left, right
//       10     8  cmd             the button's navigation command
//
// The buttons are stored group after group: with g button groups, group i
// holds buttons (36 / g) * i to (36 / g) * (i + 1) - 1, of which the first
// btn_ns are in use and the rest must be blank.
//
// Not checked: the reserved bits of the user-operations word, the times,
// the angle addresses, the colour words, the display types and the button
// numbers of hl_gi (btn_ofn, nsl_btn_ns, fosl_btnn, foac_btnn). The button
// checks run only over the buttons the groups cover; btngr_ns is a 2-bit
// field, so at most 3 groups of 12 buttons, never past the table.
//
// The 790 bytes are read in place through the record view of
// nav_read/nav_records.hpp and every field is taken by name, bit fields
// split out of their bytes: the same values as fetching field after field
// with the bit reader, without a call per field (864 of them for the
// button table alone).
#include <cstdlib>
#include <cstring>

#include "ifo_read/ifo_records.hpp"
#include "nav_read/nav_check.hpp"
#include "nav_read/nav_records.hpp"
#include "zurudovoru/nav_read.h"

namespace zuru::nav {
namespace {

void read_button(const on_disc::Button &r, btni_t &b) {
  const uint8_t b0 = r.x[0], b1 = r.x[1], b2 = r.x[2];
  b.btn_coln = static_cast<uint8_t>(b0 >> 6);
  b.x_start = static_cast<uint16_t>((b0 & 0x3F) << 4 | b1 >> 4);
  b.zero1 = static_cast<uint8_t>((b1 >> 2) & 3);
  b.x_end = static_cast<uint16_t>((b1 & 3) << 8 | b2);
  const uint8_t b3 = r.y[0], b4 = r.y[1], b5 = r.y[2];
  b.auto_action_mode = static_cast<uint8_t>(b3 >> 6);
  b.y_start = static_cast<uint16_t>((b3 & 0x3F) << 4 | b4 >> 4);
  b.zero2 = static_cast<uint8_t>((b4 >> 2) & 3);
  b.y_end = static_cast<uint16_t>((b4 & 3) << 8 | b5);
  b.zero3 = static_cast<uint8_t>(r.links[0] >> 6);
  b.up = static_cast<uint8_t>(r.links[0] & 0x3F);
  b.zero4 = static_cast<uint8_t>(r.links[1] >> 6);
  b.down = static_cast<uint8_t>(r.links[1] & 0x3F);
  b.zero5 = static_cast<uint8_t>(r.links[2] >> 6);
  b.left = static_cast<uint8_t>(r.links[2] & 0x3F);
  b.zero6 = static_cast<uint8_t>(r.links[3] >> 6);
  b.right = static_cast<uint8_t>(r.links[3] & 0x3F);
  std::memcpy(b.cmd.bytes, r.cmd, COMMAND_DATA_SIZE);
}

void decode(pci_t *pci, const on_disc::Pci &r) {
  const on_disc::PciGi &g = r.gi;
  pci_gi_t &gi = pci->pci_gi;
  gi.nv_pck_lbn = g.nv_pck_lbn.value();
  gi.vobu_cat = g.vobu_cat.value();
  gi.zero1 = g.zero1.value();
  gi.vobu_uop_flags = ifo::decode_uop_flags(g.vobu_uop_flags.value());
  gi.vobu_s_ptm = g.vobu_s_ptm.value();
  gi.vobu_e_ptm = g.vobu_e_ptm.value();
  gi.vobu_se_e_ptm = g.vobu_se_e_ptm.value();
  gi.e_eltm = dtime_t{g.e_eltm.hour, g.e_eltm.minute, g.e_eltm.second, g.e_eltm.frame_u};
  std::memcpy(gi.vobu_isrc, g.vobu_isrc, sizeof gi.vobu_isrc);

  for (size_t a = 0; a < PCI_ANGLE_COUNT; ++a)
    pci->nsml_agli.nsml_agl_dsta[a] = r.nsml_agl_dsta[a].value();

  const on_disc::HlGi &h = r.hl_gi;
  hl_gi_t &hl = pci->hli.hl_gi;
  hl.hli_ss = h.hli_ss.value();
  hl.hli_s_ptm = h.hli_s_ptm.value();
  hl.hli_e_ptm = h.hli_e_ptm.value();
  hl.btn_se_e_ptm = h.btn_se_e_ptm.value();
  hl.zero1 = static_cast<uint8_t>(h.groups >> 6);
  hl.btngr_ns = static_cast<uint8_t>((h.groups >> 4) & 3);
  hl.zero2 = static_cast<uint8_t>((h.groups >> 3) & 1);
  hl.btngr1_dsp_ty = static_cast<uint8_t>(h.groups & 7);
  hl.zero3 = static_cast<uint8_t>(h.display_types >> 7);
  hl.btngr2_dsp_ty = static_cast<uint8_t>((h.display_types >> 4) & 7);
  hl.zero4 = static_cast<uint8_t>((h.display_types >> 3) & 1);
  hl.btngr3_dsp_ty = static_cast<uint8_t>(h.display_types & 7);
  hl.btn_ofn = h.btn_ofn;
  hl.btn_ns = h.btn_ns;
  hl.nsl_btn_ns = h.nsl_btn_ns;
  hl.zero5 = h.zero5;
  hl.fosl_btnn = h.fosl_btnn;
  hl.foac_btnn = h.foac_btnn;

  for (size_t c = 0; c < 3; ++c) {
    pci->hli.btn_colit.btn_coli[c][0] = r.btn_coli[c].selection.value();
    pci->hli.btn_colit.btn_coli[c][1] = r.btn_coli[c].action.value();
  }
  for (size_t n = 0; n < PCI_BUTTON_COUNT; ++n)
    read_button(r.btnit[n], pci->hli.btnit[n]);
}

// True when every field of a button that a blank button must have zero is
// zero (the reserved bits are checked apart).
bool blank(const btni_t &b) {
  uint64_t cmd;
  std::memcpy(&cmd, b.cmd.bytes, sizeof cmd);
  return (b.btn_coln | b.auto_action_mode | b.x_start | b.y_start | b.x_end | b.y_end | b.up |
          b.down | b.left | b.right) == 0 &&
         cmd == 0;
}

void check(const pci_t *pci) {
  NAV_CHECK(pci->pci_gi.zero1 == 0);

  NAV_CHECK(pci->hli.hl_gi.zero1 == 0);
  NAV_CHECK(pci->hli.hl_gi.zero2 == 0);
  NAV_CHECK(pci->hli.hl_gi.zero3 == 0);
  NAV_CHECK(pci->hli.hl_gi.zero4 == 0);
  NAV_CHECK(pci->hli.hl_gi.zero5 == 0);

  // With a highlight there must be buttons and groups; without one, both
  // counts are zero or both are set. A check stays on one line: compilers
  // differ on the __LINE__ of a macro call that spans several.
  if ((pci->hli.hl_gi.hli_ss & 0x03) != 0) {
    NAV_CHECK(pci->hli.hl_gi.btn_ns != 0);
    NAV_CHECK(pci->hli.hl_gi.btngr_ns != 0);
  } else {
    NAV_CHECK((pci->hli.hl_gi.btn_ns != 0 && pci->hli.hl_gi.btngr_ns != 0) || (pci->hli.hl_gi.btn_ns == 0 && pci->hli.hl_gi.btngr_ns == 0));
  }

  // Group after group: the first btn_ns buttons of a group are in use and
  // must be plausible, the rest must be blank. btngr_ns is at most 3, so
  // per_group * groups <= 36 and n stays inside the table.
  const unsigned groups = pci->hli.hl_gi.btngr_ns;
  if (groups == 0)
    return;
  const unsigned per_group = PCI_BUTTON_COUNT / groups;
  for (unsigned i = 0; i < groups; ++i) {
    for (unsigned j = 0; j < per_group; ++j) {
      const unsigned n = per_group * i + j;
      // The individual checks run only when a quick look finds something
      // to report: the same messages, and a clean button costs two tests.
      const btni_t &b = pci->hli.btnit[n];
      if ((b.zero1 | b.zero2 | b.zero3 | b.zero4 | b.zero5 | b.zero6) != 0) {
        NAV_CHECK(pci->hli.btnit[n].zero1 == 0);
        NAV_CHECK(pci->hli.btnit[n].zero2 == 0);
        NAV_CHECK(pci->hli.btnit[n].zero3 == 0);
        NAV_CHECK(pci->hli.btnit[n].zero4 == 0);
        NAV_CHECK(pci->hli.btnit[n].zero5 == 0);
        NAV_CHECK(pci->hli.btnit[n].zero6 == 0);
      }
      if (j < pci->hli.hl_gi.btn_ns) {
        NAV_CHECK(pci->hli.btnit[n].x_start <= pci->hli.btnit[n].x_end);
        NAV_CHECK(pci->hli.btnit[n].y_start <= pci->hli.btnit[n].y_end);
        NAV_CHECK(pci->hli.btnit[n].up <= pci->hli.hl_gi.btn_ns);
        NAV_CHECK(pci->hli.btnit[n].down <= pci->hli.hl_gi.btn_ns);
        NAV_CHECK(pci->hli.btnit[n].left <= pci->hli.hl_gi.btn_ns);
        NAV_CHECK(pci->hli.btnit[n].right <= pci->hli.hl_gi.btn_ns);
      } else if (!blank(b)) {
        NAV_CHECK(pci->hli.btnit[n].btn_coln == 0);
        NAV_CHECK(pci->hli.btnit[n].auto_action_mode == 0);
        NAV_CHECK(pci->hli.btnit[n].x_start == 0);
        NAV_CHECK(pci->hli.btnit[n].y_start == 0);
        NAV_CHECK(pci->hli.btnit[n].x_end == 0);
        NAV_CHECK(pci->hli.btnit[n].y_end == 0);
        NAV_CHECK(pci->hli.btnit[n].up == 0);
        NAV_CHECK(pci->hli.btnit[n].down == 0);
        NAV_CHECK(pci->hli.btnit[n].left == 0);
        NAV_CHECK(pci->hli.btnit[n].right == 0);
        for (unsigned k = 0; k < COMMAND_DATA_SIZE; ++k)
          NAV_CHECK(pci->hli.btnit[n].cmd.bytes[k] == 0);
      }
    }
  }
}

} // namespace
} // namespace zuru::nav

extern "C" ZURU_API void navRead_PCI(pci_t *pci, const uint8_t *buffer) {
  // A null buffer is a broken contract: end at once, without a message.
  if (buffer == nullptr)
    std::abort();
  // The caller's buffer holds the bytes the view covers.
  zuru::nav::decode(pci, *zuru::view_of<zuru::nav::on_disc::Pci>(buffer, PCI_READ_SIZE));
  zuru::nav::check(pci);
}
