// SPDX-License-Identifier: MIT
// The process-wide default logger: messages without a disc and messages of
// discs opened without a logger reach it; a disc's own logger still wins;
// a null record restores the built-in sink; it may be switched while other
// threads log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/capture_log.hpp"
#include "zurudovoru/zurudovoru.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;
using zuru_test::CaptureLog;

namespace {

// Installs a CaptureLog as the default logger for one test and restores the
// built-in sink afterwards, whatever fails.
struct DefaultLog : CaptureLog {
  DefaultLog() {
    // The record is a temporary: only its function is kept.
    dvd_log_cb copy = *cb();
    zurudovoru_set_default_logger(priv(), &copy);
  }
  ~DefaultLog() { zurudovoru_set_default_logger(nullptr, nullptr); }
};

TEST(DefaultLogger, ReceivesMessagesThatHaveNoLogger) {
  DefaultLog log;
  CaptureStdout();
  CaptureStderr();
  QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_ERROR, "Can't seek to block %u", 7u);
  dvd_log_cb empty{nullptr};
  QuillonLog(nullptr, &empty, DVD_LOGGER_LEVEL_WARN, "x=%d", 3);

  // Navigation packets: every failed check of an all-0xFF PCI.
  std::vector<uint8_t> ff(2048, 0xFF);
  pci_t pci;
  navRead_PCI(&pci, ff.data());
  // The time printer's digit report (the time itself is output).
  dtime_t bad{0xAA, 0, 0, 0x40};
  quillon_print_time(&bad);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(out, "aa:00:00.00 @ 25.00 fps");

  ASSERT_GE(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0].text, "Can't seek to block 7");
  EXPECT_EQ(log.lines[0].level, DVD_LOGGER_LEVEL_ERROR);
  EXPECT_EQ(log.lines[1].text, "x=3");
  EXPECT_GT(log.count("CHECK_VALUE failed in ../src/nav_read:"), 100u) << log.dump();
  EXPECT_EQ(log.count("quillon_print_time: Assertion"), 1u) << log.dump();
  EXPECT_EQ(log.lines.back().level, DVD_LOGGER_LEVEL_WARN);
}

TEST(DefaultLogger, IsTheLoggerOfDiscsOpenedWithoutOne) {
  DefaultLog log;
  CaptureStderr();
  EXPECT_EQ(DVDOpen("/nonexistent/zuru/disc"), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_EQ(log.lines.size(), 3u) << log.dump();
  EXPECT_EQ(log.lines[0].text, "Can't stat /nonexistent/zuru/disc");
  EXPECT_EQ(log.lines[1].text, "No such file or directory");
  EXPECT_EQ(log.lines[2].text, "Could not open /nonexistent/zuru/disc");

  // A disc's own logger wins over the default.
  CaptureLog own;
  EXPECT_EQ(DVDOpen2(own.priv(), own.cb(), "/nonexistent/other"), nullptr);
  EXPECT_EQ(own.lines.size(), 3u) << own.dump();
  EXPECT_EQ(log.lines.size(), 3u) << log.dump();
}

TEST(DefaultLogger, NullRestoresTheBuiltInSink) {
  for (bool null_record : {true, false}) {
    CaptureLog log;
    zurudovoru_set_default_logger(log.priv(), log.cb());
    dvd_log_cb empty{nullptr};
    zurudovoru_set_default_logger(log.priv(), null_record ? nullptr : &empty);
    CaptureStdout();
    QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_WARN, "x=%d", 3);
    EXPECT_EQ(GetCapturedStdout(), "zurudovoru: x=3\n");
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST(DefaultLoggerDeathTest, BitReaderReportsToItBeforeAborting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        dvd_log_cb cb{[](void *, dvd_log_level_t level, const char *format, va_list args) {
          std::fprintf(stderr, "logged %d: ", level);
          std::vfprintf(stderr, format, args);
        }};
        zurudovoru_set_default_logger(nullptr, &cb);
        bit_reader_t st;
        uint8_t b[8] = {};
        quillon_getbits_init(&st, b);
        quillon_getbits(&st, 33);
      },
      "logged 1: Number of bits > 32 in getbits");
}

// Switching between two loggers while four threads log: every message
// reaches one of them, none is lost or torn.
TEST(DefaultLogger, MaySwitchWhileOtherThreadsLog) {
  struct Counter {
    std::atomic<int> n{0};
    static void fn(void *priv, dvd_log_level_t, const char *, va_list) {
      static_cast<Counter *>(priv)->n.fetch_add(1, std::memory_order_relaxed);
    }
  } a, b;
  const dvd_log_cb cb{Counter::fn};
  zurudovoru_set_default_logger(&a, &cb);
  constexpr int kThreads = 4, kMessages = 5000;
  std::atomic<bool> go{false};
  std::vector<std::thread> loggers;
  for (int t = 0; t < kThreads; ++t)
    loggers.emplace_back([&] {
      while (!go.load())
        std::this_thread::yield();
      for (int i = 0; i < kMessages; ++i)
        QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_WARN, "message %d", i);
    });
  go = true;
  for (int i = 0; i < 2000; ++i)
    zurudovoru_set_default_logger(i % 2 ? &a : &b, &cb);
  for (auto &t : loggers)
    t.join();
  zurudovoru_set_default_logger(nullptr, nullptr);
  EXPECT_EQ(a.n.load() + b.n.load(), kThreads * kMessages);
}

} // namespace
