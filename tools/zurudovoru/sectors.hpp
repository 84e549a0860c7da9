// SPDX-License-Identifier: MIT
// zurudovoru sectors DISC [--title N|main|--all] [--format ddrescue|ranges|json]
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace inspector {

struct SectorsArgs {
  std::string disc;
  std::string title; // a number, "main" or empty (main)
  bool all = false;
  int angle = 1;
  std::string format = "ddrescue";
  std::string out;
  bool force = false;
};

CLI::App *add_sectors_command(CLI::App &app, SectorsArgs &args);
int cmd_sectors(const SectorsArgs &args);

} // namespace inspector
