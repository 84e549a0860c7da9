// SPDX-License-Identifier: MIT
#include "reader/nav_pack.hpp"

#include "base/cursor.hpp"
#include "nav_read/pack_split.hpp"

namespace zuru::reader {

namespace {

// Offsets inside the PCI and DSI data (after the sub-stream byte).
constexpr size_t kPciNsmlAgli = 60; // after the 60-byte general information
constexpr size_t kDsiVobuEa = 8;
constexpr size_t kDsiVobIdn = 24;
constexpr size_t kDsiCIdn = 27;
constexpr size_t kDsiCategory = 32;
constexpr size_t kDsiSmlAgli = 180;

} // namespace

bool read_nav_pack(const uint8_t *block, NavInfo *out) {
  nav::NavPackets packets;
  if (!nav::split_nav_pack(block, &packets))
    return false;
  Cursor pci(packets.pci, packets.pci_size);
  Cursor dsi(packets.dsi, packets.dsi_size);

  NavInfo n;
  pci.seek(kPciNsmlAgli);
  for (uint32_t &a : n.nsml_agl_dsta)
    a = pci.be32();
  dsi.seek(kDsiVobuEa);
  n.vobu_ea = dsi.be32();
  dsi.seek(kDsiVobIdn);
  n.vob_idn = dsi.be16();
  dsi.seek(kDsiCIdn);
  n.c_idn = dsi.u8();
  dsi.seek(kDsiCategory);
  n.category = dsi.be16();
  n.ilvu_ea = dsi.be32();
  n.nxt_ilvu_sa = dsi.be32();
  n.nxt_ilvu_size = dsi.be16();
  dsi.seek(kDsiSmlAgli);
  for (int a = 0; a < 9; ++a) {
    n.sml_agl_address[a] = dsi.be32();
    n.sml_agl_size[a] = dsi.be16();
  }
  if (!pci.ok() || !dsi.ok())
    return false;
  *out = n;
  return true;
}

} // namespace zuru::reader
