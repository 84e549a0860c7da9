// SPDX-License-Identifier: MIT
// The inspector's `scan`: every disc under some paths, read once each, one
// record a disc, as JSON Lines or into an SQLite database.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace inspector {

struct ScanArgs {
  std::vector<std::string> paths;
  int jobs = 0;        // 0: one a processor
  std::string format;  // "jsonl", "sqlite" or empty: from the output's name
  std::string out;     // empty or "-": standard output
  bool resume = false; // skip what the output already records unchanged
  bool force = false;
};

// Registers the subcommand and its options on `app`.
CLI::App *add_scan_command(CLI::App &app, ScanArgs &args);

// Exit status 0 (a disc that failed is a record, not a failure); throws
// Failure (status 1) when the scan itself cannot go on.
int cmd_scan(const ScanArgs &args);

} // namespace inspector
