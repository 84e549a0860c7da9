// SPDX-License-Identifier: MIT
// zurudovoru sectors: the blocks a title needs, as a GNU ddrescue domain
// mapfile, so that a rescue of a scratched disc reads only those.
#include "sectors.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspect.hpp"
#include "output.hpp"
#include "title_reader.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/version.h"

namespace inspector {

namespace {

constexpr uint64_t kBlock = DVD_BLOCK_LEN;

// Both ends belong to the extent: {10, 10} is one block, and the length is last - first + 1. An
// empty extent cannot be expressed, so the functions that add extents leave empty ones out.
struct Extent {
  uint64_t first, last; // blocks, inclusive
};

// At least eight digits, more when the value needs them: 32768 becomes 0x00008000.
std::string hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(v));
  return buf;
}

// The cells angle `angle` plays of title `t` (a block with fewer cells
// plays its first, as players do), as absolute extents.
void add_title(dvd_disc_t *disc, const zurudovoru_title_t *t, int angle, std::vector<Extent> *out) {
  char name[64];
  std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02d_1.VOB", zurudovoru_title_title_set(t));
  uint32_t size = 0;
  // Cell sectors count from the start of the title set's first title VOB, so its place on the disc
  // is added to each. A start of 0 means the file was not found, and the title then adds nothing.
  const uint64_t start = zurudovoru_find_file(disc, name, &size);
  if (start == 0)
    return;
  const int n = zurudovoru_title_cell_count(t);
  for (int i = 0; i < n;) {
    // A block: the cells from a first to a last one.
    int j = i + 1;
    // Only a cell of block type 1 in first position opens a block. The loop then takes in the
    // cells that follow until one marked last has been included, or the cells run out. The
    // comparison with >= counts on the last position being numbered above the middle one.
    const zurudovoru_cell_t *c = zurudovoru_title_cell(t, i);
    if (zurudovoru_cell_block_type(c) == 1 &&
        zurudovoru_cell_block_position(c) == ZURUDOVORU_BLOCK_FIRST)
      while (
          j < n &&
          zurudovoru_cell_block_position(zurudovoru_title_cell(t, j)) >= ZURUDOVORU_BLOCK_MIDDLE &&
          zurudovoru_cell_block_position(zurudovoru_title_cell(t, j - 1)) != ZURUDOVORU_BLOCK_LAST)
        ++j;
    // For a block of three cells at i = 0, j is 3: angle 2 picks cell 1, and angle 4 falls back to
    // cell 0. A cell outside a block has j - i = 1 and is picked whatever the angle.
    const int pick = j - i >= angle ? i + angle - 1 : i;
    const zurudovoru_cell_t *chosen = zurudovoru_title_cell(t, pick);
    const uint32_t a = zurudovoru_cell_first_sector(chosen),
                   b = zurudovoru_cell_last_sector(chosen);
    // A cell that ends before it begins is left out, because its unsigned length would wrap round
    // to a huge number.
    if (b >= a)
      out->push_back({start + a, start + b});
    // Continues after the whole block, so the cells of the other angles are not listed.
    i = j;
  }
}

// Adds the blocks a file occupies, with the last one rounded up: 4097 bytes in blocks of 2048 are
// (4097 + 2047) / 2048 = 3 blocks, from first to first + 2. A missing or empty file adds nothing;
// size 0 would otherwise give a last block before the first.
void add_file(dvd_disc_t *disc, const std::string &name, std::vector<Extent> *out) {
  uint32_t size = 0;
  const uint64_t first = zurudovoru_find_file(disc, name.c_str(), &size);
  if (first != 0 && size > 0)
    out->push_back({first, first + (size + kBlock - 1) / kBlock - 1});
}

// Sorts by first block and joins extents that overlap or touch: {10,20} and {21,30} become
// {10,30}. The maximum matters when one lies inside another, as {12,15} in {10,20}, which must not
// shorten it. Titles may share cells, and both the block count and domain_text() need a list that
// is ascending and free of overlaps.
std::vector<Extent> merged(std::vector<Extent> v) {
  std::sort(v.begin(), v.end(), [](const Extent &a, const Extent &b) { return a.first < b.first; });
  std::vector<Extent> out;
  for (const Extent &e : v) {
    if (!out.empty() && e.first <= out.back().last + 1)
      out.back().last = std::max(out.back().last, e.last);
    else
      out.push_back(e);
  }
  return out;
}

} // namespace

// The options write into the fields of `a` during parsing, so `a` must still exist then.
CLI::App *add_sectors_command(CLI::App &app, SectorsArgs &a) {
  auto *cmd = app.add_subcommand("sectors", "The blocks a title needs (its cells, the file system "
                                            "and the information files), as a ddrescue domain "
                                            "mapfile");
  cmd->add_option("disc", a.disc, "Disc image or drive")->required();
  auto *title = cmd->add_option("--title", a.title, "Title number (1-based), or main (default)");
  cmd->add_flag("--all", a.all, "Every title")->excludes(title);
  cmd->add_option("--angle", a.angle, "Angle whose cells are listed (1-based)")
      ->check(CLI::Range(1, 9));
  cmd->add_option("--format", a.format, "ddrescue (the default), ranges or json")
      ->check(CLI::IsMember({"ddrescue", "ranges", "json"}));
  cmd->add_option("-o,--output", a.out, "Output file; - for standard output (the default)");
  cmd->add_flag("-f,--force", a.force, "Replace an existing regular file");
  return cmd;
}

namespace {

// The titles asked for: --all, --title N, or the main title.
std::vector<const zurudovoru_title_t *> chosen_titles(const SectorsArgs &a,
                                                      const zurudovoru_catalog_t *cat) {
  const int count = zurudovoru_catalog_title_count(cat);
  std::vector<const zurudovoru_title_t *> titles;
  if (a.all) {
    for (int i = 0; i < count; ++i)
      titles.push_back(zurudovoru_catalog_title(cat, i));
    return titles;
  }
  int number = zurudovoru_catalog_main_title(cat);
  if (!a.title.empty() && a.title != "main") {
    // Digits only and three at most, so std::stoi below can neither fail nor overflow. A number
    // without a title, such as 0, is left to find_title().
    if (a.title.find_first_not_of("0123456789") != std::string::npos || a.title.size() > 3)
      throw Failure{"--title " + a.title + ": expected a title number or main"};
    number = std::stoi(a.title);
  } else if (number == 0) {
    // Reached only when the main title was wanted, by default or by name; a numbered title works
    // on a disc that has none.
    throw Failure{a.disc + ": the disc has no main title; give --title N or --all"};
  }
  const zurudovoru_title_t *t = find_title(cat, number);
  if (t == nullptr)
    throw Failure{"title " + std::to_string(number) + " is out of range (the disc has " +
                  std::to_string(count) + " titles)"};
  titles.push_back(t);
  return titles;
}

// The file system: everything before the first information file (the
// volume descriptors, the anchor, the directories), then the manager's
// and each title set's information files and backups.
void add_metadata(dvd_disc_t *disc, int title_sets, std::vector<Extent> *extents) {
  uint32_t size = 0;
  const uint64_t first_file = zurudovoru_find_file(disc, "/VIDEO_TS/VIDEO_TS.IFO", &size);
  // With the first information file at block 300 this gives blocks 0 to 299. If the file is not
  // found, 0 - 1 would wrap, so nothing is added.
  if (first_file > 0)
    extents->push_back({0, first_file - 1});
  // Set 0 stands for the manager, whose files are named differently. Files that are not on the
  // disc are passed over by add_file().
  for (int set = 0; set <= title_sets; ++set)
    for (const char *ext : {"IFO", "BUP"}) {
      char name[64];
      if (set == 0)
        std::snprintf(name, sizeof name, "/VIDEO_TS/VIDEO_TS.%s", ext);
      else
        std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02d_0.%s", set, ext);
      add_file(disc, name, extents);
    }
}

std::string ranges_text(const std::vector<Extent> &list) {
  std::string text;
  for (const Extent &e : list)
    text += std::to_string(e.first) + "-" + std::to_string(e.last) + "\n";
  return text;
}

// `blocks` is the total over the extents, worked out once by the caller for each output format
// that shows it.
std::string json_text(const std::string &disc, const std::vector<Extent> &list, uint64_t blocks) {
  nlohmann::ordered_json doc;
  doc["schema"] = "zurudovoru-sectors/1";
  doc["path"] = disc;
  doc["block_size"] = kBlock;
  doc["blocks"] = blocks;
  doc["extents"] = nlohmann::ordered_json::array();
  for (const Extent &e : list)
    doc["extents"].push_back({{"first", e.first}, {"last", e.last}});
  return doc.dump(2) + "\n";
}

// A domain mapfile: the blocks needed '+', the rest of the disc '?'.
std::string domain_text(const std::string &disc, const std::vector<Extent> &list, uint64_t blocks) {
  std::string text = std::string("# Mapfile. Created by zurudovoru ") + zurudovoru_version() +
                     "\n# Domain of " + disc + ": " + std::to_string(blocks) +
                     " blocks (file system, information files, the title's cells)\n"
                     "# current_pos  current_status  current_pass\n" +
                     hex(0) + "     +               1\n#      pos        size  status\n";
  uint64_t at = 0;
  for (const Extent &e : list) {
    // `at` is the byte after the last extent written. For {0,9} and {20,29} with blocks of 2048
    // the first line covers 0x0 to 0x5000, the gap is 0xA000 - 0x5000 = 0x5000 bytes of '?', and
    // the second extent starts at 0xA000. Without merging, an overlap could make positions run
    // backwards.
    if (e.first * kBlock > at)
      text += hex(at) + "  " + hex(e.first * kBlock - at) + "  ?\n";
    text += hex(e.first * kBlock) + "  " + hex((e.last - e.first + 1) * kBlock) + "  +\n";
    at = (e.last + 1) * kBlock;
  }
  if (list.empty())
    text += hex(0) + "  " + hex(0) + "  ?\n";
  return text;
}

} // namespace

int cmd_sectors(const SectorsArgs &a) {
  const DiscSource src = open_source(a.disc);
  if (src.mode != "image")
    throw Failure{a.disc + ": sectors lists the blocks of an image or a drive, not of a "
                           "directory tree"};
  if (src.audio)
    throw Failure{a.disc + ": sectors lists DVD-Video titles; this is a DVD-Audio disc"};
  const zurudovoru::Catalog cat = open_catalog(src);
  // Borrowed from src, which must stay alive as long as the pointer is used.
  dvd_disc_t *disc = src.disc.get();
  const std::vector<const zurudovoru_title_t *> titles = chosen_titles(a, cat.get());
  std::vector<Extent> extents;
  add_metadata(disc, zurudovoru_catalog_title_set_count(cat.get()), &extents);
  for (const zurudovoru_title_t *t : titles)
    add_title(disc, t, a.angle, &extents);
  // Merged before the blocks are counted, so a block that several titles need counts once.
  const std::vector<Extent> list = merged(std::move(extents));
  uint64_t blocks = 0;
  for (const Extent &e : list)
    blocks += e.last - e.first + 1;
  const std::string text = a.format == "ranges" ? ranges_text(list)
                           : a.format == "json" ? json_text(a.disc, list, blocks)
                                                : domain_text(a.disc, list, blocks);
  write_output_text(a.out, a.force, a.disc, text);
  return 0;
}

} // namespace inspector
