// SPDX-License-Identifier: MIT
#include "subpicture/spu_demux.hpp"

#include <new>

#include "base/alloc.hpp"

namespace zuru::subpicture {

namespace {

constexpr uint8_t kPrivate1 = 0xbd;
constexpr uint8_t kFirstSpu = 0x20;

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

Demux::~Demux() { demux::Demuxer::destroy(packets_); }

int Demux::create(dvd_disc_t *disc, const catalog::Title &title, int angle,
                  const reader::Options &options, uint32_t streams, Demux **out) {
  *out = nullptr;
  demux::OpenOptions o;
  o.angle = angle;
  o.reader = options;
  demux::Demuxer *packets = nullptr;
  const int st = demux::Demuxer::open_title(disc, title, o, &packets);
  if (st != reader::kOk)
    return st;
  for (int n = 0; n < spu::kStreams; ++n)
    if (streams == 0 || (streams & (uint32_t{1} << n)) != 0)
      packets->select(kPrivate1, kFirstSpu + n); // at most 32 of the 64 selections
  void *mem = mem_alloc(sizeof(Demux));
  if (mem == nullptr) {
    demux::Demuxer::destroy(packets);
    return reader::kNoMemory;
  }
  *out = new (mem) Demux(packets);
  return reader::kOk;
}

void Demux::destroy(Demux *d) {
  if (d == nullptr)
    return;
  d->~Demux();
  mem_free(d);
}

void Demux::complete_event() {
  event_ = UnitEvent{};
  event_.stream = assembler_.unit_stream();
  event_.pts = assembler_.unit_pts();
  event_.has_time = has_time_[event_.stream];
  event_.time = start_time_[event_.stream];
  event_.data = assembler_.unit();
  event_.size = assembler_.unit_size();
  spu::read_unit(event_.data, event_.size, &event_.unit);
  event_.damage = public_damage(event_.unit.damage);
}

int Demux::cut_short_event(int stream, uint64_t pts, bool has_time, int64_t time) {
  event_ = UnitEvent{};
  event_.stream = stream;
  event_.pts = pts;
  event_.has_time = has_time;
  event_.time = time;
  event_.damage = kCutShort;
  event_.unit.damage = spu::Damage::truncated;
  return 1;
}

// One packet to the assembler: 1 with an event in *out, 0 to go on, or
// minus a status.
int Demux::take(const demux::Packet &p, const UnitEvent **out) {
  if (p.payload_size == 0 || p.scrambling != 0)
    return 0;
  const int n = p.substream - kFirstSpu;
  if (n < 0 || n >= spu::kStreams)
    return 0;
  const bool had_time = has_time_[n];
  const int64_t before = start_time_[n];
  if (p.has_pts) {
    has_time_[n] = p.has_time;
    start_time_[n] = p.has_time ? p.time : 0;
  }
  const spu::Assembler::Fed fed =
      assembler_.feed(n, p.payload + 1, p.payload_size - 1, p.has_pts, p.pts);
  if (fed.no_memory) {
    failed_ = reader::kNoMemory;
    return -failed_;
  }
  orphans_ += fed.orphan ? 1 : 0;
  if (fed.dropped) {
    queued_ = fed.complete;
    *out = &event_;
    return cut_short_event(n, fed.dropped_pts, had_time, before);
  }
  if (!fed.complete)
    return 0;
  complete_event();
  *out = &event_;
  return 1;
}

// At the title's end: the units still open were cut short.
int Demux::flush(const UnitEvent **out) {
  for (; flush_ < spu::kStreams; ++flush_) {
    uint64_t pts = 0;
    if (assembler_.pending(flush_, &pts) != 0) {
      const int stream = flush_++;
      *out = &event_;
      return cut_short_event(stream, pts, has_time_[stream], start_time_[stream]);
    }
  }
  return 0;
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
  demux::Packet p;
  while (!ended_) {
    const int r = packets_->next(&p);
    if (r < 0) {
      failed_ = -r;
      return r;
    }
    if (r == 0)
      break;
    const int taken = take(p, out);
    if (taken != 0)
      return taken;
  }
  ended_ = true;
  return flush(out);
}

} // namespace zuru::subpicture
