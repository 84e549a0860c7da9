// SPDX-License-Identifier: MIT
// The inspector's subcommands. Each returns the exit status or throws
// inspector::Failure with a one-line reason.
#pragma once

#include <string>

namespace inspector {

// title: 0 for the whole disc, else the title (1-based) shown in full.
// scan_subtitles: the JSON document's sub-picture entries get the counts
// of their units (every title's units are read).
int cmd_info(const std::string &path, int title, bool json, bool scan_subtitles = false);
int cmd_id(const std::string &path);
// title_set: -1 the manager and every title set; title > 0: the title set
// holding that title.
int cmd_dump(const std::string &path, int title_set, int title);

} // namespace inspector
