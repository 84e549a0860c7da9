// SPDX-License-Identifier: MIT
// The C API of a run: options, the result, the trace.
#include <new>

#include "base/alloc.hpp"
#include "vm/machine.hpp"
#include "zurudovoru/vm.h"

// Gives C callers opaque handles for setting up a run and reading what it recorded. An options
// handle gathers registers, limits, a seed and button presses; zurudovoru_play copies those
// settings, hands them to zuru::vm::run and returns a play handle that owns the result. Titles and
// steps are then reached by index, and the accessors read single fields from the records found
// there. Those records live inside the play, so pointers to them end with zurudovoru_play_free.
// Null handles are accepted throughout and yield a neutral value or do nothing.
struct zurudovoru_play_options_s {
  zuru::vm::Settings settings;
  // Owns the scripted presses. The pointer in settings stays unset here; zurudovoru_play fills it
  // in its own copy once the array is complete.
  zuru::Vec<uint8_t> presses;
};

// The result is held by value, so freeing the play also releases the steps, changes and titles.
struct zurudovoru_play_s {
  zuru::vm::Result result;
};

namespace {

// Pairs the library's allocator with placement new, so a failed allocation comes back as null
// instead of an exception. Objects made here must go back through destroy, not delete.
template <typename T> T *make() {
  void *p = zuru::mem_alloc(sizeof(T));
  return p == nullptr ? nullptr : new (p) T();
}
// Runs the destructor before freeing, because the arrays inside the object own memory that
// mem_free on the outer block would not release.
template <typename T> void destroy(T *p) {
  if (p != nullptr) {
    p->~T();
    zuru::mem_free(p);
  }
}

} // namespace

extern "C" {

// The registers have no default in Settings, so they are filled here; the limits and the seed
// already carry theirs.
zurudovoru_play_options_t *zurudovoru_play_options_new(void) {
  zurudovoru_play_options_t *o = make<zurudovoru_play_options_t>();
  if (o != nullptr)
    zuru::vm::default_sprms(o->settings.sprm);
  return o;
}

void zurudovoru_play_options_free(zurudovoru_play_options_t *options) { destroy(options); }

// Returns 1 when the value was stored and 0 for a null handle or a register outside 0 to 23. The
// value itself is not checked.
int zurudovoru_play_options_set_sprm(zurudovoru_play_options_t *options, int n, uint16_t value) {
  if (options == nullptr || n < 0 || n >= 24)
    return 0;
  options->settings.sprm[n] = value;
  return 1;
}

// A limit of 0 is raised to 1; it does not mean unlimited.
void zurudovoru_play_options_set_step_limit(zurudovoru_play_options_t *options, uint32_t steps) {
  if (options != nullptr)
    options->settings.step_limit = steps == 0 ? 1 : steps;
}

void zurudovoru_play_options_set_title_limit(zurudovoru_play_options_t *options, uint32_t titles) {
  if (options != nullptr)
    options->settings.title_limit = titles == 0 ? 1 : titles;
}

// Buttons run from 1 to 36 and are kept in the order added. A result of 0 means either a rejected
// argument or no memory for the press.
int zurudovoru_play_options_add_press(zurudovoru_play_options_t *options, int button) {
  if (options == nullptr || button < 1 || button > 36)
    return 0;
  return options->presses.push_back(static_cast<uint8_t>(button)) ? 1 : 0;
}

void zurudovoru_play_options_set_seed(zurudovoru_play_options_t *options, uint32_t seed) {
  if (options != nullptr)
    options->settings.seed = seed;
}

// Null means a null disc or exhausted memory. Other outcomes, including a disc error, return a
// play whose end tells them apart.
zurudovoru_play_t *zurudovoru_play(dvd_disc_t *disc, const zurudovoru_play_options_t *options) {
  if (disc == nullptr)
    return nullptr;
  zuru::vm::Settings settings;
  if (options != nullptr) {
    settings = options->settings;
    // The presses are borrowed, not copied, so the options must stay alive and unchanged until the
    // run returns.
    settings.presses = options->presses.data();
    settings.press_count = options->presses.size();
  } else {
    zuru::vm::default_sprms(settings.sprm);
  }
  zurudovoru_play_t *play = make<zurudovoru_play_t>();
  if (play == nullptr)
    return nullptr;
  if (!zuru::vm::run(disc, settings, play->result)) {
    // A run that ran out of memory leaves an incomplete result, which is dropped rather than shown
    // as a short run.
    destroy(play);
    return nullptr;
  }
  zuru::vm::Result &r = play->result;
  // Steps store an index while changes are still being added; it becomes a pointer only now that
  // the array is final. A step with change_first 5 and change_count 2 sees entries 5 and 6 as its
  // changes 0 and 1.
  for (size_t i = 0; i < r.steps.size(); ++i)
    r.steps[i].changes = r.changes.data() + r.steps[i].change_first;
  return play;
}

void zurudovoru_play_free(zurudovoru_play_t *play) { destroy(play); }

// A null play, as left by a failed zurudovoru_play, reads as a disc error.
zurudovoru_play_end_t zurudovoru_play_ended(const zurudovoru_play_t *play) {
  return play != nullptr ? play->result.end : ZURUDOVORU_END_DISC_ERROR;
}

// The switch has no default, so a value outside the enumeration falls through to "unknown". The
// names are static strings and must not be freed.
const char *zurudovoru_play_end_name(zurudovoru_play_end_t end) {
  switch (end) {
  case ZURUDOVORU_END_TITLE:
    return "title";
  case ZURUDOVORU_END_EXIT:
    return "exit";
  case ZURUDOVORU_END_STEP_LIMIT:
    return "step_limit";
  case ZURUDOVORU_END_CYCLE:
    return "cycle";
  case ZURUDOVORU_END_PGC_END:
    return "pgc_end";
  case ZURUDOVORU_END_NO_TARGET:
    return "no_target";
  case ZURUDOVORU_END_DISC_ERROR:
    return "disc_error";
  }
  return "unknown";
}

size_t zurudovoru_play_title_count(const zurudovoru_play_t *play) {
  return play != nullptr ? play->result.titles.size() : 0;
}

// An index past the last title gives null, which the field accessors below accept and turn into 0.
const zurudovoru_played_title_t *zurudovoru_play_title(const zurudovoru_play_t *play, size_t i) {
  if (play == nullptr || i >= play->result.titles.size())
    return nullptr;
  return &play->result.titles[i];
}

int zurudovoru_played_title_number(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->title : 0;
}
int zurudovoru_played_title_set(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->vts : 0;
}
int zurudovoru_played_title_in_set(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->ttn : 0;
}
int zurudovoru_played_title_pgc(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->pgc : 0;
}
int zurudovoru_played_title_chapter(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->chapter : 0;
}
int zurudovoru_played_title_cell(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->cell : 0;
}
size_t zurudovoru_played_title_step(const zurudovoru_played_title_t *t) {
  return t != nullptr ? t->step : 0;
}

const char *zurudovoru_domain_name(zurudovoru_domain_t domain) {
  switch (domain) {
  case ZURUDOVORU_DOMAIN_FIRST_PLAY:
    return "first_play";
  case ZURUDOVORU_DOMAIN_VMG_MENU:
    return "vmg_menu";
  case ZURUDOVORU_DOMAIN_VTS_MENU:
    return "vts_menu";
  case ZURUDOVORU_DOMAIN_TITLE:
    return "title";
  case ZURUDOVORU_DOMAIN_STOPPED:
    return "stopped";
  }
  return "unknown";
}

const char *zurudovoru_step_kind_name(zurudovoru_step_kind_t kind) {
  switch (kind) {
  case ZURUDOVORU_STEP_PRE:
    return "pre";
  case ZURUDOVORU_STEP_POST:
    return "post";
  case ZURUDOVORU_STEP_CELL_CMD:
    return "cell_command";
  case ZURUDOVORU_STEP_BUTTON:
    return "button";
  case ZURUDOVORU_STEP_ENTER:
    return "enter";
  case ZURUDOVORU_STEP_CELL:
    return "cell";
  case ZURUDOVORU_STEP_MENU:
    return "menu";
  case ZURUDOVORU_STEP_TITLE:
    return "title";
  case ZURUDOVORU_STEP_RESUME:
    return "resume";
  case ZURUDOVORU_STEP_END:
    return "end";
  }
  return "unknown";
}

size_t zurudovoru_play_step_count(const zurudovoru_play_t *play) {
  return play != nullptr ? play->result.steps.size() : 0;
}

const zurudovoru_play_step_t *zurudovoru_play_step(const zurudovoru_play_t *play, size_t i) {
  if (play == nullptr || i >= play->result.steps.size())
    return nullptr;
  return &play->result.steps[i];
}

// A null step reads as the end of the run, and its domain as stopped.
zurudovoru_step_kind_t zurudovoru_play_step_kind(const zurudovoru_play_step_t *s) {
  return s != nullptr ? s->kind : ZURUDOVORU_STEP_END;
}
zurudovoru_domain_t zurudovoru_play_step_domain(const zurudovoru_play_step_t *s) {
  return s != nullptr ? s->domain : ZURUDOVORU_DOMAIN_STOPPED;
}
int zurudovoru_play_step_title_set(const zurudovoru_play_step_t *s) {
  return s != nullptr ? s->vts : 0;
}
int zurudovoru_play_step_pgc(const zurudovoru_play_step_t *s) { return s != nullptr ? s->pgc : 0; }
int zurudovoru_play_step_cell(const zurudovoru_play_step_t *s) {
  return s != nullptr ? s->cell : 0;
}
int zurudovoru_play_step_index(const zurudovoru_play_step_t *s) {
  return s != nullptr ? s->index : 0;
}
// Null tells the caller that the step carries no command; otherwise the pointer leads into the
// step itself.
const cmd_t *zurudovoru_play_step_command(const zurudovoru_play_step_t *s) {
  return s != nullptr && s->has_cmd ? &s->cmd : nullptr;
}
// Never returns null, so the text can be printed without a check.
const char *zurudovoru_play_step_reason(const zurudovoru_play_step_t *s) {
  return s != nullptr && s->reason != nullptr ? s->reason : "";
}
size_t zurudovoru_play_step_change_count(const zurudovoru_play_step_t *s) {
  return s != nullptr ? s->change_count : 0;
}
// Each output pointer may be null when the caller does not need that value. A reg of 0x88 (136) is
// SPRM 8, while 8 is GPRM 8. On a 0 return the outputs are left untouched.
int zurudovoru_play_step_change(const zurudovoru_play_step_t *s, size_t i, int *reg,
                                uint16_t *before, uint16_t *after) {
  if (s == nullptr || i >= s->change_count || s->changes == nullptr)
    return 0;
  const zuru::vm::Change &c = s->changes[i];
  if (reg != nullptr)
    *reg = c.reg;
  if (before != nullptr)
    *before = c.before;
  if (after != nullptr)
    *after = c.after;
  return 1;
}

} // extern "C"
