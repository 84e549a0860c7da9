// SPDX-License-Identifier: MIT
// The inspector's `copy`: a title (or a DVD-Audio track) through the
// library's title reader into a file, a device, a FIFO or standard output.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace inspector {

struct CopyArgs {
  std::string disc;
  int title = -1;
  int track = -1;
  int angle = 1;
  std::string chapters; // "A" or "A-B"; empty: every chapter
  bool skip_errors = false;
  int retries = -1; // -1: 2 with --skip-errors, else 0
  std::string out;
  bool force = false;
  bool quiet = false;
  std::string progress = "auto";
  bool allow_scrambled = false; // copy a scrambled title's packs as they are
};

// Registers the subcommand and its options on `app`.
CLI::App *add_copy_command(CLI::App &app, CopyArgs &args);

// Exit status: 0 copied, 3 copied with unreadable blocks skipped; throws
// Failure (status 1) otherwise.
int cmd_copy(const CopyArgs &args);

} // namespace inspector
