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

struct LpcmGroupSpec {
  int bits = 16;    // 16, 20 or 24
  int channels = 2; // 0: no such group
};

struct LpcmSpec {
  bool dvd_audio = false;
  int rate = 48000;
  LpcmGroupSpec g1, g2{16, 0};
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
Samples sine_tones(const LpcmSpec &spec, size_t periods, size_t first = 0);

// The stream's audio bytes: whole blocks (periods must be a multiple of
// block_periods()).
std::vector<uint8_t> pack_lpcm(const LpcmSpec &spec, const Samples &samples);

// Little-endian bytes of the samples of the channels `order` (stream
// indexes, in output order), each in a container of 2 bytes (16-bit) or 3
// (20-bit values shifted up by 4, 24-bit as they are).
std::vector<uint8_t> wave_bytes(const LpcmSpec &spec, const Samples &samples,
                                const std::vector<int> &order);

// The header of one packet, from the sub-stream id up to the samples.
// first_unit: the first access unit pointer (DVD-Video: P+3+value; DVD-Audio
// P+5+value); stuffing: DVD-Audio stuffing bytes after the fixed header.
std::vector<uint8_t> lpcm_header(const LpcmSpec &spec, uint16_t first_unit, int stuffing = 0,
                                 uint8_t frames = 1);

// One 2048-byte pack: pack header (SCR), a private stream 1 packet with a
// PTS holding `payload` (sub-stream id first), then a padding packet when
// room is left (payload must leave 0 or at least 6 bytes over; at most
// 2048 - 14 - 6 - 8 bytes).
std::vector<uint8_t> private1_pack(const std::vector<uint8_t> &payload, uint64_t pts,
                                   uint64_t scr = 0);
constexpr size_t kMaxPrivate1Payload = 2048 - 14 - 6 - 3 - 5;

// Cuts a stream's audio bytes into packet payloads of at most `room`
// audio bytes each (each with its header; the last one may be shorter):
// blocks are cut at packet ends, as discs cut them.
std::vector<std::vector<uint8_t>> lpcm_payloads(const LpcmSpec &spec,
                                                const std::vector<uint8_t> &audio, size_t room);

} // namespace zuru_test
