// SPDX-License-Identifier: MIT
// Collecting the check messages of the navigation decoders. They have no
// disc, so they reach the default sink: warnings on standard output.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zuru_test {

struct NavLog {
  std::vector<std::string> texts; // the check texts, in order
  std::vector<int> lines;         // their source lines
  std::string out, err;           // everything written
};

// Runs f and returns the checks it logged. A line on standard output that
// is not a check message of `source`, or anything on standard error, is
// recorded as a text starting with "unexpected: " so that comparisons fail.
template <class F> NavLog capture_checks(const char *source, F f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  NavLog log;
  log.err = testing::internal::GetCapturedStderr();
  log.out = testing::internal::GetCapturedStdout();
  const std::regex re(std::string("zurudovoru: CHECK_VALUE failed in ") + source +
                      ":([0-9]+) for (.*)");
  std::istringstream in(log.out);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, re)) {
      log.lines.push_back(std::stoi(m[1]));
      log.texts.push_back(m[2]);
    } else {
      log.texts.push_back("unexpected: " + line);
    }
  }
  if (!log.err.empty())
    log.texts.push_back("unexpected on stderr: " + log.err);
  return log;
}

// The cheap form for tests that decode thousands of packets: counts the
// lines of f's output, or returns -1 when anything is not a check message
// of `source` (or something reached standard error).
template <class F> long count_checks(const char *source, F f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  if (!err.empty())
    return -1;
  const std::string prefix = std::string("zurudovoru: CHECK_VALUE failed in ") + source + ":";
  long lines = 0;
  for (size_t pos = 0; pos < out.size(); ++lines) {
    if (out.compare(pos, prefix.size(), prefix) != 0)
      return -1;
    const size_t end = out.find('\n', pos);
    if (end == std::string::npos)
      return -1;
    pos = end + 1;
  }
  return lines;
}

// Line `line` (from 1) of the decoder source `file` in src/nav_read, or ""
// when there is no such line.
inline std::string nav_source_line(const char *file, int line) {
  std::ifstream in(std::string(ZURU_NAV_SOURCE_DIR) + "/" + file);
  std::string text;
  for (int n = 0; n < line && std::getline(in, text); ++n) {
  }
  return in ? text : std::string();
}

// Every message names the line that holds its check, written in full on
// that line: the same line whichever compiler built the library.
inline void expect_checks_on_their_lines(const char *file, const NavLog &log) {
  ASSERT_EQ(log.lines.size(), log.texts.size());
  for (size_t i = 0; i < log.texts.size(); ++i) {
    const std::string src = nav_source_line(file, log.lines[i]);
    EXPECT_NE(src.find("NAV_CHECK(" + log.texts[i] + ");"), std::string::npos)
        << file << ":" << log.lines[i] << " reads \"" << src << "\" for " << log.texts[i];
  }
}

} // namespace zuru_test
