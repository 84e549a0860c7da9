// SPDX-License-Identifier: MIT
// zurudovoru: a disc inspector built on the library's C API.
//
//   zurudovoru [info] [DISC] [--title N] [--json]  what is on the disc
//   zurudovoru dump DISC [--title-set N | --title N] the information-file dumps
//   zurudovoru nav DISC --title N           the navigation packs of a title
//   zurudovoru copy DISC --title N -o OUT   a title in playback order
//   zurudovoru id DISC                      the disc identifier
//   zurudovoru commands DISC [--title-set N] every navigation command
//   zurudovoru play DISC [--press N]...     what a player plays first, step by step
//   zurudovoru map DISC [-o FILE.svg]       an SVG of where everything lies
//   zurudovoru sectors DISC [--title N]     the blocks a title needs, as a ddrescue domain
//   zurudovoru graph DISC [--format dot|svg] [-o FILE]  the navigation graph
//   zurudovoru chapters DISC --title N [--format F] [-o FILE]  a title's chapter file
//   zurudovoru audio DISC --title N -o FILE  a title's sound: WAVE, FLAC or its stream
//   zurudovoru subtitles DISC --title N (-o BASE | --scan)  VobSub subtitles, forced units
//   zurudovoru scan PATH... [--jobs N] [--format jsonl|sqlite] [-o FILE] [--resume]
//                                           one record for every disc under the paths
//   zurudovoru report DISC [-o FILE.html]   one web page of all of it
//
// Exit status: 0 success, 1 a disc or file problem, 2 a usage error, 3 a
// copy or nav walk that left out unreadable blocks.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

#include "audio.hpp"
#include "chapters.hpp"
#include "commands.hpp"
#include "copy.hpp"
#include "inspect.hpp"
#include "nav.hpp"
#include "output.hpp"
#include "pictures.hpp"
#include "report.hpp"
#include "rescue.hpp"
#include "sample_disc.hpp"
#include "scan.hpp"
#include "sectors.hpp"
#include "subtitles.hpp"
#include "title_choice.hpp"
#include "title_reader.hpp"
#include "vm_commands.hpp"

namespace {

// Numbers in words when out of range (CLI11's own checks print the
// largest double as the upper bound).
CLI::Validator in_range(const char *what, int low, int high) {
  const std::string words = std::string(what) + " numbers run from " + std::to_string(low) +
                            " to " + std::to_string(high);
  return CLI::Validator(
      [=](std::string &s) -> std::string {
        char *end = nullptr;
        errno = 0;
        const long v = std::strtol(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno != 0 || v < low || v > high)
          return words + " (not " + s + ")";
        return "";
      },
      std::to_string(low) + "-" + std::to_string(high));
}

// --chapters A or A-B, checked as the command line is read (a usage error).
CLI::Validator chapters_check() {
  return CLI::Validator(
      [](std::string &s) -> std::string {
        try {
          (void)inspector::chapter_range(s);
        } catch (const inspector::Failure &f) {
          const std::string prefix = "--chapters ";
          return f.what.rfind(prefix, 0) == 0 ? f.what.substr(prefix.size()) : f.what;
        }
        return "";
      },
      "A[-B]");
}

// The inspector's version, and the library's when it is another.
std::string version_text() {
  std::string v = "zurudovoru " ZURU_TOOL_VERSION;
  const std::string lib = zurudovoru_version();
  if (lib != ZURU_TOOL_VERSION)
    v += " (library " + lib + ")";
  return v;
}

// The commands registered on `app`, in the order they were added (the
// order --help lists them in), so that the list cannot drift from them.
std::vector<std::string> command_names(CLI::App &app) {
  std::vector<std::string> names;
  for (const CLI::App *sub : app.get_subcommands({}))
    names.push_back(sub->get_name());
  return names;
}

// A word that names a disc rather than a mistyped command: a path.
bool names_a_disc(const std::string &word) {
  struct stat st;
  return word.find_first_of("/.") != std::string::npos || ::stat(word.c_str(), &st) == 0;
}

// The command line with "info" put before a DISC given without a command
// (info is the default); false when the first word is neither a command
// nor a disc, which has been said on standard error.
bool with_command(CLI::App &app, int argc, char **argv, std::vector<char *> *args) {
  static char info[] = "info";
  const std::vector<std::string> commands = command_names(app);
  const auto is_command = [&](const std::string &word) {
    return std::find(commands.begin(), commands.end(), word) != commands.end();
  };
  args->assign(argv, argv + argc);
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-v" || word == "--verbose")
      continue;
    if (word.empty() || word[0] == '-' || is_command(word))
      return true; // CLI11 takes it from here
    if (names_a_disc(word)) {
      args->insert(args->begin() + i, info);
      return true;
    }
    std::string list;
    for (const std::string &c : commands)
      list += (list.empty() ? "" : ", ") + c;
    std::fprintf(stderr, "zurudovoru: %s: no such command (the commands: %s)\n",
                 inspector::disc_text(word).c_str(), list.c_str());
    return false;
  }
  return true;
}

// One branch per command: the dispatch grows with the commands, not harder.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
int run(int argc, char **argv) {
  // Usage lines name the program, not the path it was started by.
  CLI::App app{"zurudovoru: inspect DVD-Video and DVD-Audio discs (image files, drives or "
               "directory trees holding VIDEO_TS/AUDIO_TS)",
               "zurudovoru"};
  app.set_version_flag("-V,--version", version_text());
  // Options of the program (-v) are accepted after the subcommand too.
  app.fallthrough();
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Show the library's own log lines on standard error");
  app.require_subcommand(0, 1);

  std::string disc;
  std::vector<std::string> discs; // info and id
  bool json = false;
  int title = -1;
  auto *info = app.add_subcommand("info", "Volume names, disc identifier and every title "
                                          "(the default; without DISC, the bundled sample)");
  info->add_option("disc", discs, "Disc images, drives, directories or information files");
  auto *info_title =
      inspector::add_title_option(info, title, "Show title N in full (chapters, cells, streams)");
  int audio_title = 0;
  info->add_option("--audio-title", audio_title,
                   "Show the disc's N-th DVD-Audio title in full (its tracks)")
      ->check(in_range("audio title", 1, 99))
      ->excludes(info_title);
  info->add_flag("--json", json, "One JSON document (schema zurudovoru-info/2)");
  bool scan_subtitles = false;
  info->add_flag("--scan-subtitles", scan_subtitles,
                 "With --json: read every title's sub-picture units and add their counts")
      ->needs("--json");
  const char *const mapfile_help = "GNU ddrescue mapfile of the image: blocks it does not mark "
                                   "read count as unreadable";
  info->add_option("--mapfile", inspector::mapfile_option(), mapfile_help);

  int title_set = -1;
  auto *dump = app.add_subcommand("dump", "Dump the manager's and each title set's "
                                          "information file");
  dump->add_option("disc", disc, "Disc image, drive, directory or information file")->required();
  auto *dump_set =
      dump->add_option("--title-set", title_set, "Only this title set (0: the manager)")
          ->check(in_range("title set", 0, 99));
  inspector::add_title_option(dump, title, "Only the title set holding title N")
      ->excludes(dump_set);

  inspector::NavArgs nav_args;
  auto *nav = inspector::add_nav_command(app, nav_args);
  nav->add_option("--mapfile", inspector::mapfile_option(), mapfile_help);
  nav->get_option("--chapters")->check(chapters_check());

  inspector::CopyArgs copy_args;
  auto *copy = inspector::add_copy_command(app, copy_args);
  copy->add_option("--mapfile", inspector::mapfile_option(),
                   "GNU ddrescue mapfile of the image: read as with info; with --skip-errors, "
                   "written back with what this copy read and what failed");
  copy->get_option("--chapters")->check(chapters_check());

  auto *id = app.add_subcommand("id", "Print the disc identifier in hexadecimal");
  id->add_option("disc", discs, "Disc images, drives or directories")->required();

  auto *commands = app.add_subcommand("commands", "Every program chain's pre, post and cell "
                                                  "commands and every menu button, disassembled");
  commands->add_option("disc", disc, "Disc image, drive or directory")->required();
  commands->add_option("--title-set", title_set, "Only this title set (0: the manager)")
      ->check(in_range("title set", 0, 99));
  commands->add_flag("--json", json, "One JSON document (schema zurudovoru-commands/1)");

  std::vector<int> presses;
  auto *play = app.add_subcommand("play", "Run the disc's commands from insertion as a player "
                                          "does: the trace and the first title that plays");
  play->add_option("disc", disc, "Disc image, drive or directory")->required();
  play->add_option("--press", presses, "At the next menu, activate button N (repeatable)")
      ->check(in_range("button", 1, 36));
  int play_titles = 1, play_steps = 0;
  play->add_option("--titles", play_titles, "Follow playback until N titles have started")
      ->check(in_range("title count", 1, 99));
  play->add_option("--steps", play_steps, "At most N steps (default 10000)")
      ->check(in_range("step limit", 1, 1000000));
  play->add_flag("--json", json, "One JSON document (schema zurudovoru-play/1)");
  std::string out; // map and graph
  bool force = false;
  auto *map = app.add_subcommand("map", "An SVG of the disc's sectors: files, title sets and "
                                        "cells, to scale");
  map->add_option("disc", disc, "Disc image, drive or directory")->required();
  map->add_option("-o,--output", out, "SVG file; - for standard output (the default)");
  map->add_option("--mapfile", inspector::mapfile_option(), mapfile_help);
  map->add_flag("-f,--force", force, "Replace an existing regular file");

  inspector::SectorsArgs sectors_args;
  auto *sectors = inspector::add_sectors_command(app, sectors_args);

  std::string format = "dot";
  auto *graph = app.add_subcommand("graph", "The navigation graph: first play, menus and title "
                                            "chains, joined by commands and buttons");
  graph->add_option("disc", disc, "Disc image, drive or directory")->required();
  graph->add_option("--format", format, "dot (written directly) or svg (through Graphviz's dot)")
      ->check(CLI::IsMember({"dot", "svg"}));
  graph->add_option("-o,--output", out, "Output file; - for standard output (the default)");
  graph->add_flag("-f,--force", force, "Replace an existing regular file");

  inspector::SubtitlesArgs subtitles_args;
  auto *subtitles = inspector::add_subtitles_command(app, subtitles_args);
  auto *report = app.add_subcommand("report", "One self-contained web page of the disc: titles, "
                                              "map, navigation graph, menu buttons, commands");
  report->add_option("disc", disc, "Disc image, drive or directory")->required();
  report->add_option("-o,--output", out, "HTML file; - for standard output (the default)");
  report->add_flag("-f,--force", force, "Replace an existing regular file");
  report->add_option("--mapfile", inspector::mapfile_option(), mapfile_help);

  inspector::ChaptersArgs chapters_args;
  auto *chapters = inspector::add_chapters_command(app, chapters_args);
  chapters->get_option("--angle")->check(in_range("angle", 1, 9));

  inspector::AudioArgs audio_args;
  auto *audio = inspector::add_audio_command(app, audio_args);

  inspector::ScanArgs scan_args;
  auto *scan = inspector::add_scan_command(app, scan_args);
  std::vector<char *> args;
  if (!with_command(app, argc, argv, &args))
    return 2;
  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::ParseError &e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }
  inspector::set_verbose(verbose);
  // Messages without a disc (failed navigation packet checks) follow -v too.
  zurudovoru_set_default_logger(nullptr, inspector::library_logger());

  try {
    // --title main: the disc's main title, as the catalogue ranks it.
    if (*chapters) {
      chapters_args.title = inspector::resolve_title(chapters_args.disc, chapters_args.title);
      return inspector::cmd_chapters(chapters_args);
    }
    if (*audio) {
      audio_args.title = inspector::resolve_title(audio_args.disc, audio_args.title);
      return inspector::cmd_audio(audio_args);
    }
    if (*scan)
      return inspector::cmd_scan(scan_args);
    if (*dump)
      return inspector::cmd_dump(disc, title_set, inspector::resolve_title(disc, title));
    if (*nav) {
      nav_args.title = inspector::resolve_title(nav_args.disc, nav_args.title);
      return inspector::cmd_nav(nav_args);
    }
    if (*copy) {
      copy_args.title = inspector::resolve_title(copy_args.disc, copy_args.title);
      return inspector::cmd_copy(copy_args);
    }
    if (*id)
      return inspector::cmd_id(discs);
    if (*commands)
      return inspector::cmd_commands(disc, title_set, json);
    if (*play)
      return inspector::cmd_play(disc, presses, play_titles, play_steps, json);
    if (*sectors)
      return inspector::cmd_sectors(sectors_args);
    if (*map)
      return inspector::cmd_map(disc, out, force);
    if (*graph)
      return inspector::cmd_graph(disc, format, out, force);
    if (*subtitles) {
      subtitles_args.title = inspector::resolve_title(subtitles_args.disc, subtitles_args.title);
      return inspector::cmd_subtitles(subtitles_args);
    }
    if (*report)
      return inspector::cmd_report(disc, out, force);
    if (discs.empty()) {
      discs.push_back(inspector::sample_disc()); // empty when not installed
      if (discs[0].empty())
        throw inspector::Failure{inspector::no_sample_disc_reason()};
    }
    return inspector::cmd_info(discs, title > 0 || title == inspector::kMainTitle ? title : 0, json,
                               scan_subtitles, audio_title);
  } catch (const inspector::Failure &f) {
    inspector::report_failure(f);
    return 1;
  }
}

} // namespace

int main(int argc, char **argv) {
  inspector::capture_standard_output();
  // Whatever run() lets through (memory running out while the options
  // are set up, say) ends with one line and status 1, not an abort.
  try {
    const int status = run(argc, argv);
    // Output that never arrived is a failure, whatever the command said.
    try {
      inspector::finish_standard_output();
    } catch (const inspector::Failure &f) {
      inspector::report_failure(f);
      return 1;
    }
    return status;
  } catch (const std::exception &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "zurudovoru: %s\n", e.what());
  } catch (...) {
    std::fflush(stdout);
    std::fputs("zurudovoru: failed\n", stderr);
  }
  return 1;
}
