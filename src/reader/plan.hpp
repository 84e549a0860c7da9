// SPDX-License-Identifier: MIT
// What a title reader plays: a list of stretches of one title set's
// objects, in playback order, with the angle already chosen.
//
// A title's cells come in playback order with every angle's cells (the
// cells of an angle block stand one after the other, the first for angle
// 1). select_cells keeps, of each angle block, the cell of the chosen
// angle, and every cell outside blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru::reader {

// A cell of a title as the information files give it.
struct CellRef {
  uint16_t title_set = 0;
  uint32_t first_sector = 0; // blocks from the start of the title set's objects
  uint32_t last_sector = 0;
  uint8_t block_mode = 0;   // 0 none, 1 first, 2 middle, 3 last cell of a block
  uint8_t block_type = 0;   // 1 angle block
  bool interleaved = false; // its VOBUs lie in interleaved units among others
  uint16_t vob_id = 0;      // 0: unknown
  uint8_t cell_id = 0;      // 0: unknown
};

// One stretch to read.
struct Entry {
  uint16_t title_set = 0;
  uint32_t first = 0; // first and last block, inclusive
  uint32_t last = 0;
  bool interleaved = false;
  uint16_t vob_id = 0;
  uint8_t cell_id = 0;
  uint8_t angles = 1;  // cells of its angle block sharing the span (1 outside blocks)
  uint8_t angle = 0;   // its place in the block, 1-based (0 outside blocks)
  bool to_end = false; // runs to the end of the title set's objects (last is a bound)
};

// An owned array of entries (through the allocation point).
class Plan {
public:
  Plan() = default;
  Plan(const Plan &) = delete;
  Plan &operator=(const Plan &) = delete;
  Plan(Plan &&o) noexcept;
  Plan &operator=(Plan &&o) noexcept;
  ~Plan();

  // False when memory runs out (the plan is unchanged).
  bool push(const Entry &e);
  size_t size() const { return size_; }
  const Entry &operator[](size_t i) const { return items_[i]; }
  Entry &at(size_t i) { return items_[i]; }

  bool audio = false; // stretches of audio objects (no navigation packs)

private:
  Entry *items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Appends to `out` the stretches that angle `angle` (1-based) plays of
// `cells`. A block with fewer cells than the angle plays its first cell,
// as players do. Cells whose last sector lies before the first are left
// out. False when memory runs out.
bool select_cells(const CellRef *cells, size_t count, int angle, Plan *out);

} // namespace zuru::reader
