// SPDX-License-Identifier: MIT
// Running a disc's navigation commands.
//
// Life cycle of a program chain (PGC): its pre commands from line 1; its
// cells in order, each followed by its still time and its cell command;
// the chain's still time; its post commands from line 1. Inside a group a
// command may go to another line (Goto), end the group (Break), or leave
// for another chain, cell, title or menu (links, jumps, calls, RSM, Exit).
// A group that runs out of lines or breaks lets playback go on: after the
// pre commands the cells start, after the post commands the chain is over.
//
// Choices where the format's descriptions leave the player's behaviour
// open (each is what a player most plausibly does; tests pin them down):
//   - A disc without a first-play chain starts title 1.
//   - A chain whose post commands end without a branch continues with the
//     chain its next_pgc_nr names, when that exists; otherwise the run
//     ends (ZURUDOVORU_END_PGC_END).
//   - Division and remainder by 0 and rnd(0) leave the register as it was.
//   - A counter-mode GPRM counts on through menus and stills, wrapping at
//     65536; a write to it sets a new starting value.
//   - LinkTopPGC restarts the chain with its pre commands; LinkTailPGC
//     skips the chain's still time; LinkNextC / LinkNextPG past the last
//     cell or program go to the post commands; LinkPrevC / LinkPrevPG
//     before the first stay at the first.
//   - The menu language unit is the one whose language is SPRM 0, else
//     the first unit.
//   - RSM without a resume record does nothing. RSM keeps the record (a
//     later RSM returns again). A resume cell of 0 returns to the point
//     of the call: the next line of the pre or post commands that called,
//     the cell after the one whose cell command called; SPRM 8 (the
//     menu's highlight) is not restored.
//   - A call (CallSS) outside the title domain saves no resume record.
//   - SetTmpPML is accepted (the user gives the password).
//   - Random and shuffle playback modes play the cells in order.
//   - At a menu the chosen button is the next scripted press, else the
//     button selected by force (fosl_btnn), else the highlighted one
//     (SPRM 8), else button 1; the choice is made as soon as the menu's
//     first VOBU shows, before its still.
//   - Commands whose encoding no command has are ignored (a player skips
//     what it cannot decode); domain restrictions (a JumpTT in a title, a
//     SetNVTMR in a menu) are not enforced: a lenient player runs them.
//   - A jump or link to a title, chain, program, cell or menu the disc
//     does not have ends the run (ZURUDOVORU_END_NO_TARGET), naming it.
//
// This file holds the run loop, the trace of steps and the command
// interpreter; machine_impl.hpp lists the other parts.
#include "vm/machine_impl.hpp"

namespace zuru::vm {

namespace detail {

// Starts the record of a step. Nothing is recorded after the end; the
// step past the limit ends the run instead.
void Machine::begin(zurudovoru_step_kind_t kind, const char *reason, uint16_t index,
                    const cmd_t *cmd) {
  if (ended_)
    return;
  if (out_.steps.size() >= settings_.step_limit) {
    finish(ZURUDOVORU_END_STEP_LIMIT, "step limit reached");
    return;
  }
  push(kind, reason, index, cmd);
}

void Machine::push(zurudovoru_step_kind_t kind, const char *reason, uint16_t index,
                   const cmd_t *cmd) {
  Step s{};
  s.kind = kind;
  s.domain = pos_.domain;
  s.vts = pos_.vts;
  s.pgc = pos_.pgcn;
  s.cell = pos_.cell;
  s.index = index;
  s.has_cmd = cmd != nullptr;
  if (cmd != nullptr)
    s.cmd = *cmd;
  s.reason = reason;
  s.change_first = static_cast<uint32_t>(out_.changes.size());
  if (!out_.steps.push_back(s))
    oom_ = true;
}

void Machine::reason(const char *why) {
  if (!ended_ && !out_.steps.empty())
    out_.steps.back().reason = why;
}

void Machine::record(uint8_t reg, uint16_t before, uint16_t after) {
  if (ended_ || before == after || out_.steps.empty())
    return;
  if (!out_.changes.push_back(Change{reg, before, after}))
    oom_ = true;
  else
    ++out_.steps.back().change_count;
}

void Machine::finish(zurudovoru_play_end_t end, const char *why) {
  if (ended_)
    return;
  ended_ = true;
  out_.end = end;
  push(ZURUDOVORU_STEP_END, why, 0, nullptr);
}

// The run stops at a missing target.
Outcome Machine::missing(const char *why) {
  finish(ZURUDOVORU_END_NO_TARGET, why);
  return Outcome::transferred;
}

Outcome Machine::execute(const Decoded &d, Group g) {
  switch (d.order) {
  case Order::guard_all:
    if (!compare(d)) {
      reason("compare false");
      return Outcome::next;
    }
    set(d);
    return control(d, g);
  case Order::set_then_compare:
    set(d);
    if (!compare(d)) {
      reason("compare false after the set");
      return Outcome::next;
    }
    return control(d, g);
  case Order::compare_set_link:
    if (!compare(d)) {
      reason("compare false");
      return Outcome::next;
    }
    set(d);
    return control(d, g);
  case Order::compare_set_only:
    if (compare(d))
      set(d);
    else
      reason("compare false: no set, the link runs");
    return control(d, g);
  }
  return Outcome::next;
}

// Runs one command; its step is already begun.
Outcome Machine::run_command(const cmd_t &cmd, Group g) {
  const Decoded d = decode(cmd);
  if (d.invalid != nullptr) {
    reason("not a command: ignored");
    return Outcome::next;
  }
  return execute(d, g);
}

void Machine::end_group(Group g) {
  if (g == Group::pre)
    start_cells();
  else
    pos_.phase = Phase::pgc_end;
}

void Machine::start_cells() {
  const pgc_t *p = current();
  const int cells = cell_count(p);
  const int first = pos_.start_cell != 0 ? pos_.start_cell : 1;
  pos_.start_cell = 0;
  if (first > cells) {
    to_post(p);
    return;
  }
  pos_.cell = static_cast<uint16_t>(first);
  pos_.phase = Phase::cell;
}

void Machine::to_post(const pgc_t *p) {
  if (p != nullptr && p->still_time != 255)
    clock_ += p->still_time * kTicksPerSecond;
  pos_.phase = Phase::post;
  pos_.line = 1;
}

void Machine::group_step(Group g) {
  pgc_t *p = current();
  const cmd_tbl_t *t = p != nullptr ? p->cmd_tbl : nullptr;
  const int count = t == nullptr ? 0 : g == Group::pre ? t->nr_of_pre : t->nr_of_post;
  const cmd_t *cmds = t == nullptr ? nullptr : g == Group::pre ? t->pre_cmds : t->post_cmds;
  if (cmds == nullptr || pos_.line < 1 || pos_.line > count) {
    end_group(g);
    return;
  }
  const int line = pos_.line;
  const size_t step = out_.steps.size();
  begin(g == Group::pre ? ZURUDOVORU_STEP_PRE : ZURUDOVORU_STEP_POST, kDone,
        static_cast<uint16_t>(line), &cmds[line - 1]);
  switch (run_command(cmds[line - 1], g)) {
  case Outcome::next:
    pos_.line = static_cast<uint16_t>(line + 1);
    break;
  case Outcome::go_to:
    if (goto_line_ < 1 || goto_line_ > count) {
      reason("Goto outside the group: the group ends");
      end_group(g);
    } else {
      pos_.line = goto_line_;
    }
    break;
  case Outcome::brk:
    reason("Break: the group ends");
    end_group(g);
    break;
  case Outcome::transferred:
    transferred_reason(step);
    break;
  }
}

// A command step that moved playback elsewhere says so (unless it gave
// its own reason); the steps of the target follow it.
void Machine::transferred_reason(size_t step) {
  if (step < out_.steps.size() && out_.steps[step].reason == kDone)
    out_.steps[step].reason = "playback moves on";
}

// A cell or button command; true when it moved playback elsewhere.
bool Machine::single(const cmd_t &cmd, Group g, zurudovoru_step_kind_t kind, uint16_t index) {
  const size_t step = out_.steps.size();
  begin(kind, kDone, index, &cmd);
  switch (run_command(cmd, g)) {
  case Outcome::go_to:
  case Outcome::brk:
    reason("Goto or Break outside the pre and post commands: ignored");
    return false;
  case Outcome::next:
    return false;
  case Outcome::transferred:
    transferred_reason(step);
    return true;
  }
  return false;
}

// The cell of an angle block that plays for the angle in SPRM 3: the
// angle-th cell of the block, or its first when the block is shorter.
int Machine::angle_cell(const pgc_t *p, int c) const {
  const cell_playback_t &first = p->cell_playback[c - 1];
  if (first.block_type != 1 || first.block_mode != 1)
    return c;
  int i = c;
  for (int n = 1; n < sprm_[kSprmAngle]; ++n) {
    if (i + 1 > cell_count(p))
      return c;
    const cell_playback_t &cp = p->cell_playback[i];
    if (cp.block_type != 1 || (cp.block_mode != 2 && cp.block_mode != 3))
      return c;
    ++i;
  }
  return i;
}

// The cell after c, past the rest of an angle block.
int Machine::next_cell(const pgc_t *p, int c) {
  const int cells = cell_count(p);
  const cell_playback_t &cp = p->cell_playback[c - 1];
  if (cp.block_type == 1 && cp.block_mode != 0 && cp.block_mode != 3) {
    int i = c + 1;
    while (i <= cells && p->cell_playback[i - 1].block_type == 1 &&
           p->cell_playback[i - 1].block_mode == 2)
      ++i;
    if (i <= cells && p->cell_playback[i - 1].block_mode == 3)
      ++i;
    return i;
  }
  return c + 1;
}

void Machine::update_chapter(const pgc_t *p) {
  const ptt_title_t *parts = parts_of(pos_.vts, sprm_[kSprmVtsTitle]);
  const int prog = program_of(p, pos_.cell);
  if (parts == nullptr || prog == 0)
    return;
  for (int j = 0; j < parts->nr_of_ptts; ++j)
    if (parts->ptt[j].pgcn == pos_.pgcn && parts->ptt[j].pgn == prog) {
      swrite(kSprmPart, static_cast<uint16_t>(j + 1));
      return;
    }
}

// The first cell of a title entered by a jump: the title starts. False
// when that ends the run.
bool Machine::title_started() {
  title_pending_ = false;
  TitleStart t{};
  t.title = static_cast<uint8_t>(sprm_[kSprmTitle]);
  t.vts = pos_.vts;
  t.ttn = static_cast<uint8_t>(sprm_[kSprmVtsTitle]);
  t.pgc = pos_.pgcn;
  t.chapter = sprm_[kSprmPart];
  t.cell = pos_.cell;
  t.step = static_cast<uint32_t>(out_.steps.size());
  begin(ZURUDOVORU_STEP_TITLE, "the title starts playing");
  if (ended_)
    return false;
  if (!out_.titles.push_back(t))
    oom_ = true;
  if (out_.titles.size() >= settings_.title_limit) {
    finish(ZURUDOVORU_END_TITLE, "title limit reached");
    return false;
  }
  return true;
}

// The navigation timer counts down while a title plays; true when it ran
// out during `length` ticks and started its chain.
bool Machine::timer_ran_out(uint64_t length) {
  if (timer_left_ == 0)
    return false;
  if (length < timer_left_) {
    timer_left_ -= length;
    swrite(kSprmNavTimer,
           static_cast<uint16_t>((timer_left_ + kTicksPerSecond - 1) / kTicksPerSecond));
    return false;
  }
  timer_left_ = 0;
  swrite(kSprmNavTimer, 0);
  if (sprm_[kSprmNavTimerPgc] == 0)
    return false;
  link_chain(sprm_[kSprmNavTimerPgc], "the navigation timer ran out");
  return true;
}

void Machine::play_cell() {
  pgc_t *p = current();
  const int cells = cell_count(p);
  if (pos_.cell < 1 || pos_.cell > cells) {
    to_post(p);
    return;
  }
  pos_.cell = static_cast<uint16_t>(angle_cell(p, pos_.cell));
  const cell_playback_t &cp = p->cell_playback[pos_.cell - 1];
  begin(ZURUDOVORU_STEP_CELL, cp.still_time == 255 ? "played; its endless still skipped"
                              : cp.still_time != 0 ? "played, then its still"
                                                   : "played");
  const uint64_t length = ticks(cp.playback_time);
  clock_ += length;
  if (pos_.domain == ZURUDOVORU_DOMAIN_TITLE) {
    update_chapter(p);
    if (title_pending_ && !title_started())
      return;
    if (timer_ran_out(length))
      return;
  }
  pos_.phase = Phase::cell_end;
  if (pos_.domain == ZURUDOVORU_DOMAIN_VMG_MENU || pos_.domain == ZURUDOVORU_DOMAIN_VTS_MENU)
    menu(cp);
}

// A menu cell: its buttons, the user's choice, the button's command.
void Machine::menu(const cell_playback_t &cp) {
  MenuButtons b;
  const int vts = pos_.domain == ZURUDOVORU_DOMAIN_VMG_MENU ? 0 : pos_.vts;
  if (!tables_.buttons(vts, cp.first_sector, b, &oom_))
    return;
  int chosen = 0;
  const char *why = nullptr;
  if (press_next_ < settings_.press_count) {
    const int press = settings_.presses[press_next_++];
    if (press >= 1 && press <= b.count) {
      chosen = press;
      why = "scripted press";
    }
  }
  if (chosen == 0 && b.forced_select >= 1 && b.forced_select <= b.count) {
    chosen = b.forced_select;
    why = "the button selected by force";
  }
  if (chosen == 0 && (sprm_[kSprmButton] >> 10) >= 1 && (sprm_[kSprmButton] >> 10) <= b.count) {
    chosen = sprm_[kSprmButton] >> 10;
    why = "the highlighted button";
  }
  if (chosen == 0) {
    chosen = 1;
    why = "no button highlighted: the first";
  }
  begin(ZURUDOVORU_STEP_MENU, why, static_cast<uint16_t>(chosen));
  swrite(kSprmButton, static_cast<uint16_t>(chosen << 10));
  single(b.cmd[chosen - 1], Group::button, ZURUDOVORU_STEP_BUTTON, static_cast<uint16_t>(chosen));
}

void Machine::cell_end() {
  pgc_t *p = current();
  if (pos_.cell < 1 || pos_.cell > cell_count(p)) {
    to_post(p);
    return;
  }
  const cell_playback_t &cp = p->cell_playback[pos_.cell - 1];
  if (cp.still_time != 255)
    clock_ += cp.still_time * kTicksPerSecond;
  pos_.phase = Phase::cell_next;
  const cmd_tbl_t *t = p->cmd_tbl;
  const int n = cp.cell_cmd_nr;
  if (n != 0 && t != nullptr && t->cell_cmds != nullptr && n <= t->nr_of_cell)
    single(t->cell_cmds[n - 1], Group::cell, ZURUDOVORU_STEP_CELL_CMD, static_cast<uint16_t>(n));
}

void Machine::cell_next() {
  pgc_t *p = current();
  const int cells = cell_count(p);
  if (pos_.cell < 1 || pos_.cell > cells) {
    to_post(p);
    return;
  }
  const int c = next_cell(p, pos_.cell);
  if (c > cells) {
    to_post(p);
    return;
  }
  pos_.cell = static_cast<uint16_t>(c);
  pos_.phase = Phase::cell;
}

void Machine::pgc_end() {
  pgc_t *p = current();
  const int next = p != nullptr ? p->next_pgc_nr : 0;
  if (next != 0 && pos_.domain != ZURUDOVORU_DOMAIN_FIRST_PLAY &&
      pgc_of(pos_.domain, pos_.vts, pos_.lu, next) != nullptr) {
    enter(pos_.domain, pos_.vts, pos_.lu, next, 0, true,
          "the chain ended without a branch: its next chain");
    return;
  }
  finish(ZURUDOVORU_END_PGC_END, "the chain ended without a branch");
}

void Machine::advance() {
  if (current() == nullptr) {
    missing("the chain is not on the disc");
    return;
  }
  switch (pos_.phase) {
  case Phase::pre:
    group_step(Group::pre);
    break;
  case Phase::post:
    group_step(Group::post);
    break;
  case Phase::cell:
    play_cell();
    break;
  case Phase::cell_end:
    cell_end();
    break;
  case Phase::cell_next:
    cell_next();
    break;
  case Phase::pgc_end:
    pgc_end();
    break;
  }
}

uint64_t Machine::state_hash() const {
  Hash h;
  h.add(static_cast<uint64_t>(pos_.domain) | uint64_t{pos_.vts} << 8 |
        (uint64_t{static_cast<uint32_t>(pos_.lu)} & 0xFFFF) << 16 | uint64_t{pos_.pgcn} << 32 |
        uint64_t{pos_.cell} << 48);
  h.add(uint64_t{pos_.line} | uint64_t{pos_.start_cell} << 16 |
        uint64_t{static_cast<uint8_t>(pos_.phase)} << 32 | uint64_t{title_pending_} << 40);
  for (unsigned i = 0; i < 16; ++i) {
    const Gprm &g = gprm_[i];
    h.add(gread(i) | uint64_t{g.counter} << 16 |
          (g.counter ? ((clock_ - g.base) % kTicksPerSecond) << 17 : 0));
  }
  for (int i = 0; i < kSprmCount; i += 4)
    h.add(uint64_t{sprm_[i]} | uint64_t{sprm_[i + 1]} << 16 | uint64_t{sprm_[i + 2]} << 32 |
          uint64_t{sprm_[i + 3]} << 48);
  h.add(timer_left_);
  h.add(uint64_t{resume_.valid} | uint64_t{resume_.vts} << 8 | uint64_t{resume_.pgcn} << 16 |
        uint64_t{resume_.cell} << 32 | uint64_t{resume_.line} << 48);
  h.add(uint64_t{static_cast<uint8_t>(resume_.phase)} | uint64_t{resume_.resume_cell} << 8 |
        uint64_t{resume_.s4} << 16 | uint64_t{resume_.s5} << 32 | uint64_t{resume_.s7} << 48);
  h.add(uint64_t{resume_.s6} | uint64_t{resume_.start_cell} << 16 | uint64_t{rng_} << 32);
  h.add(press_next_);
  return h.value();
}

} // namespace detail

using detail::Machine;
using detail::two_letters;

void default_sprms(uint16_t sprm[kSprmCount]) {
  for (int i = 0; i < kSprmCount; ++i)
    sprm[i] = 0;
  sprm[kSprmMenuLanguage] = two_letters('e', 'n');       // menu language
  sprm[kSprmAudio] = 15;                                 // audio stream: none yet
  sprm[kSprmSubpicture] = 62;                            // sub-picture: none, not shown
  sprm[kSprmAngle] = 1;                                  // angle
  sprm[kSprmTitle] = 1;                                  // title
  sprm[kSprmVtsTitle] = 1;                               // title in its title set
  sprm[kSprmPart] = 1;                                   // part of title
  sprm[kSprmButton] = 1 << 10;                           // button 1
  sprm[kSprmParentalCountry] = 0xFFFF;                   // no parental country
  sprm[kSprmParentalLevel] = 15;                         // no parental level
  sprm[kSprmAudioCaps] = 0x5800;                         // AC-3, MPEG and DTS audio
  sprm[kSprmAudioLanguage] = two_letters('e', 'n');      // audio language
  sprm[kSprmSubpictureLanguage] = two_letters('e', 'n'); // sub-picture language
  sprm[kSprmRegion] = 0x00FF;                            // every region
}

bool run(dvd_disc_t *disc, const Settings &settings, Result &out) {
  Machine m(disc, settings, out);
  return m.run();
}

} // namespace zuru::vm
