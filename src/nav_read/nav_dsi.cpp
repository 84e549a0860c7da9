// SPDX-License-Identifier: MIT
// DSI, the data search information of a navigation pack.
//
// The caller passes the first data byte of the DSI packet (the byte after
// the sub-stream number 0x01 of private stream 2). We read its first 546
// bytes. Big-endian; addresses count 2048-byte blocks, times run on the
// 90 kHz presentation clock.
//
//   offset  size  field
//   DSI_GI (general information)
//        0     4  nv_pck_scr      system clock reference of this pack
//        4     4  nv_pck_lbn      block number of this navigation pack
//        8     4  vobu_ea         end address of the VOBU, from this pack
//       12     4  vobu_1stref_ea  end of the first reference picture
//       16     4  vobu_2ndref_ea  end of the second reference picture
//       20     4  vobu_3rdref_ea  end of the third reference picture
//       24     2  vobu_vob_idn    VOB number
//       26     1  zero1           reserved
//       27     1  vobu_c_idn      cell number
//       28     4  c_eltm          elapsed time in the cell (BCD h, m, s,
//                                 frame byte)
//   SML_PBI (seamless playback information)
//       32     2  category        bit 15 preunit, 14 interleaved unit,
//                                 13 unit start, 12 unit end
//       34     4  ilvu_ea         end address of the ILVU
//       38     4  nxt_ilvu_sa     start address of the next ILVU
//       42     2  nxt_ilvu_size   size of the next ILVU
//       44     4  vob_v_s_s_ptm   video start time of the VOB
//       48     4  vob_v_e_e_ptm   video end time of the VOB
//       52   128  audio_gap       8 x (stop_ptm1, stop_ptm2, gap_len1,
//                                 gap_len2), 4 bytes each
//   SML_AGLI (seamless angle information)
//      180    54  angle           9 x (address 4, size 2), angle 1 to 9
//   VOBU_SRI (VOBU search information)
//      234     4  next_video      next VOBU with video
//      238    76  fwd_vobu        19 x 4: 120 s ahead ... 0.5 s ahead
//      314     4  next_vobu
//      318     4  prev_vobu
//      322    76  bwd_vobu        19 x 4: 0.5 s back ... 120 s back
//      398     4  prev_video      previous VOBU with video
//   SYNCI (synchronisation information)
//      402    16  audio_sync      8 x 2, per audio stream
//      418   128  subp_sync       32 x 4, per sub-picture stream
//
// Only the reserved byte 26 is checked. The addresses and times are kept
// as read: their meaning (relative or absolute, flag bits in the search
// pointers) is the player's business.
//
// Every field falls on a byte boundary; the 546 bytes are copied once
// through a Cursor and each field is taken from its offset.
#include <cstdlib>

#include "nav_read/nav_bytes.hpp"
#include "nav_read/nav_check.hpp"
#include "zurudovoru/nav_read.h"

namespace zuru::nav {
namespace {

using Dsi = PacketBytes<DSI_READ_SIZE>;

void decode(dsi_t *dsi, const Dsi &r) {
  dsi_gi_t &gi = dsi->dsi_gi;
  gi.nv_pck_scr = r.be32(0);
  gi.nv_pck_lbn = r.be32(4);
  gi.vobu_ea = r.be32(8);
  gi.vobu_1stref_ea = r.be32(12);
  gi.vobu_2ndref_ea = r.be32(16);
  gi.vobu_3rdref_ea = r.be32(20);
  gi.vobu_vob_idn = r.be16(24);
  gi.zero1 = r.u8(26);
  gi.vobu_c_idn = r.u8(27);
  gi.c_eltm.hour = r.u8(28);
  gi.c_eltm.minute = r.u8(29);
  gi.c_eltm.second = r.u8(30);
  gi.c_eltm.frame_u = r.u8(31);

  sml_pbi_t &pb = dsi->sml_pbi;
  pb.category = r.be16(32);
  pb.ilvu_ea = r.be32(34);
  pb.nxt_ilvu_sa = r.be32(38);
  pb.nxt_ilvu_size = r.be16(42);
  pb.vob_v_s_s_ptm = r.be32(44);
  pb.vob_v_e_e_ptm = r.be32(48);
  for (size_t s = 0; s < 8; ++s) {
    audio_gap_t &g = pb.audio_gap[s];
    g.stop_ptm1 = r.be32(52 + 16 * s);
    g.stop_ptm2 = r.be32(56 + 16 * s);
    g.gap_len1 = r.be32(60 + 16 * s);
    g.gap_len2 = r.be32(64 + 16 * s);
  }

  for (size_t a = 0; a < 9; ++a) {
    dsi->sml_agli.angle[a].address = r.be32(180 + 6 * a);
    dsi->sml_agli.angle[a].size = r.be16(184 + 6 * a);
  }

  vobu_sri_t &sri = dsi->vobu_sri;
  sri.next_video = r.be32(234);
  for (size_t i = 0; i < DSI_VOBU_STEPS; ++i)
    sri.fwd_vobu[i] = r.be32(238 + 4 * i);
  sri.next_vobu = r.be32(314);
  sri.prev_vobu = r.be32(318);
  for (size_t i = 0; i < DSI_VOBU_STEPS; ++i)
    sri.bwd_vobu[i] = r.be32(322 + 4 * i);
  sri.prev_video = r.be32(398);

  for (size_t s = 0; s < 8; ++s)
    dsi->synci.audio_sync[s] = r.be16(402 + 2 * s);
  for (size_t s = 0; s < 32; ++s)
    dsi->synci.subp_sync[s] = r.be32(418 + 4 * s);
}

} // namespace
} // namespace zuru::nav

extern "C" ZURU_API void navRead_DSI(dsi_t *dsi, const uint8_t *buffer) {
  // A null buffer is a broken contract: end at once, without a message.
  if (buffer == nullptr)
    std::abort();
  const zuru::nav::Dsi bytes(buffer);
  zuru::nav::decode(dsi, bytes);
  NAV_CHECK(dsi->dsi_gi.zero1 == 0);
}
