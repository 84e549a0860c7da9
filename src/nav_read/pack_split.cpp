// SPDX-License-Identifier: MIT
// Splitting a pack into its packets (the layout is in pack_split.hpp).
//
//   pack header   offset  size  field
//                      0     4  00 00 01 BA
//                      4     6  '01', SCR base (33 bits, with markers), SCR extension
//                     10     3  program_mux_rate, markers
//                     13     1  bits 2-0: pack_stuffing_length
//   PES packet         0     4  00 00 01, stream_id
//                      4     2  PES_packet_length: the bytes after this field
//                      6     1  '10', bits 5-4 PES_scrambling_control, ...
//                      7     1  bits 7-6 PTS_DTS_flags, ...
//                      8     1  PES_header_data_length
//                      9     n  PTS (5 bytes), DTS (5 bytes), other fields, stuffing
//
// Not checked: the SCR's and the timestamps' marker bits, the mux rate,
// the system header's contents, the flags beyond the PTS and DTS.
#include "nav_read/pack_split.hpp"

#include "base/cursor.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/nav_read.h"

namespace zuru::nav {
namespace {

constexpr uint32_t kPackStart = 0x000001BA;
constexpr uint8_t kSystemHeader = 0xBB;
constexpr uint8_t kFirstStream = 0xBC; // lower ids are no stream (0xB9 ends the program)
constexpr uint8_t kPrivate1 = 0xBD;
constexpr uint8_t kPrivate2 = 0xBF;
constexpr size_t kPackStuffingAt = 13;
constexpr size_t kPacketHead = 6; // start code and length

// Streams whose packets carry the MPEG-2 PES header after their length.
bool has_pes_header(uint8_t id) {
  switch (id) {
  case 0xBC: // program stream map
  case 0xBE: // padding
  case 0xBF: // private stream 2
  case 0xF0: // ECM
  case 0xF1: // EMM
  case 0xF2: // DSM-CC
  case 0xF8: // H.222.1 type E
  case 0xFF: // program stream directory
    return false;
  default:
    return true;
  }
}

// A 5-byte PTS or DTS: 3, 15 and 15 bits, each followed by a marker bit.
uint64_t timestamp(Cursor &c) {
  const uint64_t high = c.u8();
  const uint64_t mid = c.be16();
  const uint64_t low = c.be16();
  return (high >> 1 & 7) << 30 | (mid >> 1) << 15 | low >> 1;
}

// The SCR base from bytes 4-9 of the pack header: '01', bits 32-30, a
// marker, bits 29-15, a marker, bits 14-0, a marker, the extension.
uint64_t scr_base(Cursor c) {
  const uint64_t v = uint64_t{c.be16()} << 32 | c.be32();
  return (v >> 43 & 7) << 30 | (v >> 27 & 0x7FFF) << 15 | (v >> 11 & 0x7FFF);
}

// Decodes the packet whose bytes after the length field are `body`.
// False when its PES header is damaged: the packet is then not listed.
bool decode_packet(uint8_t id, Cursor body, PesPacket *p) {
  size_t payload_at = 0;
  if (has_pes_header(id)) {
    Cursor h = body;
    const uint8_t flags1 = h.u8();
    const uint8_t flags2 = h.u8();
    const size_t header_length = h.u8();
    if (!h.ok() || (flags1 & 0xC0) != 0x80 || !h.has(header_length))
      return false;
    p->scrambling = static_cast<uint8_t>(flags1 >> 4 & 3);
    const unsigned pts_dts = flags2 >> 6;
    Cursor fields = h.sub(h.pos(), header_length);
    if (pts_dts >= 2 && header_length >= 5) {
      p->pts = timestamp(fields);
      p->has_pts = true;
    }
    if (pts_dts == 3 && header_length >= 10) {
      p->dts = timestamp(fields);
      p->has_dts = true;
    }
    payload_at = 3 + header_length;
  }
  Cursor payload = body.sub(payload_at, body.size() - payload_at);
  p->payload = payload.data();
  p->payload_size = payload.size();
  if ((id == kPrivate1 || id == kPrivate2) && p->payload_size > 0)
    p->substream = payload.u8();
  return true;
}

} // namespace

bool split_pack(const uint8_t *block, PackSplit *out) {
  // The packets past `count` are left as they were: nobody reads them.
  out->scr_base = 0;
  out->system_header = false;
  out->truncated = false;
  out->count = 0;
  Cursor c(block, DVD_BLOCK_LEN);
  if (c.be32() != kPackStart || (c.at(4).u8() & 0xC0) != 0x40)
    return false;
  out->scr_base = scr_base(c.at(4));
  c.seek(kPackStuffingAt);
  c.skip(c.u8() & 7);
  bool first = true;
  while (c.has(4)) {
    const size_t at = c.pos();
    Cursor head = c.sub(at, kPacketHead);
    const uint32_t code = head.be32();
    const uint8_t id = static_cast<uint8_t>(code & 0xFF);
    const bool system = first && id == kSystemHeader;
    first = false;
    if ((code >> 8) != 1 || (id < kFirstStream && !system))
      break; // no packet starts here: the rest is no stream's
    const size_t length = head.be16();
    if (!head.ok() || !c.at(at + kPacketHead).has(length)) {
      out->truncated = true;
      break;
    }
    c.seek(at + kPacketHead + length);
    if (system) {
      out->system_header = true;
      continue;
    }
    if (out->count == kMaxPesPerPack)
      break;
    PesPacket &p = out->packets[out->count];
    p = PesPacket{};
    p.stream_id = id;
    p.offset = at;
    if (decode_packet(id, Cursor(block, DVD_BLOCK_LEN).sub(at + kPacketHead, length), &p))
      ++out->count;
  }
  return true;
}

bool lone_packet(const uint8_t *block, uint8_t *stream_id) {
  Cursor c(block, DVD_BLOCK_LEN);
  if (c.be32() != kPackStart || (c.at(4).u8() & 0xC0) != 0x40)
    return false;
  c.seek(kPackStuffingAt);
  c.skip(c.u8() & 7);
  const size_t at = c.pos();
  const uint32_t code = c.be32();
  const size_t length = c.be16();
  const uint8_t id = static_cast<uint8_t>(code & 0xFF);
  if (!c.ok() || (code >> 8) != 1 || id < kFirstStream || at + kPacketHead + length != c.size())
    return false;
  *stream_id = id;
  return true;
}

bool nav_packets_of(const uint8_t *block, const PackSplit &split, NavPackets *out) {
  if (!split.system_header || split.count < 2)
    return false;
  // The PCI packet stands right after the system header, the DSI packet
  // right after the PCI packet.
  Cursor c(block, DVD_BLOCK_LEN);
  c.seek(kPackStuffingAt);
  c.skip(c.u8() & 7);
  c.skip(4);
  c.skip(c.be16());
  const PesPacket &pci = split.packets[0];
  const PesPacket &dsi = split.packets[1];
  if (!c.ok() || pci.offset != c.pos() || dsi.offset != pci.offset + kPacketHead + pci.payload_size)
    return false;
  if (pci.stream_id != kPrivate2 || pci.payload_size < 1 + PCI_READ_SIZE || pci.substream != 0)
    return false;
  if (dsi.stream_id != kPrivate2 || dsi.payload_size < 1 + DSI_READ_SIZE || dsi.substream != 1)
    return false;
  *out = NavPackets{pci.payload + 1, pci.payload_size - 1, dsi.payload + 1, dsi.payload_size - 1};
  return true;
}

bool split_nav_pack(const uint8_t *block, NavPackets *out) {
  PackSplit split;
  return split_pack(block, &split) && nav_packets_of(block, split, out);
}

} // namespace zuru::nav

extern "C" ZURU_API int zurudovoru_nav_split(const uint8_t *block, const uint8_t **pci,
                                             size_t *pci_size, const uint8_t **dsi,
                                             size_t *dsi_size) {
  zuru::nav::NavPackets n;
  const int found = block != nullptr && zuru::nav::split_nav_pack(block, &n) ? 1 : 0;
  if (pci != nullptr)
    *pci = n.pci;
  if (pci_size != nullptr)
    *pci_size = n.pci_size;
  if (dsi != nullptr)
    *dsi = n.dsi;
  if (dsi_size != nullptr)
    *dsi_size = n.dsi_size;
  return block == nullptr ? -1 : found;
}
