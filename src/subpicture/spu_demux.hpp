// SPDX-License-Identifier: MIT
// The sub-picture demultiplexer: the units of a title's sub-picture
// streams in playback order, whole, with their times on the title's
// timeline.
//
// The stream demultiplexer (demux/demux.hpp) hands out the packets of the
// chosen sub-streams of private stream 1 (0x20 + n), in playback order and
// with their PTS placed on the title's timeline; every other packet is
// left at its headers. Their fragments go to the assembler
// (spu/spu_assemble.hpp), and each unit it completes is read
// (spu/spu_unit.hpp). A unit's time is that of its first packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalog/model.hpp"
#include "demux/demux.hpp"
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
  bool has_time = false; // the first packet had a PTS the timeline places
  int64_t time = 0;      // 90 kHz ticks on the title's timeline
  uint64_t pts = 0;
  const uint8_t *data = nullptr;
  size_t size = 0;
  int damage = kSound;
  spu::Unit unit;
};

const char *damage_text(int damage);

class Demux {
public:
  // A status (reader::kOk, kNoMemory or a public NO_SUCH_* status); on kOk
  // *out is the demultiplexer. `streams`: bit n for sub-stream 0x20 + n
  // (0: every one).
  static int create(dvd_disc_t *disc, const catalog::Title &title, int angle,
                    const reader::Options &options, uint32_t streams, Demux **out);
  static void destroy(Demux *d);

  // 1 and *out, 0 at the end, or minus a status (repeated once failed).
  int next(const UnitEvent **out);

  uint64_t blocks_read() const { return packets_->reader().blocks_read(); }
  uint64_t estimated_blocks() const { return packets_->reader().estimated_blocks(); }
  uint64_t skipped_blocks() const { return packets_->reader().skipped_blocks(); }
  uint64_t orphans() const { return orphans_; }

  Demux(const Demux &) = delete;
  Demux &operator=(const Demux &) = delete;

private:
  explicit Demux(demux::Demuxer *packets) : packets_(packets) {}
  ~Demux();

  int take(const demux::Packet &p, const UnitEvent **out);
  int flush(const UnitEvent **out);
  // Fills event_ for a completed unit of the assembler.
  void complete_event();
  int cut_short_event(int stream, uint64_t pts, bool has_time, int64_t time);

  demux::Demuxer *packets_;
  spu::Assembler assembler_;
  bool has_time_[spu::kStreams] = {};
  int64_t start_time_[spu::kStreams] = {};

  bool queued_ = false; // a completed unit waits behind a cut-short event
  bool ended_ = false;
  int flush_ = 0; // at the end: the next stream to look at for an open unit
  int failed_ = 0;
  uint64_t orphans_ = 0;
  UnitEvent event_;
};

} // namespace zuru::subpicture
