// SPDX-License-Identifier: MIT
// The navigation machine: the disc's tables as the machine looks them up,
// entering a chain, and the links and jumps between chains, titles and
// menus (machine_impl.hpp).
#include "vm/machine_impl.hpp"

namespace zuru::vm::detail {

// Turns numbers from commands and registers into chains on the disc, and moves the machine's
// position to them. Lookups come first: they answer null, 0 or -1 for whatever the tables lack, so
// callers can test one result instead of each pointer. control() takes a decoded command and picks
// the route: enter() for another chain, go_cell() or go_post() within the current one, resume()
// for a return, missing() for a target that is not there. Position, registers and the goto line
// are shared with the run loop, which learns from the returned Outcome whether to read on in the
// command list.
pgcit_t *Machine::pgcit_of(zurudovoru_domain_t d, int vts, int lu) {
  if (d == ZURUDOVORU_DOMAIN_TITLE) {
    ifo_info_t *f = tables_.ifo(vts);
    return f != nullptr && vts != 0 ? f->vts_pgcit : nullptr;
  }
  ifo_info_t *f = tables_.ifo(d == ZURUDOVORU_DOMAIN_VMG_MENU ? 0 : vts);
  // A unit of -1, as language_unit() gives when there are no menus, ends here as null, so
  // system_space() may pass its result on before checking it.
  if (f == nullptr || (d == ZURUDOVORU_DOMAIN_VTS_MENU && vts == 0) || f->pgci_ut == nullptr ||
      f->pgci_ut->lu == nullptr || lu < 0 || lu >= f->pgci_ut->nr_of_lus)
    return nullptr;
  return f->pgci_ut->lu[lu].pgcit;
}

pgc_t *Machine::pgc_of(zurudovoru_domain_t d, int vts, int lu, int pgcn) {
  // The first-play chain stands outside the numbered tables, so its number is ignored; other
  // chains count from 1.
  if (d == ZURUDOVORU_DOMAIN_FIRST_PLAY)
    return vmg() != nullptr ? vmg()->first_play_pgc : nullptr;
  pgcit_t *t = pgcit_of(d, vts, lu);
  if (t == nullptr || t->pgci_srp == nullptr || pgcn < 1 || pgcn > t->nr_of_pgci_srp)
    return nullptr;
  return t->pgci_srp[pgcn - 1].pgc;
}

int Machine::cell_count(const pgc_t *p) {
  // A chain without a playback table has no cells here, whatever its count field says, so a cell
  // number within this count can be looked up.
  return p != nullptr && p->cell_playback != nullptr ? p->nr_of_cells : 0;
}

int Machine::program_count(const pgc_t *p) {
  return p != nullptr && p->program_map != nullptr ? p->nr_of_programs : 0;
}

// Entry cell of program n, or 0.
int Machine::program_cell(const pgc_t *p, int n) {
  if (n < 1 || n > program_count(p))
    return 0;
  const int c = p->program_map[n - 1];
  // A map entry that points past the chain's last cell reads as 0, the same as a program that does
  // not exist.
  return c >= 1 && c <= cell_count(p) ? c : 0;
}

// The program holding cell c (the last whose entry cell is at or before
// it), or 0.
int Machine::program_of(const pgc_t *p, int c) {
  int prog = 0;
  // With entry cells 1, 4 and 7, cell 5 passes the test for programs 1 and 2 and gives 2. Entries
  // of 0 are skipped.
  for (int i = 1; i <= program_count(p); ++i)
    if (p->program_map[i - 1] >= 1 && p->program_map[i - 1] <= c)
      prog = i;
  return prog;
}

int Machine::language_unit(int vts) {
  ifo_info_t *f = tables_.ifo(vts);
  if (f == nullptr || f->pgci_ut == nullptr || f->pgci_ut->lu == nullptr ||
      f->pgci_ut->nr_of_lus == 0)
    return -1;
  // Only an exact match with the menu language register counts; otherwise the first unit serves,
  // so a disc with menus shows some menu in any language setting.
  for (int i = 0; i < f->pgci_ut->nr_of_lus; ++i)
    if (f->pgci_ut->lu[i].lang_code == sprm_[kSprmMenuLanguage])
      return i;
  return 0;
}

// The entry PGC of menu type `menu` in a unit's table, or 0.
int Machine::menu_pgc(const pgcit_t *t, unsigned menu) {
  if (t == nullptr || t->pgci_srp == nullptr)
    return 0;
  for (int i = 0; i < t->nr_of_pgci_srp; ++i) {
    const uint8_t id = t->pgci_srp[i].entry_id;
    // The high bit marks an entry chain and the low four bits its menu type: 0x83 matches menu 3,
    // 0x03 matches nothing. The first match wins.
    if ((id & 0x80) != 0 && (id & 0x0F) == menu)
      return i + 1;
  }
  return 0;
}

// Disc title number of title `ttn` of title set `vts`, or 0.
int Machine::disc_title(int vts, int ttn) {
  const tt_srpt_t *t = vmg() != nullptr ? vmg()->tt_srpt : nullptr;
  if (t == nullptr || t->title == nullptr)
    return 0;
  for (int i = 0; i < t->nr_of_srpts; ++i)
    if (t->title[i].title_set_nr == vts && t->title[i].vts_ttn == ttn)
      return i + 1;
  return 0;
}

const ptt_title_t *Machine::parts_of(int vts, int ttn) {
  ifo_info_t *f = tables_.ifo(vts);
  if (vts == 0 || f == nullptr || f->vts_ptt_srpt == nullptr || f->vts_ptt_srpt->title == nullptr ||
      ttn < 1 || ttn > f->vts_ptt_srpt->nr_of_srpts)
    return nullptr;
  const ptt_title_t *t = &f->vts_ptt_srpt->title[ttn - 1];
  // A title without a part list counts as absent, which lets title_part() index the list after
  // checking only the part number.
  return t->ptt != nullptr ? t : nullptr;
}

// Starts chain pgcn: with its pre commands, or at cell `cell` without
// them. False (and the run ended) when the chain does not exist.
bool Machine::enter(zurudovoru_domain_t d, int vts, int lu, int pgcn, int cell, bool pre,
                    const char *why) {
  pgc_t *p = pgc_of(d, vts, lu, pgcn);
  if (p == nullptr) {
    missing("the chain is not on the disc");
    return false;
  }
  // Only a direct start checks the cell. With pre commands it is merely kept as the start cell,
  // and 0 is allowed there, meaning that no cell was chosen.
  if (!pre && (cell < 1 || cell > cell_count(p))) {
    missing("the cell is not in the chain");
    return false;
  }
  // Both checks come before this reset, so a refused entry leaves the old position whole. Callers
  // may pass fields of pos_ itself, because the parameters are copies.
  pos_ = Position{};
  pos_.domain = d;
  pos_.vts = static_cast<uint8_t>(vts);
  pos_.lu = lu;
  pos_.pgcn = static_cast<uint16_t>(pgcn);
  pos_.phase = pre ? Phase::pre : Phase::cell;
  pos_.line = 1;
  if (pre)
    pos_.start_cell = static_cast<uint16_t>(cell);
  else
    pos_.cell = static_cast<uint16_t>(cell);
  begin(ZURUDOVORU_STEP_ENTER, why);
  // Menus and first play leave this register alone, so it still names the last title chain while a
  // menu runs.
  if (d == ZURUDOVORU_DOMAIN_TITLE)
    swrite(kSprmTitlePgc, static_cast<uint16_t>(pgcn));
  return true;
}

// Part `part` of title `ttn` of title set `vts`, its pre commands first
// when `pre` (jumps), else straight at the part's program (LinkPTTN).
Outcome Machine::title_part(int vts, int ttn, int part, bool pre, const char *why) {
  if (tables_.ifo(vts) == nullptr || vts == 0)
    return missing("the title set is not on the disc");
  const ptt_title_t *parts = parts_of(vts, ttn);
  if (parts == nullptr)
    return missing("the title is not in its title set");
  if (part < 1 || part > parts->nr_of_ptts)
    return missing("the part of title is not on the disc");
  const ptt_info_t &ptt = parts->ptt[part - 1];
  const pgc_t *p = pgc_of(ZURUDOVORU_DOMAIN_TITLE, vts, 0, ptt.pgcn);
  if (p == nullptr)
    return missing("the chain of the part of title is not on the disc");
  const int cell = program_cell(p, ptt.pgn);
  if (cell == 0)
    return missing("the program of the part of title is not in its chain");
  const int title = disc_title(vts, ttn);
  // When this fails the run has already ended, and the title registers below keep their old
  // values.
  if (!enter(ZURUDOVORU_DOMAIN_TITLE, vts, 0, ptt.pgcn, cell, pre, why))
    return Outcome::transferred;
  // A title that the manager's table does not list can still play; the disc title register then
  // stays as it was.
  if (title != 0)
    swrite(kSprmTitle, static_cast<uint16_t>(title));
  swrite(kSprmVtsTitle, static_cast<uint16_t>(ttn));
  swrite(kSprmPart, static_cast<uint16_t>(part));
  // A jump marks a title start as pending. LinkPTTN moves within a title, so it neither sets the
  // mark nor clears one already set.
  title_pending_ = pre || title_pending_;
  return Outcome::transferred;
}

Outcome Machine::jump_title(int title, const char *why) {
  const tt_srpt_t *t = vmg() != nullptr ? vmg()->tt_srpt : nullptr;
  if (t == nullptr || t->title == nullptr || title < 1 || title > t->nr_of_srpts)
    return missing("the title is not on the disc");
  const title_info_t &info = t->title[title - 1];
  return title_part(info.title_set_nr, info.vts_ttn, 1, true, why);
}

// Gives 0 in first play and in the manager's menus, which callers treat as having no title set to
// work in.
int Machine::current_title_set() const {
  return pos_.domain == ZURUDOVORU_DOMAIN_TITLE || pos_.domain == ZURUDOVORU_DOMAIN_VTS_MENU
             ? pos_.vts
             : 0;
}

Outcome Machine::system_space(const Decoded &d, bool call) {
  const char *why = call ? "call" : "jump";
  switch (d.ss_target) {
  case kSsFirstPlay:
    // vmg() needs no null test here, since run() ends before any command when the manager cannot
    // be read.
    if (vmg()->first_play_pgc == nullptr)
      return missing("the disc has no first-play chain");
    enter(ZURUDOVORU_DOMAIN_FIRST_PLAY, 0, 0, 0, 0, true, why);
    return Outcome::transferred;
  case kSsVmgMenu:
  case kSsVmgPgc: {
    const int lu = language_unit(0);
    const int pgcn = d.ss_target == kSsVmgPgc
                         ? d.arg
                         : menu_pgc(pgcit_of(ZURUDOVORU_DOMAIN_VMG_MENU, 0, lu), d.menu);
    // The unit needs its own test: for kSsVmgPgc the chain number comes straight from the command
    // and can be nonzero even without any language unit.
    if (lu < 0 || pgcn == 0)
      return missing("the manager has no such menu");
    enter(ZURUDOVORU_DOMAIN_VMG_MENU, 0, lu, pgcn, 0, true, why);
    return Outcome::transferred;
  }
  default: {
    // A call goes to the menus of the title set now playing, while a jump names its own.
    const int vts = call ? current_title_set() : d.vts;
    if (vts < 1 || tables_.ifo(vts) == nullptr)
      return missing("the title set is not on the disc");
    const int lu = language_unit(vts);
    const int pgcn = menu_pgc(pgcit_of(ZURUDOVORU_DOMAIN_VTS_MENU, vts, lu), d.menu);
    if (lu < 0 || pgcn == 0)
      return missing("the title set has no such menu");
    if (!enter(ZURUDOVORU_DOMAIN_VTS_MENU, vts, lu, pgcn, 0, true, why))
      return Outcome::transferred;
    // Only a jump brings a title number with it; a call leaves the register as it was.
    if (!call)
      swrite(kSprmVtsTitle, d.title);
    return Outcome::transferred;
  }
  }
}

Outcome Machine::go_cell(int c) {
  // There is no range check here, so c must already lie in the chain. The pre commands do not run
  // again, as they would through enter().
  pos_.cell = static_cast<uint16_t>(c);
  pos_.phase = Phase::cell;
  return Outcome::transferred;
}

Outcome Machine::go_post() {
  pos_.phase = Phase::post;
  // The line counter is shared with the pre commands. Left alone, it would start the post commands
  // partway down after a link from a later pre line.
  pos_.line = 1;
  return Outcome::transferred;
}

Outcome Machine::link_chain(int pgcn, const char *why) {
  // Without this test the lookup would ignore the number and restart the first-play chain instead.
  if (pos_.domain == ZURUDOVORU_DOMAIN_FIRST_PLAY)
    return missing("first play has no other chain to link to");
  if (pgcn == 0)
    return missing("the chain names no such neighbour");
  enter(pos_.domain, pos_.vts, pos_.lu, pgcn, 0, true, why);
  return Outcome::transferred;
}

Outcome Machine::subset(uint8_t code) {
  pgc_t *p = current();
  const int cells = cell_count(p);
  // Before the first cell, as in the pre commands, the position is 0 and is taken as cell 1.
  const int cur = pos_.cell < 1 ? 1 : pos_.cell;
  switch (code) {
  case kLinkNoLink:
    return Outcome::next;
  case kLinkTopC:
    return cells == 0 ? go_post() : go_cell(cur > cells ? cells : cur);
  case kLinkNextC:
    // Uses the raw position rather than cur, so that a link from the pre commands leads to cell 1
    // and not 2. From the last cell it goes to the post commands.
    return pos_.cell + 1 > cells ? go_post() : go_cell(pos_.cell + 1);
  case kLinkPrevC:
    return cells == 0 ? go_post() : go_cell(cur > 1 ? cur - 1 : 1);
  case kLinkTopPG:
  case kLinkNextPG:
  case kLinkPrevPG: {
    int prog = program_of(p, cur);
    if (code == kLinkNextPG)
      ++prog;
    else if (code == kLinkPrevPG && prog > 1)
      --prog;
    // With entry cells 1, 4 and 7 and the position at cell 5, the top link goes to 4, the next to
    // 7 and the previous to 1. Beyond the last program the lookup gives 0, hence the post
    // commands.
    const int c = program_cell(p, prog < 1 ? 1 : prog);
    return c == 0 ? go_post() : go_cell(c);
  }
  case kLinkTopPGC:
    // First play has chain number 0, which link_chain() refuses, so it is entered directly.
    if (pos_.domain == ZURUDOVORU_DOMAIN_FIRST_PLAY) {
      enter(pos_.domain, 0, 0, 0, 0, true, "LinkTopPGC: the chain restarts");
      return Outcome::transferred;
    }
    return link_chain(pos_.pgcn, "LinkTopPGC: the chain restarts");
  case kLinkNextPGC:
    return link_chain(p->next_pgc_nr, "LinkNextPGC");
  case kLinkPrevPGC:
    return link_chain(p->prev_pgc_nr, "LinkPrevPGC");
  case kLinkGoUpPGC:
    return link_chain(p->goup_pgc_nr, "LinkGoUpPGC");
  case kLinkTailPGC:
    return go_post();
  case kLinkRSM:
    return resume();
  default:
    return Outcome::next;
  }
}

Outcome Machine::control(const Decoded &d, Group g) {
  // The button is set before the link is followed, even if the link then leads nowhere; 0 keeps
  // the selection. Button 3 is stored as 3072. The range test relies on the link kinds standing
  // together in Control.
  if (d.button != 0 && d.control >= Control::link_subset && d.control <= Control::link_cn)
    swrite(kSprmButton, static_cast<uint16_t>(d.button << 10));
  switch (d.control) {
  case Control::none:
    return Outcome::next;
  case Control::go_to:
    // The target line travels in goto_line_, as Outcome says only that a goto is due.
    goto_line_ = d.arg;
    return Outcome::go_to;
  case Control::brk:
    return Outcome::brk;
  case Control::set_tmp_pml:
    swrite(kSprmParentalLevel, d.level);
    goto_line_ = d.arg;
    return Outcome::go_to;
  case Control::link_subset:
    return subset(d.subset);
  case Control::link_pgcn:
    return link_chain(d.arg, "LinkPGCN");
  case Control::link_pttn:
    if (pos_.domain != ZURUDOVORU_DOMAIN_TITLE)
      return missing("LinkPTTN outside a title");
    // The part is counted in the title that the register names, and its chain starts at the part's
    // cell without pre commands.
    return title_part(pos_.vts, sprm_[kSprmVtsTitle], d.arg, false, "LinkPTTN");
  case Control::link_pgn: {
    const int c = program_cell(current(), d.arg);
    // Unlike the relative program links, a program named by number that does not exist counts as
    // missing and does not fall through to the post commands.
    return c == 0 ? missing("the program is not in the chain") : go_cell(c);
  }
  case Control::link_cn:
    if (d.arg < 1 || d.arg > cell_count(current()))
      return missing("the cell is not in the chain");
    return go_cell(d.arg);
  case Control::exit:
    finish(ZURUDOVORU_END_EXIT, "Exit: playback stops");
    return Outcome::transferred;
  case Control::jump_tt:
    return jump_title(d.title, "JumpTT");
  case Control::jump_vts_tt:
  case Control::jump_vts_ptt: {
    const int vts = current_title_set();
    if (vts == 0)
      return missing("a title set jump outside a title set");
    return title_part(vts, d.title, d.control == Control::jump_vts_tt ? 1 : d.arg, true,
                      d.control == Control::jump_vts_tt ? "JumpVTS_TT" : "JumpVTS_PTT");
  }
  case Control::jump_ss:
    return system_space(d, false);
  case Control::call_ss:
    // Must come before system_space(), whose enter() wipes the position to be saved. Calls from
    // outside a title save nothing, so an earlier record stays.
    if (pos_.domain == ZURUDOVORU_DOMAIN_TITLE)
      save_resume(g, d.resume_cell);
    return system_space(d, true);
  }
  return Outcome::next;
}

} // namespace zuru::vm::detail
