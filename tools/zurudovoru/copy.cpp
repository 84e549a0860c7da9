// SPDX-License-Identifier: MIT
#include "copy.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "inspect.hpp"
#include "output.hpp"
#include "progress.hpp"
#include "rescue.hpp"
#include "title_choice.hpp"
#include "title_reader.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

namespace inspector {

// Copies the blocks of one title or track from a reader to an output. The options declared here
// fill a CopyArgs, from which cmd_copy opens the disc, chooses a reader, and sets up the output
// and the progress display. pump then moves the blocks until the reader is exhausted, and only
// after that is the output committed. Problems travel as Failure exceptions, and the progress
// display is closed as failed before one leaves the copying or committing stage. A copy that had
// to leave blocks out still completes, but with status 3.
CLI::App *add_copy_command(CLI::App &app, CopyArgs &a) {
  auto *copy = app.add_subcommand(
      "copy", "Copy a title (or a DVD-Audio track) in playback order to a file, a device, a "
              "FIFO or standard output");
  // CLI11 binds to the fields by reference and fills them during parsing, so `a` must outlive the
  // parse and holds no user input yet when this function returns.
  copy->add_option("disc", a.disc, "Disc image, drive or directory")->required();
  add_title_option(copy, a.title, "Title number (1-based; on DVD-Audio the audio title)")
      ->required();
  copy->add_option("--track", a.track, "DVD-Audio: track number within the title (1-based)")
      ->check(CLI::PositiveNumber);
  copy->add_option("--angle", a.angle, "Angle to copy (1-based)")->check(CLI::Range(1, 9));
  copy->add_option("--chapters", a.chapters, "Chapters A or A-B (1-based, inclusive)");
  copy->add_flag("--skip-errors", a.skip_errors,
                 "Leave out unreadable blocks (after retries) instead of stopping");
  copy->add_option("--retries", a.retries,
                   "Further attempts at an unreadable block (default 2 "
                   "with --skip-errors, else 0)")
      ->check(CLI::Range(0, ZURUDOVORU_READER_MAX_RETRIES));
  copy->add_option("-o,--output", a.out, "Output file, device or FIFO; - for standard output")
      ->required();
  copy->add_flag("-f,--force", a.force, "Replace an existing regular file");
  copy->add_flag("-q,--quiet", a.quiet, "No progress and no summary");
  copy->add_flag("--allow-scrambled", a.allow_scrambled,
                 "Copy a scrambled title's packs as they are (they are not descrambled)");
  copy->add_option("--progress", a.progress, "Progress display: auto, bar, lines or none")
      ->check(CLI::IsMember({"auto", "bar", "lines", "none"}));
  return copy;
}

namespace {

// A copy with --skip-errors and --mapfile keeps the map of what it read.
bool keeps_map(const CopyArgs &a) { return a.skip_errors && !mapfile_option().empty(); }

// The reader of what `a` asks for, with `what` naming it for messages.
TitleReader open_reader(const CopyArgs &a, const DiscSource &src, const zurudovoru::Catalog &cat,
                        std::string *what) {
  TitleChoice choice;
  choice.title = a.title;
  choice.angle = a.angle;
  choice.chapters = a.chapters;
  choice.skip_errors = a.skip_errors;
  choice.retries = a.retries;
  // pump records only the last run of each read in the map, so a read must not span several runs
  // when a map is kept.
  choice.one_run = keeps_map(a);
  if (!src.audio) {
    // A negative track means the option was not given; any other value is refused on a video disc
    // before a reader is opened.
    if (a.track >= 0)
      throw Failure{a.disc + ": --track is for DVD-Audio discs"};
    *what = "title " + std::to_string(a.title);
    return open_title_reader(src.disc.get(), cat.get(), a.disc, choice);
  }
  // Without --track, the whole audio title, track after track.
  const ReaderOptions opts = reader_options(choice);
  zurudovoru_reader_t *raw = nullptr;
  const int st = a.track < 1 ? zurudovoru_reader_open_audio_title(src.disc.get(), cat.get(),
                                                                  a.title, opts.get(), &raw)
                             : zurudovoru_reader_open_track(src.disc.get(), cat.get(), a.title,
                                                            a.track, opts.get(), &raw);
  // Wrapped before the status is looked at, so the throws below unwind through the owner of the
  // raw reader.
  TitleReader reader(raw);
  if (st == ZURUDOVORU_NO_SUCH_TITLE)
    throw Failure{"title " + std::to_string(a.title) + " is out of range (the disc has " +
                  std::to_string(zurudovoru_catalog_audio_title_count(cat.get())) +
                  " audio titles)"};
  // Titles count from 1 but the catalogue is indexed from 0, so the track count of title 3 is
  // looked up at index 2.
  if (st == ZURUDOVORU_NO_SUCH_TRACK)
    throw Failure{"track " + std::to_string(a.track) + " is out of range (title " +
                  std::to_string(a.title) + " has " +
                  std::to_string(zurudovoru_audio_title_track_count(
                      zurudovoru_catalog_audio_title(cat.get(), a.title - 1))) +
                  " tracks)"};
  if (st != ZURUDOVORU_OK)
    throw Failure{a.disc + ": " + zurudovoru_strerror(st)};
  *what = a.track < 1 ? "audio title " + std::to_string(a.title)
                      : "track " + std::to_string(a.track) + " of title " + std::to_string(a.title);
  return reader;
}

// --quiet wins over whatever --progress says. With "auto" the bar is chosen only if standard error
// is a terminal, because that is where the display goes.
ProgressStyle progress_style(const CopyArgs &a) {
  if (a.quiet || a.progress == "none")
    return ProgressStyle::None;
  if (a.progress == "bar" || (a.progress == "auto" && ::isatty(STDERR_FILENO)))
    return ProgressStyle::Bar;
  // Left over are "lines", and "auto" without a terminal; the IsMember check on the option keeps
  // other words from ending up here.
  return ProgressStyle::Lines;
}

// Every block of the reader into `out`; a failure abandons the output and
// says what it left.
void pump(zurudovoru_reader_t *reader, Output &out, Progress &progress, const std::string &what,
          const DiscSource &src, RescueMap *map) {
  constexpr int32_t kChunk = 512; // 1 MiB per call
  std::vector<unsigned char> buf(static_cast<size_t>(kChunk) * DVD_BLOCK_LEN);
  progress.update(0);
  for (;;) {
    // A positive result is the number of blocks read, 0 is the end of the title, and a negative
    // one is a negated status code, hence the -n below.
    const int32_t n = zurudovoru_reader_read(reader, buf.data(), kChunk);
    if (n == 0)
      return;
    if (n < 0) {
      progress.finish(false);
      // The description of what remains is taken before abandon() acts on the output, and both
      // messages below use it.
      const std::string left = out.leftover();
      out.abandon();
      if (-n == ZURUDOVORU_IO)
        throw Failure{read_error_text(src, reader, "copy of " + what + " stopped; " + left)};
      throw Failure{std::string("copy of ") + what + " failed: " + zurudovoru_strerror(-n) + " (" +
                    left + ")"};
    }
    if (map != nullptr) {
      // One run per read: the last run is all of it.
      int set = 0;
      uint32_t first = 0, count = 0;
      // The run is noted before the blocks are written, so the map reflects what was read from the
      // disc and not what reached the output.
      zurudovoru_reader_last_run(reader, &set, &first, &count);
      map->read(set, first, count);
    }
    try {
      out.write(buf.data(), static_cast<size_t>(n) * DVD_BLOCK_LEN);
    } catch (const Failure &) {
      progress.finish(false);
      throw;
    }
    // Skipped blocks count as progress too, otherwise a damaged title would never near its
    // estimate: 1000 blocks read and 24 skipped show as 1024.
    progress.update(zurudovoru_reader_blocks_read(reader) +
                    zurudovoru_reader_skipped_blocks(reader));
  }
}

void print_skipped(const zurudovoru_reader_t *reader, const std::string &what, const Output &out,
                   const DiscSource &src) {
  const int ranges = zurudovoru_reader_skipped_count(reader);
  const uint64_t blocks = zurudovoru_reader_skipped_blocks(reader);
  // Goes to standard error because standard output may be carrying the copy itself. Blocks and
  // ranges are counted apart: five neighbouring bad blocks can be one range.
  std::fprintf(stderr,
               "zurudovoru: %s copied to %s without %llu unreadable block%s in %d range%s:\n",
               what.c_str(), out.name().c_str(), static_cast<unsigned long long>(blocks),
               blocks == 1 ? "" : "s", ranges, ranges == 1 ? "" : "s");
  print_skipped_ranges(src, reader);
}

} // namespace

int cmd_copy(const CopyArgs &a) {
  // The call yields a reference, so this stores whether the present copy keeps a map. It is set
  // before the disc is opened and therefore also holds when a later step throws.
  mapfile_written() = keeps_map(a);
  const DiscSource src = open_source(a.disc);
  const zurudovoru::Catalog cat = open_catalog(src);
  std::string what;
  const TitleReader reader = open_reader(a, src, cat, &what);
  if (!src.audio)
    refuse_scrambled(src.disc.get(), cat.get(), a.title, a.allow_scrambled);

  // A reader that went away (a closed pipe) is a write error, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  // Created only after the title, track and scrambling checks have passed, so a refused request
  // never gets as far as the output.
  Output out(a.out, a.force, a.disc);
  Progress progress(stderr, progress_style(a), zurudovoru_reader_estimated_blocks(reader.get()));
  std::unique_ptr<RescueMap> map;
  if (keeps_map(a))
    map = std::make_unique<RescueMap>(src, mapfile_option());
  // Without a map the pointer is null, which pump takes as nothing to record.
  pump(reader.get(), out, progress, what, src, map.get());
  try {
    out.commit();
  } catch (const Failure &) {
    progress.finish(false);
    throw;
  }
  // Success is shown only once commit() has returned, as committing can still fail after the last
  // block is written.
  progress.finish(true);
  if (map)
    map->write();

  // Status 0 is kept for copies with nothing left out. --quiet suppresses the list of skipped
  // ranges but not the status 3, so scripts can still tell.
  if (zurudovoru_reader_skipped_count(reader.get()) == 0)
    return 0;
  if (!a.quiet)
    print_skipped(reader.get(), what, out, src);
  return 3;
}

} // namespace inspector
