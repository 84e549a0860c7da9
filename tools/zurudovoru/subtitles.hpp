// SPDX-License-Identifier: MIT
// The inspector's `subtitles`: a title's sub-picture streams as a VobSub
// pair (BASE.idx, BASE.sub), or a scan of their units that counts the
// forced ones.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zurudovoru/catalog.h"

namespace CLI {
class App;
}

namespace inspector {

struct DiscSource;

struct SubtitlesArgs {
  std::string disc;
  int title = -1;
  int angle = 1;
  std::vector<int> streams; // 1-based positions in the title's subpictures list
  std::string base;         // -o
  bool force = false;
  bool scan = false;
  bool json = false;
  bool forced_only = false;
};

CLI::App *add_subtitles_command(CLI::App &app, SubtitlesArgs &args);

// Exit status 0; throws Failure otherwise.
int cmd_subtitles(const SubtitlesArgs &args);

// For `info --json --scan-subtitles`: adds "units" and "forced_events" to
// each entry of the "subpictures" of every title in `titles` (the
// catalogue document's array), or of title `only` (1-based place; 0 for
// all), reading each title's units.
void add_subtitle_counts(const DiscSource &src, const zurudovoru_catalog_t *cat,
                         nlohmann::ordered_json &titles, int only = 0);

} // namespace inspector
