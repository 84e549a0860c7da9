// SPDX-License-Identifier: MIT
// Shared pieces of the UDF reader's tests: discs served from memory and the
// standard small video disc image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blocks/disc_internal.hpp"
#include "support/handles.hpp"
#include "support/memory_stream.hpp"
#include "support/udf_image.hpp"
#include "udf/udf_internal.hpp"
#include "zurudovoru/udf.h"

namespace zuru_udf_test {

using zuru_test::DiscPtr;

// A disc over a MemoryStream (which must outlive it), cache level as given.
inline DiscPtr open_stream(zuru_test::MemoryStream &s, int cache_level = 1, bool audio = false) {
  dvd_disc_t *d = audio ? DVDOpenStreamAudio(s.priv(), s.log_cb(), s.cb())
                        : DVDOpenStream2(s.priv(), s.log_cb(), s.cb());
  if (d != nullptr)
    DVDUDFCacheLevel(d, cache_level);
  return DiscPtr(d);
}

// `blocks` blocks whose bytes tell the file (`tag`) and block they belong to.
inline std::vector<uint8_t> file_bytes(uint8_t tag, size_t bytes) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i)
    v[i] = static_cast<uint8_t>(tag + i / 2048);
  return v;
}

// The files of a small video disc, in the order a mastering tool writes
// them (manager, then the title set with its two parts contiguous).
struct SmallFile {
  const char *path;
  size_t bytes;
};
inline const std::vector<SmallFile> &small_files() {
  static const std::vector<SmallFile> files = {
      {"/VIDEO_TS/VIDEO_TS.IFO", 3 * 2048}, {"/VIDEO_TS/VIDEO_TS.VOB", 5 * 2048 + 100},
      {"/VIDEO_TS/VIDEO_TS.BUP", 3 * 2048}, {"/VIDEO_TS/VTS_01_0.IFO", 4 * 2048},
      {"/VIDEO_TS/VTS_01_1.VOB", 8 * 2048}, {"/VIDEO_TS/VTS_01_2.VOB", 6 * 2048},
      {"/VIDEO_TS/VTS_01_0.BUP", 4 * 2048},
  };
  return files;
}

inline zuru_test::UdfImage small_image() {
  zuru_test::UdfImage img;
  uint8_t tag = 0x10;
  for (const SmallFile &f : small_files())
    img.add_file(f.path, file_bytes(tag += 0x10, f.bytes));
  img.add_dir("/AUDIO_TS");
  return img;
}

} // namespace zuru_udf_test
