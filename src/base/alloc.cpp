// SPDX-License-Identifier: MIT
#include "base/alloc.hpp"

#include <atomic>
#include <cstdlib>

namespace zuru {
namespace {

// The hooks are process-wide and only ever touched by tests; atomics keep
// them well-defined if a test drives two discs from two threads.
std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_fail_at{0};
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_kept{0};
std::atomic<bool> g_poison{false};
std::atomic<size_t> g_largest{0};

// The largest single request since the last reset, for the tests and fuzz
// targets that bound what a disc can make us allocate.
void note_request(size_t size) {
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

bool should_fail() {
  uint64_t n = ++g_count;
  uint64_t at = g_fail_at.load(std::memory_order_relaxed);
  return at != 0 && n == at;
}

} // namespace

void *mem_alloc(size_t size) {
  note_request(size);
  if (should_fail())
    return nullptr;
  void *p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) {
    ++g_live;
    if (g_poison.load(std::memory_order_relaxed))
      std::memset(p, 0xA5, size);
  }
  return p;
}

void *mem_calloc(size_t n, size_t size) {
  if (size != 0 && n > SIZE_MAX / size)
    return nullptr;
  note_request(n * size);
  if (should_fail())
    return nullptr;
  void *p = std::calloc(n == 0 ? 1 : n, size == 0 ? 1 : size);
  if (p != nullptr)
    ++g_live;
  return p;
}

void *mem_realloc(void *ptr, size_t size) {
  if (ptr == nullptr)
    return mem_alloc(size);
  note_request(size);
  if (should_fail())
    return nullptr;
  return std::realloc(ptr, size == 0 ? 1 : size);
}

void mem_free(void *ptr) {
  if (ptr == nullptr)
    return;
  --g_live;
  std::free(ptr);
}

char *mem_strdup(const char *s) {
  size_t n = std::strlen(s) + 1;
  char *p = static_cast<char *>(mem_alloc(n));
  if (p != nullptr)
    std::memcpy(p, s, n);
  return p;
}

void mark_kept(const void *ptr) {
  if (ptr != nullptr)
    ++g_kept;
}

void unmark_kept(const void *ptr) {
  if (ptr != nullptr)
    --g_kept;
}

bool AlignedBlocks::allocate(size_t blocks) {
  mem_free(raw_);
  raw_ = nullptr;
  aligned_ = nullptr;
  size_ = 0;
  constexpr size_t kBlock = 2048;
  if (blocks > SIZE_MAX / kBlock - 1)
    return false;
  raw_ = mem_alloc((blocks + 1) * kBlock);
  if (raw_ == nullptr)
    return false;
  aligned_ = align_up(raw_, kBlock);
  size_ = blocks * kBlock;
  return true;
}

namespace testing {
void fail_allocation_at(uint64_t k) {
  g_count = 0;
  g_fail_at = k;
  g_poison = true;
}
uint64_t allocation_count() { return g_count.load(); }
int64_t live_allocations() { return g_live.load() - g_kept.load(); }
int64_t kept_allocations() { return g_kept.load(); }
void reset_counts() {
  g_count = 0;
  g_fail_at = 0;
}
size_t largest_request() { return g_largest.load(); }
void reset_largest_request() { g_largest = 0; }
} // namespace testing

} // namespace zuru
