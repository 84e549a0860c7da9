// SPDX-License-Identifier: MIT
// Linear PCM as discs carry it, built from known sine tones: the packed
// big-endian samples of DVD-Video and DVD-Audio LPCM, their packet headers,
// whole 2048-byte packs, and the little-endian WAVE bytes a correct
// unpacking gives back.
//
// The packer is written from the layout of the blocks (top 16 bits of
// every sample of two periods, then the low parts), independently of the
// library's unpacker. No gtest here: the benchmarks use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuru_test {

struct LpcmGroup {
  int bits = 16;    // 16, 20 or 24
  int channels = 2; // 0: no such group
};

struct LpcmFormat {
  bool dvd_audio = false;
  int rate = 48000;
  LpcmGroup g1, g2{16, 0};
  int assignment = 1;             // DVD-Audio channel assignment
  bool second_group_first = true; // DVD-Audio: the second group's part leads each block
  uint8_t substream = 0xA0;

  int channels() const { return g1.channels + g2.channels; }
  // Input bytes per block and sample periods per block.
  size_t block_bytes() const;
  size_t block_periods() const;
};

// samples[period * channels + channel], channels in stream order (group 1
// first), each a value of its group's width (sign-extended).
using Samples = std::vector<int32_t>;

// Sine tones, a different frequency per channel, at 0.8 of full scale;
// `first` is the index of the first period (a continuation of the same
// tones).
Samples sine_tones(const LpcmFormat &fmt, size_t periods, size_t first = 0);

// The stream's audio bytes: whole blocks (periods must be a multiple of
// block_periods()).
std::vector<uint8_t> pack_lpcm(const LpcmFormat &fmt, const Samples &samples);

// Little-endian bytes of the samples of the channels `order` (stream
// indexes, in output order), each in a container of 2 bytes (16-bit) or 3
// (20-bit values shifted up by 4, 24-bit as they are).
std::vector<uint8_t> wave_bytes(const LpcmFormat &fmt, const Samples &samples,
                                const std::vector<int> &order);

// The header of one packet, from the sub-stream id up to the samples.
// first_unit: the first access unit pointer (DVD-Video: P+3+value; DVD-Audio
// P+5+value); stuffing: DVD-Audio stuffing bytes after the fixed header.
std::vector<uint8_t> lpcm_header(const LpcmFormat &fmt, uint16_t first_unit, int stuffing = 0,
                                 uint8_t frames = 1);

// Cuts a stream's audio bytes into packet payloads of at most `room`
// audio bytes each (each with its header; the last one may be shorter):
// blocks are cut at packet ends, as discs cut them.
std::vector<std::vector<uint8_t>> lpcm_payloads(const LpcmFormat &fmt,
                                                const std::vector<uint8_t> &audio, size_t room);

// Most bytes one pack's private stream 1 packet with a PTS can carry,
// sub-stream id and LPCM header included.
constexpr size_t kMaxLpcmPayload = 2048 - 14 - 6 - 3 - 5;
// Audio bytes per full pack: DVD-Video (7 header bytes), DVD-Audio (12).
size_t pack_room(const LpcmFormat &fmt);

// The stream as 2048-byte packs: each the pack header, a private stream 1
// packet of the stream with the PTS of its first block that starts in it
// (first_pts for the stream's first period, then period by period at the
// format's rate), and padding. `room` audio bytes per pack (at most
// pack_room); a block is cut where a pack ends.
std::vector<std::vector<uint8_t>> lpcm_packs(const LpcmFormat &fmt,
                                             const std::vector<uint8_t> &audio, size_t room,
                                             uint64_t first_pts = 0);

// The packs one after another, as a file of title or audio objects holds
// them.
std::vector<uint8_t> join_packs(const std::vector<std::vector<uint8_t>> &packs);

} // namespace zuru_test
