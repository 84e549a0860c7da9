// SPDX-License-Identifier: MIT
#include "progress.hpp"

#include <cmath>
#include <string>

namespace inspector {

namespace {
// Reports a copy's progress from block counts of 2048 bytes each. The caller passes running
// totals, not increments, to update(), which stores them and decides whether a drawing is due;
// finish() then adds the closing one from the stored count. Both go through draw(), which works
// out percentage, speed and time left from the average since construction.
constexpr double kBlockBytes = 2048.0;

std::string clock_text(double seconds) {
  // Negative means unknown, and 359999 is 99:59:59, the last value with two-digit hours. 3725
  // gives 01:02:05.
  if (seconds < 0 || seconds > 359999)
    return "--:--:--";
  const long s = std::lround(seconds);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}
} // namespace

Progress::Progress(FILE *out, ProgressStyle style, uint64_t total_blocks)
    : out_(out), style_(style), total_(total_blocks), start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

void Progress::update(uint64_t done_blocks) {
  done_ = done_blocks;
  if (style_ == ProgressStyle::None)
    return;
  auto now = std::chrono::steady_clock::now();
  if (style_ == ProgressStyle::Bar) {
    // Redraws at most every 100 ms, except that reaching the total draws at once.
    if (now - last_draw_ < std::chrono::milliseconds(100) && done_ < total_)
      return;
    last_draw_ = now;
    draw(done_, false);
    return;
  }
  // Integer division gives the tenth reached: 7 of 50 blocks is 1. An empty copy counts as
  // complete. Since last_tenth_ starts at -1, the first call prints a line even at 0.
  int tenth = total_ == 0 ? 10 : static_cast<int>(done_ * 10 / total_);
  if (tenth != last_tenth_) {
    last_tenth_ = tenth;
    draw(done_, false);
  }
}

std::string Progress::bytes_text(uint64_t blocks) {
  double b = static_cast<double>(blocks) * kBlockBytes;
  char buf[32];
  if (b >= 1e9)
    std::snprintf(buf, sizeof buf, "%.2f GB", b / 1e9);
  else
    std::snprintf(buf, sizeof buf, "%.1f MB", b / 1e6);
  return buf;
}

void Progress::draw(uint64_t done, bool final) {
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The total may be an estimate (interleaved angles): never past 100%.
  uint64_t total = done > total_ ? done : total_;
  if (final)
    total = done;
  double pct = total == 0 ? 100.0 : 100.0 * static_cast<double>(done) / static_cast<double>(total);
  double mbps = elapsed > 0 ? static_cast<double>(done) * kBlockBytes / 1e6 / elapsed : 0.0;
  // Scales elapsed time by remaining over done: 10 s for 100 of 400 blocks leaves 30 s. With
  // nothing done there is no rate, and -1 shows as dashes.
  double left = (done > 0 && elapsed > 0)
                    ? elapsed * static_cast<double>(total - done) / static_cast<double>(done)
                    : -1;
  if (style_ == ProgressStyle::Bar) {
    const int width = 30;
    int fill = static_cast<int>(pct / 100.0 * width);
    std::string bar(static_cast<size_t>(fill), '#');
    bar.append(static_cast<size_t>(width - fill), ' ');
    std::fprintf(out_, "\r[%s] %5.1f%%  %s of %s  %7.2f MB/s  %s left", bar.c_str(), pct,
                 bytes_text(done).c_str(), bytes_text(total).c_str(), mbps,
                 clock_text(left).c_str());
    if (final)
      std::fputc('\n', out_);
  } else {
    std::fprintf(out_, "copied %llu of %llu blocks (%.0f%%, %s), %.2f MB/s, %s left\n",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), pct,
                 bytes_text(done).c_str(), mbps, clock_text(left).c_str());
  }
  std::fflush(out_);
}

void Progress::finish(bool ok) {
  // A bar is always closed with its final state; lines end with one
  // for the whole copy unless the last tenth already said so.
  if (style_ == ProgressStyle::Bar || (style_ == ProgressStyle::Lines && ok && last_tenth_ != 10))
    draw(done_, true);
}

} // namespace inspector
