// SPDX-License-Identifier: MIT
// zurudovoru play DISC [--json] [--press N]... [--titles N] [--steps N]
//
// Runs the disc's commands from insertion as a player would (cells play at
// once, stills are skipped, a menu activates its highlighted button or the
// next --press) and prints every step and the first title that plays.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspect.hpp"
#include "vm_commands.hpp"

namespace inspector {

namespace {

// Plays a disc through zurudovoru_play and turns the finished run into text or JSON. Both entry
// points take the same path: an options handle, a run handle, then one pass over the recorded
// steps, each paired with the registers it changed, and last how the run ended. cmd_play writes to
// standard output, while play_trace returns the text form as one string. The steps are read back
// from the finished run, so no step is printed while the disc is still being played.
std::string register_name(int reg) {
  char name[8];
  // Bit 7 picks the letter and the low seven bits the number: 0x83 gives "s3" and 5 gives "g5".
  // The longest name has four characters, so it fits with its terminator.
  std::snprintf(name, sizeof(name), "%c%d", reg >= 0x80 ? 's' : 'g', reg & 0x7F);
  return name;
}

// Frees the run on return and also when a Failure unwinds the caller. Two copies of one handle
// would free the same run twice, so keep it in a single scope.
struct PlayHandle {
  zurudovoru_play_t *p = nullptr;
  ~PlayHandle() { zurudovoru_play_free(p); }
};

// The options are allocated as the handle is built, so both users test o for null before passing
// it on. Declared ahead of the PlayHandle, it is destroyed after it, and the options outlive the
// run.
struct OptionsHandle {
  zurudovoru_play_options_t *o = zurudovoru_play_options_new();
  ~OptionsHandle() { zurudovoru_play_options_free(o); }
};

nlohmann::ordered_json title_json(const zurudovoru_played_title_t *t) {
  nlohmann::ordered_json j;
  const int number = zurudovoru_played_title_number(t);
  // Number 0 stands for a title without a number and becomes null, so that consumers cannot take
  // it for a real title.
  j["title"] = number == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(number);
  j["title_set"] = zurudovoru_played_title_set(t);
  j["title_in_set"] = zurudovoru_played_title_in_set(t);
  j["pgc"] = zurudovoru_played_title_pgc(t);
  j["chapter"] = zurudovoru_played_title_chapter(t);
  j["cell"] = zurudovoru_played_title_cell(t);
  j["step"] = zurudovoru_played_title_step(t);
  return j;
}

using ojson = nlohmann::ordered_json;

// The registers a step changed, as JSON and as "  g1 0->5" text.
ojson step_changes(const zurudovoru_play_step_t *s, std::string *text) {
  // Made an array from the start, because a step without changes must give [] and a
  // default-constructed value would give null.
  ojson changes = ojson::array();
  for (size_t k = 0; k < zurudovoru_play_step_change_count(s); ++k) {
    int reg = 0;
    uint16_t before = 0, after = 0;
    zurudovoru_play_step_change(s, k, &reg, &before, &after);
    // Each inner pair begins with a string, which makes nlohmann build an object here and not an
    // array of arrays.
    changes.push_back({{"register", register_name(reg)}, {"before", before}, {"after", after}});
    *text +=
        "  " + register_name(reg) + " " + std::to_string(before) + "->" + std::to_string(after);
  }
  return changes;
}

ojson step_json(const zurudovoru_play_step_t *s, ojson changes) {
  const cmd_t *c = zurudovoru_play_step_command(s);
  ojson j;
  j["kind"] = zurudovoru_step_kind_name(zurudovoru_play_step_kind(s));
  j["domain"] = zurudovoru_domain_name(zurudovoru_play_step_domain(s));
  j["title_set"] = zurudovoru_play_step_title_set(s);
  j["pgc"] = zurudovoru_play_step_pgc(s);
  j["cell"] = zurudovoru_play_step_cell(s);
  j["index"] = zurudovoru_play_step_index(s);
  // A step without a command keeps the "bytes" and "text" keys with null values, so the set of
  // keys is the same for each step.
  j["bytes"] = c != nullptr ? ojson(command_bytes(c->bytes)) : ojson(nullptr);
  j["text"] = c != nullptr ? ojson(command_text(c->bytes)) : ojson(nullptr);
  j["reason"] = zurudovoru_play_step_reason(s);
  j["changes"] = std::move(changes);
  return j;
}

std::string step_text(size_t i, const zurudovoru_play_step_t *s, const std::string &changes_text) {
  const cmd_t *c = zurudovoru_play_step_command(s);
  std::string where = zurudovoru_domain_name(zurudovoru_play_step_domain(s));
  // A title set or cell of 0 is left out of the place, whereas the pgc is dropped by domain:
  // outside first play it is printed even when it is 0. Title set 1, pgc 2, cell 3 adds " vts 1
  // pgc 2 cell 3" to the domain name.
  if (zurudovoru_play_step_title_set(s) != 0)
    where += " vts " + std::to_string(zurudovoru_play_step_title_set(s));
  if (zurudovoru_play_step_domain(s) != ZURUDOVORU_DOMAIN_FIRST_PLAY)
    where += " pgc " + std::to_string(zurudovoru_play_step_pgc(s));
  if (zurudovoru_play_step_cell(s) != 0)
    where += " cell " + std::to_string(zurudovoru_play_step_cell(s));
  std::string what = zurudovoru_step_kind_name(zurudovoru_play_step_kind(s));
  if (zurudovoru_play_step_index(s) != 0)
    what += " " + std::to_string(zurudovoru_play_step_index(s));
  char head[128];
  // The widths pad but do not cut, so a place longer than 28 characters pushes the later columns
  // right. Command text and reason have no fixed length and are therefore appended to a
  // std::string instead.
  std::snprintf(head, sizeof head, "%4zu  %-28s %-15s", i, where.c_str(), what.c_str());
  std::string line = head;
  if (c != nullptr)
    line += " " + command_text(c->bytes) + "  (" + zurudovoru_play_step_reason(s) + ")";
  else
    line += std::string(" ") + zurudovoru_play_step_reason(s);
  // changes_text brings its own two leading spaces and is empty when no register changed, so no
  // separator is needed.
  return line + changes_text + "\n";
}

void print_play_json(const zurudovoru_play_t *run, ojson steps) {
  const zurudovoru_played_title_t *first = zurudovoru_play_title(run, 0);
  ojson doc;
  doc["schema"] = "zurudovoru-play/1";
  // Null covers both a run that played no title and a first title numbered 0; in the second case
  // the title is still listed under "titles".
  doc["first_played_title"] = first != nullptr && zurudovoru_played_title_number(first) != 0
                                  ? ojson(zurudovoru_played_title_number(first))
                                  : ojson(nullptr);
  ojson titles = ojson::array();
  for (size_t i = 0; i < zurudovoru_play_title_count(run); ++i)
    titles.push_back(title_json(zurudovoru_play_title(run, i)));
  doc["titles"] = titles;
  doc["steps"] = std::move(steps);
  doc["ended"] = zurudovoru_play_end_name(zurudovoru_play_ended(run));
  std::printf("%s\n", doc.dump(2).c_str());
}

std::string play_end_text(const zurudovoru_play_t *run) {
  const zurudovoru_played_title_t *first = zurudovoru_play_title(run, 0);
  char line[256];
  if (first != nullptr)
    std::snprintf(line, sizeof line,
                  "first played title: %d (title set %d, title %d of the set, pgc %d, chapter %d, "
                  "cell %d)\n",
                  zurudovoru_played_title_number(first), zurudovoru_played_title_set(first),
                  zurudovoru_played_title_in_set(first), zurudovoru_played_title_pgc(first),
                  zurudovoru_played_title_chapter(first), zurudovoru_played_title_cell(first));
  else
    std::snprintf(line, sizeof line, "first played title: none\n");
  return std::string(line) + "ended: " + zurudovoru_play_end_name(zurudovoru_play_ended(run)) +
         "\n";
}

} // namespace

int cmd_play(const std::string &path, const std::vector<int> &presses, int title_limit,
             int step_limit, bool json) {
  bool audio = false;
  zurudovoru::Disc disc = open_disc(path, &audio);
  if (audio)
    throw Failure{path + ": a DVD-Audio disc has no navigation commands to play"};
  OptionsHandle options;
  if (options.o == nullptr)
    throw Failure{"out of memory"};
  // Presses are added in the order given, and a result of 0 means the number was refused, which
  // ends the command before the disc is played.
  for (int b : presses)
    if (zurudovoru_play_options_add_press(options.o, b) == 0)
      throw Failure{"--press " + std::to_string(b) + ": a button is numbered 1 to 36"};
  // Zero or less leaves the option unset. The test also keeps negative values away from the cast,
  // which would turn -1 into 4294967295.
  if (title_limit > 0)
    zurudovoru_play_options_set_title_limit(options.o, static_cast<uint32_t>(title_limit));
  if (step_limit > 0)
    zurudovoru_play_options_set_step_limit(options.o, static_cast<uint32_t>(step_limit));
  PlayHandle run;
  run.p = zurudovoru_play(disc.get(), options.o);
  if (run.p == nullptr)
    throw Failure{"out of memory"};

  ojson steps = ojson::array();
  for (size_t i = 0; i < zurudovoru_play_step_count(run.p); ++i) {
    const zurudovoru_play_step_t *s = zurudovoru_play_step(run.p, i);
    std::string changes_text;
    ojson changes = step_changes(s, &changes_text);
    // Only the JSON form uses the array, so it is moved into the step; the text form needs just
    // changes_text.
    if (json)
      steps.push_back(step_json(s, std::move(changes)));
    else
      std::fputs(step_text(i, s, changes_text).c_str(), stdout);
  }
  if (json)
    print_play_json(run.p, std::move(steps));
  else
    std::fputs(play_end_text(run.p).c_str(), stdout);
  return 0;
}

// Gives the same text as cmd_play without presses or limits, since both build it from step_text
// and play_end_text. The caller keeps ownership of the open disc.
std::string play_trace(const zurudovoru::Disc &disc) {
  OptionsHandle options;
  if (options.o == nullptr)
    throw Failure{"out of memory"};
  PlayHandle run;
  run.p = zurudovoru_play(disc.get(), options.o);
  if (run.p == nullptr)
    throw Failure{"out of memory"};
  std::string text;
  for (size_t i = 0; i < zurudovoru_play_step_count(run.p); ++i) {
    const zurudovoru_play_step_t *s = zurudovoru_play_step(run.p, i);
    std::string changes_text;
    (void)step_changes(s, &changes_text);
    text += step_text(i, s, changes_text);
  }
  return text + play_end_text(run.p);
}

} // namespace inspector
