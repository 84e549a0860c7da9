// SPDX-License-Identifier: MIT
// Program chain tables: the title PGCIT with chains shared by search
// pointers, the menu PGCI unit table with PGCITs shared by language units,
// the first-play chain, their checks, failures and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ifo_read/chains_fixture.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using zuru_chains_test::ChainsDisc;
using zuru_chains_test::Texts;
using zuru_test::ManagerTables;
using zuru_test::Pgc;
using zuru_test::PgciLu;
using zuru_test::PgciSrp;
using zuru_test::Pgcit;
using zuru_test::PgciUt;
using zuru_test::TitleSetTables;

PgciSrp to(size_t chain) {
  PgciSrp s;
  s.chain = chain;
  return s;
}

TitleSetTables with_pgcit(const Pgcit &pgcit) {
  TitleSetTables t;
  t.pgcit = pgcit;
  return t;
}

// ---- Title PGCIT --------------------------------------------------------

TEST(Pgcit, PointersNamingOneChainShareItAndReleaseItOnce) {
  Pgcit table;
  table.chains = {Pgc::simple(1), Pgc::simple(2)};
  // Pointers 0 and 2 (and 3) share chain 0; pointer 1 has its own.
  table.srp = {to(0), to(1), to(0), to(0)};
  table.srp[1].entry_id = 0x02;
  table.srp[2].ptl_id_mask = 0x00ff;
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  ASSERT_EQ(ifoRead_PGCIT(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{});
  const pgcit_t *t = ifo->vts_pgcit;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ref_count, 1);
  ASSERT_EQ(t->nr_of_pgci_srp, 4);
  EXPECT_EQ(t->pgci_srp[1].entry_id, 0x02);
  EXPECT_EQ(t->pgci_srp[2].ptl_id_mask, 0x00ff);
  EXPECT_EQ(t->pgci_srp[0].pgc_start_byte, table.chain_start(0));
  EXPECT_EQ(t->pgci_srp[1].pgc_start_byte, table.chain_start(1));
  EXPECT_EQ(t->pgci_srp[0].pgc, t->pgci_srp[2].pgc);
  EXPECT_EQ(t->pgci_srp[0].pgc, t->pgci_srp[3].pgc);
  EXPECT_NE(t->pgci_srp[0].pgc, t->pgci_srp[1].pgc);
  EXPECT_EQ(t->pgci_srp[0].pgc->ref_count, 3);
  EXPECT_EQ(t->pgci_srp[1].pgc->ref_count, 1);
  EXPECT_EQ(t->pgci_srp[1].pgc->nr_of_programs, 2);

  // A holder may let go of its share first, in any order.
  zuru::free_pgc(&ifo->vts_pgcit->pgci_srp[2].pgc);
  zuru::free_pgc(&ifo->vts_pgcit->pgci_srp[0].pgc);
  EXPECT_EQ(t->pgci_srp[3].pgc->ref_count, 1);
  ifoFree_PGCIT(ifo);
  EXPECT_EQ(ifo->vts_pgcit, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

// Whatever order the pointers name their chains in, each chain is read
// once, by the first pointer naming it, and shared by the later ones.
TEST(Pgcit, EachChainIsHeldByTheFirstPointerNamingIt) {
  const std::vector<std::vector<int>> orders = {
      {1, 0, 1, 0}, {2, 2, 0, 1, 0, 2, 1}, {0, 1, 2}, {2, 1, 0, 0, 1, 2}};
  for (const std::vector<int> &order : orders) {
    SCOPED_TRACE(testing::PrintToString(order));
    Pgcit table;
    table.chains = {Pgc::simple(1), Pgc::simple(2), Pgc::simple(3)};
    table.srp.clear();
    for (int chain : order)
      table.srp.push_back(to(chain));
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_pgcit(table));
    ASSERT_NE(ifo, nullptr);
    ASSERT_EQ(ifoRead_PGCIT(ifo), 1);
    const pgcit_t *t = ifo->vts_pgcit;
    ASSERT_EQ(t->nr_of_pgci_srp, order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      size_t holder = 0;
      while (order[holder] != order[i])
        ++holder;
      const pgc_t *pgc = t->pgci_srp[i].pgc;
      ASSERT_NE(pgc, nullptr);
      EXPECT_EQ(pgc, t->pgci_srp[holder].pgc) << "pointer " << i;
      EXPECT_EQ(pgc->nr_of_programs, order[i] + 1) << "pointer " << i;
      EXPECT_EQ(pgc->ref_count, std::count(order.begin(), order.end(), order[i]));
    }
  }
}

TEST(Pgcit, ThousandsOfPointersToOneChainReadItOnce) {
  Pgcit table;
  table.srp.assign(10000, to(0));
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PGCIT(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{"pgcit->nr_of_pgci_srp < 10000"});
  EXPECT_EQ(ifo->vts_pgcit->pgci_srp[9999].pgc, ifo->vts_pgcit->pgci_srp[0].pgc);
  EXPECT_EQ(ifo->vts_pgcit->pgci_srp[0].pgc->ref_count, 10000);
}

TEST(Pgcit, UnreadableChainLeavesItsPointersEmpty) {
  Pgcit table;
  table.chains = {Pgc::simple(1), Pgc::simple(2)};
  table.chains[0].cell_playback_offset = 0xfff0; // beyond the file
  table.srp = {to(0), to(1), to(0)};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PGCIT(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{"[1] Unable to read invalid PCG"});
  EXPECT_EQ(ifo->vts_pgcit->pgci_srp[0].pgc, nullptr);
  EXPECT_NE(ifo->vts_pgcit->pgci_srp[1].pgc, nullptr);
  EXPECT_EQ(ifo->vts_pgcit->pgci_srp[2].pgc, nullptr);
}

// Chains of a real table lie side by side, so the memory they hold follows
// the table's size; 999 distinct chains are all read.
TEST(Pgcit, EveryDistinctChainOfALargeTableIsRead) {
  Pgcit table;
  table.chains.assign(999, Pgc::simple(3));
  table.srp.clear();
  for (size_t i = 0; i < 999; ++i)
    table.srp.push_back(to(i));
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PGCIT(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{});
  for (size_t i = 0; i < 999; ++i)
    ASSERT_NE(ifo->vts_pgcit->pgci_srp[i].pgc, nullptr) << i;
}

// `n` chains, all pointing at the command table of the last, which holds
// 3 * 65535 commands (1.5 MB) and nothing else: every chain read holds its
// own copy of them.
constexpr size_t kCommands = 65535;
std::vector<Pgc> chains_sharing_one_command_table(size_t n) {
  std::vector<Pgc> chains(n, Pgc::simple(1));
  Pgc &last = chains.back();
  last = Pgc{};
  last.has_cmd_tbl = true;
  last.cmd_last_byte = 0xffff;
  last.pre_cmds.assign(kCommands, {0x30});
  last.post_cmds.assign(kCommands, {0x20});
  last.cell_cmds.assign(kCommands, {0x10});
  return chains;
}

size_t count_read(const pgcit_t *t) {
  size_t n = 0;
  for (size_t i = 0; i < t->nr_of_pgci_srp; ++i)
    n += t->pgci_srp[i].pgc != nullptr;
  return n;
}

// A damaged or hostile table can point many chains at the same bytes, each
// read anew (65535 chains sharing one such command table would ask for
// 100 GB). One table read stops taking chains after some tens of
// megabytes: the later chains count as unreadable.
TEST(Pgcit, ChainsReadingTheSameBytesAgainAreCutOff) {
  constexpr size_t kChains = 60; // 94 MB if every chain were read
  Pgcit table;
  table.chains = chains_sharing_one_command_table(kChains);
  table.srp.clear();
  for (size_t i = 0; i < kChains; ++i)
    table.srp.push_back(to(i));
  const uint32_t commands_at = table.chain_start(kChains - 1) + PGC_SIZE;
  for (size_t i = 0; i + 1 < kChains; ++i)
    table.chains[i].cmd_tbl_offset = static_cast<uint16_t>(commands_at - table.chain_start(i));
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  ASSERT_EQ(ifoRead_PGCIT(ifo), 1);
  const pgcit_t *t = ifo->vts_pgcit;
  const size_t read = count_read(t);
  EXPECT_GT(read, 10u);
  EXPECT_LT(read, kChains);
  for (size_t i = 0; i < read; ++i) {
    ASSERT_NE(t->pgci_srp[i].pgc, nullptr) << i;
    EXPECT_EQ(t->pgci_srp[i].pgc->cmd_tbl->nr_of_cell, kCommands);
  }
  EXPECT_EQ(d.log.count("Unable to read invalid PCG"), kChains - read);
  ifoFree_PGCIT(ifo);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

struct PgcitCase {
  const char *name;
  void (*mutate)(Pgcit &);
  Texts messages;
};
void PrintTo(const PgcitCase &c, std::ostream *os) { *os << c.name; }

const PgcitCase kPgcitCases[] = {
    {"no pointers",
     [](Pgcit &t) {
       t.srp.clear();
       t.chains.clear();
     },
     {}},
    {"reserved header", [](Pgcit &t) { t.zero_1 = 1; }, {"pgcit->zero_1 : 0x0001"}},
    {"reserved pointer bits",
     [](Pgcit &t) { t.srp[0].zero_1 = 5; },
     {"pgcit->pgci_srp[i].zero_1 == 0"}},
    {"chain beyond last_byte",
     [](Pgcit &t) { t.last_byte = t.chain_start(0) + 234; },
     {"pgcit->pgci_srp[i].pgc_start_byte + PGC_SIZE <= pgcit->last_byte+1"}},
    // In 32 bits 0xFFFFFFFF + 1 would be 0 and fail every pointer.
    {"last_byte at the top of the range", [](Pgcit &t) { t.last_byte = 0xffffffff; }, {}},
    // In 32 bits the sum would wrap to 0x6c and pass: the chain is far
    // beyond the table.
    {"start byte near 2^32",
     [](Pgcit &t) { t.srp[0].pgc_start_byte = 0xffffff80; },
     {"pgcit->pgci_srp[i].pgc_start_byte + PGC_SIZE <= pgcit->last_byte+1",
      "[1] Unable to read invalid PCG"}},
};

class PgcitChecks : public testing::TestWithParam<PgcitCase> {};

TEST_P(PgcitChecks, ReportAndKeepTheTable) {
  Pgcit table;
  GetParam().mutate(table);
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PGCIT(ifo), 1) << d.log.dump();
  EXPECT_EQ(d.messages(), GetParam().messages) << d.log.dump();
  EXPECT_EQ(ifo->vts_pgcit->pgci_srp == nullptr, table.srp.empty());
  if (!table.srp.empty()) {
    EXPECT_EQ(ifo->vts_pgcit->pgci_srp[0].block_mode, 0u);
    EXPECT_EQ(ifo->vts_pgcit->pgci_srp[0].block_type, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PgcitChecks, testing::ValuesIn(kPgcitCases),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

TEST(Pgcit, MissingOrUnreadableTableFails) {
  {
    ChainsDisc d; // a manager has no title PGCIT
    ifo_info_t *ifo = d.open(ManagerTables{});
    ASSERT_NE(ifo, nullptr);
    EXPECT_EQ(ifoRead_PGCIT(ifo), 0);
    EXPECT_EQ(ifoRead_PGCIT(nullptr), 0);
  }
  {
    ChainsDisc d;
    ifo_info_t *ifo = d.open(TitleSetTables{});
    ASSERT_NE(ifo, nullptr);
    ifo->vtsi_mat->vts_pgcit = 1000; // beyond the file
    EXPECT_EQ(ifoRead_PGCIT(ifo), 0);
    EXPECT_EQ(ifo->vts_pgcit, nullptr);
  }
  {
    // A pointer list that runs past the end of the file.
    Pgcit table;
    table.nr_of_pgci_srp = 5000;
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_pgcit(table));
    ASSERT_NE(ifo, nullptr);
    const int64_t live = zuru::testing::live_allocations();
    EXPECT_EQ(ifoRead_PGCIT(ifo), 0);
    EXPECT_EQ(ifo->vts_pgcit, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
    EXPECT_EQ(d.messages(), Texts{});
  }
}

TEST(Pgcit, AllocationFailuresReleaseEverything) {
  Pgcit table;
  table.chains = {Pgc::simple(1), Pgc::simple(2)};
  table.srp = {to(1), to(0), to(1)};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_pgcit(table));
  ASSERT_NE(ifo, nullptr);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    if (ifoRead_PGCIT(ifo) == 1) {
      // Without memory for the search of shared chains, the pairwise
      // search finds the same sharers.
      const pgci_srp_t *srp = ifo->vts_pgcit->pgci_srp;
      EXPECT_EQ(ifo->vts_pgcit->nr_of_pgci_srp, 3);
      EXPECT_EQ(srp[2].pgc, srp[0].pgc);
      if (srp[0].pgc != nullptr) {
        EXPECT_NE(srp[1].pgc, srp[0].pgc);
      }
    } else {
      EXPECT_EQ(ifo->vts_pgcit, nullptr);
    }
    ifoFree_PGCIT(ifo);
  });
}

// ---- Menu PGCI unit table ----------------------------------------------------

TitleSetTables with_menus(const PgciUt &ut) {
  TitleSetTables t;
  t.menu_pgci_ut = ut;
  return t;
}

PgciLu unit(const char *lang, size_t pgcit) {
  PgciLu u;
  u.lang_code = zuru_test::lang_code(lang);
  u.pgcit = pgcit;
  return u;
}

TEST(PgciUt, UnitsNamingOneTableShareIt) {
  PgciUt ut;
  ut.pgcits = {Pgcit{}, Pgcit{}};
  ut.pgcits[1].chains = {Pgc::simple(2)};
  ut.lu = {unit("en", 0), unit("fr", 1), unit("de", 0)};
  ut.lu[1].exists = 0xc0;
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_menus(ut));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  ASSERT_EQ(ifoRead_PGCI_UT(ifo), 1) << d.log.dump();
  EXPECT_EQ(d.messages(), Texts{});
  const pgci_ut_t *u = ifo->pgci_ut;
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->nr_of_lus, 3);
  EXPECT_EQ(u->lu[1].lang_code, zuru_test::lang_code("fr"));
  EXPECT_EQ(u->lu[1].exists, 0xc0);
  EXPECT_EQ(u->lu[1].lang_start_byte, ut.pgcit_start(1));
  EXPECT_EQ(u->lu[0].pgcit, u->lu[2].pgcit);
  EXPECT_EQ(u->lu[0].pgcit->ref_count, 2);
  EXPECT_EQ(u->lu[1].pgcit->ref_count, 1);
  EXPECT_EQ(u->lu[1].pgcit->pgci_srp[0].pgc->nr_of_programs, 2);
  ifoFree_PGCI_UT(ifo);
  EXPECT_EQ(ifo->pgci_ut, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

TEST(PgciUt, ChecksAndFailures) {
  {
    PgciUt ut;
    ut.lu[0].exists = 0x81;
    ut.zero_1 = 0x0100;
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_menus(ut));
    ASSERT_EQ(ifoRead_PGCI_UT(ifo), 1);
    EXPECT_EQ(d.messages(),
              (Texts{"pgci_ut->zero_1 : 0x0100", "(pgci_ut->lu[i].exists & 0x07) == 0"}));
  }
  {
    // No units: the warning, then the read of an empty unit list fails.
    PgciUt ut;
    ut.lu.clear();
    ut.pgcits.clear();
    ut.last_byte = 0;
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_menus(ut));
    const int64_t live = zuru::testing::live_allocations();
    EXPECT_EQ(ifoRead_PGCI_UT(ifo), 0);
    EXPECT_EQ(d.messages(),
              (Texts{"pgci_ut->nr_of_lus != 0",
                     "(uint32_t)pgci_ut->nr_of_lus * PGCI_LU_SIZE < pgci_ut->last_byte"}));
    EXPECT_EQ(ifo->pgci_ut, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
  }
  {
    // The second language's PGCIT lies beyond the file: the whole table
    // fails and the first language's table goes with it. Its position, the
    // table's sector (3) * 2048 plus the start byte, would wrap to byte 16
    // of the file in 32 bits.
    PgciUt ut;
    ut.lu = {unit("en", 0), unit("fr", 0), unit("de", 0)};
    ut.lu[1].lang_start_byte = static_cast<uint32_t>(0x100000000 - 3 * 2048 + 16);
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_menus(ut));
    ASSERT_EQ(ifo->vtsi_mat->vtsm_pgci_ut, 3u);
    const int64_t live = zuru::testing::live_allocations();
    EXPECT_EQ(ifoRead_PGCI_UT(ifo), 0);
    EXPECT_EQ(ifo->pgci_ut, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
  }
  {
    // A title set without menus succeeds and changes nothing; a handle
    // without a management table fails.
    ChainsDisc d;
    ifo_info_t *ifo = d.open(TitleSetTables{});
    EXPECT_EQ(ifoRead_PGCI_UT(ifo), 1);
    EXPECT_EQ(ifo->pgci_ut, nullptr);
    EXPECT_EQ(ifoRead_PGCI_UT(nullptr), 0);
    ifo_info_t bare{};
    EXPECT_EQ(ifoRead_PGCI_UT(&bare), 0);
  }
}

// The cut-off covers the whole unit table: units naming different PGCITs
// whose chains read the same bytes share one allowance, and once it is
// spent a further PGCIT fails the table.
TEST(PgciUt, PgcitsReadingTheSameBytesAgainAreCutOff) {
  constexpr size_t kUnits = 60;
  PgciUt ut;
  const std::vector<Pgc> chains = chains_sharing_one_command_table(kUnits);
  ut.pgcits.assign(kUnits, Pgcit{});
  ut.lu.clear();
  for (size_t i = 0; i < kUnits; ++i) {
    ut.pgcits[i].chains = {chains[i]};
    ut.lu.push_back(unit("en", i));
  }
  // Each PGCIT holds its one chain after its header and single pointer.
  const uint32_t commands_at = ut.pgcit_start(kUnits - 1) + 16 + PGC_SIZE;
  for (size_t i = 0; i + 1 < kUnits; ++i)
    ut.pgcits[i].chains[0].cmd_tbl_offset =
        static_cast<uint16_t>(commands_at - ut.pgcit_start(i) - 16);
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_menus(ut));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(ifoRead_PGCI_UT(ifo), 0);
  EXPECT_EQ(ifo->pgci_ut, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
  // The same table with a third of the units is read whole.
  ut.pgcits.resize(kUnits / 3);
  ut.lu.resize(kUnits / 3);
  ut.pgcits.back().chains = {chains.back()};
  const uint32_t short_commands_at = ut.pgcit_start(kUnits / 3 - 1) + 16 + PGC_SIZE;
  for (size_t i = 0; i + 1 < kUnits / 3; ++i)
    ut.pgcits[i].chains[0].cmd_tbl_offset =
        static_cast<uint16_t>(short_commands_at - ut.pgcit_start(i) - 16);
  ChainsDisc small;
  ifo = small.open(with_menus(ut));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PGCI_UT(ifo), 1);
  for (size_t i = 0; i < kUnits / 3; ++i)
    EXPECT_EQ(ifo->pgci_ut->lu[i].pgcit->pgci_srp[0].pgc->cmd_tbl->nr_of_pre, kCommands) << i;
}

TEST(PgciUt, ManagerMenusComeFromTheManagerTable) {
  ManagerTables m;
  m.menu_pgci_ut = PgciUt{};
  m.menu_pgci_ut->pgcits[0].srp[0].entry_id = 0x82; // title menu
  ChainsDisc d;
  ifo_info_t *ifo = d.open(m);
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_PGCI_UT(ifo), 1) << d.log.dump();
  EXPECT_EQ(ifo->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id, 0x82);
}

TEST(PgciUt, AllocationFailuresReleaseEverything) {
  PgciUt ut;
  ut.pgcits = {Pgcit{}, Pgcit{}};
  ut.pgcits[1].srp = {to(0), to(0)};
  ut.lu = {unit("en", 0), unit("fr", 1), unit("de", 0)};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_menus(ut));
  ASSERT_NE(ifo, nullptr);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    if (ifoRead_PGCI_UT(ifo) == 0) {
      EXPECT_EQ(ifo->pgci_ut, nullptr);
    }
    ifoFree_PGCI_UT(ifo);
  });
}

// ---- First-play chain ------------------------------------------------------------

TEST(FirstPlay, ReadFromItsByteOffset) {
  ManagerTables m;
  m.first_play = Pgc{};
  m.first_play->has_cmd_tbl = true;
  m.first_play->pre_cmds = {{0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(m);
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_FP_PGC(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{});
  ASSERT_NE(ifo->first_play_pgc, nullptr);
  EXPECT_EQ(ifo->first_play_pgc->ref_count, 1);
  EXPECT_EQ(ifo->first_play_pgc->cmd_tbl->pre_cmds[0].bytes[5], 0x01);
  // Reading again replaces the chain rather than losing the old one.
  const int64_t live = zuru::testing::live_allocations();
  ASSERT_EQ(ifoRead_FP_PGC(ifo), 1);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
  ifoFree_FP_PGC(ifo);
  EXPECT_EQ(ifo->first_play_pgc, nullptr);
}

TEST(FirstPlay, AbsentUnreadableOrWrongFile) {
  {
    ManagerTables m;
    m.first_play.reset(); // first_play_pgc 0
    ChainsDisc d;
    ifo_info_t *ifo = d.open(m);
    EXPECT_EQ(ifoRead_FP_PGC(ifo), 1);
    EXPECT_EQ(ifo->first_play_pgc, nullptr);
  }
  {
    ChainsDisc d;
    ifo_info_t *ifo = d.open(ManagerTables{});
    ifo->vmgi_mat->first_play_pgc = 0x7fff0000; // beyond the file
    const int64_t live = zuru::testing::live_allocations();
    EXPECT_EQ(ifoRead_FP_PGC(ifo), 0);
    EXPECT_EQ(ifo->first_play_pgc, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
    EXPECT_EQ(d.messages(), Texts{});
  }
  {
    ChainsDisc d;
    ifo_info_t *ifo = d.open(TitleSetTables{});
    EXPECT_EQ(ifoRead_FP_PGC(ifo), 0);
    EXPECT_EQ(ifoRead_FP_PGC(nullptr), 0);
  }
}

} // namespace
