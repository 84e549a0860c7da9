// SPDX-License-Identifier: MIT
// Straight decoders of the fixed records that come in long runs: the
// user-operations word (program chains and PCI packets), cell playback
// records, and the big-endian 32-bit entries of time maps and VOBU maps.
//
// A run is bounds-checked once, through the cursor, for all its records;
// the fields are then split out of their bytes with shifts and masks,
// giving the same values as fetching them one by one with the bit reader
// (bit 7 of a byte is its most significant bit) at a fraction of the cost.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cursor.hpp"
#include "zurudovoru/ifo_types.h"

namespace zuru::ifo {

// Cell playback record, 24 bytes.
//   0   bits 7-6 block_mode, 5-4 block_type, 3 seamless_play,
//       2 interleaved, 1 stc_discontinuity, 0 seamless_angle
//   1   bit 7 zero_1, 6 still_vobus, 5 restricted, 4-0 cell_type
//   2   still_time
//   3   cell_cmd_nr
//   4   playback_time (4 bytes, kept as read)
//   8   first_sector, 12 first_ilvu_end_sector, 16 last_vobu_start_sector,
//   20  last_sector
namespace cell_playback_layout {
constexpr size_t kCategory = 0;
constexpr size_t kFlags = 1;
constexpr size_t kStillTime = 2;
constexpr size_t kCellCmdNr = 3;
constexpr size_t kPlaybackTime = 4;
constexpr size_t kFirstSector = 8;
constexpr size_t kFirstIlvuEndSector = 12;
constexpr size_t kLastVobuStartSector = 16;
constexpr size_t kLastSector = 20;
constexpr size_t kSize = 24;
static_assert(kLastSector + 4 == kSize, "the last sector ends the record");
} // namespace cell_playback_layout

inline uint32_t load_be32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// The user-operations word: 7 reserved bits, then 25 flags from bit 24
// down to bit 0.
inline uop_flags_t decode_uop_flags(uint32_t w) {
  uop_flags_t u{};
  u.zero = (w >> 25) & 0x7F;
  u.video_pres_mode_change = (w >> 24) & 1;
  u.karaoke_audio_pres_mode_change = (w >> 23) & 1;
  u.angle_change = (w >> 22) & 1;
  u.subpic_stream_change = (w >> 21) & 1;
  u.audio_stream_change = (w >> 20) & 1;
  u.pause_on = (w >> 19) & 1;
  u.still_off = (w >> 18) & 1;
  u.button_select_or_activate = (w >> 17) & 1;
  u.resume = (w >> 16) & 1;
  u.chapter_menu_call = (w >> 15) & 1;
  u.angle_menu_call = (w >> 14) & 1;
  u.audio_menu_call = (w >> 13) & 1;
  u.subpic_menu_call = (w >> 12) & 1;
  u.root_menu_call = (w >> 11) & 1;
  u.title_menu_call = (w >> 10) & 1;
  u.backward_scan = (w >> 9) & 1;
  u.forward_scan = (w >> 8) & 1;
  u.next_pg_search = (w >> 7) & 1;
  u.prev_or_top_pg_search = (w >> 6) & 1;
  u.time_or_chapter_search = (w >> 5) & 1;
  u.go_up = (w >> 4) & 1;
  u.stop = (w >> 3) & 1;
  u.title_play = (w >> 2) & 1;
  u.chapter_search_or_play = (w >> 1) & 1;
  u.title_or_time_play = w & 1;
  return u;
}

inline void decode_cell_playback_record(const uint8_t *p, cell_playback_t &cell) {
  namespace L = cell_playback_layout;
  const uint8_t category = p[L::kCategory];
  const uint8_t flags = p[L::kFlags];
  cell.block_mode = category >> 6;
  cell.block_type = (category >> 4) & 3;
  cell.seamless_play = (category >> 3) & 1;
  cell.interleaved = (category >> 2) & 1;
  cell.stc_discontinuity = (category >> 1) & 1;
  cell.seamless_angle = category & 1;
  cell.zero_1 = flags >> 7;
  cell.still_vobus = (flags >> 6) & 1;
  cell.restricted = (flags >> 5) & 1;
  cell.cell_type = flags & 0x1F;
  cell.still_time = p[L::kStillTime];
  cell.cell_cmd_nr = p[L::kCellCmdNr];
  cell.playback_time.hour = p[L::kPlaybackTime];
  cell.playback_time.minute = p[L::kPlaybackTime + 1];
  cell.playback_time.second = p[L::kPlaybackTime + 2];
  cell.playback_time.frame_u = p[L::kPlaybackTime + 3];
  cell.first_sector = load_be32(p + L::kFirstSector);
  cell.first_ilvu_end_sector = load_be32(p + L::kFirstIlvuEndSector);
  cell.last_vobu_start_sector = load_be32(p + L::kLastVobuStartSector);
  cell.last_sector = load_be32(p + L::kLastSector);
}

// Decodes n cell playback records from the cursor into out[0..n). False
// (and nothing decoded) when the cursor does not hold them all.
inline bool decode_cell_playback(Cursor &c, size_t n, cell_playback_t *out) {
  if (n > SIZE_MAX / cell_playback_layout::kSize)
    return false;
  const uint8_t *p = c.span(n * cell_playback_layout::kSize);
  if (p == nullptr)
    return false;
  for (size_t i = 0; i < n; ++i, p += cell_playback_layout::kSize)
    decode_cell_playback_record(p, out[i]);
  return true;
}

// Decodes n big-endian 32-bit words from the cursor into out[0..n) (which
// may be the very bytes the cursor reads: each word is loaded before it is
// stored). False (and nothing decoded) when the cursor does not hold them.
inline bool decode_be32_words(Cursor &c, size_t n, uint32_t *out) {
  if (n > SIZE_MAX / 4)
    return false;
  const uint8_t *p = c.span(n * 4);
  if (p == nullptr)
    return false;
  for (size_t i = 0; i < n; ++i, p += 4)
    out[i] = load_be32(p);
  return true;
}

} // namespace zuru::ifo
