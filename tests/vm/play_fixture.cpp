// SPDX-License-Identifier: MIT
#include "play_fixture.hpp"

#include <sstream>

#include "support/capture_log.hpp"

namespace zuru_test {

// Walks the steps in play order and lets each later change overwrite the earlier one, so the
// result is the value after the final write. A register that no step changed yields initial:
// last(0x87, 1) gives 1 unless a step wrote 0x87.
uint16_t PlayView::last(int reg, uint16_t initial) const {
  uint16_t v = initial;
  for (const StepView &s : steps)
    for (const auto &[r, before, after] : s.changes)
      if (r == reg)
        v = after;
  return v;
}

// Joins the names with single spaces and none at either end, because tests compare the whole
// string exactly. No steps give an empty string.
std::string PlayView::kinds() const {
  std::string out;
  for (const StepView &s : steps) {
    if (!out.empty())
      out += ' ';
    out += zurudovoru_step_kind_name(s.kind);
  }
  return out;
}

std::string PlayView::dump() const {
  std::ostringstream os;
  for (size_t i = 0; i < steps.size(); ++i) {
    const StepView &s = steps[i];
    os << i << ' ' << zurudovoru_step_kind_name(s.kind) << ' ' << zurudovoru_domain_name(s.domain)
       << " vts " << s.vts << " pgc " << s.pgc << " cell " << s.cell << " #" << s.index << " ["
       << s.text << "] " << s.reason;
    // Bit 0x80 of the register number selects the "s" prefix and is masked off for printing, so a
    // change of 0x87 from 1 to 3 prints as " s7:1->3".
    for (const auto &[r, before, after] : s.changes)
      os << (r >= 0x80 ? " s" : " g") << (r & 0x7f) << ':' << before << "->" << after;
    os << '\n';
  }
  os << "ended: " << zurudovoru_play_end_name(end) << '\n';
  return os.str();
}

// Gathers the run into a PlayView that callers go on reading after they free p. A null p returns
// early, before ok is set, which is how a run that never started is told from one that ended at
// once.
PlayView view(const zurudovoru_play_t *p) {
  PlayView v;
  if (p == nullptr)
    return v;
  v.ok = true;
  v.end = zurudovoru_play_ended(p);
  for (size_t i = 0; i < zurudovoru_play_step_count(p); ++i) {
    const zurudovoru_play_step_t *s = zurudovoru_play_step(p, i);
    StepView sv{zurudovoru_play_step_kind(s),
                zurudovoru_play_step_domain(s),
                zurudovoru_play_step_title_set(s),
                zurudovoru_play_step_pgc(s),
                zurudovoru_play_step_cell(s),
                zurudovoru_play_step_index(s),
                "",
                zurudovoru_play_step_reason(s),
                {}};
    // A step that carries no command keeps the empty text set above.
    if (const cmd_t *c = zurudovoru_play_step_command(s)) {
      char buf[96];
      zurudovoru_cmd_disassemble(c, buf, sizeof(buf));
      sv.text = buf;
    }
    for (size_t k = 0; k < zurudovoru_play_step_change_count(s); ++k) {
      int reg = 0;
      uint16_t before = 0, after = 0;
      zurudovoru_play_step_change(s, k, &reg, &before, &after);
      sv.changes.emplace_back(reg, before, after);
    }
    v.steps.push_back(sv);
  }
  for (size_t i = 0; i < zurudovoru_play_title_count(p); ++i) {
    const zurudovoru_played_title_t *t = zurudovoru_play_title(p, i);
    v.titles.push_back({zurudovoru_played_title_number(t), zurudovoru_played_title_set(t),
                        zurudovoru_played_title_in_set(t), zurudovoru_played_title_pgc(t),
                        zurudovoru_played_title_chapter(t), zurudovoru_played_title_cell(t)});
  }
  return v;
}

// The caller owns the returned run and must free it with zurudovoru_play_free; the options are
// freed here, as soon as the run has been made.
zurudovoru_play_t *play_disc(dvd_disc_t *disc, const PlayOptions &o) {
  zurudovoru_play_options_t *opts = zurudovoru_play_options_new();
  if (opts == nullptr)
    return nullptr;
  for (const auto &[n, value] : o.sprm)
    zurudovoru_play_options_set_sprm(opts, n, value);
  for (int b : o.presses)
    zurudovoru_play_options_add_press(opts, b);
  // Zero means "not set" for both limits and the seed: the setter is skipped, so a test cannot
  // pass an explicit 0 through PlayOptions.
  if (o.step_limit != 0)
    zurudovoru_play_options_set_step_limit(opts, o.step_limit);
  if (o.title_limit != 0)
    zurudovoru_play_options_set_title_limit(opts, o.title_limit);
  if (o.seed != 0)
    zurudovoru_play_options_set_seed(opts, o.seed);
  zurudovoru_play_t *p = zurudovoru_play(disc, opts);
  zurudovoru_play_options_free(opts);
  return p;
}

// The temporary directory and the log are declared before the disc is opened, so both outlive
// DVDClose. A disc that fails to open returns an empty view, without its log lines.
PlayView play(const CommandDisc &disc, const PlayOptions &o) {
  TempDir dir;
  disc.write(dir);
  CaptureLog log;
  dvd_disc_t *d = DVDOpen2(log.priv(), log.cb(), dir.path().c_str());
  if (d == nullptr)
    return {};
  zurudovoru_play_t *p = play_disc(d, o);
  PlayView v = view(p);
  // Includes messages logged while opening the disc as well as during the run, but not those from
  // DVDClose.
  for (const LogLine &line : log.lines)
    v.log.push_back(line.text);
  zurudovoru_play_free(p);
  DVDClose(d);
  return v;
}

// The disc has a single title, so a jump to title 1 lands while one to title 9 finds no target.
CommandDisc first_play_disc(const std::vector<Command> &pre) {
  CommandDisc d;
  d.first_play->pre = pre;
  d.title_sets.push_back(TitleSetPlan::plain(1));
  return d;
}

} // namespace zuru_test
