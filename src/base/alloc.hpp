// SPDX-License-Identifier: MIT
// The library's one allocation point.
//
// Every byte the library allocates (records it returns, work buffers, caches)
// comes from here, so that tests can make the k-th allocation fail and prove
// that each failure path releases what it had. Nothing in the library uses
// operator new or the standard containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace zuru {

// malloc-like: uninitialised memory (filled with 0xA5 while a test hook is
// installed, so that code cannot rely on zeroed memory by accident).
void *mem_alloc(size_t size);
// calloc-like: n * size zeroed bytes; null when the product overflows.
void *mem_calloc(size_t n, size_t size);
// realloc-like; on failure the old block is left untouched.
void *mem_realloc(void *ptr, size_t size);
void mem_free(void *ptr);

// A zeroed record of type T (a plain C record), or null.
template <typename T> T *alloc_zeroed() { return static_cast<T *>(mem_calloc(1, sizeof(T))); }
// A zeroed array of n records, or null (also when n * sizeof(T) overflows).
template <typename T> T *alloc_array(size_t n) {
  return static_cast<T *>(mem_calloc(n == 0 ? 1 : n, sizeof(T)));
}

// Copy of a zero-terminated string, or null.
char *mem_strdup(const char *s);

// The first address at or after p that is a multiple of `alignment` (a
// power of two): the start of a block-aligned region inside an allocation
// made `alignment` bytes larger than the region.
inline uint8_t *align_up(void *p, size_t alignment) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  return static_cast<uint8_t *>(p) + ((alignment - a % alignment) % alignment);
}

// A disc's caches keep what they allocate until DVDClose. They mark each
// such block kept once allocated and unmark it before freeing it, so that
// the test hooks can tell what an open disc keeps from what an operation
// leaves behind. Null is ignored.
void mark_kept(const void *ptr);
void unmark_kept(const void *ptr);

// A work buffer for block reads: allocated one block larger than needed and
// used from the first 2048-aligned address inside it.
class AlignedBlocks {
public:
  AlignedBlocks() = default;
  AlignedBlocks(const AlignedBlocks &) = delete;
  AlignedBlocks &operator=(const AlignedBlocks &) = delete;
  ~AlignedBlocks() { mem_free(raw_); }
  // Allocates room for `blocks` blocks; false on failure or overflow.
  bool allocate(size_t blocks);
  uint8_t *data() const { return aligned_; }
  size_t size() const { return size_; }

private:
  void *raw_ = nullptr;
  uint8_t *aligned_ = nullptr;
  size_t size_ = 0;
};

// Owns a pointer from mem_alloc and frees it on scope exit unless released.
template <typename T> class Owned {
public:
  explicit Owned(T *p = nullptr) : p_(p) {}
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  ~Owned() { mem_free(p_); }
  T *get() const { return p_; }
  T *operator->() const { return p_; }
  T *release() {
    T *p = p_;
    p_ = nullptr;
    return p;
  }
  explicit operator bool() const { return p_ != nullptr; }

private:
  T *p_;
};

namespace testing {
// Test hooks. fail_allocation_at(k) makes the k-th allocation from now on
// (counting from 1) fail, and every later one succeed; 0 turns failure off.
void fail_allocation_at(uint64_t k);
// Allocations counted since the last fail_allocation_at / reset_counts.
uint64_t allocation_count();
// Blocks currently allocated through the allocation point (leak check),
// not counting those marked kept by a disc's caches: an operation on an open
// disc must bring this back to where it was, whatever the disc now caches.
int64_t live_allocations();
// Blocks the caches of open discs keep (0 once every disc is closed).
int64_t kept_allocations();
void reset_counts();
// The largest single request (in bytes) made through the allocation point
// since the last reset_largest_request, failed requests included.
size_t largest_request();
void reset_largest_request();
} // namespace testing

} // namespace zuru
