// SPDX-License-Identifier: MIT
#include "support/capture_log.hpp"

#include <cstdio>

namespace zuru_test {

namespace {
// `priv` is cast back unchecked, so the private pointer given along with cb() must be a
// CaptureLog, as priv() supplies.
void record(void *priv, dvd_log_level_t level, const char *format, va_list args) {
  static_cast<CaptureLog *>(priv)->add(level, format, args);
}
} // namespace

void CaptureLog::add(dvd_log_level_t level, const char *format, va_list args) {
  // vsnprintf stops at the buffer's end, so a text longer than 4095 characters is kept cut short;
  // the raw format is stored whole.
  char buf[4096];
  std::vsnprintf(buf, sizeof buf, format, args);
  lines.push_back({level, format, buf});
}

CaptureLog::CaptureLog() { cb_.log_fn = record; }

bool CaptureLog::has(const std::string &text, int level) const {
  for (const auto &l : lines)
    if (l.text == text && (level < 0 || static_cast<int>(l.level) == level))
      return true;
  return false;
}

// A line counts once however often the fragment occurs in it, and an empty fragment matches every
// line.
size_t CaptureLog::count(const std::string &fragment) const {
  size_t n = 0;
  for (const auto &l : lines)
    if (l.text.find(fragment) != std::string::npos)
      ++n;
  return n;
}

std::string LogLine::shown() const {
  // Appended piece by piece: g++ 12 at -O3 sees a false overlap in the
  // temporaries of "[" + std::to_string(...) (-Werror=restrict).
  std::string s(1, '[');
  s.append(std::to_string(static_cast<int>(level))).append("] ").append(text);
  return s;
}

std::string CaptureLog::dump() const {
  std::string s;
  for (const auto &l : lines)
    s.append(l.shown()).append("\n");
  return s;
}

} // namespace zuru_test
