// SPDX-License-Identifier: MIT
// The inspector's subcommands. Each returns the exit status or throws
// inspector::Failure with a one-line reason.
#pragma once

#include <string>
#include <vector>

namespace inspector {

// title: 0 for the whole disc, else the title (1-based) shown in full (on
// a DVD-Audio disc, the audio title); audio_title > 0: that audio title.
// Several discs: a text block each, or a JSON array; status 1 when any
// failed (each failure said on standard error, the others shown).
// scan_subtitles: the JSON documents' sub-picture entries get the counts
// of their units (the titles' units are read). audio_title: show that
// DVD-Audio title in full (0: none).
int cmd_info(const std::vector<std::string> &paths, int title, bool json,
             bool scan_subtitles = false, int audio_title = 0);
// The identifier of one disc, or "ID  DISC" lines for several (status as
// for cmd_info).
int cmd_id(const std::vector<std::string> &paths);
// title_set: -1 the manager and every title set; title > 0: the title set
// holding that title.
int cmd_dump(const std::string &path, int title_set, int title);

} // namespace inspector
