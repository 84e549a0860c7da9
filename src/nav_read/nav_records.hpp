// SPDX-License-Identifier: MIT
// The PCI and DSI packets as record views (base/record_view.hpp): their
// layouts, stated once, for the decoders and for every reader that takes
// a field or two from a navigation pack (the title reader, the menu
// buttons, the demultiplexer). The meaning of each field is in the
// decoders' opening tables (nav_pci.cpp, nav_dsi.cpp); fields that are bit
// fields on disc are kept as their bytes here and split by the decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/record_view.hpp"
#include "nav_read/pack_split.hpp"
#include "zurudovoru/nav_types.h"

namespace zuru::nav::on_disc {

// A playing time: BCD hour, minute, second, then the rate bits and BCD
// frames.
struct Time {
  uint8_t hour, minute, second, frame_u;
};
static_assert(sizeof(Time) == 4);

// ---- PCI ----------------------------------------------------------------

struct PciGi {
  Be32 nv_pck_lbn;
  Be16 vobu_cat;
  Be16 zero1;
  Be32 vobu_uop_flags;
  Be32 vobu_s_ptm;
  Be32 vobu_e_ptm;
  Be32 vobu_se_e_ptm;
  Time e_eltm;
  uint8_t vobu_isrc[32];
};
static_assert(offsetof(PciGi, vobu_s_ptm) == 12 && offsetof(PciGi, e_eltm) == 24);
static_assert(sizeof(PciGi) == 60);

struct HlGi {
  Be16 hli_ss;
  Be32 hli_s_ptm;
  Be32 hli_e_ptm;
  Be32 btn_se_e_ptm;
  uint8_t groups;        // bits 7-6 zero1, 5-4 btngr_ns, 3 zero2, 2-0 btngr1_dsp_ty
  uint8_t display_types; // bit 7 zero3, 6-4 btngr2_dsp_ty, 3 zero4, 2-0 btngr3_dsp_ty
  uint8_t btn_ofn;
  uint8_t btn_ns;
  uint8_t nsl_btn_ns;
  uint8_t zero5;
  uint8_t fosl_btnn;
  uint8_t foac_btnn;
};
static_assert(offsetof(HlGi, groups) == 14 && sizeof(HlGi) == 22);

struct ButtonColours {
  Be32 selection;
  Be32 action;
};

struct Button {
  uint8_t x[3];     // bits 23-22 btn_coln, 21-12 x_start, 11-10 zero1, 9-0 x_end
  uint8_t y[3];     // bits 23-22 auto_action_mode, 21-12 y_start, 11-10 zero2, 9-0 y_end
  uint8_t links[4]; // per byte: bits 7-6 reserved, 5-0 up, down, left, right
  uint8_t cmd[COMMAND_DATA_SIZE];
};
static_assert(offsetof(Button, cmd) == 10 && sizeof(Button) == 18);

struct Pci {
  PciGi gi;
  Be32 nsml_agl_dsta[PCI_ANGLE_COUNT];
  HlGi hl_gi;
  ButtonColours btn_coli[3];
  Button btnit[PCI_BUTTON_COUNT];
};
static_assert(offsetof(Pci, nsml_agl_dsta) == 60);
static_assert(offsetof(Pci, hl_gi) == 96);
static_assert(offsetof(Pci, btn_coli) == 118);
static_assert(offsetof(Pci, btnit) == 142);
static_assert(sizeof(Pci) == PCI_READ_SIZE, "the button table ends the bytes read");

// ---- DSI ----------------------------------------------------------------

struct DsiGi {
  Be32 nv_pck_scr;
  Be32 nv_pck_lbn;
  Be32 vobu_ea;
  Be32 vobu_1stref_ea;
  Be32 vobu_2ndref_ea;
  Be32 vobu_3rdref_ea;
  Be16 vobu_vob_idn;
  uint8_t zero1;
  uint8_t vobu_c_idn;
  Time c_eltm;
};
static_assert(offsetof(DsiGi, vobu_vob_idn) == 24 && offsetof(DsiGi, c_eltm) == 28);
static_assert(sizeof(DsiGi) == 32);

struct AudioGap {
  Be32 stop_ptm1, stop_ptm2, gap_len1, gap_len2;
};

struct SmlPbi {
  Be16 category; // bit 15 preunit, 14 interleaved unit, 13 unit start, 12 unit end
  Be32 ilvu_ea;
  Be32 nxt_ilvu_sa;
  Be16 nxt_ilvu_size;
  Be32 vob_v_s_s_ptm;
  Be32 vob_v_e_e_ptm;
  AudioGap audio_gap[8];
};
static_assert(offsetof(SmlPbi, audio_gap) == 52 - 32 && sizeof(SmlPbi) == 180 - 32);

struct SmlAgl {
  Be32 address;
  Be16 size;
};

struct VobuSri {
  Be32 next_video;
  Be32 fwd_vobu[DSI_VOBU_STEPS]; // 120 s ahead ... 0.5 s ahead
  Be32 next_vobu;
  Be32 prev_vobu;
  Be32 bwd_vobu[DSI_VOBU_STEPS]; // 0.5 s back ... 120 s back
  Be32 prev_video;
};
static_assert(offsetof(VobuSri, next_vobu) == 314 - 234 && sizeof(VobuSri) == 402 - 234);

struct Synci {
  Be16 audio_sync[8];
  Be32 subp_sync[32];
};

struct Dsi {
  DsiGi gi;
  SmlPbi sml_pbi;
  SmlAgl sml_agli[9];
  VobuSri vobu_sri;
  Synci synci;
};
static_assert(offsetof(Dsi, sml_pbi) == 32);
static_assert(offsetof(Dsi, sml_agli) == 180);
static_assert(offsetof(Dsi, vobu_sri) == 234);
static_assert(offsetof(Dsi, synci) == 402);
static_assert(sizeof(Dsi) == DSI_READ_SIZE, "the sync table ends the bytes read");

// The packets of a navigation pack found by split_nav_pack, which holds
// both whole; null for packets that are not.
inline const Pci *pci_of(const NavPackets &n) { return view_of<Pci>(n.pci, n.pci_size); }
inline const Dsi *dsi_of(const NavPackets &n) { return view_of<Dsi>(n.dsi, n.dsi_size); }

} // namespace zuru::nav::on_disc
