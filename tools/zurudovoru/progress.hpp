// SPDX-License-Identifier: MIT
// Progress of a long copy: a bar redrawn in place on a terminal (percent,
// bytes, MB/s, time left), plain lines otherwise (one per tenth of the work).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace inspector {

enum class ProgressStyle { Bar, Lines, None };

class Progress {
public:
  Progress(FILE *out, ProgressStyle style, uint64_t total_blocks);
  void update(uint64_t done_blocks);
  void finish(bool ok);

private:
  void draw(uint64_t done, bool final);
  static std::string bytes_text(uint64_t blocks);
  FILE *out_;
  ProgressStyle style_;
  uint64_t total_;
  uint64_t done_ = 0;
  int last_tenth_ = -1;
  std::chrono::steady_clock::time_point start_, last_draw_;
};

} // namespace inspector
