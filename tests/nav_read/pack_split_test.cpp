// SPDX-License-Identifier: MIT
// Splitting a pack into its PES packets, and the one rule that says which
// blocks are navigation packs.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nav_read/pack_split.hpp"
#include "reader/nav_pack.hpp"
#include "support/nav_packet.hpp"
#include "support/pes_pack.hpp"
#include "vm/menu_buttons.hpp"
#include "zurudovoru/nav_read.h"

namespace {

using zuru::nav::NavPackets;
using zuru::nav::PackSplit;
using zuru::nav::PesPacket;
using zuru_test::append;
using zuru_test::PesSpec;

std::vector<uint8_t> block_of(std::vector<uint8_t> bytes) {
  bytes.resize(2048, 0);
  return bytes;
}

std::vector<uint8_t> from_hex(const char *text) {
  std::vector<uint8_t> out;
  for (const char *p = text; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// A private stream 2 packet: the sub-stream byte, then `size` data bytes.
// A PCI long enough to hold them shows one button (highlight status 1,
// one group of one button).
PesSpec private2(uint8_t substream, size_t size) {
  PesSpec p;
  p.stream_id = 0xBF;
  p.payload.assign(size + 1, 0);
  p.payload[0] = substream;
  if (substream == 0 && size > 113) {
    p.payload[1 + 97] = 1;     // hli_ss
    p.payload[1 + 110] = 0x10; // btngr_ns 1
    p.payload[1 + 113] = 1;    // btn_ns
  }
  return p;
}

TEST(SplitPack, NavigationPackAndTheScr) {
  zuru_test::NavPackHeader h;
  h.scr_base = 0x1'2345'6789; // all 33 bits
  pci_t pci;
  dsi_t dsi;
  std::memset(&pci, 0, sizeof pci);
  std::memset(&dsi, 0, sizeof dsi);
  const std::vector<uint8_t> b = zuru_test::nav_pack(pci, dsi, h);
  PackSplit s;
  ASSERT_TRUE(zuru::nav::split_pack(b.data(), &s));
  EXPECT_EQ(s.scr_base, h.scr_base);
  EXPECT_TRUE(s.system_header);
  EXPECT_FALSE(s.truncated);
  ASSERT_EQ(s.count, 2u);
  const PesPacket &p0 = s.packets[0], &p1 = s.packets[1];
  EXPECT_EQ(p0.stream_id, 0xBF);
  EXPECT_EQ(p0.substream, 0);
  EXPECT_EQ(p0.offset, 38u);
  EXPECT_EQ(p0.payload, b.data() + 44);
  EXPECT_EQ(p0.payload_size, 980u);
  EXPECT_FALSE(p0.has_pts);
  EXPECT_EQ(p1.substream, 1);
  EXPECT_EQ(p1.offset, 1024u);
  EXPECT_EQ(p1.payload_size, 1018u);

  NavPackets n;
  ASSERT_TRUE(zuru::nav::split_nav_pack(b.data(), &n));
  EXPECT_EQ(n.pci, b.data() + 45);
  EXPECT_EQ(n.pci_size, zuru_test::kPciDataBytes);
  EXPECT_EQ(n.dsi, b.data() + 1031);
  EXPECT_EQ(n.dsi_size, zuru_test::kDsiDataBytes);

  // The pack header of a mastered disc's second pack: SCR base 146.
  const std::vector<uint8_t> real = block_of(from_hex("000001BA 44 00 04 04 94 01 01 89 C3 F8"));
  ASSERT_TRUE(zuru::nav::split_pack(real.data(), &s));
  EXPECT_EQ(s.scr_base, 146u);
  EXPECT_EQ(s.count, 0u);
}

TEST(SplitPack, PacketsOfAMasteredDisc) {
  // The first video packet (PTS and DTS, a P-STD extension, one stuffing
  // byte) and an AC-3 packet (PTS only) of a disc made by an authoring
  // tool, each filling its pack.
  struct Case {
    const char *head;
    uint8_t id, substream;
    uint64_t pts;
    bool has_dts;
    uint64_t dts;
    size_t payload_at; // in the block
  } cases[] = {
      {"000001E0 07EC 80C1 0E 3100037BB1 1100035F91 1060E6 FF 000001B3", 0xE0, 0, 48600, true,
       45000, 14 + 23},
      {"000001BD 07EC 8181 09 21000377F1 106004 FF 80 03 0001 0B77", 0xBD, 0x80, 48120, false, 0,
       14 + 18},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.head);
    std::vector<uint8_t> b = zuru_test::pack_header(4);
    append(b, from_hex(k.head));
    b = block_of(b);
    PackSplit s;
    ASSERT_TRUE(zuru::nav::split_pack(b.data(), &s));
    EXPECT_FALSE(s.system_header);
    ASSERT_EQ(s.count, 1u);
    const PesPacket &p = s.packets[0];
    EXPECT_EQ(p.stream_id, k.id);
    EXPECT_EQ(p.substream, k.substream);
    EXPECT_EQ(p.scrambling, 0);
    EXPECT_TRUE(p.has_pts);
    EXPECT_EQ(p.pts, k.pts);
    EXPECT_EQ(p.has_dts, k.has_dts);
    EXPECT_EQ(p.dts, k.dts);
    EXPECT_EQ(p.offset, 14u);
    EXPECT_EQ(p.payload, b.data() + k.payload_at);
    EXPECT_EQ(p.payload_size, 2048 - k.payload_at);
    NavPackets n;
    EXPECT_FALSE(zuru::nav::nav_packets_of(b.data(), s, &n));
  }
}

TEST(SplitPack, TimestampsScramblingAndPadding) {
  PesSpec video;
  video.payload.assign(100, 0x11);
  video.pts = 0x1'FFFF'FFFF; // the largest 33-bit value
  video.dts = 1;
  video.scrambling = 1;
  PesSpec audio = zuru_test::private1(0xA0, std::vector<uint8_t>(50, 0x22), 90000);
  audio.scrambling = 3;
  audio.header_stuffing = 4;
  PesSpec bare = zuru_test::private1(0x20, {});
  bare.scrambling = 2;
  const std::vector<uint8_t> b = zuru_test::data_pack(7, {video, audio, bare});
  PackSplit s;
  ASSERT_TRUE(zuru::nav::split_pack(b.data(), &s));
  ASSERT_EQ(s.count, 4u);
  EXPECT_EQ(s.packets[0].pts, 0x1'FFFF'FFFFu);
  EXPECT_EQ(s.packets[0].dts, 1u);
  EXPECT_EQ(s.packets[0].scrambling, 1);
  EXPECT_EQ(s.packets[0].payload_size, 100u);
  EXPECT_EQ(s.packets[1].pts, 90000u);
  EXPECT_FALSE(s.packets[1].has_dts);
  EXPECT_EQ(s.packets[1].scrambling, 3);
  EXPECT_EQ(s.packets[1].substream, 0xA0);
  EXPECT_EQ(s.packets[1].payload_size, 51u);
  EXPECT_EQ(s.packets[1].payload[1], 0x22);
  EXPECT_EQ(s.packets[2].substream, 0x20);
  EXPECT_EQ(s.packets[2].scrambling, 2);
  EXPECT_FALSE(s.packets[2].has_pts);
  EXPECT_EQ(s.packets[3].stream_id, 0xBE);
  EXPECT_EQ(s.packets[3].scrambling, 0);
  EXPECT_EQ(s.packets[3].offset + 6 + s.packets[3].payload_size, 2048u);
}

TEST(SplitPack, DamagedPacksAndTheirLimits) {
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes; // after a pack header without stuffing
    std::vector<uint8_t> ids;   // of the packets listed
    bool truncated;
  };
  auto packet = [](PesSpec p) { return zuru_test::pes_packet(p); };
  auto join = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto &p : parts)
      append(out, p);
    return out;
  };
  PesSpec small;
  small.payload = {1, 2, 3};
  PesSpec pad;
  pad.stream_id = 0xBE;
  pad.payload = {0xFF};
  PesSpec fill = pad;
  fill.payload.assign(2048 - 14 - 6 - 4, 0xFF);
  std::vector<uint8_t> past = packet(small);
  past[5] = 0xFF; // length 255 + more than the block holds
  past[4] = 0x08;
  std::vector<uint8_t> long_header = packet(small);
  long_header[8] = 4; // header data 4 bytes, in a packet of 6
  std::vector<uint8_t> mpeg1 = packet(small);
  mpeg1[6] = 0x0F; // no '10': MPEG-1 packet syntax
  std::vector<uint8_t> no_pts = packet(small);
  no_pts[7] = 0x80; // PTS flagged in a header of no data
  std::vector<uint8_t> forbidden = packet([] {
    PesSpec p;
    p.pts = 5;
    return p;
  }());
  forbidden[7] = 0x40; // PTS_DTS_flags 01
  std::vector<std::vector<uint8_t>> seventeen(17, packet(small));
  std::vector<uint8_t> short_private = packet(zuru_test::private1(0x80, {}));
  short_private.resize(6 + 3); // the PES header alone
  short_private[5] = 3;
  const Case cases[] = {
      {"past_the_block", join({packet(small), past, packet(small)}), {0xE0}, true},
      {"start_code_at_the_end", join({packet(fill), from_hex("000001E0")}), {0xBE}, true},
      {"header_past_the_packet", join({long_header, packet(pad)}), {0xBE}, false},
      {"mpeg1_packet", join({mpeg1, packet(small)}), {0xE0}, false},
      {"pts_flag_without_room", join({no_pts}), {0xE0}, false},
      {"pts_flags_forbidden", join({forbidden}), {0xE0}, false},
      {"private_stream_empty", join({short_private}), {0xBD}, false},
      {"seventeen_packets", join(seventeen), std::vector<uint8_t>(16, 0xE0), false},
      {"program_end", join({packet(small), from_hex("000001B9"), packet(small)}), {0xE0}, false},
      {"system_header_later", join({packet(small), zuru_test::system_header()}), {0xE0}, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> b = zuru_test::pack_header();
    append(b, k.bytes);
    b = block_of(b);
    PackSplit s;
    ASSERT_TRUE(zuru::nav::split_pack(b.data(), &s));
    EXPECT_EQ(s.truncated, k.truncated);
    EXPECT_FALSE(s.system_header);
    std::vector<uint8_t> ids;
    for (size_t i = 0; i < s.count; ++i) {
      ids.push_back(s.packets[i].stream_id);
      const PesPacket &p = s.packets[i];
      EXPECT_LE(p.payload + p.payload_size, b.data() + b.size());
      EXPECT_FALSE(p.has_pts);
      EXPECT_EQ(p.substream, 0);
    }
    EXPECT_EQ(ids, k.ids);
  }
  // Not a pack: MPEG-1's pack header, no start code.
  std::vector<uint8_t> b = block_of(zuru_test::pack_header());
  b[4] = 0x21;
  PackSplit s;
  EXPECT_FALSE(zuru::nav::split_pack(b.data(), &s));
  b[4] = 0x44;
  b[3] = 0xBB;
  EXPECT_FALSE(zuru::nav::split_pack(b.data(), &s));
}

// Which packs hold one packet that ends the pack: the demultiplexer
// leaves those of unwanted streams unsplit, so a packet after a short one,
// a navigation pack or a packet one byte short of the end must not count.
TEST(LonePacket, OnlyAPacketThatEndsThePack) {
  auto filling = [](uint8_t id, size_t before) {
    PesSpec p;
    p.stream_id = id;
    p.payload.assign(2048 - 14 - before - 6 - 3, 0x11); // 3: the PES header
    return zuru_test::pes_packet(p);
  };
  PesSpec small;
  small.payload = {1, 2, 3};
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes; // after a pack header without stuffing
    int id;                     // -1: not a lone packet
  };
  std::vector<uint8_t> short_by_one = filling(0xE0, 0);
  short_by_one[5] = static_cast<uint8_t>(short_by_one[5] - 1);
  std::vector<uint8_t> long_by_one = filling(0xE0, 0);
  long_by_one[5] = static_cast<uint8_t>(long_by_one[5] + 1);
  std::vector<uint8_t> after_short = zuru_test::pes_packet(small);
  append(after_short, filling(0xBD, after_short.size()));
  std::vector<uint8_t> system = zuru_test::system_header();
  append(system, filling(0xE0, system.size()));
  std::vector<uint8_t> low_id = filling(0xE0, 0);
  low_id[3] = 0xB9;
  const Case cases[] = {
      {"video", filling(0xE0, 0), 0xE0},
      {"mpeg_audio", filling(0xC3, 0), 0xC3},
      {"private_stream_1", filling(0xBD, 0), 0xBD},
      {"one_byte_short", short_by_one, -1},
      {"one_byte_past", long_by_one, -1},
      {"after_a_short_packet", after_short, -1},
      {"after_the_system_header", system, -1},
      {"no_stream", low_id, -1},
      {"nothing", {}, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> b = zuru_test::pack_header();
    append(b, k.bytes);
    b = block_of(b);
    uint8_t id = 0;
    EXPECT_EQ(zuru::nav::lone_packet(b.data(), &id), k.id >= 0);
    EXPECT_EQ(id, k.id >= 0 ? k.id : 0); // untouched when false
  }
  // Pack stuffing moves the packet; a block that is no pack has none.
  std::vector<uint8_t> b = zuru_test::pack_header(0, 3);
  append(b, filling(0xE0, 3));
  uint8_t id = 0;
  EXPECT_TRUE(zuru::nav::lone_packet(b.data(), &id));
  b[4] = 0x21; // MPEG-1's pack header
  EXPECT_FALSE(zuru::nav::lone_packet(b.data(), &id));
}

// How a navigation pack is told from other blocks. Three readers of the
// packs had three rules: the title reader wanted the system header, the
// PCI and the DSI one after the other, but only 96 bytes of PCI data and
// 234 of DSI data; the menu buttons took the first PCI packet among the
// first 8 packets, with or without system header and DSI, cut to the block
// when its length ran past it; the inspector's `nav` wanted the title
// reader's order but no sizes, then decoded 790 and 546 bytes from where
// the packets started, past short packets and past the block. Now one rule
// holds: the reader's order, each packet inside the block and holding
// what the packet decoders read.
TEST(SplitNavPack, OneRuleForEveryReader) {
  struct Case {
    const char *name;
    std::vector<uint8_t> block;
    bool nav;
    bool reader, menu, tool; // what the three old rules said
  };
  auto nav = [](size_t pci, size_t dsi, unsigned stuffing = 0) {
    std::vector<uint8_t> b = zuru_test::pack_header(0, stuffing);
    append(b, zuru_test::system_header());
    append(b, zuru_test::pes_packet(private2(0, pci)));
    append(b, zuru_test::pes_packet(private2(1, dsi)));
    return block_of(b);
  };
  auto parts = [](std::vector<std::vector<uint8_t>> list) {
    std::vector<uint8_t> b = zuru_test::pack_header();
    for (const auto &p : list)
      append(b, p);
    return block_of(b);
  };
  using zuru_test::pes_packet;
  using zuru_test::system_header;
  PesSpec pad;
  pad.stream_id = 0xBE;
  pad.payload.assign(10, 0xFF);
  std::vector<uint8_t> pci_past = pes_packet(private2(0, 979));
  pci_past[4] = 0x08; // 2048 + bytes
  std::vector<uint8_t> dsi_past = pes_packet(private2(1, 1017));
  dsi_past[4] = 0x08;
  std::vector<uint8_t> empty_pci = {0, 0, 1, 0xBF, 0, 0};
  // The system header swells until two small packets end the block.
  std::vector<uint8_t> swollen = system_header();
  const size_t swell = 2048 - 14 - swollen.size() - 2 * (6 + 11);
  swollen.insert(swollen.end(), swell, 0xFF);
  swollen[4] = static_cast<uint8_t>((18 + swell) >> 8);
  swollen[5] = static_cast<uint8_t>(18 + swell);
  const Case cases[] = {
      {"standard", nav(979, 1017), true, true, true, true},
      {"stuffed", nav(979 - 7, 1017, 7), true, true, true, true},
      {"exact_sizes", nav(PCI_READ_SIZE, DSI_READ_SIZE), true, true, true, true},
      {"pci_short", nav(PCI_READ_SIZE - 1, 1017), false, true, false, true},
      {"dsi_short", nav(979, DSI_READ_SIZE - 1), false, true, true, true},
      {"reader_minimum", nav(96, 234), false, true, false, true},
      {"no_system_header", parts({pes_packet(private2(0, 979)), pes_packet(private2(1, 1017))}),
       false, false, true, false},
      {"padding_first",
       parts({system_header(), pes_packet(pad), pes_packet(private2(0, 979)),
              pes_packet(private2(1, 900))}),
       false, false, true, false},
      {"dsi_first",
       parts({system_header(), pes_packet(private2(1, 1017)), pes_packet(private2(0, 979))}), false,
       false, true, false},
      {"no_dsi", parts({system_header(), pes_packet(private2(0, 979)), pes_packet(pad)}), false,
       false, true, false},
      {"pci_past_the_block", parts({system_header(), pci_past}), false, false, true, false},
      {"dsi_past_the_block", parts({system_header(), pes_packet(private2(0, 979)), dsi_past}),
       false, false, true, false},
      {"empty_pci_packet", parts({system_header(), empty_pci, pes_packet(private2(1, 1017))}),
       false, false, false, true},
      {"small_packets_at_the_end",
       parts({swollen, pes_packet(private2(0, 10)), pes_packet(private2(1, 10))}), false, false,
       false, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(k.block.size(), 2048u);
    NavPackets n;
    EXPECT_EQ(zuru::nav::split_nav_pack(k.block.data(), &n), k.nav);
    // The title reader and the menu buttons follow the rule.
    zuru::reader::NavInfo info;
    EXPECT_EQ(zuru::reader::read_nav_pack(k.block.data(), &info), k.nav);
    zuru::vm::MenuButtons buttons;
    EXPECT_EQ(zuru::vm::read_menu_buttons(k.block.data(), k.block.size(), buttons), k.nav);
    EXPECT_EQ(buttons.count, k.nav ? 1 : 0);
    const uint8_t *pci = nullptr, *dsi = nullptr;
    size_t pci_size = 1, dsi_size = 1;
    EXPECT_EQ(zurudovoru_nav_split(k.block.data(), &pci, &pci_size, &dsi, &dsi_size),
              k.nav ? 1 : 0);
    if (!k.nav) {
      EXPECT_EQ(pci, nullptr);
      EXPECT_EQ(dsi, nullptr);
      EXPECT_EQ(pci_size + dsi_size, 0u);
      continue;
    }
    EXPECT_EQ(pci, n.pci);
    EXPECT_EQ(dsi, n.dsi);
    EXPECT_GE(pci_size, size_t{PCI_READ_SIZE});
    EXPECT_GE(dsi_size, size_t{DSI_READ_SIZE});
    EXPECT_LE(dsi + dsi_size, k.block.data() + 2048);
    EXPECT_EQ(pci[-1], 0x00);
    EXPECT_EQ(dsi[-1], 0x01);
  }
  EXPECT_EQ(zurudovoru_nav_split(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(zurudovoru_nav_split(cases[0].block.data(), nullptr, nullptr, nullptr, nullptr), 1);
}

} // namespace
