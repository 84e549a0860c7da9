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
// Every field falls on a byte boundary: the 546 bytes are read in place
// through the record view of nav_read/nav_records.hpp, field by field in
// the order of the table.
#include <cstdlib>

#include "nav_read/nav_check.hpp"
#include "nav_read/nav_records.hpp"
#include "zurudovoru/nav_read.h"

namespace zuru::nav {
namespace {

dtime_t time_of(const on_disc::Time &t) { return dtime_t{t.hour, t.minute, t.second, t.frame_u}; }

void decode(dsi_t *dsi, const on_disc::Dsi &r) {
  const on_disc::DsiGi &g = r.gi;
  dsi_gi_t &gi = dsi->dsi_gi;
  gi.nv_pck_scr = g.nv_pck_scr.value();
  gi.nv_pck_lbn = g.nv_pck_lbn.value();
  gi.vobu_ea = g.vobu_ea.value();
  gi.vobu_1stref_ea = g.vobu_1stref_ea.value();
  gi.vobu_2ndref_ea = g.vobu_2ndref_ea.value();
  gi.vobu_3rdref_ea = g.vobu_3rdref_ea.value();
  gi.vobu_vob_idn = g.vobu_vob_idn.value();
  gi.zero1 = g.zero1;
  gi.vobu_c_idn = g.vobu_c_idn;
  gi.c_eltm = time_of(g.c_eltm);

  const on_disc::SmlPbi &p = r.sml_pbi;
  sml_pbi_t &pb = dsi->sml_pbi;
  pb.category = p.category.value();
  pb.ilvu_ea = p.ilvu_ea.value();
  pb.nxt_ilvu_sa = p.nxt_ilvu_sa.value();
  pb.nxt_ilvu_size = p.nxt_ilvu_size.value();
  pb.vob_v_s_s_ptm = p.vob_v_s_s_ptm.value();
  pb.vob_v_e_e_ptm = p.vob_v_e_e_ptm.value();
  for (size_t s = 0; s < 8; ++s) {
    audio_gap_t &gap = pb.audio_gap[s];
    gap.stop_ptm1 = p.audio_gap[s].stop_ptm1.value();
    gap.stop_ptm2 = p.audio_gap[s].stop_ptm2.value();
    gap.gap_len1 = p.audio_gap[s].gap_len1.value();
    gap.gap_len2 = p.audio_gap[s].gap_len2.value();
  }

  for (size_t a = 0; a < 9; ++a) {
    dsi->sml_agli.angle[a].address = r.sml_agli[a].address.value();
    dsi->sml_agli.angle[a].size = r.sml_agli[a].size.value();
  }

  const on_disc::VobuSri &v = r.vobu_sri;
  vobu_sri_t &sri = dsi->vobu_sri;
  sri.next_video = v.next_video.value();
  for (size_t i = 0; i < DSI_VOBU_STEPS; ++i)
    sri.fwd_vobu[i] = v.fwd_vobu[i].value();
  sri.next_vobu = v.next_vobu.value();
  sri.prev_vobu = v.prev_vobu.value();
  for (size_t i = 0; i < DSI_VOBU_STEPS; ++i)
    sri.bwd_vobu[i] = v.bwd_vobu[i].value();
  sri.prev_video = v.prev_video.value();

  for (size_t s = 0; s < 8; ++s)
    dsi->synci.audio_sync[s] = r.synci.audio_sync[s].value();
  for (size_t s = 0; s < 32; ++s)
    dsi->synci.subp_sync[s] = r.synci.subp_sync[s].value();
}

} // namespace
} // namespace zuru::nav

extern "C" ZURU_API void navRead_DSI(dsi_t *dsi, const uint8_t *buffer) {
  // A null buffer is a broken contract: end at once, without a message.
  if (buffer == nullptr)
    std::abort();
  // The caller's buffer holds the bytes the view covers.
  zuru::nav::decode(dsi, *zuru::view_of<zuru::nav::on_disc::Dsi>(buffer, DSI_READ_SIZE));
  NAV_CHECK(dsi->dsi_gi.zero1 == 0);
}
