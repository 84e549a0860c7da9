// SPDX-License-Identifier: MIT
#include "reader/nav_pack.hpp"

#include "base/cursor.hpp"
#include "zurudovoru/disc.h"

namespace zuru::reader {

namespace {

// Offsets inside the PCI and DSI data (after the sub-stream byte).
constexpr size_t kPciNsmlAgli = 60; // after the 60-byte general information
constexpr size_t kPciNeeded = kPciNsmlAgli + size_t{9} * 4;
constexpr size_t kDsiVobuEa = 8;
constexpr size_t kDsiVobIdn = 24;
constexpr size_t kDsiCIdn = 27;
constexpr size_t kDsiCategory = 32;
constexpr size_t kDsiSmlAgli = 180;
constexpr size_t kDsiNeeded = kDsiSmlAgli + size_t{9} * 6;

bool start_code(Cursor c, uint8_t id) { return c.be32() == (0x00000100u | id) && c.ok(); }

// Positions the cursor after a private stream 2 packet's sub-stream byte;
// returns the packet's data length after that byte, or -1.
long private_packet(Cursor &c, uint8_t substream) {
  if (!start_code(c, 0xBF))
    return -1;
  c.skip(4);
  size_t len = c.be16();
  if (!c.ok() || len < 1 || !c.has(len))
    return -1;
  if (c.u8() != substream)
    return -1;
  return static_cast<long>(len - 1);
}

} // namespace

bool read_nav_pack(const uint8_t *block, NavInfo *out) {
  Cursor c(block, DVD_BLOCK_LEN);
  if (!start_code(c, 0xBA))
    return false;
  c.skip(4);
  uint8_t marker = c.u8();
  if ((marker & 0xC0) != 0x40) // MPEG-2 pack header
    return false;
  c.seek(13);
  size_t stuffing = c.u8() & 7;
  c.skip(stuffing);
  if (!start_code(c, 0xBB))
    return false;
  c.skip(4);
  size_t system_len = c.be16();
  c.skip(system_len);
  if (!c.ok())
    return false;

  long pci_len = private_packet(c, 0);
  if (pci_len < static_cast<long>(kPciNeeded))
    return false;
  Cursor pci = c.sub(c.pos(), static_cast<size_t>(pci_len));
  c.skip(static_cast<size_t>(pci_len));
  long dsi_len = private_packet(c, 1);
  if (dsi_len < static_cast<long>(kDsiNeeded))
    return false;
  Cursor dsi = c.sub(c.pos(), static_cast<size_t>(dsi_len));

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
