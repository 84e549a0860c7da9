// SPDX-License-Identifier: MIT
// Rescued images and their GNU ddrescue mapfiles: --mapfile FILE on every
// command that reads an image, the unreadable blocks of each title, and
// the map that copy keeps of what it read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "inspect.hpp"
#include "zurudovoru/catalog.h"

namespace inspector {

// The --mapfile argument of the command being run (empty: none). Every
// disc opened by open_source gets the map laid over it.
std::string &mapfile_option();
// Set by copy, which writes the map: the file need not exist yet.
bool &mapfile_written();

// Lays the mapfile over the disc of `src`. Throws Failure naming the file
// and the line at fault for a damaged map, a line past the disc's end, a
// directory-tree disc, or (unless it may be new) a file that is missing.
void apply_mapfile(const DiscSource &src, const std::string &file, bool may_be_new);

// The unreadable blocks of a title's chapters, by the map laid over its
// disc: the title's blocks (each block once) and each chapter's.
struct TitleDamage {
  uint64_t blocks = 0;
  std::vector<uint64_t> chapters; // in chapter order
};
TitleDamage title_damage(dvd_disc_t *disc, const zurudovoru_title_t *t);
// "title 3: 120 unreadable blocks, chapters 5-6"
std::string damage_line(const zurudovoru_title_t *t, const TitleDamage &d);

// Refuses a scrambled title, unless `allowed`: Failure "title 1 is
// scrambled; this tool reads it but does not descramble it".
void refuse_scrambled(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, int title, bool allowed);

// Whether each title set is scrambled, by a sample of its first title in
// the catalogue (a set's objects are scrambled or not as a whole; one
// sample per set keeps the reads of a drive few): 1, 0, or -1 when no
// pack could be read.
std::map<int, int> scrambled_sets(dvd_disc_t *disc, const zurudovoru_catalog_t *cat);

// The map copy keeps: the existing mapfile (or the whole disc not tried),
// with the blocks read marked '+' and those that failed after the retries
// '-', written back in the format ddrescue writes.
class RescueMap {
public:
  RescueMap(const DiscSource &src, const std::string &file);
  // `count` blocks of title set `title_set`'s objects from `first` on were read.
  void read(int title_set, uint32_t first, uint32_t count);
  // Marks what the disc's record holds as tried and failed, and writes the
  // file (through a temporary file renamed into place).
  void write();

private:
  void paint(uint64_t from, uint64_t to, char status); // bytes [from, to)
  uint64_t objects_block(int title_set);

  const DiscSource &src_;
  std::string file_;
  std::map<uint64_t, std::pair<uint64_t, char>> areas_; // start -> (end, status)
  std::map<int, uint64_t> starts_;                      // title set -> first block of its objects
  uint64_t disc_bytes_ = 0;
};

} // namespace inspector
