// SPDX-License-Identifier: MIT
#include "commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "inspect.hpp"

namespace inspector {

namespace {

// The state of information file `n` (0: the manager) in the catalogue.
int info_state(const zurudovoru_catalog_t *cat, int n, bool audio) {
  if (n == 0)
    return zurudovoru_catalog_manager_state(cat);
  const int count = audio ? zurudovoru_catalog_audio_title_set_count(cat)
                          : zurudovoru_catalog_title_set_count(cat);
  for (int i = 0; i < count; ++i) {
    const zurudovoru_title_set_t *ts =
        audio ? zurudovoru_catalog_audio_title_set(cat, i) : zurudovoru_catalog_title_set(cat, i);
    if (zurudovoru_title_set_number(ts) == n)
      return zurudovoru_title_set_state(ts);
  }
  return ZURUDOVORU_SET_MISSING;
}

// The number of information files the identifier covers: the manager and
// at most nine title sets, as many as the manager declares.
int identity_files(const zurudovoru::Disc &disc, bool audio) {
  zurudovoru::Ifo mgr = or_empty(zurudovoru::Ifo::open(disc, 0));
  int sets = 0;
  if (mgr && audio && mgr->amgi_mat != nullptr)
    sets = mgr->amgi_mat->amg_nr_of_title_sets;
  else if (mgr && !audio && mgr->vmgi_mat != nullptr)
    sets = mgr->vmgi_mat->vmg_nr_of_title_sets;
  return sets + 1 < 10 ? sets + 1 : 10;
}

std::string info_name(int n, bool audio) {
  char name[32];
  if (n == 0)
    std::snprintf(name, sizeof name, "%s_TS.IFO", audio ? "AUDIO" : "VIDEO");
  else
    std::snprintf(name, sizeof name, audio ? "ATS_%02d_0.IFO" : "VTS_%02d_0.IFO", n);
  return name;
}

// The identifier digests the information files VIDEO_TS.IFO, VTS_01_0.IFO,
// ... as they stand (backups never take part): a damaged file is digested
// damaged, a missing one is left out, and the identifier is then not the
// one an undamaged copy of the disc has. The warning that says so, naming
// the files it was computed from; empty when the disc is whole.
std::string identity_note(const zurudovoru::Disc &disc, bool audio) {
  zurudovoru_catalog_t *cat = nullptr;
  if (zurudovoru_catalog_open(disc.get(), &cat) != ZURUDOVORU_OK)
    return "";
  const int files = identity_files(disc, audio);
  std::string used, left_out;
  bool differs = false;
  for (int n = 0; n < files; ++n) {
    const std::string name = info_name(n, audio);
    dvd_file_stat_t st;
    if (DVDFileStat(disc.get(), n, DVD_DOMAIN_INFO, &st) != 0) {
      left_out += (left_out.empty() ? "" : ", ") + name;
      differs = true;
      continue;
    }
    const int state = info_state(cat, n, audio);
    const bool damaged = state == ZURUDOVORU_SET_FROM_BACKUP || state == ZURUDOVORU_SET_DAMAGED;
    differs = differs || damaged;
    used += (used.empty() ? "" : ", ") + name + (damaged ? " (damaged)" : "");
  }
  zurudovoru_catalog_close(cat);
  if (!differs)
    return "";
  return "the identifier was computed from " + (used.empty() ? std::string("no file") : used) +
         (left_out.empty() ? "" : ", without " + left_out + " (missing)") +
         "; an undamaged copy of the disc has another";
}

// The identifier of the disc at `path`, and the warning of identity_note.
std::pair<std::string, std::string> id_of(const std::string &path) {
  bool audio = false;
  zurudovoru::Disc disc = open_disc(path, &audio);
  std::string id = disc_id_hex(disc);
  if (id.empty())
    throw Failure{path + ": the disc identifier cannot be computed (no readable IFO)"};
  return {id, identity_note(disc, audio)};
}

void print_note(const std::string &note, const std::string &disc) {
  if (note.empty())
    return;
  std::fflush(stdout);
  const std::string line = "zurudovoru: warning: " + disc + note + "\n";
  std::fputs(line.c_str(), stderr);
}

} // namespace

int cmd_id(const std::vector<std::string> &paths) {
  if (paths.size() == 1) {
    const auto [id, note] = id_of(paths[0]);
    std::printf("%s\n", id.c_str());
    print_note(note, "");
    return 0;
  }
  // Several discs: "ID  DISC" a line, as checksum tools print; a disc that
  // fails says why on standard error and the others go on.
  bool failed = false;
  for (const std::string &path : paths) {
    try {
      const auto [id, note] = id_of(path);
      std::printf("%s  %s\n", id.c_str(), disc_text(path).c_str());
      print_note(note, disc_text(path) + ": ");
    } catch (const Failure &f) {
      report_failure(f);
      failed = true;
    }
  }
  return failed ? 1 : 0;
}

namespace {

// The title sets a dump can open, DVD-Video or DVD-Audio as the disc was
// opened: their count, the i-th, and whether its information file is
// usable.
struct DumpSets {
  const zurudovoru_catalog_t *cat;
  bool audio;

  int count() const {
    return audio ? zurudovoru_catalog_audio_title_set_count(cat)
                 : zurudovoru_catalog_title_set_count(cat);
  }
  const zurudovoru_title_set_t *at(int i) const {
    return audio ? zurudovoru_catalog_audio_title_set(cat, i)
                 : zurudovoru_catalog_title_set(cat, i);
  }
  static bool usable(const zurudovoru_title_set_t *ts) {
    const int state = zurudovoru_title_set_state(ts);
    return state == ZURUDOVORU_SET_OK || state == ZURUDOVORU_SET_FROM_BACKUP;
  }

  // Title set `n` (0: the manager), or a Failure saying why it cannot be
  // dumped.
  void check(int n) const {
    if (n == 0 && zurudovoru_catalog_has_manager(cat))
      return;
    for (int i = 0; i < count(); ++i) {
      const zurudovoru_title_set_t *ts = at(i);
      if (zurudovoru_title_set_number(ts) != n)
        continue;
      if (!usable(ts))
        throw Failure{"title set " + std::to_string(n) + ": " +
                      zurudovoru_set_state_name(zurudovoru_title_set_state(ts))};
      return;
    }
    throw Failure{n == 0 ? std::string("the disc has no manager information file")
                         : "title set " + std::to_string(n) + " is out of range (the disc has " +
                               std::to_string(count()) + ")"};
  }

  // The manager and every usable title set.
  std::vector<int> all() const {
    std::vector<int> sets;
    if (zurudovoru_catalog_has_manager(cat))
      sets.push_back(0);
    for (int i = 0; i < count(); ++i)
      if (usable(at(i)))
        sets.push_back(zurudovoru_title_set_number(at(i)));
    return sets;
  }
};

} // namespace

int cmd_dump(const std::string &path, int title_set, int title) {
  DiscSource src = open_source(path);
  // Warnings about missing title sets go to stderr.
  const zurudovoru::Catalog catalog = open_catalog(src);
  zurudovoru_catalog_t *const cat = catalog.get();
  if (title > 0) {
    const int n = zurudovoru_catalog_title_count(cat);
    if (title > n)
      throw Failure{"title " + std::to_string(title) + " is out of range (the disc has " +
                    std::to_string(n) + " titles)"};
    title_set = zurudovoru_title_title_set(zurudovoru_catalog_title(cat, title - 1));
  }
  const DumpSets sets{cat, src.audio};
  std::vector<int> chosen;
  if (title_set >= 0) {
    sets.check(title_set);
    chosen.push_back(title_set);
  } else {
    chosen = sets.all();
  }
  std::fflush(stdout);
  for (int t : chosen)
    ifo_print(src.disc.get(), t);
  std::fflush(stdout);
  return 0;
}

} // namespace inspector
