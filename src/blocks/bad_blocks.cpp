// SPDX-License-Identifier: MIT
#include "blocks/bad_blocks.hpp"

#include <cstring>

#include "base/alloc.hpp"

namespace zuru {

namespace {

// Keeps a device's record of unreadable blocks as a sorted array of inclusive key ranges. Queries
// find their place by binary search on the ranges' last keys and walk or clip from there. A change
// finds the stretch of ranges it overlaps or touches, works out at most three pieces to stand in
// their place, makes room, and only then splices them in. That splice keeps the order and merging
// the searches rely on. The record is created by the first change that stores a state, and a reset
// empties it but keeps its memory.
struct BadRange {
  uint64_t first;
  uint64_t last; // inclusive
  BadState state;
};

} // namespace

// Ranges sorted by first key, never overlapping; neighbours that touch
// have different states (they are merged otherwise).
struct bad_blocks_t {
  BadRange *ranges;
  size_t count;
  size_t capacity;
};

namespace {

// Index of the first range whose last key is >= key.
size_t first_ending_at_or_after(const bad_blocks_t *r, uint64_t key) {
  // Works because ranges that are sorted and disjoint have ascending last keys too. With ranges
  // 5-9 and 20-30, key 9 gives 0, key 10 gives 1 and key 31 gives 2, the count, so callers must
  // check for that before indexing.
  size_t lo = 0, hi = r->count;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (r->ranges[mid].last < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool reserve(bad_blocks_t *r, size_t n) {
  if (n > kMaxBadRanges)
    return false;
  if (n <= r->capacity)
    return true;
  // Doubling keeps repeated single insertions cheap: a ninth range takes the capacity from 8 to
  // 16. The cap cannot fall below n, which was checked against it above.
  size_t grown = r->capacity == 0 ? 8 : r->capacity * 2;
  if (grown < n)
    grown = n;
  if (grown > kMaxBadRanges)
    grown = kMaxBadRanges;
  auto *ranges = static_cast<BadRange *>(mem_realloc(r->ranges, grown * sizeof(BadRange)));
  if (ranges == nullptr)
    return false;
  if (r->ranges == nullptr)
    mark_kept(ranges);
  r->ranges = ranges;
  r->capacity = grown;
  return true;
}

} // namespace

uint64_t bad_blocks_find(const dvd_disc_t *disc, uint64_t first, uint64_t count, BadState *state) {
  *state = BadState::none;
  if (disc == nullptr || disc->device == nullptr || count == 0)
    return UINT64_MAX;
  const bad_blocks_t *r = disc->device->bad_blocks;
  if (r == nullptr || r->count == 0)
    return UINT64_MAX;
  const size_t i = first_ending_at_or_after(r, first);
  // The last key asked for, inclusive: first 10 and count 5 give 14. A request running past the
  // largest key is cut there, since a wrapped sum would end before it began.
  const uint64_t last = count - 1 > UINT64_MAX - first ? UINT64_MAX : first + (count - 1);
  if (i == r->count || r->ranges[i].first > last)
    return UINT64_MAX;
  *state = r->ranges[i].state;
  // A range may begin before the request, so the answer is never below first: asking from 10 gives
  // 10 for a range 5-20 and 12 for a range 12-20.
  return r->ranges[i].first > first ? r->ranges[i].first : first;
}

namespace {

// What replaces the ranges that overlap or touch [first, last] (`a` the
// first of them, `b` the last, both null when there are none): the outer
// part of each that keeps its own state, and the new range, which takes
// in a neighbour of the same state. At most three pieces, in key order.
size_t replacement(const BadRange *a, const BadRange *b, uint64_t first, uint64_t last,
                   BadState state, BadRange pieces[3]) {
  const bool keep = state != BadState::none;
  size_t n = 0;
  uint64_t from = first, to = last;
  // With 10-20 failed, setting 14-15 missing makes a and b the same range and yields 10-13 failed,
  // 14-15 missing, 16-20 failed. Setting 14-15 failed yields 10-20 alone, and setting it to none
  // leaves the two outer parts.
  if (a != nullptr && a->first < first) {
    if (keep && a->state == state)
      from = a->first;
    else
      pieces[n++] = {a->first, a->last < first ? a->last : first - 1, a->state};
  }
  BadRange tail{};
  bool has_tail = false;
  if (b != nullptr && last != UINT64_MAX && b->last > last) {
    if (keep && b->state == state) {
      to = b->last;
    } else {
      // When b merely touches the new range it is kept whole; otherwise it is cut to start just
      // after last.
      tail = {b->first > last ? b->first : last + 1, b->last, b->state};
      has_tail = true;
    }
  }
  if (keep)
    pieces[n++] = {from, to, state};
  if (has_tail)
    pieces[n++] = tail;
  return n;
}

bad_blocks_t *record_of(dvd_disc_t *disc, bool create) {
  dvd_device_t *dev = disc->device;
  if (dev->bad_blocks == nullptr && create) {
    dev->bad_blocks = alloc_zeroed<bad_blocks_t>();
    if (dev->bad_blocks != nullptr)
      mark_kept(dev->bad_blocks);
  }
  return dev->bad_blocks;
}

} // namespace

bool bad_blocks_set(dvd_disc_t *disc, uint64_t first, uint64_t last, BadState state) {
  if (disc == nullptr || disc->device == nullptr || last < first)
    return false;
  bad_blocks_t *r = record_of(disc, state != BadState::none);
  if (r == nullptr)
    return state == BadState::none; // nothing to forget, or no memory
  // The ranges [lo, hi) overlap or touch [first, last].
  const size_t lo = first_ending_at_or_after(r, first > 0 ? first - 1 : 0);
  // Searching from first - 1 brings in a range that ends right before first, so that setting 21-25
  // can join an existing 10-20 of the same state.
  size_t hi = lo;
  while (hi < r->count && (last == UINT64_MAX || r->ranges[hi].first <= last + 1))
    ++hi;
  BadRange pieces[3];
  const size_t n = replacement(lo < hi ? &r->ranges[lo] : nullptr,
                               lo < hi ? &r->ranges[hi - 1] : nullptr, first, last, state, pieces);
  const size_t replaced = hi - lo;
  // Room is made before anything moves, so a refusal leaves the ranges as they were. The pieces
  // are copies, so they survive the array being moved.
  if (n > replaced && !reserve(r, r->count + (n - replaced)))
    return false;
  // The ranges behind the gap move first, or the pieces could overwrite them; source and
  // destination may overlap.
  std::memmove(r->ranges + lo + n, r->ranges + hi, (r->count - hi) * sizeof(BadRange));
  std::memcpy(r->ranges + lo, pieces, n * sizeof(BadRange));
  r->count = r->count - replaced + n;
  return true;
}

void bad_blocks_reset(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->bad_blocks == nullptr)
    return;
  disc->device->bad_blocks->count = 0;
}

size_t bad_blocks_ranges(const dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->bad_blocks == nullptr)
    return 0;
  return disc->device->bad_blocks->count;
}

bool bad_blocks_range(const dvd_disc_t *disc, size_t i, uint64_t *first, uint64_t *last,
                      BadState *state) {
  if (i >= bad_blocks_ranges(disc))
    return false;
  const BadRange &r = disc->device->bad_blocks->ranges[i];
  *first = r.first;
  *last = r.last;
  *state = r.state;
  return true;
}

uint64_t bad_blocks_count(const dvd_disc_t *disc, uint64_t first, uint64_t count) {
  // A nonzero range count also proves that disc, device and record exist, which the next line
  // depends on.
  if (count == 0 || bad_blocks_ranges(disc) == 0)
    return 0;
  const bad_blocks_t *r = disc->device->bad_blocks;
  const uint64_t last = count - 1 > UINT64_MAX - first ? UINT64_MAX : first + (count - 1);
  uint64_t n = 0;
  for (size_t i = first_ending_at_or_after(r, first); i < r->count && r->ranges[i].first <= last;
       ++i) {
    const uint64_t a = r->ranges[i].first > first ? r->ranges[i].first : first;
    const uint64_t b = r->ranges[i].last < last ? r->ranges[i].last : last;
    // Cannot wrap: the clipped parts are disjoint and lie within the request, so their sum is at
    // most count.
    n += b - a + 1;
  }
  return n;
}

void bad_blocks_free(bad_blocks_t *record) {
  if (record == nullptr)
    return;
  unmark_kept(record->ranges);
  mem_free(record->ranges);
  unmark_kept(record);
  mem_free(record);
}

} // namespace zuru
