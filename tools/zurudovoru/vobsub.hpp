// SPDX-License-Identifier: MIT
// The VobSub pair: BASE.idx, a text index with the frame size, the
// palette and each stream's unit times and places, and BASE.sub, the
// units as MPEG-2 program stream packs.
//
// What readers of the pair rely on, and what we therefore write:
// - the idx's first line "# VobSub index file, v7 (do not modify this
//   line!)", header lines before the first stream, `palette:` as 16
//   RRGGBB values and `size:` as WxH;
// - per stream `id: LANG, index: N` then `timestamp: HH:MM:SS:mmm,
//   filepos: HEX` lines in increasing time, filepos the offset of the
//   pack that starts the unit;
// - each unit's packs one after the other: a reader takes a unit from its
//   filepos up to the first packet of another sub-stream;
// - streams numbered 0, 1, 2, ... in the order written, their packets
//   carrying sub-stream 0x20 + that number: some readers match packets by
//   the `index:` value and others by the stream's place in the idx, and
//   with this numbering both agree. The disc's own stream numbers are
//   named in a comment.
// - 2048-byte packs: a pack header, one private stream 1 packet with a
//   fragment of the unit (the first with the unit's PTS), then a padding
//   packet, or stuffing in the PES header when fewer than 6 bytes are left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace inspector {

// A colour-table entry (0x00YYCrCb) as 0x00RRGGBB: BT.601 with studio
// range, in 10-bit fixed point rounded to nearest and clamped, as the
// readers of VobSub files convert a disc's palette themselves (so that a
// palette copied from the disc and one converted by them agree exactly:
// 51 F0 5A is fe0000).
uint32_t vobsub_rgb(uint32_t ycrcb);

// 90 kHz ticks as HH:MM:SS:mmm, rounded to the nearest millisecond.
std::string vobsub_time(uint64_t ticks);

// The packs of one unit of output stream `index` (0-31) at `pts` (90 kHz),
// appended to `out`.
void vobsub_packs(std::vector<uint8_t> &out, int index, uint64_t pts, const uint8_t *unit,
                  size_t size);

struct VobSubEntry {
  uint64_t ticks = 0;   // on the title's timeline
  uint64_t filepos = 0; // of the unit's first pack in the sub file
};

struct VobSubTrack {
  std::string language; // two letters; anything else (or none) is written "und"
  int disc_stream = 0;  // the disc's sub-picture stream number (0x20 + n)
  std::string comment;  // a line of its own, e.g. "title 1, subpictures entry 2"
  std::vector<VobSubEntry> entries;
};

struct VobSubHeader {
  int width = 720, height = 576;
  uint32_t palette[16] = {}; // 0x00RRGGBB (vobsub_rgb of the title's entries)
  bool forced_only = false;
};

// The whole idx text.
std::string vobsub_idx(const VobSubHeader &header, const std::vector<VobSubTrack> &tracks);

} // namespace inspector
