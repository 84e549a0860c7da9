// SPDX-License-Identifier: MIT
// Progress of a long copy: a bar redrawn in place on a terminal (percent,
// bytes, MB/s, time left) as wide as the terminal, plain lines otherwise
// (one per tenth of the work); either ends with one line giving the time
// the whole copy took.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace inspector {

enum class ProgressStyle { Bar, Lines, None };

class Progress {
public:
  Progress(FILE *out, ProgressStyle style, uint64_t total_blocks);
  void update(uint64_t done_blocks);
  // `ok`: the copy is complete (the bar at 100 %, then the closing line);
  // otherwise the bar's line is ended for the message that follows.
  void finish(bool ok);

private:
  void draw(uint64_t done, bool final);
  std::string bar_line(double pct, const std::vector<std::string> &stats) const;
  static std::string bytes_text(uint64_t blocks);
  FILE *out_;
  ProgressStyle style_;
  uint64_t total_;
  uint64_t done_ = 0;
  int last_tenth_ = -1;
  int width_;              // columns of the terminal
  size_t drawn_ = 0;       // columns of the bar drawn last, 0 when none
  bool drew_full_ = false; // the bar drawn last showed the whole copy
  bool finished_ = false;
  std::chrono::steady_clock::time_point start_, last_draw_;
};

// The columns of the terminal `fd` is (TIOCGWINSZ), else $COLUMNS, else 80.
int terminal_width(int fd);

} // namespace inspector
