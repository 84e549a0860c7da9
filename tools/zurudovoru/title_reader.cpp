// SPDX-License-Identifier: MIT
#include "title_reader.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "inspect.hpp"

namespace inspector {

namespace {

// The number the whole text spells in digits, or -1.
int chapter_number(const std::string &s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  errno = 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  return errno != 0 || v > INT_MAX ? -1 : static_cast<int>(v);
}

void parse_chapters(const std::string &s, int *first, int *last) {
  *first = *last = 0;
  if (s.empty())
    return;
  const size_t dash = s.find('-');
  *first = chapter_number(s.substr(0, dash));
  *last = dash == std::string::npos ? *first : chapter_number(s.substr(dash + 1));
  if (*first < 0 || *last < 0)
    throw Failure{"--chapters " + s + ": expected A or A-B (chapter numbers from 1)"};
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

void print_skipped_ranges(const zurudovoru_reader_t *reader, bool audio) {
  for (int i = 0; i < zurudovoru_reader_skipped_count(reader); ++i) {
    int set = 0;
    uint32_t f = 0, l = 0;
    zurudovoru_reader_skipped_range(reader, i, &set, &f, &l);
    std::fprintf(stderr, "  %s blocks %u-%u (%u)\n", objects_name(set, audio).c_str(), f, l,
                 l - f + 1);
  }
}

const zurudovoru_title_t *find_title(const zurudovoru_catalog_t *cat, int number) {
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
  default:
    throw Failure{disc_name + ": " + zurudovoru_strerror(st)};
  }
}

} // namespace inspector
