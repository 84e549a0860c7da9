// SPDX-License-Identifier: MIT
// The few navigation fields a title reader follows, taken from the first
// block of a VOBU (its navigation pack).
//
// What a navigation pack is, the library says once (nav_read/pack_split.hpp).
// Addresses in its PCI and DSI are block counts relative to the pack itself.
#pragma once

#include <cstdint>

namespace zuru::reader {

// A relative address that names no block: the end of the cell.
constexpr uint32_t kEndOfCell = 0x7fffffff;

struct NavInfo {
  uint32_t vobu_ea = 0; // last block of the VOBU, relative
  uint16_t vob_idn = 0; // VOB and cell the VOBU belongs to
  uint8_t c_idn = 0;
  uint16_t category = 0;            // DSI_CATEGORY_* bits of the seamless playback data
  uint32_t ilvu_ea = 0;             // last block of the interleaved unit, relative
  uint32_t nxt_ilvu_sa = 0;         // first block of the next unit of this angle, relative
  uint16_t nxt_ilvu_size = 0;       // its size in blocks
  uint32_t sml_agl_address[9] = {}; // seamless angle change: angle a + 1's next unit
  uint16_t sml_agl_size[9] = {};
  uint32_t nsml_agl_dsta[9] = {}; // non-seamless angle change destinations (PCI)

  bool in_ilvu() const { return (category & 0x4000) != 0; }
};

// Decodes the navigation pack of a 2048-byte block; false when the block is
// not one.
bool read_nav_pack(const uint8_t *block, NavInfo *out);

} // namespace zuru::reader
