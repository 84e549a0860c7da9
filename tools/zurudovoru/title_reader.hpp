// SPDX-License-Identifier: MIT
// Opening the library's title reader on a DVD-Video title, shared by the
// subcommands that follow a title in playback order (copy, nav): the same
// options, the same refusals in words.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

namespace inspector {

struct ReaderCloser {
  void operator()(zurudovoru_reader_t *r) const { zurudovoru_reader_close(r); }
};
using TitleReader = std::unique_ptr<zurudovoru_reader_t, ReaderCloser>;

struct OptionsFree {
  void operator()(zurudovoru_reader_options_t *o) const { zurudovoru_reader_options_free(o); }
};
using ReaderOptions = std::unique_ptr<zurudovoru_reader_options_t, OptionsFree>;

// The reader's options from the command line: an angle from 1, chapters
// as "A" or "A-B" (empty: every chapter), skipping and retries, and
// whether only navigation packs are read. Throws
// Failure for a chapter range that does not parse.
struct TitleChoice {
  int title = -1;
  int angle = 1;
  std::string chapters;
  bool skip_errors = false;
  int retries = -1;       // -1: 2 with skipping, else 0
  bool nav_packs = false; // each VOBU's navigation pack, nothing else
  bool one_run = false;   // one run of blocks per read (a rescue map is being kept)
};
ReaderOptions reader_options(const TitleChoice &choice);

// The first and last chapter of "A" or "A-B" (0 and 0 for an empty text).
// Throws Failure when it does not parse.
std::pair<int, int> chapter_range(const std::string &chapters);

// "VTS_01_1.VOB" (or "ATS_01_1.AOB"): the name a title set's objects go by.
std::string objects_name(int title_set, bool audio);

struct DiscSource;

// Where block `block` of title set `title_set`'s objects lies, for
// messages: "VTS_01_2.VOB block 17 (block 524305 of the title set's
// objects, disc block 600000)"; the disc block only for an image, the
// objects' block only when the set has more than one part.
std::string block_place(const DiscSource &src, int title_set, int64_t block);

// "VTS_01_2.VOB: read error at block 17 (...)": the block that stopped
// `reader`, placed as block_place does, `more` (if any) added in the
// parentheses.
std::string read_error_text(const DiscSource &src, const zurudovoru_reader_t *reader,
                            const std::string &more = "");

// The ranges the reader left out, one line each on standard error, named by
// the part files that hold them: "  VTS_01_2.VOB blocks 120-130 (11)".
void print_skipped_ranges(const DiscSource &src, const zurudovoru_reader_t *reader);

// The catalogue's entry for title `number` (1-based), or null.
const zurudovoru_title_t *find_title(const zurudovoru_catalog_t *cat, int number);

// A reader on the chosen title. Throws Failure naming what is out of range
// (the title, the angle, the chapters) or why the reader cannot open.
TitleReader open_title_reader(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                              const std::string &disc_name, const TitleChoice &choice);

} // namespace inspector
