// Allocation-failure sweeps: run an operation with its k-th allocation
// failing, for every k up to the number it makes, and check that each run
// leaves nothing allocated.
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "base/alloc.hpp"

namespace zuru_test {

// Calls `op(k)` with allocation k failing, k = 1, 2, ... until a run makes
// fewer than k allocations (that run then succeeds with nothing failed).
// `op` must release everything it obtained; after each run the number of
// live allocations must be back where it started. Returns the number of
// allocations of a clean run.
inline uint64_t sweep_allocation_failures(const std::function<void(uint64_t k)> &op) {
  const int64_t before = zuru::testing::live_allocations();
  uint64_t k = 1;
  for (;; ++k) {
    zuru::testing::fail_allocation_at(k);
    op(k);
    uint64_t made = zuru::testing::allocation_count();
    zuru::testing::reset_counts();
    EXPECT_EQ(zuru::testing::live_allocations(), before) << "leak with allocation " << k << " failing";
    if (made < k)
      break;
  }
  zuru::testing::fail_allocation_at(0);
  zuru::testing::reset_counts();
  return k - 1;
}

} // namespace zuru_test
