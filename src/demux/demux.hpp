// SPDX-License-Identifier: MIT
// The elementary-stream demultiplexer: the PES packets of a title (or of a
// DVD-Audio track) in playback order, each with its time on the title's
// timeline, over the title reader.
//
// The reader hands out the title's blocks as a player plays them (cells in
// chain order, the chosen angle's units); each block is split into its
// packets (nav_read/pack_split.hpp), but for a pack of one video or MPEG
// audio packet of a stream not chosen, and the packets of the chosen
// streams are handed out one by one, their payload pointing into the demuxer's
// block buffer (valid until the next call).
//
// Time on the title's timeline, in 90 kHz ticks, of a packet with a PTS:
//
//   video   the cell's start in the title (the playing times of the cells
//           played before it, in playback order: a repeated or reordered
//           cell keeps its place) + the VOBU's elapsed time in the cell
//           + (PTS - the VOBU's vobu_s_ptm).
//           The elapsed time is the VOBU's vobu_s_ptm less that of the
//           first VOBU met in the cell (plus that one's DSI c_eltm); where
//           that goes backwards or strays more than a second from the
//           VOBU's own c_eltm (a timestamp discontinuity inside the cell),
//           the c_eltm is taken and measured from again. PTS jumps between
//           cells and VOBs thus leave the timeline whole.
//   audio   the track's start in its title + (PTS - the first PTS of the
//           track's blocks). Audio objects carry no navigation packs.
//
// A packet before the first navigation pack of its cell, or without a PTS,
// has no time. Differences of timestamps are taken modulo 2^32 (the width
// of vobu_s_ptm) or 2^33 (PTS), as signed values.
//
// Nothing is allocated per packet or per block: the demuxer owns one block
// buffer and its cells' timeline, sized at the open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/alloc.hpp"
#include "catalog/model.hpp"
#include "nav_read/pack_split.hpp"
#include "reader/reader.hpp"

namespace zuru::demux {

struct Packet {
  uint8_t stream_id = 0;
  uint8_t substream = 0; // private streams 1 and 2: the first payload byte
  uint8_t scrambling = 0;
  bool has_pts = false, has_dts = false;
  uint64_t pts = 0, dts = 0; // as in the packet, 33 bits
  bool has_time = false;
  int64_t time = 0;                 // the PTS on the title's timeline, 90 kHz ticks
  const uint8_t *payload = nullptr; // private streams: from the sub-stream byte
  size_t payload_size = 0;
  int32_t cell = -1; // index into the title's cells (catalogue order); -1 for tracks
  uint16_t title_set = 0;
  uint32_t block = 0; // of the title set's objects
};

struct OpenOptions {
  int angle = 1;
  int first_chapter = 0, last_chapter = 0; // 1-based, inclusive; 0 and 0: all
  reader::Options reader;                  // skipping and retries (nav_packs is ignored)
};

// Largest number of stream selections.
constexpr size_t kMaxSelections = 64;
// Blocks read at once at most (512 KiB: a cell is read in pieces of this size).
constexpr int32_t kBufferBlocks = 256;

class Demuxer {
public:
  // A status (reader::kOk, kNoMemory or a public NO_SUCH_* status); on kOk
  // *out is the demuxer, to release with destroy().
  static int open_title(dvd_disc_t *disc, const catalog::Title &title, const OpenOptions &o,
                        Demuxer **out);
  // Track `track` (1-based) of audio title `at` (0-based in the model).
  static int open_track(dvd_disc_t *disc, const catalog::Model &model, size_t at, int track,
                        const reader::Options &o, Demuxer **out);
  static void destroy(Demuxer *d);

  // Adds a stream to hand out: `stream_id`, and for private streams
  // `substream` (0-255), or any sub-stream (-1). With no selection every
  // packet is handed out. False when the list is full or a value is out
  // of range.
  bool select(int stream_id, int substream);
  void select_all() {
    selections_ = 0;
    for (uint64_t &w : chosen_ids_)
      w = 0;
  }

  // The next packet of the chosen streams into *out: 1, 0 at the end, or
  // minus the reader's status (after which every call returns it again).
  int next(Packet *out);

  const reader::Reader &reader() const { return *reader_; }

  Demuxer(const Demuxer &) = delete;
  Demuxer &operator=(const Demuxer &) = delete;

private:
  // Where each entry of the plan starts on the title's timeline, and the
  // catalogue cell it plays.
  struct EntryTime {
    int64_t start = 0;
    int32_t cell = -1;
  };
  struct Selection {
    uint8_t stream_id;
    int16_t substream; // -1: any
  };

  Demuxer() = default;
  ~Demuxer();
  static Demuxer *create();
  static int finish_open(dvd_disc_t *disc, reader::Plan &&plan, const reader::Options &o,
                         Demuxer *d, Demuxer **out);

  bool selected(const nav::PesPacket &p) const;
  bool unwanted(const uint8_t *block) const;
  int refill();
  void place_blocks(size_t count);
  void enter_block(size_t i);
  void place_entry(uint16_t title_set, uint32_t block);
  void take_vobu(const nav::NavPackets &nav, uint32_t at);
  void fill(const nav::PesPacket &p, Packet *out);

  reader::Reader *reader_ = nullptr;
  const reader::Plan *plan_ = nullptr; // the reader's
  EntryTime *times_ = nullptr;         // one per plan entry
  size_t entries_ = 0;
  bool audio_ = false;
  int64_t track_start_ = 0;

  AlignedBlocks buffer_;               // kBufferBlocks blocks
  size_t blocks_ = 0, next_block_ = 0; // blocks in the buffer, the next to split
  // Where the buffer's blocks lie (one title set per read).
  uint32_t places_[kBufferBlocks] = {};
  uint16_t places_set_ = 0;
  size_t skips_seen_ = 0; // of the reader's skipped ranges, those placed
  bool placed_any_ = false;
  uint16_t last_set_ = 0;
  uint32_t last_block_ = 0;

  nav::PackSplit split_;
  size_t next_packet_ = 0;
  uint16_t block_set_ = 0;
  uint32_t block_ = 0;

  // The entry being played and its VOBU.
  size_t entry_ = 0;
  bool entry_known_ = false;
  uint32_t entry_last_ = 0; // the last block met in it
  // The blocks after the last one met that lie in one stretch with it as
  // far as the disc says: up to stretch_last_ (the end of its VOBU, unit
  // and cell, or of the cell after a VOBU start without navigation pack).
  bool stretch_ = false;
  uint32_t stretch_last_ = 0;
  bool base_valid_ = false;
  int64_t base_elapsed_ = 0; // of the VOBU measured from, in the cell
  uint32_t base_ptm_ = 0;
  int64_t last_end_ = 0; // elapsed time at the end of the last VOBU
  bool vobu_valid_ = false;
  int64_t vobu_time_ = 0; // title time of the VOBU's vobu_s_ptm
  uint32_t vobu_ptm_ = 0;
  bool first_pts_known_ = false;
  uint64_t first_pts_ = 0;

  Selection selection_[kMaxSelections] = {};
  size_t selections_ = 0;
  uint64_t chosen_ids_[4] = {}; // bit n: some selection names stream id n
};

} // namespace zuru::demux
