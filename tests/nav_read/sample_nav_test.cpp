// SPDX-License-Identifier: MIT
// The navigation packs of the bundled sample's title set, decoded.
//
// The packs are found by parsing each block's program stream headers (pack
// header, system header, private stream 2 packets), not at fixed offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "nav_read/nav_checks.hpp"
#include "support/nav_packet.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/nav_read.h"
#include "zurudovoru/zurudovoru.hpp"

namespace {

using zuru_test::count_checks;
using zuru_test::find_nav_packets;
using zuru_test::NavPacketSpans;

struct NavPack {
  uint32_t block;
  uint64_t scr_base;
  pci_t pci;
  dsi_t dsi;
};

std::vector<uint8_t> title_vob() {
  return zuru_test::read_file(zuru_test::sample_path("sample/VIDEO_TS/VTS_01_1.VOB"));
}

// Decodes every navigation pack of the file; counts the check messages.
std::vector<NavPack> decode_all(const std::vector<uint8_t> &vob, long &checks) {
  std::vector<NavPack> packs;
  checks = 0;
  for (size_t block = 0; block * DVD_BLOCK_LEN < vob.size(); ++block) {
    const uint8_t *p = vob.data() + block * DVD_BLOCK_LEN;
    NavPacketSpans s;
    if (!find_nav_packets(p, DVD_BLOCK_LEN, s))
      continue;
    EXPECT_GE(s.pci_size, size_t{PCI_READ_SIZE}) << "block " << block;
    EXPECT_GE(s.dsi_size, size_t{DSI_READ_SIZE}) << "block " << block;
    NavPack n;
    n.block = static_cast<uint32_t>(block);
    n.scr_base = s.scr_base;
    const long pci_checks =
        count_checks("../src/nav_read", [&] { navRead_PCI(&n.pci, p + s.pci_offset); });
    const long dsi_checks =
        count_checks("../src/nav_read", [&] { navRead_DSI(&n.dsi, p + s.dsi_offset); });
    checks += (pci_checks < 0 ? 1000 : pci_checks) + (dsi_checks < 0 ? 1000 : dsi_checks);
    packs.push_back(n);
  }
  return packs;
}

auto elapsed(const dtime_t &t) {
  // BCD digits compare like the numbers they spell; the frame-rate bits
  // are not part of the time.
  return std::make_tuple(t.hour, t.minute, t.second, t.frame_u & 0x3F);
}

TEST(NavSample, EveryNavigationPackOfTheTitleSetIsConsistent) {
  const std::vector<uint8_t> vob = title_vob();
  ASSERT_EQ(vob.size(), 1425408u); // FACTS.md
  const uint32_t blocks = static_cast<uint32_t>(vob.size() / DVD_BLOCK_LEN);
  // Every block of a VOB is one pack of the program stream.
  for (uint32_t b = 0; b < blocks; ++b) {
    const uint8_t *p = vob.data() + size_t{b} * DVD_BLOCK_LEN;
    ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA) << "block " << b;
  }

  long checks = 0;
  const std::vector<NavPack> packs = decode_all(vob, checks);
  EXPECT_EQ(checks, 0) << "no check fires on the sample";
  ASSERT_GE(packs.size(), 2u);
  EXPECT_EQ(packs.front().block, 0u) << "a VOB starts with a VOBU";

  for (size_t i = 0; i < packs.size(); ++i) {
    const NavPack &n = packs[i];
    SCOPED_TRACE("navigation pack at block " + std::to_string(n.block));
    EXPECT_EQ(n.pci.pci_gi.nv_pck_lbn, n.block);
    EXPECT_EQ(n.dsi.dsi_gi.nv_pck_lbn, n.block);
    // The VOBU ends on the block before the next one, the last on the
    // file's last block.
    const uint32_t last = i + 1 < packs.size() ? packs[i + 1].block - 1 : blocks - 1;
    EXPECT_EQ(uint64_t{n.dsi.dsi_gi.nv_pck_lbn} + n.dsi.dsi_gi.vobu_ea, last);
    EXPECT_LT(n.pci.pci_gi.vobu_s_ptm, n.pci.pci_gi.vobu_e_ptm);
    // The DSI carries the pack's own clock reference.
    EXPECT_EQ(n.dsi.dsi_gi.nv_pck_scr, static_cast<uint32_t>(n.scr_base));
    // A title VOBU has no highlight.
    EXPECT_EQ(n.pci.hli.hl_gi.hli_ss & 3, 0);
    if (i > 0) {
      const NavPack &prev = packs[i - 1];
      if (prev.dsi.dsi_gi.vobu_vob_idn == n.dsi.dsi_gi.vobu_vob_idn &&
          prev.dsi.dsi_gi.vobu_c_idn == n.dsi.dsi_gi.vobu_c_idn) {
        EXPECT_LE(elapsed(prev.dsi.dsi_gi.c_eltm), elapsed(n.dsi.dsi_gi.c_eltm));
      }
      // Within one VOB the units follow each other in presentation time.
      if (prev.dsi.dsi_gi.vobu_vob_idn == n.dsi.dsi_gi.vobu_vob_idn) {
        EXPECT_LE(prev.pci.pci_gi.vobu_e_ptm, n.pci.pci_gi.vobu_s_ptm);
      }
    }
  }
}

TEST(NavSample, TheTitleSetsVobuMapAddressesExactlyTheNavigationPacks) {
  long checks = 0;
  const std::vector<NavPack> packs = decode_all(title_vob(), checks);
  std::vector<uint32_t> found;
  for (const NavPack &n : packs)
    found.push_back(n.block);

  const auto disc = zurudovoru::Disc::open(zuru_test::sample_path("sample"));
  ASSERT_TRUE(disc);
  const auto ifo = zurudovoru::Ifo::open(*disc, 1);
  ASSERT_TRUE(ifo);
  // The map: last_byte, then one 4-byte first sector per VOBU.
  const vobu_admap_t *map = (*ifo)->vts_vobu_admap;
  ASSERT_NE(map, nullptr);
  ASSERT_GE(map->last_byte + 1u, 4u);
  const size_t entries = (map->last_byte + 1u - 4u) / 4u;
  std::vector<uint32_t> mapped(map->vobu_first_sectors, map->vobu_first_sectors + entries);
  EXPECT_EQ(mapped, found);
}

} // namespace
