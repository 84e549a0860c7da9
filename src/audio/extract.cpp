// SPDX-License-Identifier: MIT
#include "audio/extract.hpp"

#include <cstring>

#include "base/cursor.hpp"

namespace zuru::audio {

namespace {

// AC-3 and DTS: the id, the frame count, the BE16 pointer; frames at P + 4.
constexpr size_t kRawAudioHeader = 4;
constexpr size_t kRawPointer = 2;
constexpr size_t kRawPointerBase = 3;
// DVD-Audio MLP: the header length at P + 3, the pointer at P + 4.
constexpr size_t kMlpLength = 3;
constexpr size_t kMlpLengthBase = 4;
constexpr size_t kMlpPointerBase = 5;

bool is_damage(lpcm::Status s) {
  return s != lpcm::Status::ok && s != lpcm::Status::unsupported_rate &&
         s != lpcm::Status::unsupported_width;
}

} // namespace

Coding coding_of(lpcm::Container c, uint8_t stream_id, uint8_t substream) {
  if (stream_id >= 0xC0 && stream_id <= 0xC7)
    return Coding::mpeg;
  if (stream_id != 0xBD)
    return Coding::unknown;
  if (c == lpcm::Container::audio)
    return substream == 0xA0 ? Coding::lpcm : substream == 0xA1 ? Coding::mlp : Coding::unknown;
  if (substream >= 0x80 && substream <= 0x87)
    return Coding::ac3;
  if (substream >= 0x88 && substream <= 0x8F)
    return Coding::dts;
  if (substream >= 0xA0 && substream <= 0xA7)
    return Coding::lpcm;
  return Coding::unknown;
}

void Extractor::start(lpcm::Container c, Coding coding) {
  *this = Extractor{};
  container_ = c;
  coding_ = coding;
}

void Extractor::restart() {
  up_ = lpcm::Unpacker{};
  synced_ = false;
  lost_ = 0;
  status_ = lpcm::Status::ok;
}

size_t Extractor::room(size_t n) const { return coding_ == Coding::lpcm ? lpcm::max_output(n) : n; }

bool Extractor::first_pts(uint64_t *pts) const {
  if (has_first_ && pts != nullptr)
    *pts = first_pts_;
  return has_first_;
}

Fed Extractor::feed(const uint8_t *payload, size_t size, bool has_pts, uint64_t pts,
                    uint8_t *const out[2], size_t *produced) {
  *produced = 0;
  if (coding_ == Coding::lpcm)
    return feed_lpcm(payload, size, has_pts, pts, out, produced);
  return feed_raw(payload, size, has_pts, pts, out[0], produced);
}

// Whole blocks of the lost bytes become silence; a remainder waits for
// the bytes that complete it (up to the next access unit).
void Extractor::lose(size_t bytes, uint8_t *dst[2], size_t *produced) {
  lost_ += bytes;
  const size_t blocks = lost_ / up_.block_bytes();
  lost_ -= blocks * up_.block_bytes();
  const size_t periods = blocks * up_.block_periods();
  up_.silence(periods, dst);
  for (int o = 0; o < up_.outputs(); ++o)
    dst[o] += periods * up_.period_bytes(o);
  silent_ += periods;
  *produced += periods;
}

Fed Extractor::damage(lpcm::Status s, size_t size, uint8_t *dst[2], size_t *produced) {
  status_ = s;
  if (!is_damage(s))
    return Fed::unsupported;
  ++damaged_;
  // Once the stream has begun, every damaged packet's share is lost (the
  // second of two in a row too, while out of step).
  if (up_.started() && (synced_ || produced_ != 0 || silent_ != 0)) {
    // The packet's audio bytes, as many as the stream's packets carry.
    const size_t audio = size > header_ ? size - header_ : 0;
    lose(up_.drop_pending() + audio, dst, produced);
    synced_ = false;
    produced_ += *produced;
  }
  return Fed::damaged;
}

// Where decoding starts in a packet while out of step (at the stream's
// start or after damage): its first access unit, the bytes before it lost
// (0: no unit starts in the packet, all of it lost).
size_t Extractor::resync(const lpcm::Header &h, size_t size, uint8_t *dst[2], size_t *produced) {
  const bool after_loss = produced_ != 0 || silent_ != 0;
  if (h.access_unit_at == 0) {
    if (after_loss)
      lose(size - h.audio_at, dst, produced);
    return 0;
  }
  const size_t au = h.access_unit_at > h.audio_at ? h.access_unit_at : h.audio_at;
  if (after_loss) {
    lose(au - h.audio_at, dst, produced);
    lost_ = 0; // the access unit starts a block
  }
  synced_ = true;
  return au;
}

Fed Extractor::feed_lpcm(const uint8_t *payload, size_t size, bool has_pts, uint64_t pts,
                         uint8_t *const out[2], size_t *produced) {
  lpcm::Header h;
  const lpcm::Status s = lpcm::parse(container_, payload, size, h);
  uint8_t *dst[2] = {out[0], out[1]};
  if (s != lpcm::Status::ok)
    return damage(s, size, dst, produced);
  if (up_.started() && !lpcm::same_format(h, up_.header())) {
    status_ = lpcm::Status::format_changed;
    return Fed::format_changed;
  }
  if (!up_.started() && !up_.start(h)) {
    status_ = lpcm::Status::unsupported_rate;
    return Fed::unsupported;
  }
  header_ = h.audio_at;
  size_t from = h.audio_at;
  if (!synced_) {
    from = resync(h, size, dst, produced);
    if (from == 0) {
      produced_ += *produced;
      return Fed::ok;
    }
  }
  if (!has_first_ && has_pts && h.access_unit_at >= from) {
    // The PTS is the time of the access unit; count back to the first
    // period handed out.
    const size_t before = up_.pending() + (h.access_unit_at - from);
    const uint64_t index = produced_ + *produced + up_.periods_in(before);
    const uint64_t back = index * 90000 / up_.layout(0).rate;
    first_pts_ = (pts - back) & ((uint64_t{1} << 33) - 1);
    has_first_ = true;
  }
  *produced += up_.push(payload + from, size - from, dst);
  produced_ += *produced;
  return Fed::ok;
}

Fed Extractor::feed_raw(const uint8_t *payload, size_t size, bool has_pts, uint64_t pts,
                        uint8_t *out, size_t *produced) {
  Cursor c(payload, size);
  size_t data = 0, au = 0; // au 0: none
  if (coding_ == Coding::mpeg) {
    synced_ = true;
  } else if (coding_ == Coding::mlp) {
    const size_t length = c.at(kMlpLength).u8();
    const uint16_t pointer = c.at(kMlpLength + 1).be16();
    data = kMlpLengthBase + length;
    au = pointer == 0 ? 0 : kMlpPointerBase + pointer;
  } else {
    const uint16_t pointer = c.at(kRawPointer).be16();
    data = kRawAudioHeader;
    au = pointer == 0 ? 0 : kRawPointerBase + pointer;
  }
  if (!c.ok() || data > size || au >= size + (au == 0 ? 1 : 0)) {
    ++damaged_;
    return Fed::damaged;
  }
  size_t from = data;
  if (!synced_) {
    if (au == 0)
      return Fed::ok;
    from = au > data ? au : data;
    synced_ = true;
  }
  if (!has_first_ && has_pts) {
    first_pts_ = pts;
    has_first_ = true;
  }
  const Cursor body = c.sub(from, size - from);
  if (body.size() != 0)
    std::memcpy(out, body.data(), body.size());
  *produced = body.size();
  produced_ += body.size();
  return Fed::ok;
}

} // namespace zuru::audio
