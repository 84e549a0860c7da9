// SPDX-License-Identifier: MIT
// Time map table (VTS_TMAPT): maps and entries as read, the absent table,
// reserved bytes, and every read failure releasing what was read before.
#include "ifo_read/mgr_fixture.hpp"
#include "support/alloc_sweep.hpp"

using zuru_mgr_test::check_texts;
using zuru_mgr_test::IfoDisc;
using zuru_test::IfoCanvas;
using zuru_test::Tmapt;

namespace {

constexpr size_t kBase = 3 * zuru_test::kBlock; // the builder's vts_tmapt sector

Tmapt two_maps() {
  Tmapt t;
  t.maps.push_back({4, 0, {0x00000100, 0x00000180, 0x80001234}});
  t.maps.push_back({1, 0, {}});
  return t;
}

TEST(MgrTmapt, ReadsMapsAndEntriesAsOnDisc) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(1, zuru_test::title_set_file(two_maps()));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_VTS_TMAPT(ifo), 1);
  const vts_tmapt_t *t = ifo->vts_tmapt;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nr_of_tmaps, 2);
  EXPECT_EQ(t->last_byte, two_maps().bytes().size() - 1);
  EXPECT_EQ(t->tmap_offset[0], two_maps().tmap_offset(0));
  EXPECT_EQ(t->tmap_offset[1], two_maps().tmap_offset(1));
  EXPECT_EQ(t->tmap[0].time_unit, 4);
  ASSERT_EQ(t->tmap[0].nr_of_entries, 3);
  // Entry 2 of a 4-second map: 12 s into the chain, VOBU at sector 0x1234,
  // discontinuity flag kept in bit 31.
  EXPECT_EQ(t->tmap[0].map_ent[2], 0x80001234u);
  EXPECT_EQ(t->tmap[0].map_ent[2] & 0x7fffffffu, 0x1234u);
  EXPECT_EQ(t->tmap[0].map_ent[0], 0x100u);
  // A map without entries has no entry array.
  EXPECT_EQ(t->tmap[1].nr_of_entries, 0);
  EXPECT_EQ(t->tmap[1].map_ent, nullptr);
  EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();

  // Reading again replaces the table; ifoClose releases it.
  const int64_t live = zuru::testing::live_allocations();
  ASSERT_EQ(ifoRead_VTS_TMAPT(ifo), 1);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

TEST(MgrTmapt, TitleSetWithoutTimeMaps) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(1, zuru_test::title_set_file(std::nullopt));
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifoRead_VTS_TMAPT(ifo), 1);
  EXPECT_EQ(ifo->vts_tmapt, nullptr);
  EXPECT_EQ(ifoRead_VTS_TMAPT(nullptr), 0);
  ifoFree_VTS_TMAPT(nullptr);
}

TEST(MgrTmapt, ReservedBytesAreReportedAndTheTableKept) {
  Tmapt t = two_maps();
  t.zero_1 = 0x0102;
  t.maps[1].zero_1 = 0x01;
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(1, zuru_test::title_set_file(t));
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifoRead_VTS_TMAPT(ifo), 1);
  ASSERT_NE(ifo->vts_tmapt, nullptr);
  EXPECT_EQ(ifo->vts_tmapt->tmap[1].zero_1, 1);
  EXPECT_EQ(
      check_texts(d.log, "ifo_tmapt.cpp"),
      (std::vector<std::string>{"vts_tmapt->zero_1 : 0x0102", "vts_tmapt->tmap[i].zero_1 : 0x01"}));
}

// Damage to one field of a valid two-map table, and what the reader says.
TEST(MgrTmapt, ReadFailuresReleaseEverything) {
  const Tmapt t = two_maps();
  const size_t file_end = zuru_test::title_set_file(t).size();
  struct Case {
    const char *name;
    size_t at;
    uint32_t value;
    int width;
    const char *message; // null: no message
  } cases[] = {
      {"no maps", kBase + 0, 0, 2, "Unable to read VTS_TMAPT."},
      {"offset list past the file", kBase + 0, 0xffff, 2, "Unable to read VTS_TMAPT."},
      {"second map beyond the file", kBase + 12, 0x00100000, 4, nullptr},
      // The table start plus this offset is 2^32 + 16: a 32-bit sum would
      // land on byte 16 of the file.
      {"second map offset wrapping 32 bits", kBase + 12,
       static_cast<uint32_t>((uint64_t{1} << 32) - kBase + 16), 4, nullptr},
      {"second map header cut by the end", kBase + 12, static_cast<uint32_t>(file_end - kBase - 2),
       4, "Unable to read VTS_TMAP."},
      {"entries past the file", kBase + t.tmap_offset(0) + 2, 0xffff, 2,
       "Unable to read VTS_TMAP_ENT."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IfoCanvas file = zuru_test::title_set_file(t);
    if (c.width == 2)
      file.put_u16(c.at, static_cast<uint16_t>(c.value));
    else
      file.put_u32(c.at, c.value);
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(1, file);
    ASSERT_NE(ifo, nullptr);
    EXPECT_EQ(zuru_mgr_test::read_expecting_no_leak(ifoRead_VTS_TMAPT, ifo), 0);
    EXPECT_EQ(ifo->vts_tmapt, nullptr);
    if (c.message != nullptr) {
      ASSERT_EQ(d.log.lines.size(), 1u) << d.log.dump();
      EXPECT_TRUE(d.log.has(c.message, DVD_LOGGER_LEVEL_ERROR)) << d.log.dump();
    } else {
      EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
    }
  }
}

// Offsets may name one map again and again; each map is read whole, but
// the entries held for one table stop at 64 MiB (here far more than the
// file), so that a small file cannot ask for gigabytes.
TEST(MgrTmapt, MapsNamedOverAndOverAreBounded) {
  struct Case {
    const char *name;
    size_t maps;
    size_t entries; // of the one map all offsets name
    int result;
  } cases[] = {
      {"three maps naming one", 3, 3, 1},
      // 256 copies of 65535 entries fit in 64 MiB; the 257th does not.
      {"300 maps naming one of 65535 entries", 300, 65535, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Tmapt t;
    t.maps.resize(c.maps);
    t.maps[0].time_unit = 2;
    for (size_t k = 0; k < c.entries; ++k)
      t.maps[0].entries.push_back(static_cast<uint32_t>(0x100 + k));
    IfoCanvas file = zuru_test::title_set_file(t);
    for (size_t i = 1; i < c.maps; ++i)
      file.put_u32(kBase + 8 + 4 * i, t.tmap_offset(0));
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(1, file);
    ASSERT_NE(ifo, nullptr);
    ASSERT_EQ(zuru_mgr_test::read_expecting_no_leak(ifoRead_VTS_TMAPT, ifo), c.result);
    if (c.result == 0) {
      EXPECT_EQ(ifo->vts_tmapt, nullptr);
      ASSERT_EQ(d.log.lines.size(), 1u) << d.log.dump();
      EXPECT_TRUE(d.log.has("Unable to read VTS_TMAP_ENT.", DVD_LOGGER_LEVEL_ERROR));
      continue;
    }
    EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
    for (size_t i = 0; i < c.maps; ++i) {
      const vts_tmap_t &m = ifo->vts_tmapt->tmap[i];
      EXPECT_EQ(m.time_unit, 2);
      ASSERT_EQ(m.nr_of_entries, c.entries);
      EXPECT_EQ(m.map_ent[c.entries - 1], 0x100 + c.entries - 1);
    }
  }
}

TEST(MgrTmapt, AllocationFailuresLeaveNothing) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(1, zuru_test::title_set_file(two_maps()));
  ASSERT_NE(ifo, nullptr);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    if (ifoRead_VTS_TMAPT(ifo) == 0) {
      EXPECT_EQ(ifo->vts_tmapt, nullptr);
    }
    ifoFree_VTS_TMAPT(ifo);
  });
}

} // namespace
