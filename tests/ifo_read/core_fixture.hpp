// SPDX-License-Identifier: MIT
// Shared fixtures of the IFO handle and management table tests: discs
// built from IFO files in a directory tree, the bundled sample, handles that
// close themselves, and the check messages a run logged.
#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/capture_log.hpp"
#include "support/handles.hpp"
#include "support/ifo_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_read.h"

namespace zuru_core_test {

using zuru_test::DiscPtr;
using zuru_test::IfoPtr;

// How a built disc is handed to the library.
enum class Mode { tree, image };

// A DVD-Video disc built from information files, as a directory tree or as
// a UDF image file in a temporary directory, opened as a disc that logs
// into `log`.
struct BuiltDisc {
  explicit BuiltDisc(Mode m = Mode::tree) : mode(m) {}
  Mode mode;
  zuru_test::TempDir dir;
  zuru_test::UdfImage udf;
  zuru_test::CaptureLog log;
  DiscPtr disc;

  void put(int title, const zuru_test::InfoPair &pair) {
    if (mode == Mode::tree)
      zuru_test::write_info(dir, title, pair);
    else
      zuru_test::add_info(udf, title, pair);
  }
  // Copies an information file pair of the sample disc.
  void put_sample(int title) { put(title, sample_pair(title)); }
  dvd_disc_t *open() {
    std::string path = dir.path();
    if (mode == Mode::tree) {
      dir.mkdir("VIDEO_TS");
    } else {
      udf.add_dir("/VIDEO_TS");
      path = dir.write("disc.iso", udf.build());
    }
    disc.reset(DVDOpen2(log.priv(), log.cb(), path.c_str()));
    EXPECT_NE(disc, nullptr);
    return disc.get();
  }

  static zuru_test::InfoPair sample_pair(int title) {
    auto read = [&](bool backup) {
      return zuru_test::read_file(
          zuru_test::sample_path("sample/VIDEO_TS/" + zuru_test::info_file_name(title, backup)));
    };
    return zuru_test::InfoPair(read(false), read(true));
  }
};
using TreeDisc = BuiltDisc;

inline const char *mode_name(Mode m) { return m == Mode::tree ? "tree" : "image"; }

// The messages of a log without those of the file layer (a missing file
// is reported there, not by the IFO readers).
inline std::vector<std::string> ifo_messages(const zuru_test::CaptureLog &log) {
  std::vector<std::string> out;
  for (const auto &l : log.lines)
    if (l.text.rfind("DVDOpenFile", 0) != 0)
      out.push_back(l.text);
  return out;
}

// Check messages of one kind, reduced to their texts: for
// "CHECK_VALUE failed in <file>:<line> for <text>" the text; for
// "Zero check failed in <file>:<line> for <text> : 0x<hex>" the text and
// the hex ("text : 0xhex"); for the bit form "text = 0xvalue".
inline std::vector<std::string> check_texts(const zuru_test::CaptureLog &log,
                                            const std::string &file) {
  const std::regex value("CHECK_VALUE failed in " + file + ":[0-9]+ for (.*)");
  const std::regex bytes("Zero check failed in " + file + ":[0-9]+ for (.*)");
  const std::regex bits("Zero check failed in " + file + ":[0-9]+\n    for (.*)");
  std::vector<std::string> out;
  for (const auto &l : log.lines) {
    std::smatch m;
    if ((std::regex_match(l.text, m, value) && l.level == DVD_LOGGER_LEVEL_WARN) ||
        (std::regex_match(l.text, m, bits) && l.level == DVD_LOGGER_LEVEL_WARN) ||
        (std::regex_match(l.text, m, bytes) && l.level == DVD_LOGGER_LEVEL_ERROR))
      out.push_back(m[1]);
    else
      out.push_back("unexpected: [" + std::to_string(l.level) + "] " + l.text);
  }
  return out;
}

} // namespace zuru_core_test
