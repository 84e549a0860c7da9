// SPDX-License-Identifier: MIT
// Menu buttons from a navigation pack (what one is: nav_read/pack_split.hpp).
//
// Of the PCI data (its record view: nav_read/nav_records.hpp) we take only
// the highlight fields a player needs to act on a menu: the highlight
// status (hli_ss, bits 1-0; 0: no highlight), the number of button groups
// (btngr_ns), the buttons per group (btn_ns), the buttons selected and
// activated by force (fosl_btnn, foac_btnn), and of each button its
// auto-action mode (bits 7-6 of its fourth byte) and its command.
//
// Only the first group is used: it holds the buttons of the 4:3 (or only)
// display, and every group describes the same buttons.
//
// Not checked: every PCI field not listed (the packet decoder checks
// those); a highlight status of 2 or 3 (keep the previous highlight) is
// taken as a highlight of this packet's buttons, which is what a player
// starting at this VOBU has.
#include "vm/menu_buttons.hpp"

#include <cstring>

#include "base/alloc.hpp"
#include "nav_read/nav_records.hpp"
#include "zurudovoru/vm.h"

namespace zuru::vm {

bool read_menu_buttons(const uint8_t *block, size_t size, MenuButtons &out) {
  out = MenuButtons{};
  nav::NavPackets packets;
  if (size < DVD_BLOCK_LEN || !nav::split_nav_pack(block, &packets))
    return false;
  const nav::on_disc::Pci *pci = nav::on_disc::pci_of(packets);
  if (pci == nullptr)
    return false;
  const nav::on_disc::HlGi &hl = pci->hl_gi;
  const unsigned status = hl.hli_ss.value() & 3;
  const unsigned groups = (hl.groups >> 4) & 3;
  const unsigned per_group = 36 / (groups == 0 ? 1 : groups);
  unsigned count = hl.btn_ns;
  if (status == 0 || count == 0)
    return false;
  if (count > per_group)
    count = per_group;
  out.count = static_cast<uint8_t>(count);
  out.forced_select = hl.fosl_btnn;
  out.forced_activate = hl.foac_btnn;
  for (unsigned i = 0; i < count; ++i) {
    const nav::on_disc::Button &b = pci->btnit[i];
    out.auto_action[i] = static_cast<uint8_t>(b.y[0] >> 6);
    std::memcpy(out.cmd[i].bytes, b.cmd, COMMAND_DATA_SIZE);
  }
  return true;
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
