// SPDX-License-Identifier: MIT
// The sub-picture demultiplexer: the units of a title's sub-picture
// streams in playback order, whole, with their times on the title's
// timeline.
//
// It reads the title through the title reader (reader/reader.hpp) in runs
// of kReadBlocks blocks, splits each pack into its packets
// (nav_read/pack_split.hpp) and passes the fragments of the chosen
// sub-streams of private stream 1 to the assembler (spu/spu_assemble.hpp);
// every other packet is left at its headers.
//
// The timeline: each VOBU's navigation pack gives the presentation times
// of its start and end; the title's clock runs through the VOBUs as they
// are played (the sum of the durations of the VOBUs before), so that a
// jump of the PTS between cells, a cell played twice or cells played out
// of disc order leave it continuous. A unit's time is that clock at its
// VOBU's start plus its PTS's distance from the VOBU's start time (taken
// modulo 2^33, signed).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/alloc.hpp"
#include "nav_read/pack_split.hpp"
#include "reader/reader.hpp"
#include "spu/spu_assemble.hpp"
#include "spu/spu_unit.hpp"

namespace zuru::subpicture {

// The public damage codes (zurudovoru_spu_damage_t).
enum PublicDamage : int {
  kSound = 0,
  kCutShort = 1,
  kTruncated = 2,
  kBadSize = 3,
  kControlOffset = 4,
  kSequencePastEnd = 5,
  kLoop = 6,
  kTooManySequences = 7,
};

struct UnitEvent {
  int stream = 0;
  int64_t time = 0; // 90 kHz ticks on the title's timeline
  uint64_t pts = 0;
  const uint8_t *data = nullptr;
  size_t size = 0;
  int damage = kSound;
  spu::Unit unit;
};

const char *damage_text(int damage);

class Demux {
public:
  static constexpr int32_t kReadBlocks = 128;

  // Null when memory runs out. `streams`: bit n for sub-stream 0x20 + n.
  static Demux *create(dvd_disc_t *disc, reader::Plan &&plan, const reader::Options &options,
                       uint32_t streams);
  static void destroy(Demux *d);

  // 1 and *out, 0 at the end, or minus a status (repeated once failed).
  int next(const UnitEvent **out);

  uint64_t blocks_read() const { return reader_->blocks_read(); }
  uint64_t estimated_blocks() const { return reader_->estimated_blocks(); }
  uint64_t skipped_blocks() const { return reader_->skipped_blocks(); }
  uint64_t orphans() const { return orphans_; }

  Demux(const Demux &) = delete;
  Demux &operator=(const Demux &) = delete;

private:
  Demux(reader::Reader *reader, uint32_t streams) : reader_(reader), streams_(streams) {}
  ~Demux();

  // Moves to the next packet; false at the end or on failure (failed_).
  bool next_packet(const nav::PesPacket **p);
  void timeline(const uint8_t *block);
  int64_t time_of(uint64_t pts);
  // Fills event_ for a completed unit of the assembler.
  void complete_event();
  int cut_short_event(int stream, uint64_t pts, int64_t time);

  reader::Reader *reader_;
  uint32_t streams_;
  AlignedBlocks buffer_;
  int32_t have_ = 0, at_ = 0;
  const uint8_t *block_ = nullptr;
  nav::PackSplit split_;
  size_t packet_ = 0;
  spu::Assembler assembler_;
  int64_t start_time_[spu::kStreams] = {};

  bool have_vobu_ = false;
  uint64_t vobu_start_ = 0, vobu_end_ = 0;
  int64_t elapsed_ = 0;

  bool queued_ = false; // a completed unit waits behind a cut-short event
  bool ended_ = false;
  int flush_ = 0; // at the end: the next stream to look at for an open unit
  int failed_ = 0;
  uint64_t orphans_ = 0;
  UnitEvent event_;
};

} // namespace zuru::subpicture
