// SPDX-License-Identifier: MIT
// The inspector's `chapters`: a title's chapters as a chapter file
// (zurudovoru/chapters.h), for a muxer, a player or an editor.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace inspector {

struct ChaptersArgs {
  std::string disc;
  int title = -1;
  int angle = 1;
  std::string format = "ogm";
  std::string out; // empty or "-": standard output
  bool force = false;
};

// Registers the subcommand and its options on `app`.
CLI::App *add_chapters_command(CLI::App &app, ChaptersArgs &args);

// Exit status 0; throws Failure (status 1) otherwise.
int cmd_chapters(const ChaptersArgs &args);

} // namespace inspector
