// SPDX-License-Identifier: MIT
// The title reader: reads the blocks of a plan (plan.hpp) in playback
// order, following interleaved units through the navigation packs, and
// skipping unreadable stretches when asked to.
//
// Reads go straight into the caller's buffer, in runs as long as the
// buffer and the stretch allow; nothing is allocated per block (only the
// list of skipped ranges grows, once per skip, and each title set's
// objects and VOBU map are opened once).
//
// With nav_packs on, only the first block of each VOBU (its navigation
// pack) is read and handed out: the pack's DSI gives the VOBU's end, and
// the next VOBU is read straight after it, in the same order and through
// the same units as a full read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/nav_pack.hpp"
#include "reader/plan.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_types.h"

namespace zuru::reader {

// Results of the reader (the values of the public status codes).
constexpr int kOk = 0;
constexpr int kIo = 3; // a block could not be read (error_block() tells which)
constexpr int kNoMemory = 4;
constexpr int kInvalid = 5;

constexpr int kMaxRetries = 16;

// What the options of every handle that reads a title (the title reader's,
// the demultiplexer's, the sub-picture reader's) accept: one rule each.
// Angles run from 1 to 9; chapters are 0-0 (every one) or first <= last,
// both from 1; retries from 0 to kMaxRetries.
constexpr bool valid_angle(int angle) { return angle >= 1 && angle <= 9; }
constexpr bool valid_chapters(int first, int last) {
  return first >= 0 && last >= 0 && (first == 0) == (last == 0) && first <= last;
}
constexpr bool valid_retries(int retries) { return retries >= 0 && retries <= kMaxRetries; }

struct Options {
  bool skip_errors = false; // skip unreadable stretches instead of stopping
  int retries = 0;          // further attempts at an unreadable block (0 to kMaxRetries)
  bool nav_packs = false;   // hand out only each VOBU's navigation pack
  bool one_run = false;     // a read hands out one run of consecutive blocks at most
};

// Where blocks handed out lie: `count` consecutive blocks of a title
// set's objects from `first`.
struct Run {
  uint16_t title_set = 0;
  uint32_t first = 0;
  uint32_t count = 0; // 0: nothing handed out yet
};

struct SkippedRange {
  uint16_t title_set = 0;
  uint32_t first = 0; // blocks of the title set's objects, inclusive
  uint32_t last = 0;
};

class Reader {
public:
  // A reader over `plan` on `disc` (which must outlive it). Null when
  // memory runs out.
  static Reader *create(dvd_disc_t *disc, Plan &&plan, const Options &options);
  static void destroy(Reader *r);

  // Reads up to `max_blocks` blocks into `buffer` (max_blocks * 2048
  // bytes). Returns the blocks read, 0 at the end, or minus a Status. A
  // read that fails after some blocks returns those first; the next call
  // returns the error.
  int32_t read(uint8_t *buffer, int32_t max_blocks);

  uint64_t blocks_read() const { return blocks_read_; }
  // Blocks the plan spans, counting of an interleaved angle cell its share
  // of the block's span (an estimate: units differ in size).
  uint64_t estimated_blocks() const { return estimate_; }
  size_t skipped_count() const { return skipped_size_; }
  const SkippedRange &skipped(size_t i) const { return skipped_[i]; }
  uint64_t skipped_blocks() const { return skipped_blocks_; }
  // The block whose read failed (with the title set), once read() failed.
  int64_t error_block() const { return error_block_; }
  uint16_t error_title_set() const { return error_set_; }
  // The last run of consecutive blocks that the last read() handing out
  // blocks ended with (of the blocks it returned, the last `count`).
  const Run &last_run() const { return last_run_; }
  const Plan &plan() const { return plan_; }

  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

private:
  Reader(dvd_disc_t *disc, Plan &&plan, const Options &options);
  ~Reader();

  bool start_entry();
  void finish_entry();
  // Reads `count` blocks at `at` into dst. Returns the blocks read (at
  // least 1), 0 when the block at `at` was skipped (the position moved), or
  // -1 when the read failed for good (failed_ set).
  int32_t read_blocks(uint32_t at, int32_t count, uint8_t *dst);
  int32_t fail_or_skip(uint32_t at);
  // Asks for block `at` alone until it has been asked for 1 + retries
  // times in all (`attempts` so far, `asked` when any of them reached the
  // medium), then gives it up: recorded on the disc as unreadable, and
  // skipped or failed.
  int32_t retry_block(uint32_t at, uint8_t *dst, int attempts, bool asked);
  int32_t skip_to_vobu(uint32_t at);
  // Records block `at` as skipped and moves past it; false when memory ran out.
  bool pass_block(uint32_t at);
  void finish_entry_or_unit();
  int32_t step_pack(uint8_t *dst);
  int32_t step_run(uint8_t *dst, int32_t room);
  bool load_map(uint16_t title_set);
  // First VOBU of the map that starts in (after, limit]; UINT32_MAX if none.
  uint32_t next_vobu(uint32_t after, uint32_t limit) const;
  bool record_skip(uint32_t first, uint32_t last);
  uint32_t next_unit(const NavInfo &nav, uint32_t at, uint32_t unit_last, uint16_t *size) const;
  void enter_next_unit();
  // The navigation pack just read into `block` at pos_; true when it is
  // part of the output.
  bool take_nav(const uint8_t *block);
  // The same for a pack already decoded.
  bool take_nav_info(const NavInfo &nav);
  // Nav-packs mode: reads the block at pos_, hands it out when it starts
  // a VOBU of the output, and moves to the next VOBU.
  int32_t step_nav(uint8_t *dst);
  // Nav-packs mode: the VOBU after block `at` when its end is not known
  // (no pack, or a pack giving no end): the next of the VOBU map within
  // the current run, else the next block.
  void resume_after(uint32_t at);
  // Counts `count` blocks at `at` as handed out by the current read().
  void hand_out(uint32_t at, uint32_t count);

  dvd_disc_t *disc_;
  Plan plan_;
  Options options_;

  size_t cur_ = 0; // entry being read
  bool started_ = false;
  uint32_t pos_ = 0;         // next block
  uint32_t run_last_ = 0;    // last block of the current run
  bool need_nav_ = false;    // the next block starts a VOBU whose pack is to be read
  bool verify_cell_ = false; // accept that VOBU only when it names the entry's cell
  bool scanning_ = false;    // after a skip: looking for the next navigation pack
  uint32_t next_unit_ = UINT32_MAX;
  uint16_t next_size_ = 0;          // blocks of that unit, 0 unknown
  uint32_t unit_last_ = UINT32_MAX; // last block of the unit being read, when known
  uint32_t careful_last_ = 0;       // single-block reads up to here after a failed run
  bool careful_ = false;
  bool stopped_short_ = false; // the last run read stopped short at stopped_at_
  uint16_t stopped_set_ = 0;
  uint32_t stopped_at_ = 0;

  dvd_file_t *file_ = nullptr;
  uint16_t file_set_ = 0;
  int64_t file_blocks_ = 0;
  ifo_info_t *map_ifo_ = nullptr;
  uint16_t map_set_ = 0;
  bool map_tried_ = false;

  SkippedRange *skipped_ = nullptr;
  size_t skipped_size_ = 0, skipped_cap_ = 0;
  uint64_t skipped_blocks_ = 0;
  uint64_t blocks_read_ = 0;
  Run last_run_;
  bool fresh_call_ = true; // nothing handed out yet by the current read()
  uint64_t estimate_ = 0;
  int failed_ = kOk;
  int64_t error_block_ = -1;
  uint16_t error_set_ = 0;
};

} // namespace zuru::reader
