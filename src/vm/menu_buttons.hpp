// SPDX-License-Identifier: MIT
// The buttons of a menu cell, from the PCI packet of the navigation pack
// that starts the cell's first VOBU.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_types.h"

namespace zuru::vm {

struct MenuButtons {
  uint8_t count = 0;           // buttons of the first group in use, 0 to 36
  uint8_t forced_select = 0;   // fosl_btnn
  uint8_t forced_activate = 0; // foac_btnn
  uint8_t auto_action[36] = {};
  cmd_t cmd[36] = {};
};

// Decodes the highlight of one 2048-byte navigation pack. False when the
// block is not a navigation pack, or its PCI packet carries no highlight
// or no button; `out` is then left empty.
bool read_menu_buttons(const uint8_t *block, size_t size, MenuButtons &out);

// Reads block `sector` of an open menu objects file and decodes its
// buttons. False when there are none or the block cannot be read; *oom is
// set when memory ran out.
bool read_cell_buttons(dvd_file_t *vobs, uint32_t sector, MenuButtons &out, bool *oom);

} // namespace zuru::vm
