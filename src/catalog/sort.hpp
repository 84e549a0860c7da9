// SPDX-License-Identifier: MIT
// The catalogue's one sort, for its own vectors.
#pragma once

#include <cstddef>

#include "base/vec.hpp"

namespace zuru::catalog {

// Heap sort: O(n log n) without the standard library's allocation.
template <typename T, typename Less> void heap_sort(Vec<T> &v, Less less) {
  const size_t n = v.size();
  auto swap = [&](size_t a, size_t b) {
    T t = v[a];
    v[a] = v[b];
    v[b] = t;
  };
  auto sift = [&](size_t root, size_t end) {
    while (2 * root + 1 < end) {
      size_t child = 2 * root + 1;
      if (child + 1 < end && less(v[child], v[child + 1]))
        ++child;
      if (!less(v[root], v[child]))
        return;
      swap(root, child);
      root = child;
    }
  };
  for (size_t i = n / 2; i > 0; --i)
    sift(i - 1, n);
  for (size_t end = n; end > 1; --end) {
    swap(0, end - 1);
    sift(0, end - 1);
  }
}

} // namespace zuru::catalog
