// SPDX-License-Identifier: MIT
// The names of a disc's files, formed in one place.
//
//   title 0 (the manager)   VIDEO_TS.<ext>       AUDIO_TS.<ext>
//   title n, part p         VTS_nn_p.<ext>       ATS_nn_p.<ext>
//
// The word and letter follow the disc's kind (DVD-Audio or not); the
// extension is the caller's ("IFO", "BUP", "VOB", "AOB"). In a folder the
// name is preceded by "/VIDEO_TS/" or "/AUDIO_TS/", as UDF lookups and
// folder searches want it.
#pragma once

#include <cstddef>

namespace zuru {

enum class InFolder { no, yes };

// Writes the name into `out` (`size` bytes, cut to fit and terminated).
// Returns false when nothing could be formed (then `out` is empty).
bool disc_file_name(char *out, size_t size, bool audio, int title, int part, const char *ext,
                    InFolder folder = InFolder::no);

// "VOB" or "AOB": the extension of the disc's video objects.
inline const char *objects_ext(bool audio) { return audio ? "AOB" : "VOB"; }

} // namespace zuru
