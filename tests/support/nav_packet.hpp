// SPDX-License-Identifier: MIT
// Builders of navigation packet bytes, and a parser that finds the PCI and
// DSI data inside a navigation pack.
//
// The encoders take the records by name (fill a zeroed pci_t or dsi_t, set
// the fields a test cares about) and write every field with its on-disc
// width at its place, independently of the library's decoder. No gtest
// here: the benchmarks use these builders too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zurudovoru/nav_types.h"

namespace zuru_test {

// Data bytes of the two private stream 2 packets of a standard navigation
// pack, after the sub-stream number (0x00 PCI, 0x01 DSI).
constexpr size_t kPciDataBytes = 979;
constexpr size_t kDsiDataBytes = 1017;

// Appends big-endian bit fields, most significant bit first.
class BitWriter {
public:
  explicit BitWriter(std::vector<uint8_t> &out) : out_(out) {}
  // Appends the low `bits` bits of value (0 to 32 bits).
  void put(uint32_t value, unsigned bits);
  // Appends each byte as an 8-bit field.
  void put_bytes(const uint8_t *bytes, size_t n);
  size_t bit_count() const { return bits_; }

private:
  std::vector<uint8_t> &out_;
  size_t bits_ = 0;
};

// The PCI data (kPciDataBytes bytes; what follows the button table is zero).
std::vector<uint8_t> pci_bytes(const pci_t &pci);
// The DSI data (kDsiDataBytes bytes; what follows the sync table is zero).
std::vector<uint8_t> dsi_bytes(const dsi_t &dsi);

// The MPEG-2 program stream headers of a navigation pack.
struct NavPackHeader {
  uint64_t scr_base = 0;     // 33 bits, 90 kHz
  uint16_t scr_ext = 0;      // 9 bits, 27 MHz remainder
  uint32_t mux_rate = 25200; // 22 bits, in 50 bytes/s (10.08 Mbit/s)
};

// A whole 2048-byte navigation pack: pack header, system header, the PCI
// packet and the DSI packet.
std::vector<uint8_t> nav_pack(const pci_t &pci, const dsi_t &dsi, const NavPackHeader &h = {});

// Where the PCI and DSI data of a navigation pack lie.
struct NavPacketSpans {
  size_t pci_offset = 0; // first byte after the sub-stream number
  size_t pci_size = 0;
  size_t dsi_offset = 0;
  size_t dsi_size = 0;
  uint64_t scr_base = 0; // of the pack header
};

// Parses one pack of an MPEG-2 program stream: the pack header (start code
// 0x000001BA, its stuffing), then packets by their start codes and
// lengths. The block is a navigation pack when a system header (0xBB) is
// followed by a private stream 2 packet (0xBF) with sub-stream 0x00 (PCI)
// and one with sub-stream 0x01 (DSI). False for any other block, or one
// whose headers run past `size`.
bool find_nav_packets(const uint8_t *block, size_t size, NavPacketSpans &out);

} // namespace zuru_test
