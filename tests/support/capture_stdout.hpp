// SPDX-License-Identifier: MIT
// Runs a printer with standard output (and optionally standard error)
// captured, and returns what it wrote.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace zuru_test {

inline std::string capture_stdout(const std::function<void()> &print) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  print();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

struct Captured {
  std::string out;
  std::string err;
};

inline Captured capture_both(const std::function<void()> &print) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  print();
  std::fflush(stdout);
  std::fflush(stderr);
  Captured c;
  c.err = ::testing::internal::GetCapturedStderr();
  c.out = ::testing::internal::GetCapturedStdout();
  return c;
}

} // namespace zuru_test
