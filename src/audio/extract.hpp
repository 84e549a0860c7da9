// SPDX-License-Identifier: MIT
// One audio stream's packets, in playback order, turned into what a sound
// file holds: little-endian PCM for linear PCM streams, the elementary
// stream's own bytes for the others (AC-3, DTS, MPEG audio, MLP).
//
// Where a stream's data start in its packet (payload from the sub-stream
// id of private stream 1):
//
//   DVD-Video LPCM 0xA0-0xA7   after the 7 header bytes (lpcm.hpp)
//   AC-3 0x80-0x87, DTS 0x88-0x8F   after the id and the 3-byte audio header;
//                              the first frame at P + 3 + pointer
//   DVD-Audio LPCM 0xA0        after the private header (lpcm.hpp)
//   DVD-Audio MLP 0xA1         after a private header of the same framing as
//                              LPCM's: its length at P + 3, the data at
//                              P + 4 + length, the first access unit at
//                              P + 5 + pointer. (The id and the framing are
//                              not publicly documented; the major sync
//                              F8 72 6F BB four bytes into an access unit
//                              confirms them.)
//   MPEG audio 0xC0-0xC7       the whole PES payload (frames found by their
//                              own sync words)
//
// A stream starts at the first access unit of the first packet that has
// one: the bytes before it finish a frame that began before the title or
// track. Linear PCM from a damaged packet (a header that does not parse)
// is replaced by silence: the bytes lost from the last whole block up to
// the first access unit of the next good packet are whole blocks, so the
// silence has their length exactly, and decoding goes on there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lpcm/lpcm.hpp"

namespace zuru::audio {

enum class Coding : uint8_t { unknown, lpcm, ac3, dts, mpeg, mlp };

// The coding of a packet's stream: `stream_id` the PES stream, `substream`
// the first payload byte of private stream 1. DVD-Audio numbers its
// sub-streams apart from DVD-Video's, so the container decides.
Coding coding_of(lpcm::Container c, uint8_t stream_id, uint8_t substream);

enum class Fed : uint8_t {
  ok,             // the packet's data are out (maybe none yet)
  damaged,        // LPCM: the packet could not be read; silence will stand for it
  format_changed, // LPCM: the packet starts another format; nothing taken
  unsupported,    // LPCM: the stream's format is not decoded (see lpcm.hpp)
};

class Extractor {
public:
  void start(lpcm::Container c, Coding coding);
  Coding coding() const { return coding_; }
  // LPCM: true once the first good packet gave the format.
  bool has_format() const { return up_.started(); }
  const lpcm::Unpacker &unpacker() const { return up_; }
  // The LPCM status that made a packet damaged or unsupported.
  lpcm::Status last_status() const { return status_; }

  // The largest output of feed() for a payload of n bytes (per output; in
  // bytes for the raw codings): room for the silence of a lost stretch.
  size_t room(size_t n) const;

  // One packet of the stream: its payload (private stream 1: from the
  // sub-stream id) and PTS. LPCM periods go to out[0] (and out[1] when
  // the groups are split), raw bytes to out[0]; each of room(size)
  // bytes. `*produced` receives the periods (LPCM) or bytes (raw)
  // written, silence included.
  Fed feed(const uint8_t *payload, size_t size, bool has_pts, uint64_t pts, uint8_t *const out[2],
           size_t *produced);
  // After format_changed: begin the new format with the same packet.
  void restart();

  // Packets found damaged, and the sample periods of silence written for
  // them.
  uint64_t damaged_packets() const { return damaged_; }
  uint64_t silent_periods() const { return silent_; }
  // PTS (90 kHz) of the first period or byte handed out; false while
  // unknown (no packet with a PTS and an access unit yet).
  bool first_pts(uint64_t *pts) const;
  // Sample periods (LPCM) or bytes handed out.
  uint64_t produced() const { return produced_; }

private:
  Fed feed_lpcm(const uint8_t *payload, size_t size, bool has_pts, uint64_t pts,
                uint8_t *const out[2], size_t *produced);
  Fed feed_raw(const uint8_t *payload, size_t size, bool has_pts, uint64_t pts, uint8_t *out,
               size_t *produced);
  void lose(size_t bytes, uint8_t *dst[2], size_t *produced);
  Fed damage(lpcm::Status s, size_t size, uint8_t *dst[2], size_t *produced);
  size_t resync(const lpcm::Header &h, size_t size, uint8_t *dst[2], size_t *produced);

  lpcm::Container container_ = lpcm::Container::video;
  Coding coding_ = Coding::unknown;
  lpcm::Unpacker up_;
  lpcm::Status status_ = lpcm::Status::ok;
  bool synced_ = false; // at a block start (after the first access unit)
  size_t lost_ = 0;     // LPCM bytes lost since the last whole block
  size_t header_ = 0;   // header bytes of the last good packet
  bool has_first_ = false;
  uint64_t first_pts_ = 0;
  uint64_t produced_ = 0;
  uint64_t damaged_ = 0, silent_ = 0;
};

} // namespace zuru::audio
