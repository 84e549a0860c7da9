// SPDX-License-Identifier: MIT
// Whole DVD-Video discs for the catalogue's tests: a manager that ifoOpen
// accepts (title search pointers and title set attributes) and title sets
// whose title objects are as large as a test says, written into a
// directory tree or a UDF image. Only information files are written: the
// catalogue never reads video objects.
#pragma once

#include <cstdint>
#include <vector>

#include "support/disc_tree.hpp"
#include "support/ifo_builder.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/udf_image.hpp"

namespace zuru_test {

// A playing time of h:m:s plus f frames; rate bits 0x40 (25 fps) or 0xC0
// (NTSC).
Time hmsf(int h, int m, int s, int f = 0, uint8_t rate = kRate25);

// A cell over sectors [first, last] playing for `time`.
CellPlayback cell(uint32_t first, uint32_t last, Time time);

// A chain of the given cells; programs[k] is the entry cell of program
// k + 1 (default: one program per cell). Audio stream 0 available.
Pgc chain(std::vector<CellPlayback> cells, std::vector<uint8_t> programs = {});

struct VideoTitleSet {
  TitleSetTables tables;
  uint32_t vob_blocks = 100000; // blocks of the title objects
  // The set's information file, its sector fields matching vob_blocks.
  IfoCanvas file() const;
  // A set of these chains (search pointer i names chain i) and titles
  // (title k's parts).
  static VideoTitleSet of(std::vector<Pgc> chains, std::vector<std::vector<Ptt>> titles,
                          uint32_t vob_blocks = 100000);
};

struct VideoDisc {
  ManagerTables manager;           // manager.tt_srpt lists the titles
  std::vector<VideoTitleSet> sets; // VTS_01, VTS_02, ...
  bool with_manager = true;

  // A disc of one title set holding `titles` titles, title k of one chain
  // (chain k) of `chapters` one-cell programs, each cell `cell_seconds`
  // long over 100 sectors.
  static VideoDisc simple(int titles = 1, int chapters = 3, int cell_seconds = 10);
  // A disc of these sets whose manager lists every title of every set in
  // order.
  static VideoDisc of(std::vector<VideoTitleSet> sets);
  // Adds title `title_in_set` of set `set` (1-based) to the manager's list.
  void list_title(int set, int title_in_set, uint8_t angles = 1);

  // The manager's information file (with its title set attributes).
  IfoCanvas manager_file() const;
  void write_tree(const TempDir &dir) const;
  void add_to(UdfImage &image) const;
  std::vector<uint8_t> image() const;
};

// Title sets whose titles play cells of a pool, for the relations between
// titles: pool cell i spans sectors [i, i + 1) * kPoolCellBlocks, ten
// minutes' worth at about 4 Mbit/s (the ranking finds rates from about
// 30 s to 8 hours plausible). Each title is one chain of one-cell programs
// (one chapter a cell).
constexpr uint32_t kPoolCellBlocks = 150000;
struct PoolCell {
  int index = 0;
  int seconds = 600;
  unsigned block_mode = 0; // 0 outside an angle block, else its place in one (1 first, 3 last)
  int frames = 0;          // at 25 frames a second, beyond `seconds`
};
VideoTitleSet pool_set(const std::vector<std::vector<PoolCell>> &titles);
// Cells [from, from + count) of the pool, each `seconds` long.
std::vector<PoolCell> pool_run(int from, int count, int seconds = 600);
// A series disc: one title per episode (of `seconds[k]`, two pool cells
// each), then, with `play_all`, a title playing them all in order, then,
// with `duplicates`, a copy of every episode.
VideoDisc episode_disc(const std::vector<int> &seconds, bool play_all = true,
                       bool duplicates = false);

} // namespace zuru_test
