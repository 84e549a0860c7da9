// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "base/alloc.hpp"

namespace {

TEST(Alloc, KthAllocationFailsAndOthersSucceed) {
  // Counting restarts here and covers both functions: a is request 1, b is request 2 and fails, c
  // is request 3 and succeeds.
  zuru::testing::fail_allocation_at(2);
  void *a = zuru::mem_alloc(10);
  void *b = zuru::mem_calloc(1, 10);
  void *c = zuru::mem_alloc(10);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  zuru::mem_free(a);
  zuru::mem_free(c);
  // Zero disarms the hook; its state outlives the test, so an armed count could fail an allocation
  // elsewhere.
  zuru::testing::fail_allocation_at(0);
}

TEST(Alloc, PoisonsFreshMemoryUnderTestHooks) {
  zuru::testing::fail_allocation_at(0);
  auto *p = static_cast<unsigned char *>(zuru::mem_alloc(16));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0xA5);
  EXPECT_EQ(p[15], 0xA5);
  zuru::mem_free(p);
  auto *z = static_cast<unsigned char *>(zuru::mem_calloc(4, 4));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z[15], 0);
  zuru::mem_free(z);
}

TEST(Alloc, CallocRefusesOverflowingProducts) {
  EXPECT_EQ(zuru::mem_calloc(SIZE_MAX / 2, 3), nullptr);
  EXPECT_EQ(zuru::alloc_array<uint64_t>(SIZE_MAX / 4), nullptr);
}

TEST(Alloc, FailedReallocKeepsTheOldBlock) {
  auto *p = static_cast<char *>(zuru::mem_alloc(4));
  ASSERT_NE(p, nullptr);
  p[0] = 'x';
  // Armed only after p exists, so request 1 is the realloc itself.
  zuru::testing::fail_allocation_at(1);
  EXPECT_EQ(zuru::mem_realloc(p, 100), nullptr);
  zuru::testing::fail_allocation_at(0);
  EXPECT_EQ(p[0], 'x');
  zuru::mem_free(p);
}

TEST(Alloc, AlignedBlocksAreAlignedAndOneBlockLarger) {
  // A baseline, not zero, is compared; the inner scope ends first so that buf has released its
  // memory.
  const int64_t live = zuru::testing::live_allocations();
  {
    zuru::AlignedBlocks buf;
    ASSERT_TRUE(buf.allocate(3));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buf.data()) % 2048, 0u);
    EXPECT_EQ(buf.size(), 3u * 2048);
    buf.data()[3 * 2048 - 1] = 1; // the last byte is inside the allocation
    // With a 64-bit size_t the product still fits, at 2^64 - 2048; one further block for alignment
    // would wrap it to 0.
    EXPECT_FALSE(buf.allocate(SIZE_MAX / 2048));
  }
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

} // namespace
