// SPDX-License-Identifier: MIT
// One 2048-byte pack of a DVD program stream, split into its packets.
//
// A pack is an MPEG-2 pack header (start code 0x000001BA, '01' in the top
// bits of byte 4, the SCR, the mux rate, then 0 to 7 stuffing bytes given
// by the low bits of byte 13), optionally the system header (0x000001BB
// and a 16-bit length) right after it, then PES packets: a start code
// 0x000001 with the stream id, a 16-bit length of what follows, and the
// packet's bytes. DVD packs are filled exactly and no packet crosses a
// pack boundary.
//
// Every stream but padding (0xBE), private stream 2 (0xBF) and the system
// streams of MPEG (0xBC, 0xF0-0xF2, 0xF8, 0xFF) starts its bytes with the
// MPEG-2 PES header: '10', the scrambling bits, the PTS/DTS flags, the
// header data length. The payload begins right after that header data,
// whatever the flags say; the PTS and DTS are taken from it when flagged
// and the header is long enough to hold them (their marker bits are not
// checked).
//
// A navigation pack (the first pack of every VOBU) is the pack header,
// the system header, then the PCI packet and the DSI packet, both private
// stream 2, the first payload byte (the sub-stream) 0x00 for the PCI and
// 0x01 for the DSI. Standard packs carry 979 bytes of PCI data and 1017
// of DSI data after the sub-stream bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru::nav {

struct PesPacket {
  uint8_t stream_id = 0;  // 0xBD private 1, 0xBE padding, 0xBF private 2, 0xC0-0xDF, 0xE0-0xEF...
  uint8_t substream = 0;  // first payload byte of private streams 1 and 2 (0 when empty)
  uint8_t scrambling = 0; // PES_scrambling_control; 0 for packets without the MPEG-2 PES header
  bool has_pts = false, has_dts = false;
  uint64_t pts = 0, dts = 0;        // 33 bits, 90 kHz
  const uint8_t *payload = nullptr; // after the PES header; private streams: at the sub-stream byte
  size_t payload_size = 0;
  size_t offset = 0; // of the packet's start code in the block
};

constexpr size_t kMaxPesPerPack = 16; // more than any valid pack; extra packets end the list

struct PackSplit {
  uint64_t scr_base = 0; // 90 kHz part of the SCR
  bool system_header = false;
  bool truncated = false; // a packet ran past the block; the list stops before it
  size_t count = 0;
  PesPacket packets[kMaxPesPerPack];
};

// Splits a 2048-byte block. False when the block does not start with an
// MPEG-2 pack header. The packets are listed in block order up to the
// first bytes that are no start code of a stream (0xBC to 0xFF), the end
// of the block, or a packet that runs past it (`truncated`). A packet
// whose PES header is not MPEG-2's, or whose header data run past the
// packet, is left out of the list; the packets after it are listed.
bool split_pack(const uint8_t *block, PackSplit *out);

// True when the block is a pack (as split_pack takes it) whose first
// packet, with no system header before it, runs exactly to the block's
// end: it is then the pack's only packet, and *stream_id its stream. Video
// and MPEG audio fill most packs of a title this way; a reader that wants
// none of that stream can leave the pack unsplit. Nothing past the
// packet's start code and length is read.
bool lone_packet(const uint8_t *block, uint8_t *stream_id);

// The PCI and DSI data of a navigation pack (after each sub-stream byte).
struct NavPackets {
  const uint8_t *pci = nullptr;
  size_t pci_size = 0;
  const uint8_t *dsi = nullptr;
  size_t dsi_size = 0;
};

// False when the block is not a navigation pack: a pack whose system
// header is followed at once by a private stream 2 packet of sub-stream
// 0x00 and then one of sub-stream 0x01, each wholly inside the block, the
// first holding at least PCI_READ_SIZE bytes of PCI data and the second
// DSI_READ_SIZE of DSI data (what navRead_PCI and navRead_DSI read).
bool split_nav_pack(const uint8_t *block, NavPackets *out);

// The same rule on a block already split by split_pack.
bool nav_packets_of(const uint8_t *block, const PackSplit &split, NavPackets *out);

} // namespace zuru::nav
