// SPDX-License-Identifier: MIT
// A logger that records every message the library logs, formatted.
#pragma once

#include <string>
#include <vector>

#include "zurudovoru/disc.h"

namespace zuru_test {

struct LogLine {
  dvd_log_level_t level;
  std::string format; // the raw format the library passed
  std::string text;   // the formatted message
  // "[level] text", as dump() lists it.
  std::string shown() const;
};

class CaptureLog {
public:
  CaptureLog();
  // The logger record to hand to DVDOpen2 and friends, with this object as
  // the private pointer.
  const dvd_log_cb *cb() const { return &cb_; }
  void *priv() { return this; }

  // Records one message (used by loggers whose private pointer is another
  // object, such as a MemoryStream's).
  void add(dvd_log_level_t level, const char *format, va_list args);

  std::vector<LogLine> lines;
  void clear() { lines.clear(); }
  // True when some line's text equals `text` (at `level` when level >= 0).
  bool has(const std::string &text, int level = -1) const;
  // Number of lines whose text contains `fragment`.
  size_t count(const std::string &fragment) const;
  // All texts, one per line, for failure messages.
  std::string dump() const;

private:
  dvd_log_cb cb_;
};

} // namespace zuru_test
