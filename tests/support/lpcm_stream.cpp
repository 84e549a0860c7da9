// SPDX-License-Identifier: MIT
#include "support/lpcm_stream.hpp"

#include "support/pes_pack.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zuru_test {

namespace {

// Generates linear PCM test audio and wraps it as a DVD-Video or DVD-Audio stream. Tones from
// sine_tones() go through pack_lpcm() into the disc's sample blocks, lpcm_payloads() cuts those
// bytes into packets with a header each, and lpcm_packs() adds time stamps and builds packs.
// wave_bytes() turns the same samples into little-endian PCM, the plain counterpart of the packed
// form. Samples are interleaved by channel throughout, the first group's channels before the
// second's, and packets may split a block anywhere.
int group_of(const LpcmFormat &fmt, int channel) { return channel < fmt.g1.channels ? 0 : 1; }

const LpcmGroup &group(const LpcmFormat &fmt, int g) { return g == 0 ? fmt.g1 : fmt.g2; }

uint8_t quant_code(int bits) { return bits == 16 ? 0 : bits == 20 ? 1 : 2; }

// The 44.1 kHz family starts at 8 and the 48 kHz family at 0; within each, the low bits count
// doublings. Other rates throw.
uint8_t audio_rate_code(int rate) {
  switch (rate) {
  case 48000:
    return 0;
  case 96000:
    return 1;
  case 192000:
    return 2;
  case 44100:
    return 8;
  case 88200:
    return 9;
  case 176400:
    return 0xA;
  default:
    throw std::invalid_argument("no such DVD-Audio rate");
  }
}

// The bytes of one group's part of a block: periods x channels samples.
void pack_group(const LpcmGroup &g, const int32_t *const *rows, int periods, int first,
                std::vector<uint8_t> &out) {
  // Top 16 bits of each sample, period by period.
  std::vector<uint32_t> values;
  for (int t = 0; t < periods; ++t)
    for (int c = 0; c < g.channels; ++c) {
      // Keeps the low `bits` bits of the two's complement value, so -1 at 20 bits becomes 0xFFFFF
      // and no sign bits leak into the shifts below.
      const uint32_t mask = (1u << g.bits) - 1;
      values.push_back(static_cast<uint32_t>(rows[t][first + c]) & mask);
    }
  for (uint32_t v : values) {
    const uint32_t top = v >> (g.bits - 16);
    out.push_back(static_cast<uint8_t>(top >> 8));
    out.push_back(static_cast<uint8_t>(top));
  }
  // The low bytes follow after all the 16-bit tops, not beside their own sample. Two periods of
  // 24-bit stereo give 8 bytes of tops and then 4 low bytes.
  if (g.bits == 24)
    for (uint32_t v : values)
      out.push_back(static_cast<uint8_t>(v));
  // Low nibbles are paired, the earlier sample in the high half: 0x12345 and 0x6789A end in the
  // shared byte 0x5A.
  if (g.bits == 20)
    for (size_t i = 0; i < values.size(); i += 2) {
      const uint32_t a = values[i] & 0xF;
      const uint32_t b = i + 1 < values.size() ? values[i + 1] & 0xF : 0;
      out.push_back(static_cast<uint8_t>(a << 4 | b));
    }
}

} // namespace

// Two periods make 20-bit blocks come out in whole bytes: one mono sample would be 2.5 bytes, two
// are 5.
size_t LpcmFormat::block_periods() const { return !dvd_audio && g1.bits == 16 ? 1 : 2; }

size_t LpcmFormat::block_bytes() const {
  size_t bits = static_cast<size_t>(g1.channels * g1.bits + g2.channels * g2.bits);
  return bits * block_periods() / 8;
}

Samples sine_tones(const LpcmFormat &fmt, size_t periods, size_t first) {
  const int n = fmt.channels();
  Samples s(periods * static_cast<size_t>(n));
  for (size_t t = 0; t < periods; ++t)
    for (int c = 0; c < n; ++c) {
      // Each channel is scaled to its own group's depth, peaking at 80% of full scale: about 26214
      // at 16 bits.
      const int bits = group(fmt, group_of(fmt, c)).bits;
      const double full = std::ldexp(1.0, bits - 1) - 1;
      // Every channel has its own pitch (440, 897, 1354 Hz and so on), so swapped channels give
      // different samples.
      const double f = 440.0 * (c + 1) + 17.0 * c;
      // `first` offsets the phase, so a later call with `first` set to the periods already made
      // continues the tone without a jump.
      const double x = 0.8 * full * std::sin(2 * M_PI * f * double(first + t) / fmt.rate);
      s[t * static_cast<size_t>(n) + static_cast<size_t>(c)] = static_cast<int32_t>(std::lround(x));
    }
  return s;
}

std::vector<uint8_t> pack_lpcm(const LpcmFormat &fmt, const Samples &samples) {
  const size_t n = static_cast<size_t>(fmt.channels());
  const size_t periods = samples.size() / n;
  const size_t bp = fmt.block_periods();
  if (periods % bp != 0)
    throw std::invalid_argument("whole blocks only");
  std::vector<uint8_t> out;
  for (size_t t = 0; t < periods; t += bp) {
    // With one period per block both pointers name the same row, and pack_group() reads only the
    // first.
    const int32_t *rows[2] = {&samples[t * n], &samples[(t + bp - 1) * n]};
    std::vector<uint8_t> parts[2];
    pack_group(fmt.g1, rows, static_cast<int>(bp), 0, parts[0]);
    if (fmt.g2.channels > 0)
      pack_group(fmt.g2, rows, static_cast<int>(bp), fmt.g1.channels, parts[1]);
    // Swapping the parts is harmless without a second group, as its part is then empty.
    const int lead = fmt.dvd_audio && fmt.second_group_first ? 1 : 0;
    out.insert(out.end(), parts[lead].begin(), parts[lead].end());
    out.insert(out.end(), parts[1 - lead].begin(), parts[1 - lead].end());
  }
  return out;
}

std::vector<uint8_t> wave_bytes(const LpcmFormat &fmt, const Samples &samples,
                                const std::vector<int> &order) {
  const size_t n = static_cast<size_t>(fmt.channels());
  std::vector<uint8_t> out;
  // `order` lists source channels in output order.
  for (size_t t = 0; t < samples.size() / n; ++t)
    for (int c : order) {
      const int bits = group(fmt, group_of(fmt, c)).bits;
      const uint32_t v = static_cast<uint32_t>(samples[t * n + static_cast<size_t>(c)]);
      if (bits == 16) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
      } else {
        // 20-bit samples are left-justified in three bytes: 0x12345 becomes 0x123450, written 50
        // 34 12.
        const uint32_t w = bits == 20 ? v << 4 : v;
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
        out.push_back(static_cast<uint8_t>(w >> 16));
      }
    }
  return out;
}

// Gives 7 bytes for DVD-Video, where `stuffing` is ignored, and 12 plus stuffing for DVD-Audio,
// where `frames` is ignored. Callers rely on those sizes.
std::vector<uint8_t> lpcm_header(const LpcmFormat &fmt, uint16_t first_unit, int stuffing,
                                 uint8_t frames) {
  std::vector<uint8_t> h{fmt.substream};
  if (!fmt.dvd_audio) {
    const uint8_t rate = fmt.rate == 96000 ? 1 : 0;
    h.push_back(frames);
    h.push_back(static_cast<uint8_t>(first_unit >> 8));
    h.push_back(static_cast<uint8_t>(first_unit));
    h.push_back(0x00); // no emphasis, not muted, frame 0
    h.push_back(
        static_cast<uint8_t>(quant_code(fmt.g1.bits) << 6 | rate << 4 | (fmt.g1.channels - 1)));
    h.push_back(0x80);
    return h;
  }
  h.push_back(0x00);                                  // ISRC number
  h.push_back(0x00);                                  // ISRC data
  // Counts the bytes after this one: 8 without stuffing, for 12 in total.
  h.push_back(static_cast<uint8_t>(8 + stuffing));    // header length
  h.push_back(static_cast<uint8_t>(first_unit >> 8)); // first access unit
  h.push_back(static_cast<uint8_t>(first_unit));
  h.push_back(0x10); // downmix byte as authored discs carry it
  // An absent second group is coded 0xF in both low nibbles: 24 bits at 96 kHz gives 0x2F, then
  // 0x1F.
  const uint8_t q2 = fmt.g2.channels > 0 ? quant_code(fmt.g2.bits) : 0xF;
  const uint8_t r2 = fmt.g2.channels > 0 ? audio_rate_code(fmt.rate) : 0xF;
  h.push_back(static_cast<uint8_t>(quant_code(fmt.g1.bits) << 4 | q2));
  h.push_back(static_cast<uint8_t>(audio_rate_code(fmt.rate) << 4 | r2));
  h.push_back(0x00); // multichannel type
  h.push_back(static_cast<uint8_t>(fmt.assignment));
  h.push_back(0x80); // dynamic range
  for (int i = 0; i < stuffing; ++i)
    h.push_back(0x00);
  return h;
}

std::vector<std::vector<uint8_t>> lpcm_payloads(const LpcmFormat &fmt,
                                                const std::vector<uint8_t> &audio, size_t room) {
  std::vector<std::vector<uint8_t>> out;
  const size_t block = fmt.block_bytes();
  // `room` counts audio bytes per packet and must not be 0, or the loop would not advance.
  for (size_t at = 0; at < audio.size(); at += room) {
    const size_t n = std::min(room, audio.size() - at);
    // The first block starting in this packet.
    const size_t off = (block - at % block) % block;
    const size_t header = fmt.dvd_audio ? 12 : 7;
    // Stays 0 when no block starts in this packet.
    uint16_t pointer = 0;
    if (off < n)
      pointer = static_cast<uint16_t>(header + off - (fmt.dvd_audio ? 5 : 3));
    // The pointer counts from its own last byte, at index 3 or 5 of the header. For 12-byte
    // DVD-Video blocks and a room of 2000, the second packet starts 8 bytes into a block, so `off`
    // is 4 and the pointer 7 + 4 - 3 = 8.
    std::vector<uint8_t> p = lpcm_header(fmt, pointer);
    p.insert(p.end(), audio.begin() + static_cast<std::ptrdiff_t>(at),
             audio.begin() + static_cast<std::ptrdiff_t>(at + n));
    out.push_back(std::move(p));
  }
  return out;
}

size_t pack_room(const LpcmFormat &fmt) { return kMaxLpcmPayload - (fmt.dvd_audio ? 12 : 7); }

std::vector<std::vector<uint8_t>> lpcm_packs(const LpcmFormat &fmt,
                                             const std::vector<uint8_t> &audio, size_t room,
                                             uint64_t first_pts) {
  if (room == 0 || room > pack_room(fmt))
    throw std::invalid_argument("no such room in a pack");
  const size_t block = fmt.block_bytes();
  std::vector<std::vector<uint8_t>> packs;
  size_t at = 0;
  for (const std::vector<uint8_t> &p : lpcm_payloads(fmt, audio, room)) {
    // The first block that starts in this packet, and its time.
    const size_t first_block = (at + block - 1) / block;
    // Computed from the start of the stream, so rounding never accumulates: byte 2000 with
    // 12-byte, two-period blocks gives block 167, period 334 and, at 48 kHz, 626 ticks after
    // first_pts.
    const uint64_t period = first_block * fmt.block_periods();
    PesSpec pes;
    pes.stream_id = 0xBD;
    pes.payload = p;
    pes.pts = first_pts + period * 90000 / static_cast<uint64_t>(fmt.rate);
    // A padding packet needs 6 bytes for its start code and length alone, so a gap of 1 to 5 bytes
    // is taken up in the PES header.
    const size_t left = kMaxLpcmPayload - p.size();
    if (left > 0 && left < 6)
      pes.header_stuffing = left; // too little room for a padding packet
    packs.push_back(data_pack(*pes.pts, {pes}));
    // Advances by audio bytes only, keeping `at` in step with the cuts made by lpcm_payloads().
    at += p.size() - (fmt.dvd_audio ? 12 : 7);
  }
  return packs;
}

std::vector<uint8_t> join_packs(const std::vector<std::vector<uint8_t>> &packs) {
  std::vector<uint8_t> out;
  for (const auto &p : packs)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

} // namespace zuru_test
