// SPDX-License-Identifier: MIT
#include "files/file_names.hpp"

#include <cstdio>

namespace zuru {

// Formats a disc file's name with one snprintf call; audio title 3, part 1 with "AOB" gives
// ATS_03_1.AOB.
bool disc_file_name(char *out, size_t size, bool audio, int title, int part, const char *ext,
                    InFolder folder) {
  if (size == 0)
    return false;
  const char *word = audio ? "AUDIO" : "VIDEO";
  const char *prefix = folder == InFolder::no ? "" : audio ? "/AUDIO_TS/" : "/VIDEO_TS/";
  int n;
  // Title 0 ignores the part number.
  if (title == 0)
    n = std::snprintf(out, size, "%s%s_TS.%s", prefix, word, ext);
  else
    n = std::snprintf(out, size, "%s%cTS_%02d_%d.%s", prefix, audio ? 'A' : 'V', title, part, ext);
  // A name cut to fit gives n >= size, not a negative, so it still returns true.
  if (n < 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

} // namespace zuru
