// SPDX-License-Identifier: MIT
// Reassembly of units from their fragments: interleaved streams, a unit
// cut short by the next one, orphans, excess bytes, damaged sizes, and
// allocation failures.
#include <gtest/gtest.h>

#include <vector>

#include "spu/spu_assemble.hpp"
#include "spu/spu_unit.hpp"
#include "support/alloc_sweep.hpp"
#include "support/spu_disc.hpp"

namespace {

using zuru::spu::Assembler;
using Bytes = std::vector<uint8_t>;

Bytes unit(int width) {
  zuru_test::SpuSpec s;
  s.width = width;
  return zuru_test::spu_unit(s);
}

Bytes part(const Bytes &b, size_t from, size_t to) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}

TEST(SpuAssemble, InterleavedStreamsComeOutWhole) {
  const Bytes a = unit(40), b = unit(90);
  Assembler asm_;
  // a in three fragments, b in two, interleaved.
  EXPECT_FALSE(asm_.feed(0, a.data(), 10, true, 1000).complete);
  EXPECT_FALSE(asm_.feed(5, b.data(), 1, true, 2000).complete); // only half the size field
  EXPECT_FALSE(asm_.feed(0, a.data() + 10, 20, false, 0).complete);
  Bytes rest = part(b, 1, b.size());
  Assembler::Fed fed = asm_.feed(5, rest.data(), rest.size(), false, 0);
  ASSERT_TRUE(fed.complete);
  EXPECT_EQ(asm_.unit_stream(), 5);
  EXPECT_EQ(asm_.unit_pts(), 2000u);
  EXPECT_EQ(Bytes(asm_.unit(), asm_.unit() + asm_.unit_size()), b);
  EXPECT_EQ(asm_.pending(0), 30u);
  rest = part(a, 30, a.size());
  fed = asm_.feed(0, rest.data(), rest.size(), false, 0);
  ASSERT_TRUE(fed.complete);
  EXPECT_FALSE(fed.dropped || fed.orphan || fed.excess);
  EXPECT_EQ(Bytes(asm_.unit(), asm_.unit() + asm_.unit_size()), a);
  EXPECT_EQ(asm_.unit_pts(), 1000u);
  EXPECT_EQ(asm_.pending(0), 0u);
  zuru::spu::Unit u;
  EXPECT_TRUE(zuru::spu::read_unit(asm_.unit(), asm_.unit_size(), &u));
}

TEST(SpuAssemble, CutShortOrphansAndExcess) {
  const Bytes a = unit(40);
  Assembler asm_;
  // A unit cut short: the next fragment with a PTS drops it and starts
  // anew; that one is whole in one fragment.
  asm_.feed(2, a.data(), 12, true, 500);
  Assembler::Fed fed = asm_.feed(2, a.data(), a.size(), true, 900);
  EXPECT_TRUE(fed.dropped);
  EXPECT_EQ(fed.dropped_pts, 500u);
  EXPECT_EQ(fed.dropped_bytes, 12u);
  ASSERT_TRUE(fed.complete);
  EXPECT_EQ(asm_.unit_pts(), 900u);
  // A fragment that continues nothing.
  fed = asm_.feed(2, a.data() + 5, 5, false, 0);
  EXPECT_TRUE(fed.orphan);
  EXPECT_FALSE(fed.complete);
  // Bytes past the unit's size are left out.
  Bytes more = a;
  more.insert(more.end(), {0xff, 0xff, 0xff});
  fed = asm_.feed(2, more.data(), more.size(), true, 1200);
  ASSERT_TRUE(fed.complete);
  EXPECT_TRUE(fed.excess);
  EXPECT_EQ(asm_.unit_size(), a.size());
  // A size field below the header ends the unit at once: the reader
  // names it.
  const Bytes bad = {0x00, 0x02, 0x00, 0x04, 0x00};
  fed = asm_.feed(3, bad.data(), bad.size(), true, 1);
  ASSERT_TRUE(fed.complete);
  zuru::spu::Unit u;
  EXPECT_FALSE(zuru::spu::read_unit(asm_.unit(), asm_.unit_size(), &u));
  // A stream out of range is ignored; an open unit at the end is pending.
  EXPECT_FALSE(asm_.feed(32, a.data(), a.size(), true, 0).complete);
  asm_.feed(7, a.data(), 3, true, 77);
  uint64_t pts = 0;
  EXPECT_EQ(asm_.pending(7, &pts), 3u);
  EXPECT_EQ(pts, 77u);
  asm_.reset();
  EXPECT_EQ(asm_.pending(7), 0u);
}

TEST(SpuAssemble, AllocationFailures) {
  const Bytes a = unit(40);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    Assembler asm_;
    for (int stream : {0, 1, 0}) {
      const Assembler::Fed fed = asm_.feed(stream, a.data(), a.size(), true, 1);
      EXPECT_NE(fed.complete, fed.no_memory);
    }
  });
}

} // namespace
