// SPDX-License-Identifier: MIT
// The LPCM headers and the unpacking of blocks; the layout is described in
// lpcm.hpp.
#include "lpcm/lpcm.hpp"

#include <cstring>

#include "base/cursor.hpp"

namespace zuru::lpcm {

namespace {

// DVD-Video header: offsets from the sub-stream id.
constexpr size_t kVideoFrames = 1;
constexpr size_t kVideoPointer = 2;
constexpr size_t kVideoPointerBase = 3; // the unit starts at P + 3 + pointer
constexpr size_t kVideoFlags = 4;
constexpr size_t kVideoFormat = 5;
constexpr size_t kVideoDrc = 6;
constexpr size_t kVideoHeader = 7;

// DVD-Audio header.
constexpr size_t kAudioIsrcNumber = 1;
constexpr size_t kAudioIsrcData = 2;
constexpr size_t kAudioHeaderLength = 3;
constexpr size_t kAudioPointer = 4;
constexpr size_t kAudioPointerBase = 5; // the unit starts at P + 5 + pointer
constexpr size_t kAudioEmphasis = 6;
constexpr size_t kAudioQuant = 7;
constexpr size_t kAudioRate = 8;
constexpr size_t kAudioType = 9;
constexpr size_t kAudioAssignment = 10;
constexpr size_t kAudioDrc = 11;
// The header length counts from P + 4; its fixed fields end with the DRC
// byte, so it is at least 8.
constexpr size_t kAudioLengthBase = 4;
constexpr size_t kAudioMinLength = kAudioDrc + 1 - kAudioLengthBase;
static_assert(kAudioMinLength == 8);

constexpr uint8_t kLastAssignment = 20;

// Channel assignments: the speakers in stream order and how many belong to
// group 1.
struct Assignment {
  uint8_t count;
  uint8_t group1;
  uint32_t speakers[6];
};
constexpr uint32_t L = kFrontLeft, R = kFrontRight, C = kFrontCenter, F = kLowFrequency,
                   S = kBackCenter, Ls = kBackLeft, Rs = kBackRight;
constexpr Assignment kAssignments[kLastAssignment + 1] = {
    {1, 1, {C}},                  // 0
    {2, 2, {L, R}},               // 1
    {3, 2, {L, R, S}},            // 2
    {4, 2, {L, R, Ls, Rs}},       // 3
    {3, 2, {L, R, F}},            // 4
    {4, 2, {L, R, F, S}},         // 5
    {5, 2, {L, R, F, Ls, Rs}},    // 6
    {3, 2, {L, R, C}},            // 7
    {4, 2, {L, R, C, S}},         // 8
    {5, 2, {L, R, C, Ls, Rs}},    // 9
    {4, 2, {L, R, C, F}},         // 10
    {5, 2, {L, R, C, F, S}},      // 11
    {6, 2, {L, R, C, F, Ls, Rs}}, // 12
    {4, 3, {L, R, C, S}},         // 13
    {5, 3, {L, R, C, Ls, Rs}},    // 14
    {4, 3, {L, R, C, F}},         // 15
    {5, 3, {L, R, C, F, S}},      // 16
    {6, 3, {L, R, C, F, Ls, Rs}}, // 17
    {5, 4, {L, R, Ls, Rs, F}},    // 18
    {5, 4, {L, R, Ls, Rs, C}},    // 19
    {6, 4, {L, R, Ls, Rs, C, F}}, // 20
};

uint32_t audio_rate(uint8_t code) {
  switch (code) {
  case 0x0:
    return 48000;
  case 0x1:
    return 96000;
  case 0x2:
    return 192000;
  case 0x8:
    return 44100;
  case 0x9:
    return 88200;
  case 0xA:
    return 176400;
  default:
    return 0;
  }
}

// Bytes per sample in a block, in eighths (16 bits: 16, 20: 20, 24: 24).
size_t bits_in_block(uint8_t channels, uint8_t bits) { return size_t{2} * channels * bits; }

} // namespace

const char *status_text(Status s) {
  switch (s) {
  case Status::ok:
    return "no fault";
  case Status::truncated:
    return "the packet ends inside its LPCM header";
  case Status::not_lpcm:
    return "the sub-stream is no linear PCM one";
  case Status::bad_header_length:
    return "the LPCM header length does not fit the packet";
  case Status::pointer_past_packet:
    return "the first access unit pointer lies past the packet";
  case Status::bad_quantization:
    return "the quantization code is invalid";
  case Status::bad_assignment:
    return "the channel assignment is invalid";
  case Status::unsupported_rate:
    return "the sampling rate is not supported";
  case Status::unsupported_width:
    return "20-bit DVD-Audio samples are not supported";
  case Status::format_changed:
    return "the sample format changed";
  }
  return "unknown fault";
}

Status parse_video(const uint8_t *payload, size_t size, Header &h) {
  h = Header{};
  h.container = Container::video;
  Cursor c(payload, size);
  h.substream = c.u8();
  if (!c.ok())
    return Status::truncated;
  if ((h.substream & 0xF8) != 0xA0)
    return Status::not_lpcm;
  Cursor hdr = c.at(kVideoFrames);
  h.frames = hdr.u8();
  h.access_unit = hdr.be16();
  const uint8_t flags = hdr.u8();
  const uint8_t format = hdr.u8();
  h.drc = hdr.u8();
  if (!hdr.ok())
    return Status::truncated;
  static_assert(kVideoPointer == 2 && kVideoFlags == 4 && kVideoFormat == 5 && kVideoDrc == 6);
  h.emphasis = (flags & 0x80) != 0;
  h.mute = (flags & 0x40) != 0;
  h.frame_number = flags & 0x1F;
  h.quant_code[0] = format >> 6;
  h.rate_code[0] = (format >> 4) & 3;
  h.group_count = 1;
  h.groups[0].channels = static_cast<uint8_t>((format & 7) + 1);
  h.audio_at = kVideoHeader;
  if (h.access_unit != 0) {
    h.access_unit_at = kVideoPointerBase + h.access_unit;
    if (h.access_unit_at >= size)
      return Status::pointer_past_packet;
  }
  static constexpr uint8_t kBits[4] = {16, 20, 24, 0};
  h.groups[0].bits = kBits[h.quant_code[0]];
  if (h.groups[0].bits == 0)
    return Status::bad_quantization;
  if (h.rate_code[0] > 1)
    return Status::unsupported_rate;
  h.groups[0].rate = h.rate_code[0] == 0 ? 48000 : 96000;
  return Status::ok;
}

Status parse_audio(const uint8_t *payload, size_t size, Header &h) {
  h = Header{};
  h.container = Container::audio;
  Cursor c(payload, size);
  h.substream = c.u8();
  if (!c.ok())
    return Status::truncated;
  if (h.substream != 0xA0)
    return Status::not_lpcm;
  Cursor hdr = c.at(kAudioIsrcNumber);
  h.isrc_number = hdr.u8() & 0x0F;
  h.isrc_data = hdr.u8();
  const uint8_t length = hdr.u8();
  h.access_unit = hdr.be16();
  const uint8_t emphasis = hdr.u8();
  const uint8_t quant = hdr.u8();
  const uint8_t rate = hdr.u8();
  hdr.u8(); // multichannel type
  h.assignment = hdr.u8() & 0x1F;
  h.drc = hdr.u8();
  static_assert(kAudioIsrcData == 2 && kAudioHeaderLength == 3 && kAudioPointer == 4 &&
                kAudioEmphasis == 6 && kAudioQuant == 7 && kAudioRate == 8 && kAudioType == 9 &&
                kAudioAssignment == 10 && kAudioDrc == 11);
  if (!hdr.ok())
    return Status::truncated;
  h.emphasis = (emphasis & 0x80) != 0;
  h.downmix = emphasis & 0x0F;
  h.quant_code[0] = quant >> 4;
  h.quant_code[1] = quant & 0x0F;
  h.rate_code[0] = rate >> 4;
  h.rate_code[1] = rate & 0x0F;
  h.audio_at = kAudioLengthBase + length;
  if (length < kAudioMinLength || h.audio_at > size)
    return Status::bad_header_length;
  if (h.access_unit != 0) {
    h.access_unit_at = kAudioPointerBase + h.access_unit;
    if (h.access_unit_at >= size)
      return Status::pointer_past_packet;
  }
  if (h.assignment > kLastAssignment)
    return Status::bad_assignment;
  const Assignment &a = kAssignments[h.assignment];
  h.group_count = a.count > a.group1 ? 2 : 1;
  h.groups[0].channels = a.group1;
  h.groups[1].channels = static_cast<uint8_t>(a.count - a.group1);
  for (int g = 0; g < h.group_count; ++g) {
    const uint8_t q = h.quant_code[g];
    if (q == 1)
      return Status::unsupported_width;
    if (q != 0 && q != 2)
      return Status::bad_quantization;
    h.groups[g].bits = q == 0 ? 16 : 24;
    h.groups[g].rate = audio_rate(h.rate_code[g]);
    if (h.groups[g].rate == 0)
      return Status::unsupported_rate;
  }
  if (h.group_count == 2 && h.groups[1].rate != h.groups[0].rate)
    return Status::unsupported_rate;
  return Status::ok;
}

Status parse(Container c, const uint8_t *payload, size_t size, Header &h) {
  return c == Container::video ? parse_video(payload, size, h) : parse_audio(payload, size, h);
}

bool same_format(const Header &a, const Header &b) {
  if (a.container != b.container || a.group_count != b.group_count || a.assignment != b.assignment)
    return false;
  for (int g = 0; g < a.group_count; ++g)
    if (a.groups[g].bits != b.groups[g].bits || a.groups[g].channels != b.groups[g].channels ||
        a.groups[g].rate != b.groups[g].rate)
      return false;
  return true;
}

namespace {

// Whether the unpacker can take the header's format.
bool decodable(const Header &h) {
  if (h.group_count < 1 || h.group_count > 2)
    return false;
  for (int g = 0; g < h.group_count; ++g) {
    const Group &gr = h.groups[g];
    if ((gr.bits != 16 && gr.bits != 20 && gr.bits != 24) || gr.channels < 1 || gr.channels > 8 ||
        gr.rate == 0)
      return false;
  }
  if (h.group_count == 2 && h.groups[0].rate != h.groups[1].rate)
    return false;
  return h.container != Container::audio || h.assignment <= kLastAssignment;
}

// The speakers of the channels in stream order across both groups (0:
// not known).
void speakers_of(const Header &h, uint32_t speakers[8]) {
  if (h.container == Container::audio) {
    const Assignment &a = kAssignments[h.assignment];
    for (uint8_t i = 0; i < a.count; ++i)
      speakers[i] = a.speakers[i];
  } else if (h.groups[0].channels == 1) {
    speakers[0] = kFrontCenter;
  } else if (h.groups[0].channels == 2) {
    speakers[0] = kFrontLeft;
    speakers[1] = kFrontRight;
  }
}

// Sorts channel indexes by speaker bit; unknown speakers (0) keep stream
// order.
void sort_by_speaker(uint8_t *chans, uint8_t n, const uint32_t speakers[8]) {
  for (uint8_t i = 1; i < n; ++i)
    for (uint8_t j = i;
         j > 0 && speakers[chans[j]] != 0 && speakers[chans[j]] < speakers[chans[j - 1]]; --j) {
      const uint8_t t = chans[j];
      chans[j] = chans[j - 1];
      chans[j - 1] = t;
    }
}

} // namespace

bool Unpacker::start(const Header &h, bool second_group_first) {
  *this = Unpacker{};
  if (!decodable(h))
    return false;
  header_ = h;
  second_first_ = second_group_first;
  const bool two = h.group_count == 2;
  outputs_ = two && h.groups[0].bits != h.groups[1].bits ? 2 : 1;

  // A DVD-Video 16-bit block is one sample period; every other is two.
  periods_ = h.container == Container::video && h.groups[0].bits == 16 ? 1 : 2;
  size_t eighths = 0;
  for (int g = 0; g < h.group_count; ++g)
    eighths += bits_in_block(h.groups[g].channels, h.groups[g].bits);
  block_ = eighths / 8 / (3 - periods_); // two periods: /1, one period: /2
  if (block_ > sizeof pending_buf_)
    return false;

  for (int g = 0; g < h.group_count; ++g) {
    part_[g].channels = h.groups[g].channels;
    part_[g].bits = h.groups[g].bits;
    part_[g].output = static_cast<uint8_t>(outputs_ == 2 ? g : 0);
  }
  // Group parts inside a block.
  if (two) {
    const size_t size0 = bits_in_block(part_[0].channels, part_[0].bits) / 8;
    const size_t size1 = bits_in_block(part_[1].channels, part_[1].bits) / 8;
    part_[0].offset = second_first_ ? size1 : 0;
    part_[1].offset = second_first_ ? 0 : size0;
  }
  for (int o = 0; o < outputs_; ++o)
    lay_out(o);
  // Each sample's place in a block's output, so that unpacking is a walk
  // through tables.
  for (int g = 0; g < h.group_count; ++g) {
    Part &p = part_[g];
    p.samples = static_cast<uint8_t>(p.channels * periods_);
    const size_t period = out_period_[p.output];
    for (size_t k = 0; k < p.samples; ++k)
      p.dst[k] = static_cast<uint16_t>(k / p.channels * period + p.out_pos[k % p.channels]);
  }
  started_ = true;
  return true;
}

// Output o: the channels it carries, sorted by speaker bit, and where each
// goes in its sample period.
void Unpacker::lay_out(int o) {
  const Header &h = header_;
  uint32_t speakers[8] = {};
  speakers_of(h, speakers);
  const uint8_t first_channel[2] = {0, h.groups[0].channels};
  uint8_t chans[8];
  uint8_t n = 0;
  for (int g = 0; g < h.group_count; ++g)
    if (part_[g].output == o)
      for (uint8_t i = 0; i < part_[g].channels; ++i)
        chans[n++] = static_cast<uint8_t>(first_channel[g] + i);
  sort_by_speaker(chans, n, speakers);
  Layout &lay = layout_[o];
  const Group &gr = h.groups[o == 1 ? 1 : 0];
  lay.channels = n;
  lay.bits = gr.bits;
  lay.container_bits = gr.bits == 16 ? 16 : 24;
  lay.rate = gr.rate;
  const size_t bytes = lay.container_bits / 8;
  out_period_[o] = bytes * n;
  for (uint8_t i = 0; i < n; ++i) {
    const uint8_t stream = chans[i];
    const int g = stream >= first_channel[1] && h.group_count == 2 ? 1 : 0;
    lay.source[i] = static_cast<uint8_t>(stream - first_channel[g]);
    lay.speaker[i] = speakers[stream];
    lay.mask |= speakers[stream];
    part_[g].out_pos[stream - first_channel[g]] = i * bytes;
  }
}

// One block: for each group, the top words of every sample (period, then
// channel), then their low parts in the same order.
size_t Unpacker::decode_block(const uint8_t *in, uint8_t *const out[2]) const {
  for (int g = 0; g < header_.group_count; ++g) {
    const Part &p = part_[g];
    const uint8_t *src = in + p.offset;
    const uint8_t *low = src + 2 * size_t{p.samples};
    uint8_t *dst = out[p.output];
    if (p.bits == 16) {
      for (size_t k = 0; k < p.samples; ++k) {
        uint8_t *d = dst + p.dst[k];
        d[0] = src[2 * k + 1];
        d[1] = src[2 * k];
      }
    } else if (p.bits == 24) {
      for (size_t k = 0; k < p.samples; ++k) {
        uint8_t *d = dst + p.dst[k];
        d[0] = low[k];
        d[1] = src[2 * k + 1];
        d[2] = src[2 * k];
      }
    } else {
      for (size_t k = 0; k < p.samples; ++k) {
        uint8_t *d = dst + p.dst[k];
        const uint8_t b = low[k / 2];
        d[0] = static_cast<uint8_t>((k & 1) == 0 ? (b & 0xF0) : (b << 4));
        d[1] = src[2 * k + 1];
        d[2] = src[2 * k];
      }
    }
  }
  return periods_;
}

size_t Unpacker::push(const uint8_t *data, size_t n, uint8_t *const out[2]) {
  if (!started_)
    return 0;
  Cursor in(data, n);
  uint8_t *dst[2] = {out[0], outputs_ == 2 ? out[1] : nullptr};
  size_t periods = 0;
  auto advance = [&](size_t p) {
    for (int o = 0; o < outputs_; ++o)
      dst[o] += p * out_period_[o];
    periods += p;
  };
  // Complete the block the last packet cut.
  if (pending_ != 0) {
    const size_t need = block_ - pending_;
    const size_t take = need < in.remaining() ? need : in.remaining();
    in.bytes(pending_buf_ + pending_, take);
    pending_ += take;
    if (pending_ < block_)
      return 0;
    advance(decode_block(pending_buf_, dst));
    pending_ = 0;
  }
  // The whole blocks at once: one bounds check for the run.
  const size_t blocks = in.remaining() / block_;
  const uint8_t *run = in.span(blocks * block_);
  const size_t step[2] = {out_period_[0] * periods_, out_period_[1] * periods_};
  for (size_t b = 0; b < blocks; ++b, run += block_) {
    decode_block(run, dst);
    for (int o = 0; o < outputs_; ++o)
      dst[o] += step[o];
  }
  periods += blocks * periods_;
  pending_ = in.remaining();
  in.bytes(pending_buf_, pending_);
  return periods;
}

size_t Unpacker::drop_pending() {
  const size_t n = pending_;
  pending_ = 0;
  return n;
}

size_t Unpacker::periods_in(size_t n) const { return block_ == 0 ? 0 : n / block_ * periods_; }

size_t Unpacker::silence(size_t periods, uint8_t *const out[2]) const {
  for (int o = 0; o < outputs_; ++o)
    if (periods != 0)
      std::memset(out[o], 0, periods * out_period_[o]);
  return periods;
}

} // namespace zuru::lpcm
