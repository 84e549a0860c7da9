// SPDX-License-Identifier: MIT
// The navigation machine's parts, shared by the files that define them:
// machine.cpp (the run loop, the trace and the command interpreter),
// machine_registers.cpp (registers and the set commands),
// machine_links.cpp (the disc's tables, entering chains, links and
// jumps) and machine_resume.cpp (the resume record of calls). What the
// machine does, and the choices it makes where the format leaves them
// open, is described at the top of machine.cpp.
#pragma once

#include "base/alloc.hpp"
#include "vm/command.hpp"
#include "vm/machine.hpp"
#include "vm/menu_buttons.hpp"
#include "zurudovoru/ifo_read.h"

namespace zuru::vm::detail {

constexpr uint64_t kTicksPerSecond = 90000;
constexpr const char *kDone = "done";

enum class Phase : uint8_t { pre, cell, cell_end, cell_next, post, pgc_end };
enum class Group : uint8_t { pre, post, cell, button };
enum class Outcome : uint8_t { next, go_to, brk, transferred };

inline uint16_t two_letters(char a, char b) {
  return static_cast<uint16_t>((static_cast<unsigned>(a) << 8) | static_cast<unsigned>(b));
}

inline unsigned bcd(uint8_t v) { return (v >> 4) * 10u + (v & 0x0F); }

// Playing time in 90 kHz ticks; frames count only with a known rate.
inline uint64_t ticks(const dtime_t &t) {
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
  // ---- Trace (machine.cpp) ----------------------------------------------------------------------

  void begin(zurudovoru_step_kind_t kind, const char *reason, uint16_t index = 0,
             const cmd_t *cmd = nullptr);
  void push(zurudovoru_step_kind_t kind, const char *reason, uint16_t index, const cmd_t *cmd);
  void reason(const char *why);
  void record(uint8_t reg, uint16_t before, uint16_t after);
  void finish(zurudovoru_play_end_t end, const char *why);
  Outcome missing(const char *why);

  // ---- Registers (machine_registers.cpp) --------------------------------------------------------

  struct Gprm {
    uint16_t value = 0;
    bool counter = false;
    uint64_t base = 0; // clock when the value was set (counter mode)
  };

  uint16_t gread(unsigned n) const;
  void gwrite(unsigned n, uint16_t v);
  void swrite(unsigned n, uint16_t v);
  uint16_t value(const Operand &o) const;
  uint16_t random(uint16_t limit);

  // ---- Tables (machine_links.cpp) ---------------------------------------------------------------

  ifo_info_t *vmg() { return tables_.ifo(0); }

  pgcit_t *pgcit_of(zurudovoru_domain_t d, int vts, int lu);
  pgc_t *pgc_of(zurudovoru_domain_t d, int vts, int lu, int pgcn);
  pgc_t *current() { return pgc_of(pos_.domain, pos_.vts, pos_.lu, pos_.pgcn); }

  static int cell_count(const pgc_t *p);
  static int program_count(const pgc_t *p);
  static int program_cell(const pgc_t *p, int n);
  static int program_of(const pgc_t *p, int c);
  int language_unit(int vts);
  static int menu_pgc(const pgcit_t *t, unsigned menu);
  int disc_title(int vts, int ttn);
  const ptt_title_t *parts_of(int vts, int ttn);

  // ---- Entering chains (machine_links.cpp; the resume record: machine_resume.cpp) ---------------

  bool enter(zurudovoru_domain_t d, int vts, int lu, int pgcn, int cell, bool pre, const char *why);

  Outcome title_part(int vts, int ttn, int part, bool pre, const char *why);
  Outcome jump_title(int title, const char *why);
  int current_title_set() const;
  Outcome system_space(const Decoded &d, bool call);
  void save_resume(Group g, uint8_t resume_cell);
  Outcome resume();

  // ---- Links (machine_links.cpp) ----------------------------------------------------------------

  Outcome go_cell(int c);
  Outcome go_post();
  Outcome link_chain(int pgcn, const char *why);
  Outcome subset(uint8_t code);
  Outcome control(const Decoded &d, Group g);

  // ---- Sets (machine_registers.cpp; the interpreter: machine.cpp) -------------------------------

  void set_system(const Decoded &d);
  void set_gprm(const Decoded &d);
  void set(const Decoded &d);
  bool compare(const Decoded &d) const;
  Outcome execute(const Decoded &d, Group g);
  Outcome run_command(const cmd_t &cmd, Group g);

  // ---- Playback (machine.cpp) -------------------------------------------------------------------

  void end_group(Group g);
  void start_cells();
  void to_post(const pgc_t *p);
  void group_step(Group g);
  void transferred_reason(size_t step);
  bool single(const cmd_t &cmd, Group g, zurudovoru_step_kind_t kind, uint16_t index);
  int angle_cell(const pgc_t *p, int c) const;
  static int next_cell(const pgc_t *p, int c);
  void update_chapter(const pgc_t *p);
  bool title_started();
  bool timer_ran_out(uint64_t length);
  void play_cell();
  void menu(const cell_playback_t &cp);
  void cell_end();
  void cell_next();
  void pgc_end();
  void advance();
  uint64_t state_hash() const;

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

} // namespace zuru::vm::detail
