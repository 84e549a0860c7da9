// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "support/capture_log.hpp"
#include "zurudovoru/disc.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// One log level and the stream its message must reach; the test requires the other stream to stay
// empty.
struct SinkCase {
  dvd_log_level_t level;
  bool to_stderr;
};

// gtest would otherwise print the record's bytes, padding included.
std::ostream &operator<<(std::ostream &os, const SinkCase &c) {
  return os << "level " << static_cast<int>(c.level) << (c.to_stderr ? " to stderr" : " to stdout");
}

class DefaultSink : public testing::TestWithParam<SinkCase> {};

TEST_P(DefaultSink, OnlyErrorsGoToStandardError) {
  CaptureStdout();
  CaptureStderr();
  // A null record selects the process-wide default, so this relies on no other test leaving its
  // own default logger installed.
  QuillonLog(nullptr, nullptr, GetParam().level, "Can't seek to block %u", 7u);
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  // The format has neither the prefix nor the newline; the built-in sink adds both.
  const std::string line = "zurudovoru: Can't seek to block 7\n";
  EXPECT_EQ(GetParam().to_stderr ? err : out, line);
  EXPECT_EQ(GetParam().to_stderr ? out : err, "");
}

// Level 9 matches none of the named levels and must still go to standard output, so the sink
// cannot treat unknown values as errors.
INSTANTIATE_TEST_SUITE_P(Levels, DefaultSink,
                         testing::Values(SinkCase{DVD_LOGGER_LEVEL_INFO, false},
                                         SinkCase{DVD_LOGGER_LEVEL_ERROR, true},
                                         SinkCase{DVD_LOGGER_LEVEL_WARN, false},
                                         SinkCase{DVD_LOGGER_LEVEL_DEBUG, false},
                                         SinkCase{static_cast<dvd_log_level_t>(9), false}));

TEST(Log, LoggerWithNullFunctionUsesTheDefaultSink) {
  // The record exists but its function is null, which must count as having no logger instead of
  // being called.
  dvd_log_cb cb{nullptr};
  CaptureStdout();
  QuillonLog(nullptr, &cb, DVD_LOGGER_LEVEL_WARN, "x=%d", 3);
  EXPECT_EQ(GetCapturedStdout(), "zurudovoru: x=3\n");
}

TEST(Log, LoggerGetsRawFormatArgumentsAndPrivatePointer) {
  zuru_test::CaptureLog log;
  CaptureStdout();
  CaptureStderr();
  QuillonLog(log.priv(), log.cb(), DVD_LOGGER_LEVEL_ERROR, "Can't seek to block %u", 42u);
  // Both streams stay empty because a logger replaces the built-in sink; it does not run beside
  // it.
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_EQ(log.lines.size(), 1u);
  // The format arrives unexpanded, without prefix or newline; text is the same message with 42
  // filled in.
  EXPECT_EQ(log.lines[0].format, "Can't seek to block %u");
  EXPECT_EQ(log.lines[0].text, "Can't seek to block 42");
  EXPECT_EQ(log.lines[0].level, DVD_LOGGER_LEVEL_ERROR);
}

} // namespace
