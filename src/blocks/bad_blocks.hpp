// SPDX-License-Identifier: MIT
// The per-disc record of blocks known to be unreadable.
//
// A scratched disc costs a drive seconds for every attempt at a bad block,
// and the same block is met again and again: a cell that a title plays
// twice, a second title sharing it, the search for the next VOBU after a
// failure. Once a block has been given up (its first read and the retries
// allowed all failed) the record says so, and every later read of it fails
// at once without asking the drive, for as long as the disc stays open.
//
// A rescue map (a ddrescue mapfile given with zurudovoru_set_block_map)
// fills the record ahead: a block the map does not hold as read counts as
// one failed read already, without asking the drive. The title reader then
// asks the drive only as many more times as its retries allow.
//
// Keys are 64-bit block numbers: the absolute block of an image, or for a
// directory-tree disc the title reader's own (title set << 32 | block of
// the title set's objects). A disc is one or the other for its whole life.
//
// Memory is bounded: at most kMaxBadRanges ranges of consecutive keys.
// A block that no longer fits is simply not recorded (it is read again when
// met again: dearer, never wrong); a map with more ranges is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blocks/disc_internal.hpp"

namespace zuru {

// What the record holds about a block.
enum class BadState : uint8_t {
  none = 0,
  missing = 1, // the rescue map says it was not read: one failed read, the drive not asked yet
  failed = 2,  // given up: every attempt this disc handle allowed failed
};

constexpr size_t kMaxBadRanges = size_t{1} << 18;

struct bad_blocks_t;

// The first key of [first, first + count) that the record holds, with its
// state in *state; UINT64_MAX (state none) when it holds none of them.
uint64_t bad_blocks_find(const dvd_disc_t *disc, uint64_t first, uint64_t count, BadState *state);

// Sets the state of keys [first, last]: none forgets them. False when the
// record cannot hold the change (full, or memory ran out); it is then as
// it was.
bool bad_blocks_set(dvd_disc_t *disc, uint64_t first, uint64_t last, BadState state);

// Forgets every key (a new map replaces the old record).
void bad_blocks_reset(dvd_disc_t *disc);

// Ranges held, for tests and the map's summary.
size_t bad_blocks_ranges(const dvd_disc_t *disc);
// Range i (in key order); false past the last.
bool bad_blocks_range(const dvd_disc_t *disc, size_t i, uint64_t *first, uint64_t *last,
                      BadState *state);
// Keys of [first, first + count) the record holds, in any state.
uint64_t bad_blocks_count(const dvd_disc_t *disc, uint64_t first, uint64_t count);

// Releases a disc's record (at DVDClose).
void bad_blocks_free(bad_blocks_t *record);

} // namespace zuru
