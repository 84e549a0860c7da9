// SPDX-License-Identifier: MIT
// Menu buttons from a navigation pack (what one is: nav_read/pack_split.hpp).
//
// Of the PCI data we take only the highlight fields a player needs to act
// on a menu (the whole layout is in nav_read/nav_pci.cpp):
//
//   offset  size  field
//       96     2  hli_ss     highlight status, bits 1-0 (0: no highlight)
//      110     1  bits 5-4   btngr_ns, the number of button groups
//      113     1  btn_ns     buttons per group
//      116     1  fosl_btnn  button selected by force
//      117     1  foac_btnn  button activated by force
//      142 36x18  buttons: byte 3 bits 7-6 the auto-action mode, bytes
//                 10-17 the command
//
// Only the first group is used: it holds the buttons of the 4:3 (or only)
// display, and every group describes the same buttons.
//
// Not checked: every PCI field not listed (the packet decoder checks
// those); a highlight status of 2 or 3 (keep the previous highlight) is
// taken as a highlight of this packet's buttons, which is what a player
// starting at this VOBU has.
#include "vm/menu_buttons.hpp"

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "nav_read/pack_split.hpp"
#include "zurudovoru/vm.h"

namespace zuru::vm {

namespace {

constexpr size_t kPciUsed = 142 + 36 * 18;

// The PCI data of the pack, or an empty cursor.
Cursor pci_data(const uint8_t *block, size_t size) {
  nav::NavPackets packets;
  if (size < DVD_BLOCK_LEN || !nav::split_nav_pack(block, &packets))
    return Cursor();
  return Cursor(packets.pci, packets.pci_size);
}

} // namespace

bool read_menu_buttons(const uint8_t *block, size_t size, MenuButtons &out) {
  out = MenuButtons{};
  Cursor pci = pci_data(block, size);
  if (pci.size() < kPciUsed)
    return false;
  const unsigned status = pci.at(96).be16() & 3;
  const unsigned groups = (pci.at(110).u8() >> 4) & 3;
  const unsigned per_group = 36 / (groups == 0 ? 1 : groups);
  unsigned count = pci.at(113).u8();
  if (status == 0 || count == 0)
    return false;
  if (count > per_group)
    count = per_group;
  out.count = static_cast<uint8_t>(count);
  out.forced_select = pci.at(116).u8();
  out.forced_activate = pci.at(117).u8();
  for (unsigned i = 0; i < count; ++i) {
    Cursor b = pci.at(142 + 18 * i);
    b.skip(3);
    out.auto_action[i] = static_cast<uint8_t>(b.u8() >> 6);
    b.seek(142 + 18 * i + 10);
    b.bytes(out.cmd[i].bytes, COMMAND_DATA_SIZE);
  }
  return pci.ok();
}

bool read_cell_buttons(dvd_file_t *vobs, uint32_t sector, MenuButtons &out, bool *oom) {
  out = MenuButtons{};
  if (vobs == nullptr || sector > INT32_MAX)
    return false;
  AlignedBlocks block;
  if (!block.allocate(1)) {
    *oom = true;
    return false;
  }
  if (QuillonBlocks(vobs, static_cast<int32_t>(sector), 1, block.data()) != 1)
    return false;
  return read_menu_buttons(block.data(), DVD_BLOCK_LEN, out);
}

} // namespace zuru::vm

extern "C" int zurudovoru_menu_buttons(dvd_disc_t *disc, int title_set, uint32_t sector,
                                       cmd_t *cmds, int max) {
  if (disc == nullptr || title_set < 0 || title_set > 99 || max < 0 || (cmds == nullptr && max > 0))
    return -1;
  dvd_file_t *vobs = DVDOpenFile(disc, title_set, DVD_DOMAIN_MENU_VOBS);
  if (vobs == nullptr)
    return 0;
  zuru::vm::MenuButtons b;
  bool oom = false;
  const bool found = zuru::vm::read_cell_buttons(vobs, sector, b, &oom);
  DVDCloseFile(vobs);
  if (oom)
    return -1;
  if (!found)
    return 0;
  for (int i = 0; i < b.count && i < max; ++i)
    cmds[i] = b.cmd[i];
  return b.count;
}
