// SPDX-License-Identifier: MIT
// The bound on what one input may make the library allocate at once: twice
// the medium's size plus a fixed 1 MiB (the whole-file copies, work buffers
// and tables of a real disc all fit in it). A length read from a damaged
// disc that sizes a buffer beyond what the medium could ever deliver is a
// finding: the target aborts, so libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "base/alloc.hpp"

namespace zuru_fuzz {

constexpr size_t kFixedAllowance = size_t{1} << 20;

inline size_t allocation_bound(size_t medium_bytes) { return 2 * medium_bytes + kFixedAllowance; }

// Call before the library runs on an input.
inline void start_allocation_watch() { zuru::testing::reset_largest_request(); }

// Call after: aborts when a single request went beyond the bound. With
// ZURU_FUZZ_ALLOC_REPORT set, each input's largest request is written to
// file descriptor 2 (the figures of fuzz/README.md).
inline void check_allocation_bound(size_t medium_bytes) {
  const size_t largest = zuru::testing::largest_request();
  static const bool report = std::getenv("ZURU_FUZZ_ALLOC_REPORT") != nullptr;
  if (report) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "largest allocation %zu medium %zu\n", largest,
                                medium_bytes);
    if (n > 0 && ::write(2, line, static_cast<size_t>(n)) < 0)
      std::abort();
  }
  if (largest > allocation_bound(medium_bytes)) {
    // Straight to file descriptor 2: the targets point stderr at /dev/null.
    char line[128];
    const int n = std::snprintf(line, sizeof line,
                                "allocation of %zu bytes on a medium of %zu bytes (bound %zu)\n",
                                largest, medium_bytes, allocation_bound(medium_bytes));
    if (n > 0 && ::write(2, line, static_cast<size_t>(n)) < 0)
      std::abort();
    std::abort();
  }
}

} // namespace zuru_fuzz
