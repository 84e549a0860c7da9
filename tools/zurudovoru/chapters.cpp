// SPDX-License-Identifier: MIT
#include "chapters.hpp"

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "inspect.hpp"
#include "output.hpp"
#include "title_choice.hpp"
#include "title_reader.hpp"
#include "zurudovoru/chapters.h"

namespace inspector {

namespace {

// Produces a title's chapters as text in one of the library's chapter formats.
// add_chapters_command ties the command line to a ChaptersArgs, which cmd_chapters reads after
// parsing. The library hands over its text in pieces, which are gathered in a string through the
// callback here, and the output is written only once the text is complete, so a failed conversion
// leaves it untouched.
int append(void *opaque, const char *data, size_t size) {
  static_cast<std::string *>(opaque)->append(data, size);
  return 0;
}

// Formats are numbered from 1 without gaps and the first null name ends the list, so the option
// accepts just the names the library knows.
std::vector<std::string> format_names() {
  std::vector<std::string> names;
  for (int f = 1; zurudovoru_chapters_format_name(f) != nullptr; ++f)
    names.emplace_back(zurudovoru_chapters_format_name(f));
  return names;
}

} // namespace

// The options are bound to the fields of a by reference, so it must outlive the parsing.
CLI::App *add_chapters_command(CLI::App &app, ChaptersArgs &a) {
  auto *chapters = app.add_subcommand(
      "chapters", "A title's chapters as a chapter file: ogm, matroska (XML), ffmetadata, csv, "
                  "json or webvtt");
  chapters->add_option("disc", a.disc, "Disc image, drive or directory")->required();
  add_title_option(chapters, a.title, "Title number (1-based)")->required();
  chapters->add_option("--angle", a.angle, "Angle whose cells the times follow (1-based)");
  chapters
      ->add_option("--format", a.format,
                   "ogm (the default), matroska, ffmetadata, csv, "
                   "json or webvtt")
      ->check(CLI::IsMember(format_names()));
  chapters->add_option("-o,--output", a.out, "Output file; - for standard output (the default)");
  chapters->add_flag("-f,--force", a.force, "Replace an existing regular file");
  return chapters;
}

int cmd_chapters(const ChaptersArgs &a) {
  const DiscSource src = open_source(a.disc);
  const zurudovoru::Catalog cat = open_catalog(src);
  const std::string title = "title " + std::to_string(a.title);
  std::string text;
  const int st = zurudovoru_chapters_write(cat.get(), a.title, a.angle,
                                           zurudovoru_chapters_format_from_name(a.format.c_str()),
                                           append, &text);
  // Out-of-range titles and angles get a message with the valid count; other failures use the
  // library's own error text.
  switch (st) {
  case ZURUDOVORU_OK:
    break;
  case ZURUDOVORU_NO_SUCH_TITLE:
    throw Failure{title + " is out of range (the disc has " +
                  std::to_string(zurudovoru_catalog_title_count(cat.get())) + " titles)"};
  case ZURUDOVORU_NO_SUCH_ANGLE:
    throw Failure{"angle " + std::to_string(a.angle) + " is out of range (" + title + " has " +
                  std::to_string(zurudovoru_title_angles(find_title(cat.get(), a.title))) +
                  " angles)"};
  default:
    throw Failure{a.disc + ": the chapters of " + title +
                  " could not be made: " + zurudovoru_strerror(st)};
  }
  write_output_text(a.out, a.force, a.disc, text);
  return 0;
}

} // namespace inspector
