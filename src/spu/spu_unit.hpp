// SPDX-License-Identifier: MIT
// The sub-picture unit: one subtitle (or menu highlight) picture of a
// sub-picture stream, as its decoder receives it once reassembled from the
// stream's packets.
//
// Layout (offsets from the unit's first byte, all big-endian):
//
//   0   size of the unit, these two bytes included
//   2   offset of the display control sequence table
//   ..  run-length coded pixel data of the two fields, reached through
//       the offsets of command 0x06
//   ..  the chain of display control sequences, each:
//         0  delay, in units of 1024 ticks of the 90 kHz clock
//         2  offset of the next sequence (the last names itself)
//         4  commands, each one byte and its arguments, up to 0xFF
//
// Only the header stands at a fixed place; everything else is reached by
// offsets a damaged or hostile unit may point anywhere. The reader walks
// the chain through a Cursor bounded by the bytes it was given (or the
// unit's own size, when smaller), so that no offset reaches outside them,
// refuses a chain that runs backwards (the only way to loop when every
// step must lead forwards) and stops after kMaxSequences sequences.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru::spu {

// The size field's ceiling; units above kDecoderBuffer would not fit a
// player's sub-picture buffer, but are read all the same.
constexpr size_t kMaxUnitSize = 65535;
constexpr size_t kDecoderBuffer = 53220;
constexpr int kMaxSequences = 64;
// One unit of a sequence's delay, in ticks of the 90 kHz clock.
constexpr uint32_t kDelayTicks = 1024;

// Commands of a display control sequence, as bits of Sequence::commands.
enum Command : uint16_t {
  kForcedStart = 1u << 0,  // 0x00: start of display, shown even with subtitles off
  kStart = 1u << 1,        // 0x01: start of display
  kStop = 1u << 2,         // 0x02: end of display
  kColour = 1u << 3,       // 0x03: colour-table entries of the four pixel values
  kContrast = 1u << 4,     // 0x04: their contrasts
  kArea = 1u << 5,         // 0x05: the display area
  kPixels = 1u << 6,       // 0x06: where the two fields' pixel data start
  kChangeColour = 1u << 7, // 0x07: colour and contrast changes by line (skipped)
  kUnknown = 1u << 8,      // a command of no known meaning: the sequence was left there
};

// What made a unit unreadable. The reader stops at the first such fault;
// what it had read before stays in the Unit.
enum class Damage : uint8_t {
  none = 0,
  truncated,          // fewer bytes than the 4-byte header, or than the size field says
  bad_size,           // a size field smaller than the header
  control_offset,     // the sequence table does not lie inside the unit
  sequence_past_end,  // a sequence's header or its commands run past the unit
  chain_backwards,    // a sequence names an earlier one as its next: a loop
  too_many_sequences, // more than kMaxSequences sequences
};

// A sentence fragment for a Damage, e.g. "its control sequences loop".
const char *damage_text(Damage d);

struct Sequence {
  uint16_t offset = 0; // from the unit's first byte
  uint16_t delay = 0;  // in units of kDelayTicks
  uint16_t next = 0;
  uint16_t commands = 0; // Command bits
};

struct Unit {
  uint16_t size = 0;           // the size field
  uint16_t control_offset = 0; // the sequence table's offset
  int sequence_count = 0;
  Sequence sequences[kMaxSequences];

  // The values the sequences set (each the last one set); `set` has the
  // Command bit of each that some sequence gave.
  uint16_t set = 0;
  uint8_t colour[4] = {};   // colour-table entry of pixel values 0 to 3
  uint8_t contrast[4] = {}; // 0 transparent to 15 opaque, of pixel values 0 to 3
  uint16_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  uint16_t field_offset[2] = {}; // top field (even lines), bottom field (odd lines)

  // The display: the first sequence that starts it (forced or not) and
  // the first that stops it after that; -1 when there is none.
  int start_sequence = -1;
  int stop_sequence = -1;
  bool forced = false; // some sequence starts the display as forced

  // Larger than kDecoderBuffer: read all the same (the size field allows
  // up to kMaxUnitSize), but a player's decoder may not take it whole.
  bool oversized = false;

  Damage damage = Damage::none;
  uint16_t damage_offset = 0; // where the reader found the fault

  bool ok() const { return damage == Damage::none; }
  // Delays of the display's start and stop in 90 kHz ticks from the
  // unit's time (its first packet's PTS); -1 when absent.
  int64_t start_ticks() const;
  int64_t stop_ticks() const;
  // The display area's size; 0 when no area was set or it is inverted.
  int width() const;
  int height() const;
};

// Reads the unit in data[0, size): the unit's own size field bounds it
// when smaller. Returns unit->ok(); a damaged unit keeps what was read
// before the fault and names the fault.
bool read_unit(const uint8_t *data, size_t size, Unit *unit);

// Faults of the pixel data, found when decoding it.
enum class PixelFault : uint8_t {
  none = 0,
  no_area,    // no display area, or an inverted one
  no_pixels,  // no pixel data offsets
  bad_offset, // a field's offset lies outside the unit
  overrun,    // a run passed the line's end (clamped there)
  short_data, // a field's data ended before its last line (the rest is 0)
  too_large,  // the bitmap would not fit the caller's buffer
};

const char *pixel_fault_text(PixelFault f);

// Decodes the two interlaced fields into `pixels`, one byte per pixel
// (the 2-bit values 0 to 3), width() × height() bytes row by row from the
// area's first line. `capacity` is the buffer's size. The first fault
// found is returned; the decoding goes on past an overrun or short data
// (a scanner counts them), and stops at the others.
PixelFault decode_pixels(const uint8_t *data, size_t size, const Unit &unit, uint8_t *pixels,
                         size_t capacity);

} // namespace zuru::spu
