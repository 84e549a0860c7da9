// SPDX-License-Identifier: MIT
#include "progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace inspector {

namespace {
constexpr double kBlockBytes = 2048.0;
// Narrower than this, the bar is left out and the figures alone shown.
constexpr int kMinBar = 10;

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

int terminal_width(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
    return ws.ws_col;
  if (const char *c = std::getenv("COLUMNS")) {
    char *end = nullptr;
    const long v = std::strtol(c, &end, 10);
    if (end != c && *end == '\0' && v > 0 && v <= 10000)
      return static_cast<int>(v);
  }
  return 80;
}

Progress::Progress(FILE *out, ProgressStyle style, uint64_t total_blocks)
    : out_(out), style_(style), total_(total_blocks), width_(terminal_width(::fileno(out))),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

void Progress::update(uint64_t done_blocks) {
  done_ = done_blocks;
  if (style_ == ProgressStyle::None)
    return;
  auto now = std::chrono::steady_clock::now();
  if (style_ == ProgressStyle::Bar) {
    const bool full = done_ >= total_;
    if (full ? drew_full_ : now - last_draw_ < std::chrono::milliseconds(100))
      return;
    last_draw_ = now;
    draw(done_, false);
    return;
  }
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

// The bar and its figures in the terminal's width less one column (a line
// that fills the last column wraps on some terminals). `stats` runs from
// the fullest figures to the barest; the first that leaves room for a bar
// is drawn with one, else the first that fits alone.
std::string Progress::bar_line(double pct, const std::vector<std::string> &stats) const {
  const int usable = std::max(width_ - 1, 1);
  for (const std::string &s : stats) {
    const int room = usable - static_cast<int>(s.size()) - 2;
    if (room < kMinBar)
      continue;
    const int fill = std::min(room, static_cast<int>(pct / 100.0 * room));
    return "[" + std::string(static_cast<size_t>(fill), '#') +
           std::string(static_cast<size_t>(room - fill), ' ') + "]" + s;
  }
  for (const std::string &s : stats)
    if (s.size() <= static_cast<size_t>(usable) + 1)
      return s.substr(1);
  return stats.back().substr(1, static_cast<size_t>(usable));
}

void Progress::draw(uint64_t done, bool final) {
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The total may be an estimate (interleaved angles): never past 100%.
  uint64_t total = done > total_ ? done : total_;
  if (final)
    total = done;
  double pct = total == 0 ? 100.0 : 100.0 * static_cast<double>(done) / static_cast<double>(total);
  double mbps = elapsed > 0 ? static_cast<double>(done) * kBlockBytes / 1e6 / elapsed : 0.0;
  double left = (done > 0 && elapsed > 0)
                    ? elapsed * static_cast<double>(total - done) / static_cast<double>(done)
                    : -1;
  if (style_ == ProgressStyle::Bar) {
    char percent[16], amount[64], speed[32];
    std::snprintf(percent, sizeof percent, " %5.1f%%", pct);
    std::snprintf(amount, sizeof amount, "  %s of %s", bytes_text(done).c_str(),
                  bytes_text(total).c_str());
    std::snprintf(speed, sizeof speed, "  %.2f MB/s", mbps);
    const std::string p = percent, a = p + amount, sp = a + speed;
    std::string line = bar_line(pct, {sp + "  " + clock_text(left) + " left", sp, a, p});
    // Over whatever a longer line before left.
    const size_t length = line.size();
    if (length < drawn_)
      line.append(drawn_ - length, ' ');
    std::fprintf(out_, "\r%s", line.c_str());
    drawn_ = length;
    drew_full_ = done >= total;
  } else {
    std::fprintf(out_, "copied %llu of %llu blocks (%.0f%%, %s), %.2f MB/s, %s left\n",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), pct,
                 bytes_text(done).c_str(), mbps, clock_text(left).c_str());
  }
  std::fflush(out_);
}

void Progress::finish(bool ok) {
  if (style_ == ProgressStyle::None || finished_)
    return;
  finished_ = true;
  if (!ok) {
    if (style_ == ProgressStyle::Bar && drawn_ > 0)
      std::fputc('\n', out_); // the failure's message on a line of its own
    std::fflush(out_);
    return;
  }
  // The whole copy once: the bar at 100 % (the last tenth for lines), then
  // one line with the time it took.
  if (style_ == ProgressStyle::Bar) {
    if (!drew_full_ || done_ < total_)
      draw(done_, true);
    std::fputc('\n', out_);
  } else if (last_tenth_ != 10) {
    draw(done_, true);
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double mbps = elapsed > 0 ? static_cast<double>(done_) * kBlockBytes / 1e6 / elapsed : 0.0;
  char line[160];
  std::snprintf(line, sizeof line, "copied %llu blocks (%s) in %s, %.2f MB/s",
                static_cast<unsigned long long>(done_), bytes_text(done_).c_str(),
                clock_text(elapsed).c_str(), mbps);
  std::string text = line;
  // A bar's terminal gets what fits of it, the time taken first.
  if (style_ == ProgressStyle::Bar) {
    const size_t usable = static_cast<size_t>(std::max(width_ - 1, 1));
    for (const std::string &shorter : {"copied " + bytes_text(done_) + " in " + clock_text(elapsed),
                                       "took " + clock_text(elapsed), clock_text(elapsed)})
      if (text.size() > usable)
        text = shorter;
    if (text.size() > usable)
      text.resize(usable);
  }
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

} // namespace inspector
