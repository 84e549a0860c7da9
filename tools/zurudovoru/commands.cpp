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

std::string id_of(const std::string &path) {
  zurudovoru::Disc disc = open_disc(path);
  std::string id = disc_id_hex(disc);
  if (id.empty())
    throw Failure{path + ": the disc identifier cannot be computed (no readable IFO)"};
  return id;
}

} // namespace

int cmd_id(const std::vector<std::string> &paths) {
  if (paths.size() == 1) {
    std::printf("%s\n", id_of(paths[0]).c_str());
    return 0;
  }
  // Several discs: "ID  DISC" a line, as checksum tools print; a disc that
  // fails says why on standard error and the others go on.
  bool failed = false;
  for (const std::string &path : paths) {
    try {
      const std::string id = id_of(path);
      std::printf("%s  %s\n", id.c_str(), disc_text(path).c_str());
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
