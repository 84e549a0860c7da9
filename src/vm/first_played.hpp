// SPDX-License-Identifier: MIT
// "The title the disc plays first", for the catalogue's main-title
// ranking: the strongest evidence of the main feature on discs whose
// title table is full of decoys is the title a player reaches by following
// the disc's own commands from insertion through its menus.
#pragma once

#include <cstdint>

#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_types.h"

namespace zuru::vm {

struct PlayedTitle {
  int title = 0; // on the disc (0: the title table does not list it)
  int title_set = 0;
  int title_in_set = 0;
  int pgc = 0;
  int chapter = 0;
  int cell = 0;
};

// The titles a player starts from insertion, in order, repeats included,
// with the default player settings and the menus' highlighted buttons; at
// most `max`, within `step_limit` steps. Returns how many (0: none), or -1
// when memory ran out. `ifos`, when not null, are the information files the
// caller has open (100 entries: the manager, then title sets 1 to 99; null
// for one that is not there): the run then reads no information file again.
int first_played_titles(dvd_disc_t *disc, PlayedTitle *out, int max, uint32_t step_limit = 10000,
                        ifo_info_t *const *ifos = nullptr);

// The first title that starts, or, while `is_intro(ctx, title)` says the
// title that started is a short intro (a logo, a warning, a trailer), the
// next other title that starts once it has played; at most `max_titles`
// starts are followed. Returns the title (its number on the disc), 0 when
// none starts or only intros do, -1 when memory ran out. *intros (if not
// null) gets the number of intros passed.
int first_played_feature(dvd_disc_t *disc, bool (*is_intro)(void *ctx, int title), void *ctx,
                         int max_titles, int *intros, ifo_info_t *const *ifos = nullptr);

} // namespace zuru::vm
