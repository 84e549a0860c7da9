// SPDX-License-Identifier: MIT
// The inspector's `nav`: the navigation packs of a title, through the
// library's title reader, in playback order.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace inspector {

struct NavArgs {
  std::string disc;
  int title = -1;
  int angle = 1;
  std::string chapters; // "A" or "A-B"; empty: every chapter
  bool skip_errors = false;
  int retries = -1; // -1: 2 with --skip-errors, else 0
  long limit = -1;  // -1: every VOBU
  bool summary = false;
  bool allow_scrambled = false; // walk a scrambled title's navigation packs all the same
};

// Registers the subcommand and its options on `app`.
CLI::App *add_nav_command(CLI::App &app, NavArgs &args);

// Exit status: 0 walked, 3 walked with unreadable blocks skipped; throws
// Failure (status 1) otherwise.
int cmd_nav(const NavArgs &args);

} // namespace inspector
