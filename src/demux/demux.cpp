// SPDX-License-Identifier: MIT
// The demultiplexer (demux.hpp says what it hands out and how it times it).
//
// Reading: each read is to be one stretch of the disc, so that the
// reader's last run places every block of it. In a plain cell the VOBUs
// follow one another to the cell's end, so once a navigation pack was met
// the demuxer reads on to the cell's end (up to the buffer's size per
// read). In an interleaved block a stretch ends with the interleaved unit
// (the DSI's ilvu_ea), or outside units with the VOBU (vobu_ea). Where a
// stretch ends the demuxer reads one block, the next VOBU's navigation
// pack, which says where the next stretch ends. Where a VOBU start holds
// no navigation pack it reads on to the cell's end; on audio objects, as
// much as the buffer holds. When the reader skipped a damaged stretch
// during a read, the blocks before its last run are placed from the
// skipped ranges and the plan's entries (place_blocks).
//
// The cell: of the reader's plan, the entry that holds the block; the
// entry being played holds on while its blocks go forward, so that a cell
// played twice in a row becomes the next entry when its first block comes
// again.
//
// Of each navigation pack (through the record views of
// nav_read/nav_records.hpp): the PCI's vobu_s_ptm and vobu_e_ptm, the
// DSI's vobu_ea, c_eltm, category and ilvu_ea.
#include "demux/demux.hpp"

#include <new>
#include <utility>

#include "catalog/build.hpp"
#include "nav_read/nav_records.hpp"
#include "reader/catalog_plan.hpp"
#include "zurudovoru/disc.h"

namespace zuru::demux {

namespace {

constexpr uint16_t kInIlvu = 0x4000;       // DSI category: the VOBU lies in an interleaved unit
constexpr int64_t kStray = 90000;          // how far vobu_s_ptm may stray from c_eltm: a second
constexpr uint8_t kFirstMpegStream = 0xC0; // MPEG audio 0xC0-0xDF, video 0xE0-0xEF
constexpr uint8_t kLastMpegStream = 0xEF;

// 90 kHz ticks of one frame at a catalogue rate; 0 for no rate.
int64_t frame_ticks(uint8_t rate) {
  if (rate == catalog::kRatePal)
    return 3600;
  if (rate == catalog::kRateNtsc)
    return 3003; // 1001/30 ms
  return 0;
}

// a - b of two values of a 32-bit clock, as a signed number.
int64_t diff32(uint64_t a, uint64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a - b));
}

// a - b of two 33-bit timestamps, as a signed number.
int64_t diff33(uint64_t a, uint64_t b) {
  constexpr uint64_t kWrap = uint64_t{1} << 33;
  const uint64_t d = (a - b) & (kWrap - 1);
  return d >= kWrap / 2 ? static_cast<int64_t>(d) - static_cast<int64_t>(kWrap)
                        : static_cast<int64_t>(d);
}

// The DSI's c_eltm in ticks; -1 when its rate bits name no rate.
int64_t eltm_ticks(const nav::on_disc::Time &c_eltm) {
  const dtime_t t{c_eltm.hour, c_eltm.minute, c_eltm.second, c_eltm.frame_u};
  uint64_t frames = 0;
  uint8_t rate = catalog::kRateNone;
  catalog::dtime_frames(t, &frames, &rate);
  const int64_t per_frame = frame_ticks(rate);
  return per_frame == 0 ? -1 : static_cast<int64_t>(frames) * per_frame;
}

bool plays(const catalog::PlayCell &c, const reader::Entry &e) {
  return c.title_set == e.title_set && c.first_sector == e.first && c.last_sector == e.last &&
         c.vob_id == e.vob_id && c.cell_id == e.cell_id;
}

bool holds(const reader::Entry &e, uint16_t title_set, uint32_t block) {
  return e.title_set == title_set && block >= e.first && block <= e.last;
}

} // namespace

Demuxer *Demuxer::create() {
  void *p = mem_alloc(sizeof(Demuxer));
  return p != nullptr ? new (p) Demuxer : nullptr;
}

Demuxer::~Demuxer() {
  reader::Reader::destroy(reader_);
  mem_free(times_);
}

void Demuxer::destroy(Demuxer *d) {
  if (d == nullptr)
    return;
  d->~Demuxer();
  mem_free(d);
}

int Demuxer::finish_open(dvd_disc_t *disc, reader::Plan &&plan, const reader::Options &o,
                         Demuxer *d, Demuxer **out) {
  reader::Options ro = o;
  ro.nav_packs = false;
  d->reader_ = reader::Reader::create(disc, std::move(plan), ro);
  if (d->reader_ == nullptr || !d->buffer_.allocate(kBufferBlocks)) {
    destroy(d);
    return reader::kNoMemory;
  }
  d->plan_ = &d->reader_->plan();
  *out = d;
  return reader::kOk;
}

int Demuxer::open_title(dvd_disc_t *disc, const catalog::Title &title, const OpenOptions &o,
                        Demuxer **out) {
  *out = nullptr;
  reader::Plan plan;
  const int st = reader::plan_title(title, o.angle, o.first_chapter, o.last_chapter, &plan);
  if (st != reader::kOk)
    return st;
  Demuxer *d = create();
  if (d != nullptr)
    d->times_ = alloc_array<EntryTime>(plan.size());
  if (d == nullptr || d->times_ == nullptr) {
    destroy(d);
    return reader::kNoMemory;
  }
  d->entries_ = plan.size();
  // The plan starts at the first chapter's entry cell, and so does the
  // timeline (the catalogue's chapter start); a chapter that points at no
  // cell gives way to the next, as in the plan.
  size_t cell = 0;
  int64_t at = 0;
  if (o.first_chapter != 0) {
    for (int c = o.first_chapter; c <= o.last_chapter; ++c) {
      const catalog::Chapter &ch = title.chapters[static_cast<size_t>(c - 1)];
      if (ch.first_entry >= 0) {
        cell = static_cast<size_t>(ch.first_entry);
        at = static_cast<int64_t>(ch.start_frames) * frame_ticks(ch.rate);
        break;
      }
    }
  }
  // Each entry plays the next cell of the title that matches it (the plan
  // leaves out the other angles' cells and the empty ones).
  for (size_t k = 0; k < plan.size(); ++k) {
    while (cell < title.cells.size() && !plays(title.cells[cell], plan[k]))
      ++cell;
    d->times_[k].start = at;
    if (cell < title.cells.size()) {
      const catalog::PlayCell &c = title.cells[cell];
      d->times_[k].cell = static_cast<int32_t>(cell);
      at += static_cast<int64_t>(c.frames) * frame_ticks(c.rate);
      ++cell;
    }
  }
  return finish_open(disc, std::move(plan), o.reader, d, out);
}

int Demuxer::open_track(dvd_disc_t *disc, const catalog::Model &model, size_t at, int track,
                        const reader::Options &o, Demuxer **out) {
  *out = nullptr;
  reader::Plan plan;
  const int st = reader::plan_track(model, at, track, &plan);
  if (st != reader::kOk)
    return st;
  Demuxer *d = create();
  if (d == nullptr)
    return reader::kNoMemory;
  d->audio_ = true;
  d->track_start_ =
      static_cast<int64_t>(model.audio_titles[at].tracks[static_cast<size_t>(track - 1)].start_pts);
  return finish_open(disc, std::move(plan), o, d, out);
}

bool Demuxer::select(int stream_id, int substream) {
  if (selections_ == kMaxSelections || stream_id < 0xBC || stream_id > 0xFF || substream < -1 ||
      substream > 0xFF)
    return false;
  selection_[selections_++] =
      Selection{static_cast<uint8_t>(stream_id), static_cast<int16_t>(substream)};
  chosen_ids_[stream_id >> 6] |= uint64_t{1} << (stream_id & 63);
  return true;
}

bool Demuxer::selected(const nav::PesPacket &p) const {
  if (selections_ == 0)
    return true;
  for (size_t i = 0; i < selections_; ++i) {
    const Selection &s = selection_[i];
    if (s.stream_id == p.stream_id && (s.substream < 0 || s.substream == p.substream))
      return true;
  }
  return false;
}

// A pack that holds one video or MPEG audio packet of a stream not chosen
// (most packs of a title, when only sub-pictures or private stream 1
// audio are wanted) is left unsplit. It cannot be a navigation pack (that
// starts with the system header), and a packet that ends the pack leaves
// no room for another after it. On audio objects the packs are split
// until the first PTS is known, as any packet's may be the first.
bool Demuxer::unwanted(const uint8_t *block) const {
  uint8_t id = 0;
  if (selections_ == 0 || (audio_ && !first_pts_known_) || !nav::lone_packet(block, &id) ||
      id < kFirstMpegStream || id > kLastMpegStream)
    return false;
  if ((chosen_ids_[id >> 6] >> (id & 63) & 1) == 0)
    return true; // no selection names the stream
  nav::PesPacket p;
  p.stream_id = id; // these streams have no sub-stream byte
  return !selected(p);
}

int Demuxer::next(Packet *out) {
  for (;;) {
    while (next_packet_ < split_.count) {
      const nav::PesPacket &p = split_.packets[next_packet_++];
      if (selected(p)) {
        fill(p, out);
        return 1;
      }
    }
    if (next_block_ < blocks_) {
      enter_block(next_block_++);
      continue;
    }
    const int st = refill();
    if (st <= 0)
      return st;
  }
}

int Demuxer::refill() {
  // One block where a VOBU starts, else the rest of the stretch.
  int32_t want = audio_ ? kBufferBlocks : 1;
  if (!audio_ && stretch_ && stretch_last_ > last_block_) {
    const uint32_t left = stretch_last_ - last_block_;
    want = left < uint32_t{kBufferBlocks} ? static_cast<int32_t>(left) : kBufferBlocks;
  }
  const int32_t n = reader_->read(buffer_.data(), want);
  if (n <= 0)
    return n;
  blocks_ = static_cast<size_t>(n);
  next_block_ = 0;
  place_blocks(blocks_);
  return 1;
}

// The reader's last run places the read's last blocks. Those before it
// follow the block met before them, past the ranges the reader skipped
// during the read and from one plan entry's end to the next entry's start.
void Demuxer::place_blocks(size_t count) {
  const reader::Run &run = reader_->last_run();
  const size_t tail = run.count < count ? run.count : count;
  const size_t head = count - tail;
  for (size_t i = head; i < count; ++i)
    places_[i] = run.first + static_cast<uint32_t>(i - head);
  places_set_ = run.title_set;
  const size_t skips = reader_->skipped_count();
  size_t j = skips_seen_;
  skips_seen_ = skips;
  uint64_t at = uint64_t{last_block_} + 1;
  if (!placed_any_)
    at = plan_->size() > 0 ? (*plan_)[0].first : 0;
  size_t k = entry_;
  for (size_t i = 0; i < head; ++i) {
    for (bool moved = true; moved;) {
      moved = false;
      if (j < skips) {
        const reader::SkippedRange &r = reader_->skipped(j);
        if (at >= r.first && at <= r.last) {
          at = uint64_t{r.last} + 1;
          ++j;
          moved = true;
        }
      }
      if (!audio_ && entry_known_ && k + 1 < entries_ && at > (*plan_)[k].last) {
        at = (*plan_)[++k].first;
        moved = true;
      }
    }
    places_[i] = static_cast<uint32_t>(at++);
  }
}

void Demuxer::enter_block(size_t i) {
  const bool follows = placed_any_ && stretch_ && uint64_t{block_} + 1 <= stretch_last_;
  const uint32_t before = block_;
  block_set_ = places_set_;
  block_ = places_[i];
  last_set_ = block_set_;
  last_block_ = block_;
  placed_any_ = true;
  const uint8_t *b = buffer_.data() + i * DVD_BLOCK_LEN;
  next_packet_ = 0;
  if (unwanted(b))
    split_.count = 0; // its one packet would not be handed out
  else
    nav::split_pack(b, &split_); // no pack: no packets
  if (audio_) {
    for (size_t k = 0; k < split_.count && !first_pts_known_; ++k) {
      if (split_.packets[k].has_pts) {
        first_pts_known_ = true;
        first_pts_ = split_.packets[k].pts;
      }
    }
    return;
  }
  place_entry(block_set_, block_);
  nav::NavPackets nav;
  if (split_.count >= 2 && nav::nav_packets_of(b, split_, &nav)) {
    take_vobu(nav, block_);
  } else if (!follows || uint64_t{block_} != uint64_t{before} + 1) {
    // A VOBU start without its navigation pack: the reader reads on to
    // the end of the cell.
    stretch_ = entry_known_;
    stretch_last_ = entry_known_ ? (*plan_)[entry_].last : 0;
  }
}

void Demuxer::place_entry(uint16_t title_set, uint32_t block) {
  if (entry_known_ && holds((*plan_)[entry_], title_set, block) && block > entry_last_) {
    entry_last_ = block;
    return;
  }
  for (size_t j = entry_known_ ? entry_ + 1 : 0; j < entries_; ++j) {
    if (holds((*plan_)[j], title_set, block)) {
      entry_ = j;
      entry_known_ = true;
      entry_last_ = block;
      base_valid_ = false;
      vobu_valid_ = false;
      last_end_ = 0;
      return;
    }
  }
  entry_last_ = block;
}

void Demuxer::take_vobu(const nav::NavPackets &nav, uint32_t at) {
  const nav::on_disc::Pci *pci = nav::on_disc::pci_of(nav);
  const nav::on_disc::Dsi *dsi = nav::on_disc::dsi_of(nav);
  if (pci == nullptr || dsi == nullptr)
    return;
  const uint32_t s_ptm = pci->gi.vobu_s_ptm.value();
  const uint32_t e_ptm = pci->gi.vobu_e_ptm.value();
  const int64_t eltm = eltm_ticks(dsi->gi.c_eltm);
  // The stretch: in a plain cell its VOBUs follow one another to the
  // cell's end; in an interleaved block it ends with the unit (or, outside
  // units, the VOBU), and never after the cell.
  const bool plain = entry_known_ && !(*plan_)[entry_].interleaved;
  uint64_t last = plain ? UINT64_MAX : uint64_t{at} + dsi->gi.vobu_ea.value();
  if (!plain && (dsi->sml_pbi.category.value() & kInIlvu) != 0)
    last = uint64_t{at} + dsi->sml_pbi.ilvu_ea.value();
  if (entry_known_ && (*plan_)[entry_].last < last)
    last = (*plan_)[entry_].last;
  stretch_ = true;
  stretch_last_ = last > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(last);
  if (!entry_known_) {
    vobu_valid_ = false;
    return;
  }
  int64_t elapsed = 0;
  if (!base_valid_) {
    base_elapsed_ = eltm >= 0 ? eltm : 0;
    base_ptm_ = s_ptm;
    base_valid_ = true;
    elapsed = base_elapsed_;
  } else {
    const int64_t d = diff32(s_ptm, base_ptm_);
    elapsed = base_elapsed_ + d;
    const int64_t stray = eltm >= 0 ? elapsed - eltm : 0;
    if (d < 0 || stray > kStray || stray < -kStray) {
      // A discontinuity inside the cell: measure from this VOBU again.
      elapsed = eltm >= 0 ? eltm : last_end_;
      base_elapsed_ = elapsed;
      base_ptm_ = s_ptm;
    }
  }
  const int64_t length = diff32(e_ptm, s_ptm);
  last_end_ = elapsed + (length > 0 ? length : 0);
  vobu_time_ = times_[entry_].start + elapsed;
  vobu_ptm_ = s_ptm;
  vobu_valid_ = true;
}

void Demuxer::fill(const nav::PesPacket &p, Packet *out) {
  Packet k;
  k.stream_id = p.stream_id;
  k.substream = p.substream;
  k.scrambling = p.scrambling;
  k.has_pts = p.has_pts;
  k.has_dts = p.has_dts;
  k.pts = p.pts;
  k.dts = p.dts;
  k.payload = p.payload;
  k.payload_size = p.payload_size;
  k.title_set = block_set_;
  k.block = block_;
  if (audio_) {
    if (p.has_pts && first_pts_known_) {
      k.has_time = true;
      k.time = track_start_ + diff33(p.pts, first_pts_);
    }
  } else {
    k.cell = entry_known_ ? times_[entry_].cell : -1;
    if (p.has_pts && vobu_valid_) {
      k.has_time = true;
      k.time = vobu_time_ + diff32(p.pts, vobu_ptm_);
    }
  }
  *out = k;
}

} // namespace zuru::demux
