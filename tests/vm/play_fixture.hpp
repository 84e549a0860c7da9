// SPDX-License-Identifier: MIT
// Runs of builder discs: the disc written to a temporary directory, opened,
// played with given options; the trace read back into plain values.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/command_disc.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.h"

namespace zuru_test {

struct PlayOptions {
  std::vector<std::pair<int, uint16_t>> sprm;
  std::vector<int> presses;
  uint32_t step_limit = 0;  // 0: the default
  uint32_t title_limit = 0; // 0: the default
  uint32_t seed = 0;        // 0: the default
};

struct StepView {
  zurudovoru_step_kind_t kind;
  zurudovoru_domain_t domain;
  int vts, pgc, cell, index;
  std::string text; // the command's disassembly, or empty
  std::string reason;
  std::vector<std::tuple<int, uint16_t, uint16_t>> changes;
};

struct TitleView {
  int title, vts, ttn, pgc, chapter, cell;
};

struct PlayView {
  bool ok = false; // the run returned a result
  zurudovoru_play_end_t end = ZURUDOVORU_END_DISC_ERROR;
  std::vector<StepView> steps;
  std::vector<TitleView> titles;
  std::vector<std::string> log; // what the library logged while opening and playing

  // Value of a register at the end of the run (reg: 0-15 GPRM, 0x80 + n
  // SPRM n), `initial` when no step changed it.
  uint16_t last(int reg, uint16_t initial = 0) const;
  int first_title() const { return titles.empty() ? 0 : titles[0].title; }
  // The kinds of the steps, as their names joined by spaces.
  std::string kinds() const;
  // Each step as one line, for failure messages.
  std::string dump() const;
};

PlayView view(const zurudovoru_play_t *play);
zurudovoru_play_t *play_disc(dvd_disc_t *disc, const PlayOptions &o);
// Writes the disc, opens it, plays it and returns what the run did.
PlayView play(const CommandDisc &disc, const PlayOptions &o = {});

// A disc whose first-play chain holds `pre` (and nothing else), with one
// title of one cell: a quick bench for single commands.
CommandDisc first_play_disc(const std::vector<Command> &pre);

} // namespace zuru_test
