// SPDX-License-Identifier: MIT
#include "reader/plan.hpp"

#include <utility>

#include "base/alloc.hpp"

namespace zuru::reader {

Plan::Plan(Plan &&o) noexcept
    : audio(o.audio), items_(std::exchange(o.items_, nullptr)), size_(std::exchange(o.size_, 0)),
      capacity_(std::exchange(o.capacity_, 0)) {}

Plan &Plan::operator=(Plan &&o) noexcept {
  if (this != &o) {
    mem_free(items_);
    items_ = std::exchange(o.items_, nullptr);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    audio = o.audio;
  }
  return *this;
}

Plan::~Plan() { mem_free(items_); }

bool Plan::push(const Entry &e) {
  if (size_ == capacity_) {
    size_t cap = capacity_ == 0 ? 16 : capacity_ * 2;
    if (cap > SIZE_MAX / sizeof(Entry))
      return false;
    void *p = mem_realloc(items_, cap * sizeof(Entry));
    if (p == nullptr)
      return false;
    items_ = static_cast<Entry *>(p);
    capacity_ = cap;
  }
  items_[size_++] = e;
  return true;
}

namespace {

Entry entry_of(const CellRef &c, uint8_t angles, uint8_t angle) {
  Entry e;
  e.title_set = c.title_set;
  e.first = c.first_sector;
  e.last = c.last_sector;
  e.interleaved = c.interleaved;
  e.vob_id = c.vob_id;
  e.cell_id = c.cell_id;
  e.angles = angles == 0 ? 1 : angles;
  e.angle = angle;
  return e;
}

bool in_angle_block(const CellRef &c) { return c.block_type == 1 && c.block_mode != 0; }

} // namespace

bool select_cells(const CellRef *cells, size_t count, int angle, Plan *out) {
  for (size_t i = 0; i < count;) {
    if (!in_angle_block(cells[i])) {
      if (cells[i].last_sector >= cells[i].first_sector && !out->push(entry_of(cells[i], 1, 0)))
        return false;
      ++i;
      continue;
    }
    // The block runs to its last cell (mode 3), or to the first cell that
    // starts another block or stands outside one.
    size_t end = i + 1;
    while (end < count && in_angle_block(cells[end]) && cells[end].block_mode != 1) {
      ++end;
      if (cells[end - 1].block_mode == 3)
        break;
    }
    size_t n = end - i;
    size_t pick =
        angle >= 1 && static_cast<size_t>(angle) <= n ? i + static_cast<size_t>(angle) - 1 : i;
    const CellRef &c = cells[pick];
    if (c.last_sector >= c.first_sector &&
        !out->push(entry_of(c, static_cast<uint8_t>(n > 9 ? 9 : n),
                            static_cast<uint8_t>(pick - i + 1 > 9 ? 9 : pick - i + 1))))
      return false;
    i = end;
  }
  return true;
}

} // namespace zuru::reader
