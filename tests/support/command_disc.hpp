// SPDX-License-Identifier: MIT
// Whole DVD-Video discs whose navigation commands a test writes: the
// first-play chain, manager menus, and title sets with their titles and
// menus, each chain with its pre, post and cell commands, and menu cells
// whose first VOBU carries buttons (a navigation pack in the menu video
// objects). Written as a directory tree that DVDOpen reads.
//
//   CommandDisc disc;
//   disc.first_play.pre = {jump_tt(3)};
//   disc.title_sets.push_back(TitleSetPlan::plain(3));  // 3 one-cell titles
//   disc.write(dir);
//
// Commands are given as their 8 bytes; helpers below spell the common ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ifo_chains_builder.hpp"
#include "support/temp_dir.hpp"

namespace zuru_test {

// "30 02 00 00 00 03 00 00" as a command.
Command cmd(const char *hex);

// A menu shown by a cell: the buttons of its first VOBU.
struct MenuPlan {
  std::vector<Command> buttons;
  uint8_t forced_select = 0;
  uint8_t highlight_status = 1; // hli_ss; 0: the pack shows no highlight
};

struct CellPlan {
  unsigned seconds = 1;    // playing time
  uint32_t blocks = 1;     // title cells: blocks of the title objects (menu cells: 1)
  uint8_t still_time = 0;  // 255: endless
  uint8_t cell_cmd_nr = 0; // 1-based into the chain's cell commands
  unsigned block_mode = 0, block_type = 0;
  std::optional<MenuPlan> menu;
  static CellPlan of(unsigned seconds, uint32_t blocks = 1) {
    CellPlan c;
    c.seconds = seconds;
    c.blocks = blocks;
    return c;
  }
};

// One program chain; one program per cell unless `programs` names the
// entry cells.
struct ChainPlan {
  uint8_t entry_id = 0x81; // search pointer category (menus: 0x80 | menu type)
  std::vector<Command> pre, post, cell_cmds;
  std::vector<CellPlan> cells{CellPlan{}};
  std::vector<uint8_t> programs;
  uint16_t next_pgc = 0, prev_pgc = 0, goup_pgc = 0;
  uint8_t still_time = 0;
  // A chain of commands only (no cells), like most first-play chains.
  static ChainPlan commands_only(uint8_t entry_id = 0) {
    ChainPlan c;
    c.entry_id = entry_id;
    c.cells.clear();
    return c;
  }
};

struct TitleSetPlan {
  std::vector<ChainPlan> chains;        // the title chains, PGC 1 first
  std::vector<std::vector<Ptt>> titles; // parts of each title of the set
  std::vector<ChainPlan> menus;         // menu chains, one language unit
  uint16_t menu_language = 0x656e;      // "en"
  // n titles, title i one chain (PGC i) of one cell of `seconds`.
  static TitleSetPlan plain(int n, unsigned seconds = 1);
};

struct TitleRef {
  uint8_t title_set = 1, vts_ttn = 1;
};

// The menu chains of one more language unit.
struct MenuUnitPlan {
  uint16_t language = 0x6672; // "fr"
  std::vector<ChainPlan> menus;
};

struct CommandDisc {
  std::optional<ChainPlan> first_play = ChainPlan::commands_only();
  std::vector<ChainPlan> vmg_menus;
  uint16_t vmg_menu_language = 0x656e;
  std::vector<MenuUnitPlan> more_vmg_menu_units; // after the first unit
  // Small on the disc, large if its sharing is ignored: the first manager
  // menu chain named by this many search pointers of its table, and that
  // table by this many more language units (after the others).
  uint16_t shared_menu_pointers = 1, shared_menu_units = 1;
  std::vector<TitleSetPlan> title_sets;
  // The title search table; empty: every title of every set, in order.
  std::vector<TitleRef> titles;

  // Writes <dir>/VIDEO_TS/ with every IFO, its backup and the menu VOBs.
  void write(const TempDir &dir) const;
  // The information files and menu objects by name ("VIDEO_TS.IFO", ...).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files() const;
};

} // namespace zuru_test
