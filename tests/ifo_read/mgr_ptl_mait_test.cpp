// SPDX-License-Identifier: MIT
// Parental management table (PTL_MAIT): the level tables turned into one
// record per title set, the checks in their order, hostile counts and
// offsets, and failures releasing the countries read before.
#include "ifo_read/mgr_fixture.hpp"
#include "support/alloc_sweep.hpp"

using zuru_mgr_test::check_texts;
using zuru_mgr_test::IfoDisc;
using zuru_test::IfoCanvas;
using zuru_test::PtlCountry;
using zuru_test::PtlMait;

namespace {

constexpr size_t kBase = 2 * zuru_test::kBlock; // after a one-block VTS_ATRT

IfoCanvas manager_with(const PtlMait &ptl) { return zuru_test::manager_file({}, ptl); }

PtlMait countries(size_t n, uint16_t nr_of_vtss = 1) {
  PtlMait p;
  p.nr_of_vtss = nr_of_vtss;
  p.countries.resize(n);
  return p;
}

TEST(MgrPtlMait, LevelRowsBecomeOneRecordPerTitleSet) {
  PtlMait p = countries(1);
  p.countries[0].country_code = 0x6465; // "de"
  for (uint16_t k = 0; k < 16; ++k)
    p.countries[0].words.push_back(static_cast<uint16_t>(0x1000 + k)); // w0 .. w15
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(p));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifo->vmgi_mat->ptl_mait, 2u);
  ASSERT_EQ(ifoRead_PTL_MAIT(ifo), 1);
  const ptl_mait_t *t = ifo->ptl_mait;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nr_of_countries, 1);
  EXPECT_EQ(t->nr_of_vtss, 1);
  EXPECT_EQ(t->last_byte, p.bytes().size() - 1);
  EXPECT_EQ(t->countries[0].country_code, 0x6465);
  EXPECT_EQ(t->countries[0].pf_ptl_mai_start_byte, 16);
  // The manager (column 0) gets w14, w12, ..., w0; title set 1 w15, ..., w1.
  const pf_level_t *levels = t->countries[0].pf_ptl_mai;
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(levels[0][k], 0x1000 + 14 - 2 * k) << "manager, entry " << k;
    EXPECT_EQ(levels[1][k], 0x1000 + 15 - 2 * k) << "title set 1, entry " << k;
  }
  EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
}

// A large table, every country with its own level table (16-bit offsets
// reach 40 tables of 99 columns): each mask lands where it belongs.
TEST(MgrPtlMait, ManyCountriesAndTitleSets) {
  PtlMait p = countries(40, 98); // 40 level tables of 8 x 99 masks
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(p));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PTL_MAIT(ifo), 1);
  EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
  const size_t v = 99;
  for (size_t i = 0; i < 40; i += 3) {
    const std::vector<uint16_t> w = p.level_words(i);
    const pf_level_t *levels = ifo->ptl_mait->countries[i].pf_ptl_mai;
    for (size_t r = 0; r < 8; ++r)
      for (size_t col = 0; col < v; col += 13)
        ASSERT_EQ(levels[col][7 - r], w[r * v + col]) << i << " " << r << " " << col;
  }
}

TEST(MgrPtlMait, AbsentTableLeavesTheMemberAlone) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(countries(1)));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PTL_MAIT(ifo), 1);
  ptl_mait_t *read = ifo->ptl_mait;
  ifo->vmgi_mat->ptl_mait = 0;
  EXPECT_EQ(ifoRead_PTL_MAIT(ifo), 1);
  EXPECT_EQ(ifo->ptl_mait, read);
  EXPECT_EQ(ifoRead_PTL_MAIT(nullptr), 0);
}

// One damage each, the check messages it gives (in order) and the table
// still returned.
TEST(MgrPtlMait, ChecksReportAndKeepTheTable) {
  struct Case {
    const char *name;
    PtlMait table;
    std::vector<std::string> texts;
  };
  std::vector<Case> cases;
  cases.push_back({"no countries", countries(0), {"ptl_mait->nr_of_countries != 0"}});
  {
    PtlMait p = countries(2);
    p.countries[1].zero_1 = 0x0001;
    p.countries[0].zero_2 = 0x8000;
    cases.push_back(
        {"reserved words",
         p,
         {"ptl_mait->countries[i].zero_2 : 0x8000", "ptl_mait->countries[i].zero_1 : 0x0001"}});
  }
  {
    PtlMait p = countries(2);
    p.last_byte = static_cast<uint32_t>(p.bytes().size() - 2); // one byte short
    cases.push_back({"level table past last_byte",
                     p,
                     {"ptl_mait->countries[i].pf_ptl_mai_start_byte + sizeof(pf_level_t) * "
                      "(ptl_mait->nr_of_vtss + 1) <= ptl_mait->last_byte + 1"}});
  }
  {
    PtlMait p = countries(1, 0);
    p.nr_of_countries = 100;
    p.last_byte = 0x2000;
    // 100 countries are read from the records; only the first has a table
    // of its own, the others point at it.
    p.countries.resize(100);
    for (size_t i = 1; i < 100; ++i)
      p.countries[i].start_byte = p.start_byte(0);
    cases.push_back({"counts at the limits",
                     p,
                     {"ptl_mait->nr_of_countries < 100", "ptl_mait->nr_of_vtss != 0"}});
  }
  {
    PtlMait p = countries(3);
    p.last_byte = 8; // too small even for the country records
    std::vector<std::string> texts{
        "ptl_mait->nr_of_countries * PTL_MAIT_COUNTRY_SIZE <= ptl_mait->last_byte + 1 - "
        "PTL_MAIT_SIZE"};
    for (int i = 0; i < 3; ++i)
      texts.push_back("ptl_mait->countries[i].pf_ptl_mai_start_byte + sizeof(pf_level_t) * "
                      "(ptl_mait->nr_of_vtss + 1) <= ptl_mait->last_byte + 1");
    cases.push_back({"last_byte inside the records", p, texts});
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(0, manager_with(c.table));
    ASSERT_NE(ifo, nullptr);
    EXPECT_EQ(ifoRead_PTL_MAIT(ifo), 1);
    ASSERT_NE(ifo->ptl_mait, nullptr);
    EXPECT_NE(ifo->ptl_mait->countries, nullptr);
    EXPECT_EQ(check_texts(d.log, "ifo_ptl_mait.cpp"), c.texts);
  }
}

// Counts and offsets that lead outside the file fail cleanly, releasing
// the level tables already read.
TEST(MgrPtlMait, UnreachableDataFailsAndReleasesEverything) {
  struct Case {
    const char *name;
    size_t at;
    uint16_t value;
    std::string message; // empty: none
  } cases[] = {
      {"country records past the file", kBase + 0, 0xffff, "Unable to read PTL_MAIT."},
      {"third level table beyond the file", kBase + 8 + 16 + 4, 0xfff0,
       "Unable to seek PTL_MAIT table at index 2."},
      {"second level table cut by the file's end", kBase + 8 + 8 + 4,
       static_cast<uint16_t>(zuru_test::kBlock - 20), "Unable to read PTL_MAIT table at index 1."},
      {"65536 columns of masks", kBase + 2, 0xffff, "Unable to read PTL_MAIT table at index 0."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IfoCanvas file = manager_with(countries(3));
    ASSERT_EQ(file.size(), 3 * zuru_test::kBlock); // the table's block is the last
    file.put_u16(c.at, c.value);
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(0, file);
    ASSERT_NE(ifo, nullptr);
    EXPECT_EQ(zuru_mgr_test::read_expecting_no_leak(ifoRead_PTL_MAIT, ifo), 0);
    EXPECT_EQ(ifo->ptl_mait, nullptr);
    EXPECT_TRUE(d.log.has(c.message, DVD_LOGGER_LEVEL_ERROR)) << d.log.dump();
  }
}

// Countries share level tables, each read for itself; the level tables
// held for one table stop at 64 MiB (here far more than the file), so that
// a small file cannot ask for gigabytes.
TEST(MgrPtlMait, LevelTablesNamedOverAndOverAreBounded) {
  struct Case {
    const char *name;
    size_t countries;
    uint16_t nr_of_vtss;
    int result;
  } cases[] = {
      {"three countries sharing a table", 3, 2, 1},
      // 64 copies of 65536 columns (1 MiB each) fit; the 65th does not.
      {"65 countries sharing a table of 65536 columns", 65, 0xffff, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PtlMait p = countries(c.countries, c.nr_of_vtss);
    for (size_t i = 1; i < c.countries; ++i) {
      p.countries[i].start_byte = p.start_byte(0);
      p.countries[i].words = {p.level_words(0)[0]}; // the shared table stays country 0's
    }
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(0, manager_with(p));
    ASSERT_NE(ifo, nullptr);
    ASSERT_EQ(zuru_mgr_test::read_expecting_no_leak(ifoRead_PTL_MAIT, ifo), c.result);
    if (c.result == 0) {
      EXPECT_EQ(ifo->ptl_mait, nullptr);
      EXPECT_TRUE(d.log.has("Unable to read PTL_MAIT table at index 64.", DVD_LOGGER_LEVEL_ERROR))
          << d.log.dump();
      continue;
    }
    EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
    const std::vector<uint16_t> w = p.level_words(0);
    const size_t v = size_t{c.nr_of_vtss} + 1;
    for (size_t i = 0; i < c.countries; ++i) {
      const pf_level_t *levels = ifo->ptl_mait->countries[i].pf_ptl_mai;
      for (size_t r = 0; r < 8; ++r)
        for (size_t col = 0; col < v; ++col)
          ASSERT_EQ(levels[col][7 - r], w[r * v + col]) << i << " " << r << " " << col;
    }
  }
}

TEST(MgrPtlMait, AllocationFailuresLeaveNothing) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(countries(3)));
  ASSERT_NE(ifo, nullptr);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    if (ifoRead_PTL_MAIT(ifo) == 0) {
      EXPECT_EQ(ifo->ptl_mait, nullptr);
    }
    ifoFree_PTL_MAIT(ifo);
  });
}

} // namespace
