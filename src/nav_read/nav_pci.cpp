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
// The 790 bytes are copied once through a Cursor and every field is taken
// from its offset, bit fields split out of their bytes: the same values as
// fetching field after field with the bit reader, without a call per field
// (864 of them for the button table alone).
#include <cstdlib>
#include <cstring>

#include "ifo_read/ifo_records.hpp"
#include "nav_read/nav_bytes.hpp"
#include "nav_read/nav_check.hpp"
#include "zurudovoru/nav_read.h"

namespace zuru::nav {
namespace {

// Field offsets from the start of the packet (the layout above).
namespace pci_at {
constexpr size_t kNvPckLbn = 0;
constexpr size_t kVobuCat = 4;
constexpr size_t kZero1 = 6;
constexpr size_t kVobuUopFlags = 8;
constexpr size_t kVobuSPtm = 12;
constexpr size_t kVobuEPtm = 16;
constexpr size_t kVobuSeEPtm = 20;
constexpr size_t kEEltm = 24;
constexpr size_t kVobuIsrc = 28;
constexpr size_t kNsmlAglDsta = 60; // NSML_AGLI
constexpr size_t kHliSs = 96;       // HLI_GI
constexpr size_t kHliSPtm = 98;
constexpr size_t kHliEPtm = 102;
constexpr size_t kBtnSeEPtm = 106;
constexpr size_t kButtonGroups = 110;
constexpr size_t kDisplayTypes = 111;
constexpr size_t kBtnOfn = 112;
constexpr size_t kBtnNs = 113;
constexpr size_t kNslBtnNs = 114;
constexpr size_t kZero5 = 115;
constexpr size_t kFoslBtnn = 116;
constexpr size_t kFoacBtnn = 117;
constexpr size_t kButtonColours = 118; // BTN_COLIT: 3 x (selection, action)
constexpr size_t kButtonTable = 142;   // BTNIT
constexpr size_t kButtonBytes = 18;
static_assert(kVobuIsrc + 32 == kNsmlAglDsta);
static_assert(kNsmlAglDsta + size_t{4} * PCI_ANGLE_COUNT == kHliSs);
static_assert(kButtonColours + 3 * size_t{8} == kButtonTable);
static_assert(kButtonTable + kButtonBytes * PCI_BUTTON_COUNT == PCI_READ_SIZE,
              "the button table ends the bytes read");
} // namespace pci_at

// Within a button's 18 bytes.
namespace button_at {
constexpr size_t kX = 0;     // btn_coln, x_start, zero1, x_end
constexpr size_t kY = 3;     // auto_action_mode, y_start, zero2, y_end
constexpr size_t kLinks = 6; // up, down, left, right
constexpr size_t kCmd = 10;
static_assert(kCmd + COMMAND_DATA_SIZE == pci_at::kButtonBytes);
} // namespace button_at

using Pci = PacketBytes<PCI_READ_SIZE>;

void read_button(const Pci &r, size_t at, btni_t &b) {
  using pci_at::kButtonBytes; // the button's fields, within its 18 bytes
  static_assert(button_at::kLinks + 4 == button_at::kCmd && button_at::kCmd < kButtonBytes);
  const size_t x = at + button_at::kX, y = at + button_at::kY, links = at + button_at::kLinks;
  const uint8_t b0 = r.u8(x), b1 = r.u8(x + 1), b2 = r.u8(x + 2);
  b.btn_coln = static_cast<uint8_t>(b0 >> 6);
  b.x_start = static_cast<uint16_t>((b0 & 0x3F) << 4 | b1 >> 4);
  b.zero1 = static_cast<uint8_t>((b1 >> 2) & 3);
  b.x_end = static_cast<uint16_t>((b1 & 3) << 8 | b2);
  const uint8_t b3 = r.u8(y), b4 = r.u8(y + 1), b5 = r.u8(y + 2);
  b.auto_action_mode = static_cast<uint8_t>(b3 >> 6);
  b.y_start = static_cast<uint16_t>((b3 & 0x3F) << 4 | b4 >> 4);
  b.zero2 = static_cast<uint8_t>((b4 >> 2) & 3);
  b.y_end = static_cast<uint16_t>((b4 & 3) << 8 | b5);
  b.zero3 = static_cast<uint8_t>(r.u8(links) >> 6);
  b.up = static_cast<uint8_t>(r.u8(links) & 0x3F);
  b.zero4 = static_cast<uint8_t>(r.u8(links + 1) >> 6);
  b.down = static_cast<uint8_t>(r.u8(links + 1) & 0x3F);
  b.zero5 = static_cast<uint8_t>(r.u8(links + 2) >> 6);
  b.left = static_cast<uint8_t>(r.u8(links + 2) & 0x3F);
  b.zero6 = static_cast<uint8_t>(r.u8(links + 3) >> 6);
  b.right = static_cast<uint8_t>(r.u8(links + 3) & 0x3F);
  r.copy(at + button_at::kCmd, b.cmd.bytes, COMMAND_DATA_SIZE);
}

void decode(pci_t *pci, const Pci &r) {
  using namespace pci_at;
  pci_gi_t &gi = pci->pci_gi;
  gi.nv_pck_lbn = r.be32(kNvPckLbn);
  gi.vobu_cat = r.be16(kVobuCat);
  gi.zero1 = r.be16(kZero1);
  gi.vobu_uop_flags = ifo::decode_uop_flags(r.be32(kVobuUopFlags));
  gi.vobu_s_ptm = r.be32(kVobuSPtm);
  gi.vobu_e_ptm = r.be32(kVobuEPtm);
  gi.vobu_se_e_ptm = r.be32(kVobuSeEPtm);
  gi.e_eltm.hour = r.u8(kEEltm);
  gi.e_eltm.minute = r.u8(kEEltm + 1);
  gi.e_eltm.second = r.u8(kEEltm + 2);
  gi.e_eltm.frame_u = r.u8(kEEltm + 3);
  r.copy(kVobuIsrc, gi.vobu_isrc, sizeof gi.vobu_isrc);

  for (size_t a = 0; a < PCI_ANGLE_COUNT; ++a)
    pci->nsml_agli.nsml_agl_dsta[a] = r.be32(kNsmlAglDsta + 4 * a);

  hl_gi_t &hl = pci->hli.hl_gi;
  hl.hli_ss = r.be16(kHliSs);
  hl.hli_s_ptm = r.be32(kHliSPtm);
  hl.hli_e_ptm = r.be32(kHliEPtm);
  hl.btn_se_e_ptm = r.be32(kBtnSeEPtm);
  const uint8_t groups = r.u8(kButtonGroups);
  hl.zero1 = static_cast<uint8_t>(groups >> 6);
  hl.btngr_ns = static_cast<uint8_t>((groups >> 4) & 3);
  hl.zero2 = static_cast<uint8_t>((groups >> 3) & 1);
  hl.btngr1_dsp_ty = static_cast<uint8_t>(groups & 7);
  const uint8_t types = r.u8(kDisplayTypes);
  hl.zero3 = static_cast<uint8_t>(types >> 7);
  hl.btngr2_dsp_ty = static_cast<uint8_t>((types >> 4) & 7);
  hl.zero4 = static_cast<uint8_t>((types >> 3) & 1);
  hl.btngr3_dsp_ty = static_cast<uint8_t>(types & 7);
  hl.btn_ofn = r.u8(kBtnOfn);
  hl.btn_ns = r.u8(kBtnNs);
  hl.nsl_btn_ns = r.u8(kNslBtnNs);
  hl.zero5 = r.u8(kZero5);
  hl.fosl_btnn = r.u8(kFoslBtnn);
  hl.foac_btnn = r.u8(kFoacBtnn);

  for (size_t c = 0; c < 3; ++c) {
    pci->hli.btn_colit.btn_coli[c][0] = r.be32(kButtonColours + 8 * c);     // selection colour
    pci->hli.btn_colit.btn_coli[c][1] = r.be32(kButtonColours + 8 * c + 4); // action colour
  }
  for (size_t n = 0; n < PCI_BUTTON_COUNT; ++n)
    read_button(r, kButtonTable + kButtonBytes * n, pci->hli.btnit[n]);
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
  const zuru::nav::Pci bytes(buffer);
  zuru::nav::decode(pci, bytes);
  zuru::nav::check(pci);
}
