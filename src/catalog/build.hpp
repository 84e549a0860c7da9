// SPDX-License-Identifier: MIT
// Internals shared by the steps that build the catalogue model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalog/model.hpp"
#include "zurudovoru/ifo_types.h"

namespace zuru::catalog {

// Bounds on what a hostile disc can make the model hold: a title plays at
// most 99 parts of a 255-cell chain; the whole model at most 131072 cell
// and menu entries, five times 99 such titles of 255 cells. Without the
// second bound a few hundred bytes of tables (many titles naming one
// title of 99 parts that each play a whole 255-cell chain) would ask for a
// model of millions of cells and a JSON document of hundreds of
// megabytes.
constexpr size_t kMaxTitleEntries = size_t{99} * 255;
constexpr size_t kMaxModelEntries = size_t{1} << 17;

struct Build {
  dvd_disc_t *disc = nullptr;
  Model *model = nullptr;
  size_t entries = 0;        // cell and menu entries held so far
  uint64_t c_adt_looked = 0; // cell address entries looked at (build_video.cpp)
};

// A playing time as frames at its rate code (0 frames at rate 0 when the
// code names no rate). Inline: every cell of every title passes here.
// The value of a time code byte read as two BCD digits (also for digits
// above 9, which a damaged time code may hold), looked up.
struct BcdTable {
  uint8_t value[256];
  constexpr BcdTable() : value() {
    for (unsigned v = 0; v < 256; ++v)
      value[v] = static_cast<uint8_t>((v >> 4) * 10 + (v & 15));
  }
};
inline constexpr BcdTable kBcd;

inline void dtime_frames(const dtime_t &t, uint64_t *frames, uint8_t *rate) {
  auto bcd = [](unsigned v) -> unsigned { return kBcd.value[v & 0xff]; };
  const unsigned code = (t.frame_u >> 6) & 3;
  const uint8_t r = code == 1 ? kRatePal : code == 3 ? kRateNtsc : kRateNone;
  const uint64_t seconds = (uint64_t{bcd(t.hour)} * 60 + bcd(t.minute)) * 60 + bcd(t.second);
  *rate = r;
  *frames = r == kRateNone ? 0 : seconds * r + bcd(t.frame_u & 0x3fu);
}

// Frames at one rate code as frames at another, rounded: a title whose
// cells mix 25 and 29.97 frames per second counts them all at its own rate
// (the title's durations and chapter starts, and the chapter files made
// for another angle than the first, add them up the same way).
inline uint64_t convert_frames(uint64_t frames, uint8_t from, uint8_t to) {
  if (from == to || from == kRateNone || to == kRateNone)
    return from == to ? frames : 0;
  // 25 -> 30000/1001: * 1200 / 1001; back: * 1001 / 1200, rounded.
  return from == kRatePal ? (frames * 1200 + 500) / 1001 : (frames * 1001 + 600) / 1200;
}

// Fills a title (number, title_set, title_in_set and angles set) from its
// title set's handle: parts, cells, streams, palette. False when memory
// runs out. angles_known: the title search table gave the angles.
bool fill_title(Build &b, Title &t, const ifo_info_t *vts, bool angles_known);

// Adds the menu domain of a manager (title_set 0) or title set handle.
bool add_menus(Build &b, const ifo_info_t *ifo, uint16_t title_set);

} // namespace zuru::catalog
