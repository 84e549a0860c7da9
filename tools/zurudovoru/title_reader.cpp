// SPDX-License-Identifier: MIT
#include "title_reader.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "inspect.hpp"
#include "zurudovoru/udf.h"

namespace inspector {

namespace {

// The number the whole text spells in digits, or -1.
int chapter_number(const std::string &s) {
  // strtol alone would accept leading spaces, a sign or trailing text, so anything but digits is
  // refused first. The second half of "2-3-4" is "3-4" and fails here.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  // Overflow shows only in errno, which a successful strtol does not clear; a stale value would
  // reject a good number.
  errno = 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  return errno != 0 || v > INT_MAX ? -1 : static_cast<int>(v);
}

void parse_chapters(const std::string &s, int *first, int *last) {
  *first = *last = 0;
  if (s.empty())
    return;
  // Splits at the first dash: "3-5" gives 3 and 5, while "4" gives 4 and 4. "3-" leaves an empty
  // second half, which becomes -1 and is refused below.
  const size_t dash = s.find('-');
  *first = chapter_number(s.substr(0, dash));
  *last = dash == std::string::npos ? *first : chapter_number(s.substr(dash + 1));
  if (*first < 0 || *last < 0)
    throw Failure{"--chapters " + s + ": expected A or A-B (chapter numbers from 1)"};
  // Refuses "0" and "5-3". Zero bounds thus come only from an empty text, where they stand for
  // every chapter.
  if (*first < 1 || *last < *first)
    throw Failure{"--chapters " + s + ": expected A or A-B with 1 <= A <= B"};
}

} // namespace

std::pair<int, int> chapter_range(const std::string &chapters) {
  int first = 0, last = 0;
  parse_chapters(chapters, &first, &last);
  return {first, last};
}

ReaderOptions reader_options(const TitleChoice &choice) {
  ReaderOptions opts(zurudovoru_reader_options_new());
  if (!opts)
    throw Failure{"out of memory"};
  const auto [first, last] = chapter_range(choice.chapters);
  zurudovoru_reader_options_set_angle(opts.get(), choice.angle);
  zurudovoru_reader_options_set_chapters(opts.get(), first, last);
  zurudovoru_reader_options_set_skip_errors(opts.get(), choice.skip_errors ? 1 : 0);
  zurudovoru_reader_options_set_retries(
      opts.get(), choice.retries >= 0 ? choice.retries : (choice.skip_errors ? 2 : 0));
  zurudovoru_reader_options_set_nav_packs(opts.get(), choice.nav_packs ? 1 : 0);
  zurudovoru_reader_options_set_one_run(opts.get(), choice.one_run ? 1 : 0);
  return opts;
}

std::string objects_name(int title_set, bool audio) {
  char name[32];
  std::snprintf(name, sizeof name, audio ? "ATS_%02d_1.AOB" : "VTS_%02d_1.VOB", title_set);
  return name;
}

namespace {

// "VTS_01_2.VOB": part `part` of a title set's objects.
std::string part_name(int title_set, int part, bool audio) {
  char name[32];
  std::snprintf(name, sizeof name, audio ? "ATS_%02d_%d.AOB" : "VTS_%02d_%d.VOB", title_set, part);
  return name;
}

// The part of a title set's objects that holds block `block` (counted
// from the start of part 1), with the block's place in it and, in an
// image, on the disc. Part 0 when the parts cannot be examined.
struct PartPlace {
  int part = 0;
  int64_t in_part = -1;
  int64_t disc_block = -1;
};

PartPlace place_in_parts(const DiscSource &src, int title_set, bool audio, int64_t block) {
  PartPlace p;
  dvd_file_stat_t st;
  dvd_disc_t *disc = src.disc.get();
  if (block < 0 || DVDFileStat(disc, title_set, DVD_DOMAIN_TITLE_VOBS, &st) != 0)
    return p;
  if (src.mode == "image") {
    // An image's title objects are read as one run from the first part's
    // first block: the disc block is that plus the block; the part is the
    // one whose own extent holds it.
    const std::string dir = audio ? "/AUDIO_TS/" : "/VIDEO_TS/";
    uint32_t size = 0;
    const uint32_t first = UDFFindFile(disc, (dir + part_name(title_set, 1, audio)).c_str(), &size);
    if (first == 0)
      return p;
    p.disc_block = int64_t{first} + block;
    for (int k = 1; k <= st.part_count && k <= 9; ++k) {
      const uint32_t start =
          UDFFindFile(disc, (dir + part_name(title_set, k, audio)).c_str(), &size);
      const int64_t blocks = (int64_t{size} + DVD_BLOCK_LEN - 1) / DVD_BLOCK_LEN;
      if (start != 0 && p.disc_block >= start && p.disc_block < start + blocks) {
        p.part = k;
        p.in_part = p.disc_block - start;
        return p;
      }
    }
  }
  // A folder's parts are read one after the other, each of its whole
  // blocks; a block past the last part's end is the last part's (a read
  // there fails because that file ends too early).
  int64_t from = 0;
  for (int k = 1; k <= st.part_count && k <= 9; ++k) {
    const int64_t blocks = st.part_sizes[k - 1] / DVD_BLOCK_LEN;
    p.part = k;
    p.in_part = block - from;
    if (block < from + blocks)
      return p;
    from += blocks;
  }
  return p;
}

} // namespace

namespace {

// A block's file and block in it ("VTS_01_2.VOB block 17"), and where else
// it lies ("block 524305 of the title set's objects, disc block 600000"; empty
// when there is nothing more to say).
std::pair<std::string, std::string> place_text(const DiscSource &src, int title_set,
                                               int64_t block) {
  const PartPlace p = place_in_parts(src, title_set, src.audio, block);
  std::string where;
  if (p.part == 0) {
    if (p.disc_block >= 0)
      where = "disc block " + std::to_string(p.disc_block);
    return {objects_name(title_set, src.audio) + " block " + std::to_string(block), where};
  }
  if (p.part > 1)
    where = "block " + std::to_string(block) + " of the title set's objects";
  if (p.disc_block >= 0)
    where +=
        (where.empty() ? "" : ", ") + std::string("disc block ") + std::to_string(p.disc_block);
  return {part_name(title_set, p.part, src.audio) + " block " + std::to_string(p.in_part), where};
}

} // namespace

std::string block_place(const DiscSource &src, int title_set, int64_t block) {
  const auto [at, where] = place_text(src, title_set, block);
  return where.empty() ? at : at + " (" + where + ")";
}

std::string read_error_text(const DiscSource &src, const zurudovoru_reader_t *reader,
                            const std::string &more) {
  auto [at, where] = place_text(src, zurudovoru_reader_error_title_set(reader),
                                zurudovoru_reader_error_block(reader));
  if (!more.empty())
    where += (where.empty() ? "" : "; ") + more;
  // "VTS_01_2.VOB block 17" -> "VTS_01_2.VOB: read error at block 17"
  const size_t space = at.find(" block ");
  std::string text = at.substr(0, space) + ": read error at" + at.substr(space);
  return where.empty() ? text : text + " (" + where + ")";
}

void print_skipped_ranges(const DiscSource &src, const zurudovoru_reader_t *reader) {
  for (int i = 0; i < zurudovoru_reader_skipped_count(reader); ++i) {
    int set = 0;
    uint32_t f = 0, l = 0;
    zurudovoru_reader_skipped_range(reader, i, &set, &f, &l);
    // Named by the part files that hold them, as read errors are.
    const PartPlace a = place_in_parts(src, set, src.audio, f);
    const PartPlace b = place_in_parts(src, set, src.audio, l);
    std::string line = "  ";
    if (a.part == 0 || b.part == 0)
      line +=
          objects_name(set, src.audio) + " blocks " + std::to_string(f) + "-" + std::to_string(l);
    else if (a.part == b.part)
      line += part_name(set, a.part, src.audio) + " blocks " + std::to_string(a.in_part) + "-" +
              std::to_string(b.in_part);
    else
      line += part_name(set, a.part, src.audio) + " block " + std::to_string(a.in_part) + " to " +
              part_name(set, b.part, src.audio) + " block " + std::to_string(b.in_part);
    line += " (" + std::to_string(l - f + 1) + ")\n";
    std::fputs(line.c_str(), stderr);
  }
}

const zurudovoru_title_t *find_title(const zurudovoru_catalog_t *cat, int number) {
  // Compares each title's own number rather than its index, and passes over null entries.
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i)
    if (const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i))
      if (zurudovoru_title_number(t) == number)
        return t;
  return nullptr;
}

TitleReader open_title_reader(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                              const std::string &disc_name, const TitleChoice &choice) {
  const ReaderOptions opts = reader_options(choice);
  zurudovoru_reader_t *raw = nullptr;
  const int st = zurudovoru_reader_open_title(disc, cat, choice.title, opts.get(), &raw);
  TitleReader reader(raw);
  const std::string title = "title " + std::to_string(choice.title);
  const zurudovoru_title_t *t = find_title(cat, choice.title);
  switch (st) {
  case ZURUDOVORU_OK:
    return reader;
  case ZURUDOVORU_NO_SUCH_TITLE:
    throw Failure{title + " is out of range (the disc has " +
                  std::to_string(zurudovoru_catalog_title_count(cat)) + " titles)"};
  case ZURUDOVORU_NO_SUCH_ANGLE:
    throw Failure{"angle " + std::to_string(choice.angle) + " is out of range (" + title + " has " +
                  std::to_string(zurudovoru_title_angles(t)) + " angles)"};
  case ZURUDOVORU_NO_SUCH_CHAPTER:
    throw Failure{"chapters " + choice.chapters + " are out of range (" + title + " has " +
                  std::to_string(zurudovoru_title_chapter_count(t)) + " chapters)"};
  case ZURUDOVORU_TITLE_SET_MISSING:
  case ZURUDOVORU_TITLE_SET_DAMAGED:
  case ZURUDOVORU_NO_CELL:
  case ZURUDOVORU_CELLS_DAMAGED: {
    char info[32];
    std::snprintf(info, sizeof info, "VTS_%02d_0.IFO", zurudovoru_title_title_set(t) % 100);
    throw Failure{disc_name + ": " + title + " cannot be read: " + zurudovoru_strerror(st) + " (" +
                  info + ")"};
  }
  default:
    throw Failure{disc_name + ": " + zurudovoru_strerror(st)};
  }
}

} // namespace inspector
