// SPDX-License-Identifier: MIT
#include "subpicture/spu_demux.hpp"

#include <new>

#include "base/cursor.hpp"

namespace zuru::subpicture {

namespace {

constexpr uint8_t kPrivate1 = 0xbd;
constexpr uint8_t kFirstSpu = 0x20;
constexpr uint64_t kPtsWrap = uint64_t{1} << 33;
// PCI: the VOBU's start and end presentation times.
constexpr size_t kVobuStartPtm = 12;
// A VOBU lasts about half a second; a span longer than this is no VOBU's
// (times that wrapped, or garbage) and does not move the clock.
constexpr uint64_t kLongestVobu = uint64_t{90000} * 60;

// A pack whose first packet, right after the pack header and its
// stuffing, is an MPEG video or audio packet that fills the rest of the
// block holds no other packet: most packs of a title, which then need no
// split. Only the fixed header bytes are looked at; anything else goes to
// the split.
bool video_or_audio_only(const uint8_t *block) {
  Cursor c(block, DVD_BLOCK_LEN);
  if (c.be32() != 0x000001ba || (c.u8() & 0xc0) != 0x40)
    return false;
  c.seek(13);
  c.seek(14 + (c.u8() & 7u));
  const uint32_t start = c.be32();
  const size_t length = c.be16();
  const uint32_t id = start & 0xff;
  return c.ok() && start >> 8 == 0x000001 && id >= 0xc0 && id <= 0xef &&
         c.pos() + length == DVD_BLOCK_LEN;
}

int public_damage(spu::Damage d) {
  switch (d) {
  case spu::Damage::none:
    return kSound;
  case spu::Damage::truncated:
    return kTruncated;
  case spu::Damage::bad_size:
    return kBadSize;
  case spu::Damage::control_offset:
    return kControlOffset;
  case spu::Damage::sequence_past_end:
    return kSequencePastEnd;
  case spu::Damage::chain_backwards:
    return kLoop;
  case spu::Damage::too_many_sequences:
    return kTooManySequences;
  }
  return kTruncated;
}

} // namespace

const char *damage_text(int damage) {
  switch (damage) {
  case kSound:
    return spu::damage_text(spu::Damage::none);
  case kCutShort:
    return "it was cut short";
  case kTruncated:
    return spu::damage_text(spu::Damage::truncated);
  case kBadSize:
    return spu::damage_text(spu::Damage::bad_size);
  case kControlOffset:
    return spu::damage_text(spu::Damage::control_offset);
  case kSequencePastEnd:
    return spu::damage_text(spu::Damage::sequence_past_end);
  case kLoop:
    return spu::damage_text(spu::Damage::chain_backwards);
  case kTooManySequences:
    return spu::damage_text(spu::Damage::too_many_sequences);
  default:
    return "it is damaged";
  }
}

Demux *Demux::create(dvd_disc_t *disc, reader::Plan &&plan, const reader::Options &options,
                     uint32_t streams) {
  reader::Reader *r = reader::Reader::create(disc, static_cast<reader::Plan &&>(plan), options);
  if (r == nullptr)
    return nullptr;
  void *mem = mem_alloc(sizeof(Demux));
  if (mem == nullptr) {
    reader::Reader::destroy(r);
    return nullptr;
  }
  auto *d = new (mem) Demux(r, streams == 0 ? UINT32_MAX : streams);
  if (!d->buffer_.allocate(kReadBlocks)) {
    destroy(d);
    return nullptr;
  }
  return d;
}

void Demux::destroy(Demux *d) {
  if (d == nullptr)
    return;
  d->~Demux();
  mem_free(d);
}

Demux::~Demux() { reader::Reader::destroy(reader_); }

void Demux::timeline(const uint8_t *block) {
  nav::NavPackets np;
  if (!nav::nav_packets_of(block, split_, &np))
    return;
  Cursor c(np.pci, np.pci_size);
  c.seek(kVobuStartPtm);
  const uint64_t start = c.be32(), end = c.be32();
  if (!c.ok())
    return;
  if (have_vobu_) {
    const uint64_t span = (vobu_end_ - vobu_start_) % kPtsWrap;
    if (span <= kLongestVobu)
      elapsed_ += static_cast<int64_t>(span);
  }
  have_vobu_ = true;
  vobu_start_ = start;
  vobu_end_ = end;
}

int64_t Demux::time_of(uint64_t pts) {
  if (!have_vobu_) { // no navigation pack yet: the first PTS starts the clock
    have_vobu_ = true;
    vobu_start_ = vobu_end_ = pts;
  }
  auto delta = static_cast<int64_t>((pts - vobu_start_) % kPtsWrap);
  if (delta >= static_cast<int64_t>(kPtsWrap / 2))
    delta -= static_cast<int64_t>(kPtsWrap);
  return elapsed_ + delta;
}

bool Demux::next_packet(const nav::PesPacket **p) {
  while (packet_ >= split_.count) {
    if (at_ >= have_) {
      const int32_t n = reader_->read(buffer_.data(), kReadBlocks);
      if (n < 0) {
        failed_ = -n;
        return false;
      }
      if (n == 0)
        return false;
      have_ = n;
      at_ = 0;
    }
    block_ = buffer_.data() + size_t{static_cast<uint32_t>(at_)} * DVD_BLOCK_LEN;
    ++at_;
    packet_ = 0;
    if (video_or_audio_only(block_) || !nav::split_pack(block_, &split_)) {
      split_.count = 0;
      continue;
    }
    timeline(block_);
  }
  *p = &split_.packets[packet_++];
  return true;
}

void Demux::complete_event() {
  event_ = UnitEvent{};
  event_.stream = assembler_.unit_stream();
  event_.pts = assembler_.unit_pts();
  event_.time = start_time_[event_.stream];
  event_.data = assembler_.unit();
  event_.size = assembler_.unit_size();
  spu::read_unit(event_.data, event_.size, &event_.unit);
  event_.damage = public_damage(event_.unit.damage);
}

int Demux::cut_short_event(int stream, uint64_t pts, int64_t time) {
  event_ = UnitEvent{};
  event_.stream = stream;
  event_.pts = pts;
  event_.time = time;
  event_.damage = kCutShort;
  event_.unit.damage = spu::Damage::truncated;
  return 1;
}

int Demux::next(const UnitEvent **out) {
  if (failed_ != 0)
    return -failed_;
  if (queued_) {
    queued_ = false;
    complete_event();
    *out = &event_;
    return 1;
  }
  const nav::PesPacket *p = nullptr;
  while (!ended_ && next_packet(&p)) {
    if (p->stream_id != kPrivate1 || p->payload_size == 0 || p->scrambling != 0)
      continue;
    const int n = p->substream - kFirstSpu;
    if (n < 0 || n >= spu::kStreams || (streams_ & (uint32_t{1} << n)) == 0)
      continue;
    const int64_t before = start_time_[n];
    if (p->has_pts)
      start_time_[n] = time_of(p->pts);
    const spu::Assembler::Fed fed =
        assembler_.feed(n, p->payload + 1, p->payload_size - 1, p->has_pts, p->pts);
    if (fed.no_memory) {
      failed_ = reader::kNoMemory;
      return -failed_;
    }
    orphans_ += fed.orphan ? 1 : 0;
    if (fed.dropped) {
      queued_ = fed.complete;
      *out = &event_;
      return cut_short_event(n, fed.dropped_pts, before);
    }
    if (fed.complete) {
      complete_event();
      *out = &event_;
      return 1;
    }
  }
  if (failed_ != 0)
    return -failed_;
  ended_ = true;
  // Units still open at the title's end were cut short.
  for (; flush_ < spu::kStreams; ++flush_) {
    uint64_t pts = 0;
    if (assembler_.pending(flush_, &pts) != 0) {
      const int stream = flush_++;
      *out = &event_;
      return cut_short_event(stream, pts, start_time_[stream]);
    }
  }
  return 0;
}

} // namespace zuru::subpicture
