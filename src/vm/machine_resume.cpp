// SPDX-License-Identifier: MIT
// The navigation machine: the resume record a call (CallSS) saves and
// RSM returns to (machine_impl.hpp).
#include "vm/machine_impl.hpp"

namespace zuru::vm::detail {

// Saves where a title's playback goes on after a call from group g.
void Machine::save_resume(Group g, uint8_t resume_cell) {
  // Starts from an empty record, so nothing of an earlier call survives in fields this group does
  // not set, such as line for a cell or button call.
  resume_ = Resume{};
  resume_.valid = true;
  resume_.vts = pos_.vts;
  resume_.pgcn = pos_.pgcn;
  resume_.cell = pos_.cell;
  resume_.start_cell = pos_.start_cell;
  // When not 0, this cell takes precedence in resume() over the saved cell, line and phase.
  resume_.resume_cell = resume_cell;
  resume_.s4 = sprm_[kSprmTitle];
  resume_.s5 = sprm_[kSprmVtsTitle];
  resume_.s6 = sprm_[kSprmTitlePgc];
  resume_.s7 = sprm_[kSprmPart];
  switch (g) {
  case Group::pre:
  case Group::post:
    resume_.phase = g == Group::pre ? Phase::pre : Phase::post;
    resume_.line = static_cast<uint16_t>(pos_.line + 1);
    break;
  case Group::cell:
    resume_.phase = Phase::cell_next;
    break;
  case Group::button:
    resume_.phase = Phase::cell_end;
    break;
  }
}

// Rebuilds the title position from the record. Both the chain and the resume cell are checked
// before pos_ is touched, so a record that no longer fits the disc does not leave a half-changed
// position.
Outcome Machine::resume() {
  if (!resume_.valid) {
    reason("RSM without a resume record: nothing happens");
    return Outcome::next;
  }
  const pgc_t *p = pgc_of(ZURUDOVORU_DOMAIN_TITLE, resume_.vts, 0, resume_.pgcn);
  if (p == nullptr)
    return missing("the chain to resume is not on the disc");
  if (resume_.resume_cell != 0 && resume_.resume_cell > cell_count(p))
    return missing("the resume cell is not in the chain");
  pos_ = Position{};
  pos_.domain = ZURUDOVORU_DOMAIN_TITLE;
  pos_.vts = resume_.vts;
  pos_.pgcn = resume_.pgcn;
  // A resume cell plays from its beginning, so line and start_cell keep their defaults; otherwise
  // the saved phase and line pick up at the point of the call.
  if (resume_.resume_cell != 0) {
    pos_.cell = resume_.resume_cell;
    pos_.phase = Phase::cell;
  } else {
    pos_.cell = resume_.cell;
    pos_.line = resume_.line;
    pos_.start_cell = resume_.start_cell;
    pos_.phase = resume_.phase;
  }
  begin(ZURUDOVORU_STEP_RESUME, resume_.resume_cell != 0 ? "resume at the start of the resume cell"
                                                         : "resume where the call was made");
  // Written back after begin(), so the saved title, chain and part numbers are the ones that stand
  // when playback goes on.
  swrite(kSprmTitle, resume_.s4);
  swrite(kSprmVtsTitle, resume_.s5);
  swrite(kSprmTitlePgc, resume_.s6);
  swrite(kSprmPart, resume_.s7);
  return Outcome::transferred;
}

} // namespace zuru::vm::detail
