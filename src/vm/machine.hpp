// SPDX-License-Identifier: MIT
// The machine that runs a disc's navigation commands as a player does.
//
// It works on the parsed information files (ifoOpen) and, for menus, on
// the navigation pack that starts each menu cell. Playback is simulated:
// a cell "plays" at once and advances a virtual 90 kHz clock by its
// playing time (the clock drives counter-mode GPRMs and the navigation
// timer); still times are skipped; at a menu the user's choice comes from
// a policy (scripted presses, else the highlighted button).
//
// Every run is bounded: a step limit, and a set of hashes of the whole
// player state seen after each step (registers, position, resume record,
// timers, the random generator, the scripted presses used), so that the
// first repetition of a state, which would repeat forever, ends the run.
// A 64-bit hash stands for the state; two distinct states sharing one
// within a run of 10^5 steps has a chance below 10^-9.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/vec.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_types.h"
#include "zurudovoru/vm.h"

// The records behind the public handles are the machine's own.
struct zurudovoru_play_step_s {
  zurudovoru_step_kind_t kind;
  zurudovoru_domain_t domain;
  uint8_t vts;
  uint16_t pgc;
  uint16_t cell;
  uint16_t index;
  bool has_cmd;
  cmd_t cmd;
  const char *reason;
  uint32_t change_first;
  uint32_t change_count;
  const struct zurudovoru_vm_change_s *changes; // set when the run is over
};

struct zurudovoru_vm_change_s {
  uint8_t reg; // 0-15 GPRM, 0x80 + n SPRM n
  uint16_t before;
  uint16_t after;
};

struct zurudovoru_played_title_s {
  uint8_t title, vts, ttn;
  uint16_t pgc, chapter, cell;
  uint32_t step;
};

namespace zuru::vm {

using Step = zurudovoru_play_step_s;
using Change = zurudovoru_vm_change_s;
using TitleStart = zurudovoru_played_title_s;

// The player's system registers (SPRMs), by number. Register codes in
// commands are 0x80 + the number.
enum Sprm : uint8_t {
  kSprmMenuLanguage = 0, // ISO 639, first letter in the high byte
  kSprmAudio = 1,        // audio stream number, 15: none
  kSprmSubpicture = 2,   // sub-picture stream (bits 5-0) and display flag (bit 6)
  kSprmAngle = 3,
  kSprmTitle = 4,        // title number on the disc
  kSprmVtsTitle = 5,     // title number within its title set
  kSprmTitlePgc = 6,     // the current title chain's number
  kSprmPart = 7,         // part of title (chapter)
  kSprmButton = 8,       // selected button << 10
  kSprmNavTimer = 9,     // navigation timer, seconds left
  kSprmNavTimerPgc = 10, // the chain started when the timer runs out
  kSprmAudioMix = 11,    // karaoke audio mixing mode
  kSprmParentalCountry = 12,
  kSprmParentalLevel = 13,
  kSprmVideoConfig = 14,
  kSprmAudioCaps = 15,
  kSprmAudioLanguage = 16,
  kSprmAudioLanguageExt = 17,
  kSprmSubpictureLanguage = 18,
  kSprmSubpictureLanguageExt = 19,
  kSprmRegion = 20,
  kSprmCount = 24, // 21 to 23 are reserved
};

struct Settings {
  uint16_t sprm[kSprmCount];
  uint32_t step_limit = 10000;
  uint32_t title_limit = 1;
  uint32_t seed = 1;
  const uint8_t *presses = nullptr;
  size_t press_count = 0;
  // The information files already open, when the caller has them: entry 0
  // the manager, entry n title set n (null: not on the disc, or not
  // readable). The run then opens none itself and closes none of these.
  ifo_info_t *const *ifos = nullptr;
};

// The SPRMs of a player at disc insertion (see vm.h).
void default_sprms(uint16_t sprm[kSprmCount]);

struct Result {
  zurudovoru_play_end_t end = ZURUDOVORU_END_STEP_LIMIT;
  Vec<Step> steps;
  Vec<Change> changes;
  Vec<TitleStart> titles;
};

// Runs the disc from insertion. False when memory ran out (the result is
// then incomplete).
bool run(dvd_disc_t *disc, const Settings &settings, Result &out);

} // namespace zuru::vm
