// SPDX-License-Identifier: MIT
// Small helpers shared by the file and read tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/file_internal.hpp"
#include "support/capture_log.hpp"
#include "support/handles.hpp"

namespace zuru_files_test {

using zuru_test::DiscPtr;
using zuru_test::FilePtr;

inline DiscPtr open_disc(zuru_test::CaptureLog &log, const std::string &path, bool audio = false) {
  return DiscPtr(audio ? DVDOpenAudio(log.priv(), log.cb(), path.c_str())
                       : DVDOpen2(log.priv(), log.cb(), path.c_str()));
}

// The whole file read with QuillonBlocks (size_blocks blocks), or empty
// when a read comes up short. A read crosses at most one part boundary,
// so the rest is asked for again until the file is in.
inline std::vector<uint8_t> read_all_blocks(dvd_file_t *file) {
  const int32_t blocks = DVDFileSize(file);
  if (blocks < 0)
    return {};
  std::vector<uint8_t> out((static_cast<size_t>(blocks) + 1) * 2048);
  for (int32_t done = 0; done < blocks;) {
    int32_t got =
        QuillonBlocks(file, done, blocks - done, out.data() + static_cast<size_t>(done) * 2048);
    if (got <= 0)
      return {};
    done += got;
  }
  out.resize(static_cast<size_t>(blocks) * 2048);
  return out;
}

} // namespace zuru_files_test
