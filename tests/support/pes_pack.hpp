// SPDX-License-Identifier: MIT
// Builders of MPEG-2 program stream packs: pack headers, the system
// header, PES packets with or without timestamps, whole 2048-byte packs.
//
// The bytes are laid out here field by field, independently of the
// library's parser, so that a test can also build what no encoder would
// (a header running past its packet, a packet past the block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zuru_test {

struct PesSpec {
  uint8_t stream_id = 0xE0;
  // The payload; of private streams 1 and 2 it starts with the sub-stream byte.
  std::vector<uint8_t> payload;
  std::optional<uint64_t> pts, dts; // 33 bits, 90 kHz
  uint8_t scrambling = 0;           // PES_scrambling_control, 0 to 3
  size_t header_stuffing = 0;       // 0xFF bytes at the end of the PES header data
  // Whether the packet has the MPEG-2 PES header: by default every stream
  // but padding (0xBE) and private stream 2 (0xBF).
  std::optional<bool> pes_header;
};

// A private stream 1 packet of `substream` carrying `data` after the
// sub-stream byte.
PesSpec private1(uint8_t substream, std::vector<uint8_t> data,
                 std::optional<uint64_t> pts = std::nullopt);

// The 14-byte MPEG-2 pack header and `stuffing` (0 to 7) bytes of 0xFF.
std::vector<uint8_t> pack_header(uint64_t scr_base = 0, unsigned stuffing = 0);
// The 24-byte system header of a DVD navigation pack.
std::vector<uint8_t> system_header();
// One PES packet: start code, length, the PES header when it has one, payload.
std::vector<uint8_t> pes_packet(const PesSpec &p);
// The 5 bytes of a PTS or DTS with the given 4-bit prefix.
void put_timestamp(std::vector<uint8_t> &out, unsigned prefix, uint64_t ts);

// A 2048-byte pack: the pack header, the packets, then a padding packet
// filling the block (the packets must leave 0 or at least 6 bytes).
std::vector<uint8_t> data_pack(uint64_t scr_base, const std::vector<PesSpec> &packets);

// Appends bytes to a pack under construction.
void append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes);

} // namespace zuru_test
