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
#include "vm/machine.hpp"

#include "base/alloc.hpp"
#include "vm/command.hpp"
#include "vm/menu_buttons.hpp"
#include "zurudovoru/ifo_read.h"

namespace zuru::vm {

namespace {

constexpr uint64_t kTicksPerSecond = 90000;
constexpr const char *kDone = "done";

enum class Phase : uint8_t { pre, cell, cell_end, cell_next, post, pgc_end };
enum class Group : uint8_t { pre, post, cell, button };
enum class Outcome : uint8_t { next, go_to, brk, transferred };

uint16_t two_letters(char a, char b) {
  return static_cast<uint16_t>((static_cast<unsigned>(a) << 8) | static_cast<unsigned>(b));
}

unsigned bcd(uint8_t v) { return (v >> 4) * 10u + (v & 0x0F); }

// Playing time in 90 kHz ticks; frames count only with a known rate.
uint64_t ticks(const dtime_t &t) {
  uint64_t seconds = bcd(t.hour) * 3600ull + bcd(t.minute) * 60ull + bcd(t.second);
  const unsigned rate = t.frame_u >> 6;
  const unsigned frames = bcd(t.frame_u & 0x3F);
  uint64_t frame_ticks = rate == 1 ? 3600 : rate == 3 ? 3003 : 0;
  return seconds * kTicksPerSecond + frames * frame_ticks;
}

// The information files and menu packs a run reads, opened once each.
class Tables {
public:
  // `given`: the caller's open information files (see Settings::ifos).
  Tables(dvd_disc_t *disc, ifo_info_t *const *given) : disc_(disc), owned_(given == nullptr) {
    for (int i = 0; given != nullptr && i < 100; ++i) {
      tried_[i] = true;
      ifo_[i] = right_kind(given[i], i) ? given[i] : nullptr;
    }
  }
  Tables(const Tables &) = delete;
  Tables &operator=(const Tables &) = delete;
  ~Tables() {
    for (int i = 0; i < 100; ++i) {
      if (owned_)
        ifoClose(ifo_[i]);
      if (vob_[i] != nullptr)
        DVDCloseFile(vob_[i]);
    }
  }

  // The manager (0) or title set n (1 to 99), or null.
  ifo_info_t *ifo(int n) {
    if (n < 0 || n > 99)
      return nullptr;
    if (!tried_[n]) {
      tried_[n] = true;
      ifo_info_t *f = ifoOpen(disc_, n);
      if (!right_kind(f, n)) {
        ifoClose(f);
        f = nullptr;
      }
      ifo_[n] = f;
    }
    return ifo_[n];
  }

  // The buttons of the menu cell starting at `sector` of the menu objects
  // of title set n (0: the manager). False: none (or memory ran out, with
  // *oom set).
  bool buttons(int n, uint32_t sector, MenuButtons &out, bool *oom) {
    for (size_t i = 0; i < cache_.size(); ++i) {
      if (cache_[i].vts == n && cache_[i].sector == sector) {
        out = cache_[i].buttons;
        return cache_[i].found;
      }
    }
    Entry e;
    e.vts = n;
    e.sector = sector;
    e.found = read(n, sector, e.buttons, oom);
    if (!cache_.push_back(e))
      *oom = true;
    out = e.buttons;
    return e.found;
  }

private:
  // A DVD-Video manager for 0, a title set otherwise.
  static bool right_kind(const ifo_info_t *f, int n) {
    return f != nullptr && f->ifo_format == IFO_FORMAT_VIDEO &&
           (n == 0 ? f->vmgi_mat != nullptr : f->vtsi_mat != nullptr);
  }

  struct Entry {
    int vts;
    uint32_t sector;
    bool found;
    MenuButtons buttons;
  };

  bool read(int n, uint32_t sector, MenuButtons &out, bool *oom) {
    if (n < 0 || n > 99)
      return false;
    if (!vob_tried_[n]) {
      vob_tried_[n] = true;
      vob_[n] = DVDOpenFile(disc_, n, DVD_DOMAIN_MENU_VOBS);
    }
    return read_cell_buttons(vob_[n], sector, out, oom);
  }

  dvd_disc_t *disc_;
  bool owned_;
  ifo_info_t *ifo_[100] = {};
  bool tried_[100] = {};
  dvd_file_t *vob_[100] = {};
  bool vob_tried_[100] = {};
  Vec<Entry> cache_;
};

// Hashes of the states seen: open addressing over 64-bit values (0 marks
// a free slot).
class StateSet {
public:
  StateSet() = default;
  StateSet(const StateSet &) = delete;
  StateSet &operator=(const StateSet &) = delete;
  ~StateSet() { mem_free(slots_); }

  // Adds h; false when it was there already. *oom on allocation failure.
  bool insert(uint64_t h, bool *oom) {
    if (h == 0)
      h = 1;
    if ((count_ + 1) * 2 > cap_ && !grow()) {
      *oom = true;
      return true;
    }
    if (!place(slots_, cap_, h))
      return false;
    ++count_;
    return true;
  }

private:
  static bool place(uint64_t *slots, size_t cap, uint64_t h) {
    size_t i = static_cast<size_t>(h) & (cap - 1);
    while (slots[i] != 0) {
      if (slots[i] == h)
        return false;
      i = (i + 1) & (cap - 1);
    }
    slots[i] = h;
    return true;
  }
  bool grow() {
    const size_t cap = cap_ == 0 ? 1024 : cap_ * 2;
    auto *slots = static_cast<uint64_t *>(mem_calloc(cap, sizeof(uint64_t)));
    if (slots == nullptr)
      return false;
    for (size_t i = 0; i < cap_; ++i)
      if (slots_[i] != 0)
        place(slots, cap, slots_[i]);
    mem_free(slots_);
    slots_ = slots;
    cap_ = cap;
    return true;
  }

  uint64_t *slots_ = nullptr;
  size_t cap_ = 0;
  size_t count_ = 0;
};

class Hash {
public:
  void add(uint64_t v) {
    h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xBF58476D1CE4E5B9ull;
    h_ ^= h_ >> 31;
  }
  uint64_t value() const { return h_; }

private:
  uint64_t h_ = 0x243F6A8885A308D3ull;
};

struct Position {
  zurudovoru_domain_t domain = ZURUDOVORU_DOMAIN_FIRST_PLAY;
  uint8_t vts = 0;         // title set (menus of a title set, titles)
  int32_t lu = 0;          // language unit (menus), from 0
  uint16_t pgcn = 0;       // 0: the first-play chain
  uint16_t cell = 0;       // current cell, 0 before the first
  uint16_t line = 1;       // next line of the pre or post commands
  uint16_t start_cell = 0; // where the cells start after the pre commands
  Phase phase = Phase::pre;
};

struct Resume {
  bool valid = false;
  uint8_t vts = 0;
  uint16_t pgcn = 0;
  uint16_t cell = 0;
  uint16_t line = 0;
  uint16_t start_cell = 0; // a call from the pre commands: where the cells start
  Phase phase = Phase::pre;
  uint8_t resume_cell = 0;
  uint16_t s4 = 0, s5 = 0, s6 = 0, s7 = 0;
};

class Machine {
public:
  Machine(dvd_disc_t *disc, const Settings &s, Result &out)
      : tables_(disc, s.ifos), settings_(s), out_(out), rng_(s.seed == 0 ? 1 : s.seed) {
    for (int i = 0; i < kSprmCount; ++i)
      sprm_[i] = s.sprm[i];
  }

  bool run() {
    if (tables_.ifo(0) == nullptr) {
      finish(ZURUDOVORU_END_DISC_ERROR, "the manager's information file is unreadable");
      return !oom_;
    }
    if (tables_.ifo(0)->first_play_pgc != nullptr)
      enter(ZURUDOVORU_DOMAIN_FIRST_PLAY, 0, 0, 0, 0, true, "disc start: the first-play chain");
    else
      jump_title(1, "disc start without a first-play chain: title 1");
    while (!ended_ && !oom_) {
      if (out_.steps.size() >= settings_.step_limit) {
        finish(ZURUDOVORU_END_STEP_LIMIT, "step limit reached");
        break;
      }
      advance();
      if (!ended_ && !oom_ && !states_.insert(state_hash(), &oom_))
        finish(ZURUDOVORU_END_CYCLE, "the player state repeats: an endless loop");
    }
    return !oom_;
  }

private:
  // ---- Trace -----------------------------------------------------------

  // Starts the record of a step. Nothing is recorded after the end; the
  // step past the limit ends the run instead.
  void begin(zurudovoru_step_kind_t kind, const char *reason, uint16_t index = 0,
             const cmd_t *cmd = nullptr) {
    if (ended_)
      return;
    if (out_.steps.size() >= settings_.step_limit) {
      finish(ZURUDOVORU_END_STEP_LIMIT, "step limit reached");
      return;
    }
    push(kind, reason, index, cmd);
  }
  void push(zurudovoru_step_kind_t kind, const char *reason, uint16_t index, const cmd_t *cmd) {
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
  void reason(const char *why) {
    if (!ended_ && !out_.steps.empty())
      out_.steps.back().reason = why;
  }
  void record(uint8_t reg, uint16_t before, uint16_t after) {
    if (ended_ || before == after || out_.steps.empty())
      return;
    if (!out_.changes.push_back(Change{reg, before, after}))
      oom_ = true;
    else
      ++out_.steps.back().change_count;
  }
  void finish(zurudovoru_play_end_t end, const char *why) {
    if (ended_)
      return;
    ended_ = true;
    out_.end = end;
    push(ZURUDOVORU_STEP_END, why, 0, nullptr);
  }
  // The run stops at a missing target.
  Outcome missing(const char *why) {
    finish(ZURUDOVORU_END_NO_TARGET, why);
    return Outcome::transferred;
  }

  // ---- Registers ---------------------------------------------------------

  struct Gprm {
    uint16_t value = 0;
    bool counter = false;
    uint64_t base = 0; // clock when the value was set (counter mode)
  };

  uint16_t gread(unsigned n) const {
    const Gprm &g = gprm_[n & 15];
    if (!g.counter)
      return g.value;
    return static_cast<uint16_t>(g.value + (clock_ - g.base) / kTicksPerSecond);
  }
  void gwrite(unsigned n, uint16_t v) {
    Gprm &g = gprm_[n & 15];
    const uint16_t before = gread(n);
    g.value = v;
    g.base = clock_;
    record(static_cast<uint8_t>(n & 15), before, v);
  }
  void swrite(unsigned n, uint16_t v) {
    if (n >= 24)
      return;
    record(static_cast<uint8_t>(0x80 + n), sprm_[n], v);
    sprm_[n] = v;
  }
  uint16_t value(const Operand &o) const {
    switch (o.kind) {
    case Operand::gprm:
      return gread(o.value);
    case Operand::sprm:
      return o.value < kSprmCount ? sprm_[o.value] : 0;
    default:
      return o.value;
    }
  }
  uint16_t random(uint16_t limit) {
    // xorshift32: deterministic for a seed, part of the hashed state.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<uint16_t>(1 + rng_ % limit);
  }

  // ---- Tables --------------------------------------------------------------

  ifo_info_t *vmg() { return tables_.ifo(0); }

  pgcit_t *pgcit_of(zurudovoru_domain_t d, int vts, int lu) {
    if (d == ZURUDOVORU_DOMAIN_TITLE) {
      ifo_info_t *f = tables_.ifo(vts);
      return f != nullptr && vts != 0 ? f->vts_pgcit : nullptr;
    }
    ifo_info_t *f = tables_.ifo(d == ZURUDOVORU_DOMAIN_VMG_MENU ? 0 : vts);
    if (f == nullptr || (d == ZURUDOVORU_DOMAIN_VTS_MENU && vts == 0) || f->pgci_ut == nullptr ||
        f->pgci_ut->lu == nullptr || lu < 0 || lu >= f->pgci_ut->nr_of_lus)
      return nullptr;
    return f->pgci_ut->lu[lu].pgcit;
  }

  pgc_t *pgc_of(zurudovoru_domain_t d, int vts, int lu, int pgcn) {
    if (d == ZURUDOVORU_DOMAIN_FIRST_PLAY)
      return vmg() != nullptr ? vmg()->first_play_pgc : nullptr;
    pgcit_t *t = pgcit_of(d, vts, lu);
    if (t == nullptr || t->pgci_srp == nullptr || pgcn < 1 || pgcn > t->nr_of_pgci_srp)
      return nullptr;
    return t->pgci_srp[pgcn - 1].pgc;
  }

  pgc_t *current() { return pgc_of(pos_.domain, pos_.vts, pos_.lu, pos_.pgcn); }

  static int cell_count(const pgc_t *p) {
    return p != nullptr && p->cell_playback != nullptr ? p->nr_of_cells : 0;
  }
  static int program_count(const pgc_t *p) {
    return p != nullptr && p->program_map != nullptr ? p->nr_of_programs : 0;
  }
  // Entry cell of program n, or 0.
  static int program_cell(const pgc_t *p, int n) {
    if (n < 1 || n > program_count(p))
      return 0;
    const int c = p->program_map[n - 1];
    return c >= 1 && c <= cell_count(p) ? c : 0;
  }
  // The program holding cell c (the last whose entry cell is at or before
  // it), or 0.
  static int program_of(const pgc_t *p, int c) {
    int prog = 0;
    for (int i = 1; i <= program_count(p); ++i)
      if (p->program_map[i - 1] >= 1 && p->program_map[i - 1] <= c)
        prog = i;
    return prog;
  }

  int language_unit(int vts) {
    ifo_info_t *f = tables_.ifo(vts);
    if (f == nullptr || f->pgci_ut == nullptr || f->pgci_ut->lu == nullptr ||
        f->pgci_ut->nr_of_lus == 0)
      return -1;
    for (int i = 0; i < f->pgci_ut->nr_of_lus; ++i)
      if (f->pgci_ut->lu[i].lang_code == sprm_[kSprmMenuLanguage])
        return i;
    return 0;
  }

  // The entry PGC of menu type `menu` in a unit's table, or 0.
  static int menu_pgc(const pgcit_t *t, unsigned menu) {
    if (t == nullptr || t->pgci_srp == nullptr)
      return 0;
    for (int i = 0; i < t->nr_of_pgci_srp; ++i) {
      const uint8_t id = t->pgci_srp[i].entry_id;
      if ((id & 0x80) != 0 && (id & 0x0F) == menu)
        return i + 1;
    }
    return 0;
  }

  // Disc title number of title `ttn` of title set `vts`, or 0.
  int disc_title(int vts, int ttn) {
    const tt_srpt_t *t = vmg() != nullptr ? vmg()->tt_srpt : nullptr;
    if (t == nullptr || t->title == nullptr)
      return 0;
    for (int i = 0; i < t->nr_of_srpts; ++i)
      if (t->title[i].title_set_nr == vts && t->title[i].vts_ttn == ttn)
        return i + 1;
    return 0;
  }

  const ptt_title_t *parts_of(int vts, int ttn) {
    ifo_info_t *f = tables_.ifo(vts);
    if (vts == 0 || f == nullptr || f->vts_ptt_srpt == nullptr ||
        f->vts_ptt_srpt->title == nullptr || ttn < 1 || ttn > f->vts_ptt_srpt->nr_of_srpts)
      return nullptr;
    const ptt_title_t *t = &f->vts_ptt_srpt->title[ttn - 1];
    return t->ptt != nullptr ? t : nullptr;
  }

  // ---- Entering chains -------------------------------------------------------

  // Starts chain pgcn: with its pre commands, or at cell `cell` without
  // them. False (and the run ended) when the chain does not exist.
  bool enter(zurudovoru_domain_t d, int vts, int lu, int pgcn, int cell, bool pre,
             const char *why) {
    pgc_t *p = pgc_of(d, vts, lu, pgcn);
    if (p == nullptr) {
      missing("the chain is not on the disc");
      return false;
    }
    if (!pre && (cell < 1 || cell > cell_count(p))) {
      missing("the cell is not in the chain");
      return false;
    }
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
    if (d == ZURUDOVORU_DOMAIN_TITLE)
      swrite(kSprmTitlePgc, static_cast<uint16_t>(pgcn));
    return true;
  }

  // Part `part` of title `ttn` of title set `vts`, its pre commands first
  // when `pre` (jumps), else straight at the part's program (LinkPTTN).
  Outcome title_part(int vts, int ttn, int part, bool pre, const char *why) {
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
    if (!enter(ZURUDOVORU_DOMAIN_TITLE, vts, 0, ptt.pgcn, cell, pre, why))
      return Outcome::transferred;
    if (title != 0)
      swrite(kSprmTitle, static_cast<uint16_t>(title));
    swrite(kSprmVtsTitle, static_cast<uint16_t>(ttn));
    swrite(kSprmPart, static_cast<uint16_t>(part));
    title_pending_ = pre || title_pending_;
    return Outcome::transferred;
  }

  Outcome jump_title(int title, const char *why) {
    const tt_srpt_t *t = vmg() != nullptr ? vmg()->tt_srpt : nullptr;
    if (t == nullptr || t->title == nullptr || title < 1 || title > t->nr_of_srpts)
      return missing("the title is not on the disc");
    const title_info_t &info = t->title[title - 1];
    return title_part(info.title_set_nr, info.vts_ttn, 1, true, why);
  }

  int current_title_set() const {
    return pos_.domain == ZURUDOVORU_DOMAIN_TITLE || pos_.domain == ZURUDOVORU_DOMAIN_VTS_MENU
               ? pos_.vts
               : 0;
  }

  Outcome system_space(const Decoded &d, bool call) {
    const char *why = call ? "call" : "jump";
    switch (d.ss_target) {
    case kSsFirstPlay:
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
      if (lu < 0 || pgcn == 0)
        return missing("the manager has no such menu");
      enter(ZURUDOVORU_DOMAIN_VMG_MENU, 0, lu, pgcn, 0, true, why);
      return Outcome::transferred;
    }
    default: {
      const int vts = call ? current_title_set() : d.vts;
      if (vts < 1 || tables_.ifo(vts) == nullptr)
        return missing("the title set is not on the disc");
      const int lu = language_unit(vts);
      const int pgcn = menu_pgc(pgcit_of(ZURUDOVORU_DOMAIN_VTS_MENU, vts, lu), d.menu);
      if (lu < 0 || pgcn == 0)
        return missing("the title set has no such menu");
      if (!enter(ZURUDOVORU_DOMAIN_VTS_MENU, vts, lu, pgcn, 0, true, why))
        return Outcome::transferred;
      if (!call)
        swrite(kSprmVtsTitle, d.title);
      return Outcome::transferred;
    }
    }
  }

  // Saves where a title's playback goes on after a call from group g.
  void save_resume(Group g, uint8_t resume_cell) {
    resume_ = Resume{};
    resume_.valid = true;
    resume_.vts = pos_.vts;
    resume_.pgcn = pos_.pgcn;
    resume_.cell = pos_.cell;
    resume_.start_cell = pos_.start_cell;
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

  Outcome resume() {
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
    if (resume_.resume_cell != 0) {
      pos_.cell = resume_.resume_cell;
      pos_.phase = Phase::cell;
    } else {
      pos_.cell = resume_.cell;
      pos_.line = resume_.line;
      pos_.start_cell = resume_.start_cell;
      pos_.phase = resume_.phase;
    }
    begin(ZURUDOVORU_STEP_RESUME, resume_.resume_cell != 0
                                      ? "resume at the start of the resume cell"
                                      : "resume where the call was made");
    swrite(kSprmTitle, resume_.s4);
    swrite(kSprmVtsTitle, resume_.s5);
    swrite(kSprmTitlePgc, resume_.s6);
    swrite(kSprmPart, resume_.s7);
    return Outcome::transferred;
  }

  // ---- Links -------------------------------------------------------------------

  Outcome go_cell(int c) {
    pos_.cell = static_cast<uint16_t>(c);
    pos_.phase = Phase::cell;
    return Outcome::transferred;
  }
  Outcome go_post() {
    pos_.phase = Phase::post;
    pos_.line = 1;
    return Outcome::transferred;
  }
  Outcome link_chain(int pgcn, const char *why) {
    if (pos_.domain == ZURUDOVORU_DOMAIN_FIRST_PLAY)
      return missing("first play has no other chain to link to");
    if (pgcn == 0)
      return missing("the chain names no such neighbour");
    enter(pos_.domain, pos_.vts, pos_.lu, pgcn, 0, true, why);
    return Outcome::transferred;
  }

  Outcome subset(uint8_t code) {
    pgc_t *p = current();
    const int cells = cell_count(p);
    const int cur = pos_.cell < 1 ? 1 : pos_.cell;
    switch (code) {
    case kLinkNoLink:
      return Outcome::next;
    case kLinkTopC:
      return cells == 0 ? go_post() : go_cell(cur > cells ? cells : cur);
    case kLinkNextC:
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
      const int c = program_cell(p, prog < 1 ? 1 : prog);
      return c == 0 ? go_post() : go_cell(c);
    }
    case kLinkTopPGC:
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

  Outcome control(const Decoded &d, Group g) {
    if (d.button != 0 && d.control >= Control::link_subset && d.control <= Control::link_cn)
      swrite(kSprmButton, static_cast<uint16_t>(d.button << 10));
    switch (d.control) {
    case Control::none:
      return Outcome::next;
    case Control::go_to:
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
      return title_part(pos_.vts, sprm_[kSprmVtsTitle], d.arg, false, "LinkPTTN");
    case Control::link_pgn: {
      const int c = program_cell(current(), d.arg);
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
      if (pos_.domain == ZURUDOVORU_DOMAIN_TITLE)
        save_resume(g, d.resume_cell);
      return system_space(d, true);
    }
    return Outcome::next;
  }

  // ---- Sets --------------------------------------------------------------------

  void set_system(const Decoded &d) {
    switch (d.sys) {
    case kSysSetStn:
      for (int i = 0; i < 3; ++i)
        if (d.stn[i].kind != Operand::none)
          swrite(kSprmAudio + i, value(d.stn[i])); // audio, sub-picture, angle
      break;
    case kSysSetNvTmr: {
      const uint16_t seconds = value(d.sys_value);
      swrite(kSprmNavTimer, seconds);
      swrite(kSprmNavTimerPgc, d.sys_pgc);
      timer_left_ = seconds * kTicksPerSecond;
      break;
    }
    case kSysSetGprmMd: {
      const uint16_t v = value(d.sys_value);
      gprm_[d.sys_gprm & 15].counter = d.counter;
      gwrite(d.sys_gprm, v);
      break;
    }
    case kSysSetAmxMd:
      swrite(kSprmAudioMix, value(d.sys_value));
      break;
    case kSysSetHlBtnn:
      swrite(kSprmButton, value(d.sys_value));
      break;
    default:
      break;
    }
  }

  void set_gprm(const Decoded &d) {
    const uint16_t v = value(d.src);
    const uint16_t old = gread(d.dst);
    uint32_t r = old;
    switch (d.set) {
    case kSetMov:
      r = v;
      break;
    case kSetSwp:
      gwrite(d.src.value, old);
      r = v;
      break;
    case kSetAdd:
      r = old + v;
      break;
    case kSetSub:
      r = old + 65536u - v;
      break;
    case kSetMul:
      r = uint32_t{old} * v;
      break;
    case kSetDiv:
    case kSetMod:
      if (v == 0) {
        reason("division by zero: the register keeps its value");
        return;
      }
      r = d.set == kSetDiv ? old / v : old % v;
      break;
    case kSetRnd:
      if (v == 0) {
        reason("rnd(0): the register keeps its value");
        return;
      }
      r = random(v);
      break;
    case kSetAnd:
      r = old & v;
      break;
    case kSetOr:
      r = old | v;
      break;
    case kSetXor:
      r = old ^ v;
      break;
    default:
      return;
    }
    gwrite(d.dst, static_cast<uint16_t>(r));
  }

  void set(const Decoded &d) {
    if (d.type == 2)
      set_system(d);
    else if (d.set != kSetNone)
      set_gprm(d);
  }

  bool compare(const Decoded &d) const {
    if (d.compare == kCmpNone)
      return true;
    const uint16_t a = value(d.op1), b = value(d.op2);
    switch (d.compare) {
    case kCmpAnd:
      return (a & b) != 0;
    case kCmpEq:
      return a == b;
    case kCmpNe:
      return a != b;
    case kCmpGe:
      return a >= b;
    case kCmpGt:
      return a > b;
    case kCmpLe:
      return a <= b;
    default: // kCmpLt
      return a < b;
    }
  }

  Outcome execute(const Decoded &d, Group g) {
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
  Outcome run_command(const cmd_t &cmd, Group g) {
    const Decoded d = decode(cmd);
    if (d.invalid != nullptr) {
      reason("not a command: ignored");
      return Outcome::next;
    }
    return execute(d, g);
  }

  // ---- Playback --------------------------------------------------------------------

  void end_group(Group g) {
    if (g == Group::pre)
      start_cells();
    else
      pos_.phase = Phase::pgc_end;
  }

  void start_cells() {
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

  void to_post(const pgc_t *p) {
    if (p != nullptr && p->still_time != 255)
      clock_ += p->still_time * kTicksPerSecond;
    pos_.phase = Phase::post;
    pos_.line = 1;
  }

  void group_step(Group g) {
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
  void transferred_reason(size_t step) {
    if (step < out_.steps.size() && out_.steps[step].reason == kDone)
      out_.steps[step].reason = "playback moves on";
  }

  // A cell or button command; true when it moved playback elsewhere.
  bool single(const cmd_t &cmd, Group g, zurudovoru_step_kind_t kind, uint16_t index) {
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
  int angle_cell(const pgc_t *p, int c) const {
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
  static int next_cell(const pgc_t *p, int c) {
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

  void update_chapter(const pgc_t *p) {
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
  bool title_started() {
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
  bool timer_ran_out(uint64_t length) {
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

  void play_cell() {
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
  void menu(const cell_playback_t &cp) {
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

  void cell_end() {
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

  void cell_next() {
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

  void pgc_end() {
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

  void advance() {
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

  uint64_t state_hash() const {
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

  Tables tables_;
  StateSet states_;
  const Settings &settings_;
  Result &out_;
  Position pos_;
  Resume resume_;
  Gprm gprm_[16];
  uint16_t sprm_[kSprmCount] = {};
  uint64_t clock_ = 0;
  uint64_t timer_left_ = 0;
  uint32_t rng_;
  size_t press_next_ = 0;
  uint16_t goto_line_ = 0;
  bool title_pending_ = false;
  bool ended_ = false;
  bool oom_ = false;
};

} // namespace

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
