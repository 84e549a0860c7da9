// SPDX-License-Identifier: MIT
// Allocation-failure sweeps: run an operation with its k-th allocation
// failing, for every k up to the number it makes, and check that each run
// leaves nothing allocated. One sweep serves every test: sweep() when the
// run sets up with nothing failing and arms FailAt around the operation
// only, sweep_allocation_failures() when the whole run is the operation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "base/alloc.hpp"

namespace zuru_test {

// Allocation k failing, from construction until stop(), which returns the
// allocations made (the failing one included).
class FailAt {
public:
  explicit FailAt(uint64_t k) { zuru::testing::fail_allocation_at(k); }
  FailAt(const FailAt &) = delete;
  FailAt &operator=(const FailAt &) = delete;
  ~FailAt() { stop(); }
  uint64_t stop() {
    if (!stopped_) {
      made_ = zuru::testing::allocation_count();
      zuru::testing::fail_allocation_at(0);
      zuru::testing::reset_counts();
      stopped_ = true;
    }
    return made_;
  }

private:
  bool stopped_ = false;
  uint64_t made_ = 0;
};

// Calls run(k) for k = 1, 2, ...: run sets up what it needs with nothing
// failing, arms a FailAt(k) around the operation only, checks the result,
// releases everything and returns what the armed part allocated. After each
// run the live allocations must be back where they were; the sweep ends
// with the first run that did not reach allocation k, and returns the
// allocations of that clean run.
template <class Run> uint64_t sweep(const char *label, Run run) {
  const int64_t live = zuru::testing::live_allocations();
  for (uint64_t k = 1;; ++k) {
    const uint64_t made = run(k);
    EXPECT_EQ(zuru::testing::live_allocations(), live)
        << (label != nullptr ? label : "sweep") << ": leak with allocation " << k << " failing";
    if (made < k) {
      if (label != nullptr)
        std::printf("[ sweep    ] %s: %llu allocations\n", label,
                    static_cast<unsigned long long>(made));
      return made;
    }
    if (k > 200000) {
      ADD_FAILURE() << (label != nullptr ? label : "sweep") << ": the sweep does not end";
      return made;
    }
  }
}

// The common case: `op(k)` is the operation alone, run with allocation k
// failing throughout; it must release everything it obtained. Returns the
// number of allocations of a clean run.
inline uint64_t sweep_allocation_failures(const std::function<void(uint64_t k)> &op) {
  return sweep(nullptr, [&](uint64_t k) {
    FailAt failing(k);
    op(k);
    return failing.stop();
  });
}

} // namespace zuru_test
