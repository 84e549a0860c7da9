// SPDX-License-Identifier: MIT
// The program chain record: header decoding, its checks, the command
// table, program map, cell playback and cell position tables, and the
// reference-counted release. Chains are read through the title PGCIT of a
// built title set, which holds each chain behind one search pointer.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "ifo_read/chains_fixture.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using zuru_chains_test::ChainsDisc;
using zuru_chains_test::Texts;
using zuru_test::CellPlayback;
using zuru_test::Pgc;
using zuru_test::Pgcit;
using zuru_test::TitleSetTables;

// The built table keeps its default single search pointer, which names the one chain put here;
// read_chain relies on that by asking for exactly one pointer.
TitleSetTables with_chain(const Pgc &pgc) {
  TitleSetTables t;
  t.pgcit = Pgcit{};
  t.pgcit->chains = {pgc};
  return t;
}

// Reads `pgc` as the title set's only chain; null when it could not be read.
const pgc_t *read_chain(ChainsDisc &d, const Pgc &pgc) {
  // The chain stays owned by the table in `d.ifo`, so the result is valid only while `d` lives and
  // its PGCIT has not been freed.
  ifo_info_t *ifo = d.open(with_chain(pgc));
  if (ifo == nullptr || ifoRead_PGCIT(ifo) != 1 || ifo->vts_pgcit->nr_of_pgci_srp != 1)
    return nullptr;
  // This can itself be null: ifoRead_PGCIT still returns 1 when a chain is unreadable and just
  // leaves its pointer empty.
  return ifo->vts_pgcit->pgci_srp[0].pgc;
}

TEST(ProgramChain, HeaderFieldsAreDecoded) {
  Pgc p = Pgc::simple(2);
  p.playback_time = {0x01, 0x23, 0x45, 0xD2}; // 01:23:45, frame 12 at 29.97 fps
  p.prohibited_user_ops = 0x81000001;         // a reserved bit, bit 24 and bit 0
  p.audio_control = {0x8000, 0x8800};
  p.subp_control[0] = 0x80010203;
  p.next_pgc_nr = 2;
  p.prev_pgc_nr = 3;
  p.goup_pgc_nr = 4;
  p.pg_playback_mode = 0x81;
  p.still_time = 255;
  p.palette[0] = 0x00108080;
  p.palette[15] = 0x00ffeedd;
  ChainsDisc d;
  const pgc_t *pgc = read_chain(d, p);
  ASSERT_NE(pgc, nullptr) << d.log.dump();
  EXPECT_EQ(d.messages(), Texts{});

  EXPECT_EQ(pgc->nr_of_programs, 2);
  EXPECT_EQ(pgc->nr_of_cells, 2);
  // The time is kept as read.
  EXPECT_EQ(pgc->playback_time.hour, 0x01);
  EXPECT_EQ(pgc->playback_time.minute, 0x23);
  EXPECT_EQ(pgc->playback_time.second, 0x45);
  EXPECT_EQ(pgc->playback_time.frame_u, 0xD2);
  const uop_flags_t &u = pgc->prohibited_user_ops;
  // The seven bits above bit 24 land here: 0x81000001 >> 25 is 0x40, the reserved bit 31. Bit 24
  // and bit 0 show up in the two flags checked next.
  EXPECT_EQ(u.zero, 0x40u);
  EXPECT_EQ(u.video_pres_mode_change, 1u);
  EXPECT_EQ(u.title_or_time_play, 1u);
  // The flags are unsigned, so a sum of zero proves that each of the three is clear.
  EXPECT_EQ(u.karaoke_audio_pres_mode_change + u.chapter_search_or_play + u.stop, 0u);
  EXPECT_EQ(pgc->audio_control[1], 0x8800);
  EXPECT_EQ(pgc->subp_control[0], 0x80010203u);
  EXPECT_EQ(pgc->next_pgc_nr, 2);
  EXPECT_EQ(pgc->prev_pgc_nr, 3);
  EXPECT_EQ(pgc->goup_pgc_nr, 4);
  EXPECT_EQ(pgc->pg_playback_mode, 0x81);
  EXPECT_EQ(pgc->still_time, 255);
  EXPECT_EQ(pgc->palette[0], 0x00108080u);
  EXPECT_EQ(pgc->palette[15], 0x00ffeeddu);
  EXPECT_EQ(pgc->cmd_tbl, nullptr);
  ASSERT_NE(pgc->program_map, nullptr);
  // The map counts cells from 1: the second program, at index 1, starts at cell 2.
  EXPECT_EQ(pgc->program_map[1], 2);
  EXPECT_EQ(pgc->ref_count, 1);
}

// Set and clear flags are mixed, with interleaved, seamless_angle and still_vobus left at 0 among
// set neighbours, so a field decoded one bit off changes some expected value.
TEST(ProgramChain, CellRecordsAreDecodedBitByBit) {
  Pgc p = Pgc::simple(1);
  CellPlayback &c = p.cells[0];
  c.block_mode = 2;
  c.block_type = 1;
  c.seamless_play = 1;
  c.stc_discontinuity = 1;
  c.zero_1 = 1; // reserved, not checked
  c.restricted = 1;
  c.cell_type = 0x15;
  c.still_time = 7;
  c.cell_cmd_nr = 9;
  c.playback_time = {0x00, 0x00, 0x01, 0x45};
  c.first_sector = 0x10;
  c.first_ilvu_end_sector = 0x20;
  c.last_vobu_start_sector = 0x30;
  c.last_sector = 0x12345678;
  // The two bytes of 0x0102 differ, so a missing byte swap would show as 0x0201.
  p.positions = {{0x0102, 0, 7}};
  ChainsDisc d;
  const pgc_t *pgc = read_chain(d, p);
  ASSERT_NE(pgc, nullptr) << d.log.dump();
  EXPECT_EQ(d.messages(), Texts{});
  const cell_playback_t &r = pgc->cell_playback[0];
  EXPECT_EQ(r.block_mode, 2u);
  EXPECT_EQ(r.block_type, 1u);
  EXPECT_EQ(r.seamless_play, 1u);
  EXPECT_EQ(r.interleaved, 0u);
  EXPECT_EQ(r.stc_discontinuity, 1u);
  EXPECT_EQ(r.seamless_angle, 0u);
  EXPECT_EQ(r.zero_1, 1u);
  EXPECT_EQ(r.still_vobus, 0u);
  EXPECT_EQ(r.restricted, 1u);
  EXPECT_EQ(r.cell_type, 0x15u);
  EXPECT_EQ(r.still_time, 7);
  EXPECT_EQ(r.cell_cmd_nr, 9);
  EXPECT_EQ(r.playback_time.frame_u, 0x45);
  EXPECT_EQ(r.first_sector, 0x10u);
  EXPECT_EQ(r.first_ilvu_end_sector, 0x20u);
  EXPECT_EQ(r.last_vobu_start_sector, 0x30u);
  EXPECT_EQ(r.last_sector, 0x12345678u);
  EXPECT_EQ(pgc->cell_position[0].vob_id, 0x0102);
  EXPECT_EQ(pgc->cell_position[0].cell_id, 7);
}

// One mutation of a valid chain per row, with the messages it must give.
struct ChainCase {
  // Also becomes the test's name through case_name, which turns every character but letters and
  // digits into an underscore; names must still differ after that.
  const char *name;
  // A plain function pointer, so the rows can use only lambdas that capture nothing. It receives
  // the three-cell chain of Pgc::simple(3).
  void (*mutate)(Pgc &);
  // Compared as a whole and in order, so an unexpected extra message fails the row too; an empty
  // list means that nothing may be logged.
  Texts messages;
};
// Found by GoogleTest through argument-dependent lookup, so that a failure prints the row's label
// rather than the raw bytes of the struct.
void PrintTo(const ChainCase &c, std::ostream *os) { *os << c.name; }

// In the expected hex the audio entry 0x0012 appears as 0x1200 and the sub-picture entry
// 0x00000012 as 0x12000000, with their bytes reversed, while the header word 0x0102 appears
// unchanged.
const ChainCase kChainCases[] = {
    {"empty chain", [](Pgc &p) { p = Pgc{}; }, {}},
    {"reserved header word", [](Pgc &p) { p.zero_1 = 0x0102; }, {"pgc->zero_1 : 0x0102"}},
    {"still time without programs",
     [](Pgc &p) {
       // Start again from an empty chain, since a still time and a map offset are reported here
       // only because there are no programs.
       p = Pgc{};
       p.still_time = 5;
       p.program_map_offset = 300;
     },
     {"pgc->still_time : 0x05", "pgc->program_map_offset == 0"}},
    {"programs without a program map",
     [](Pgc &p) { p.program_map_offset = 0; },
     {"pgc->program_map_offset != 0"}},
    {"a program but no cells",
     [](Pgc &p) {
       // Only the recorded count changes; the three cells stay in the builder's list. One program
       // against zero cells then breaks the rule.
       p.nr_of_cells = 0;
       p.nr_of_programs = 1;
     },
     {"pgc->nr_of_programs <= pgc->nr_of_cells"}},
    {"unused audio entry with bits",
     [](Pgc &p) { p.audio_control[2] = 0x0012; },
     {"pgc->audio_control[i] : 0x1200"}},
    {"used audio entry", [](Pgc &p) { p.audio_control[2] = 0x8000; }, {}},
    {"unused sub-picture entry with bits",
     [](Pgc &p) { p.subp_control[3] = 0x00000012; },
     {"pgc->subp_control[i] : 0x12000000"}},
    {"last VOBU after the last sector",
     [](Pgc &p) { p.cells[1].last_vobu_start_sector = p.cells[1].last_sector + 1; },
     {"cell_playback[i].last_vobu_start_sector <= cell_playback[i].last_sector"}},
    {"first sector after the last VOBU",
     [](Pgc &p) { p.cells[0].first_sector = p.cells[0].last_vobu_start_sector + 1; },
     {"cell_playback[i].first_sector <= cell_playback[i].last_vobu_start_sector"}},
    {"reserved cell position byte",
     [](Pgc &p) {
       // One entry for each of the three cells, with the reserved byte set in the middle one
       // alone, so exactly one message is due.
       p.positions = {{1, 0, 1}, {1, 0x40, 2}, {1, 0, 3}};
     },
     {"cell_position[i].zero_1 : 0x40"}},
};

class ChainChecks : public testing::TestWithParam<ChainCase> {};

// A failed check is only reported: the chain must still be returned in every row.
TEST_P(ChainChecks, ReportEachFaultAndKeepTheChain) {
  Pgc p = Pgc::simple(3);
  GetParam().mutate(p);
  ChainsDisc d;
  const pgc_t *pgc = read_chain(d, p);
  ASSERT_NE(pgc, nullptr) << d.log.dump();
  EXPECT_EQ(d.messages(), GetParam().messages) << d.log.dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainChecks, testing::ValuesIn(kChainCases),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

TEST(ProgramChain, SubTablesFollowTheirOffsetsAndCounts) {
  {
    // Without programs a map offset is ignored; without cells the cell
    // offsets are, whatever they say.
    Pgc p;
    // 236 is PGC_SIZE, so all three offsets point at the first byte after the chain's header.
    p.program_map_offset = 236;
    // One program with no cells shows that each table depends on its own count: the map is read
    // while both cell tables stay null. The message this mismatch causes is not looked at here.
    p.nr_of_programs = 1;
    p.nr_of_cells = 0;
    p.cell_playback_offset = 236;
    p.cell_position_offset = 236;
    ChainsDisc d;
    const pgc_t *pgc = read_chain(d, p);
    ASSERT_NE(pgc, nullptr);
    EXPECT_NE(pgc->program_map, nullptr);
    EXPECT_EQ(pgc->cell_playback, nullptr);
    EXPECT_EQ(pgc->cell_position, nullptr);
  }
  {
    Pgc p = Pgc::simple(3);
    // A zero offset means no map even with three programs, and it must not stop the cell tables
    // from being read.
    p.program_map_offset = 0;
    ChainsDisc d;
    const pgc_t *pgc = read_chain(d, p);
    ASSERT_NE(pgc, nullptr);
    EXPECT_EQ(pgc->program_map, nullptr);
    EXPECT_NE(pgc->cell_playback, nullptr);
  }
}

// The counts alone decide how much is read. 200 + 50 + 10 = 260 commands exceed the limit of 255,
// and their 2088 bytes exceed the 2001 that last_byte allows, yet all three lists must come back
// complete.
TEST(ProgramChain, CommandTableKeepsEveryCommandWhateverItsChecksSay) {
  Pgc p = Pgc::simple(1);
  p.has_cmd_tbl = true;
  // Each command carries its index in its last byte, so the final one can be recognised by the
  // value 199.
  for (int i = 0; i < 200; ++i)
    p.pre_cmds.push_back({0x30, 0x01, 0, 0, 0, 0, 0, static_cast<uint8_t>(i)});
  p.post_cmds.assign(50, {0x20, 0x02});
  p.cell_cmds.assign(10, {0x10, 0x03});
  p.cmd_last_byte = 2000; // (260 * 8 + 8) - 1 = 2087 needed
  ChainsDisc d;
  const pgc_t *pgc = read_chain(d, p);
  ASSERT_NE(pgc, nullptr) << d.log.dump();
  EXPECT_EQ(
      d.messages(),
      (Texts{
          "cmd_tbl->nr_of_pre + cmd_tbl->nr_of_post + cmd_tbl->nr_of_cell<= 255",
          "(cmd_tbl->nr_of_pre + cmd_tbl->nr_of_post + cmd_tbl->nr_of_cell) * COMMAND_DATA_SIZE + "
          "PGC_COMMAND_TBL_SIZE <= cmd_tbl->last_byte + 1"}));
  const cmd_tbl_t *t = pgc->cmd_tbl;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nr_of_pre, 200);
  EXPECT_EQ(t->nr_of_post, 50);
  EXPECT_EQ(t->nr_of_cell, 10);
  EXPECT_EQ(t->last_byte, 2000);
  EXPECT_EQ(t->pre_cmds[199].bytes[7], 199);
  // After the 8-byte header and 200 commands of 8 bytes, the last post command fills bytes 2000 to
  // 2007. Its second byte, and every cell command after it, therefore lies past last_byte and is
  // still read.
  EXPECT_EQ(t->post_cmds[49].bytes[1], 0x02);
  EXPECT_EQ(t->cell_cmds[9].bytes[1], 0x03);
}

// The table record itself must exist, unlike for a chain that has no command table, where cmd_tbl
// is null.
TEST(ProgramChain, EmptyCommandTableHasNoLists) {
  Pgc p = Pgc::simple(1);
  p.has_cmd_tbl = true;
  ChainsDisc d;
  const pgc_t *pgc = read_chain(d, p);
  ASSERT_NE(pgc, nullptr);
  EXPECT_EQ(d.messages(), Texts{});
  ASSERT_NE(pgc->cmd_tbl, nullptr);
  EXPECT_EQ(pgc->cmd_tbl->pre_cmds, nullptr);
  EXPECT_EQ(pgc->cmd_tbl->post_cmds, nullptr);
  EXPECT_EQ(pgc->cmd_tbl->cell_cmds, nullptr);
}

// Each sub-table in turn points beyond the end of the file: the chain
// fails, its pointer holds no chain, and what was read before is released.
TEST(ProgramChain, SubTableBeyondTheFileFailsTheChainAndLeaksNothing) {
  for (int which = 0; which < 4; ++which) {
    Pgc p = Pgc::simple(2);
    p.has_cmd_tbl = true;
    p.pre_cmds.assign(2, {0x30});
    // An offset left unset is worked out by the builder; setting one overrides it, so each round
    // breaks a single sub-table and leaves the other three valid.
    std::optional<uint16_t> *offsets[] = {&p.cmd_tbl_offset, &p.program_map_offset,
                                          &p.cell_playback_offset, &p.cell_position_offset};
    *offsets[which] = 0xfff0; // the file is a few blocks long
    TitleSetTables t = with_chain(p);
    t.pgcit->srp.resize(2); // a second pointer sharing the same chain
    ChainsDisc d;
    ifo_info_t *ifo = d.open(t);
    ASSERT_NE(ifo, nullptr);
    // Counted after the file is opened, so that only what the PGCIT read allocates has to be
    // balanced by ifoFree_PGCIT.
    const int64_t live = zuru::testing::live_allocations();
    ASSERT_EQ(ifoRead_PGCIT(ifo), 1) << which;
    // Two pointers name the broken chain, yet the message must appear only once.
    EXPECT_EQ(d.messages(), Texts{"[1] Unable to read invalid PCG"}) << which;
    EXPECT_EQ(ifo->vts_pgcit->pgci_srp[0].pgc, nullptr);
    EXPECT_EQ(ifo->vts_pgcit->pgci_srp[1].pgc, nullptr);
    ifoFree_PGCIT(ifo);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
  }
}

TEST(ProgramChain, EachHolderReleasesOnceAndTheLastReleasesAll) {
  ChainsDisc d;
  const pgc_t *read = read_chain(d, Pgc::simple(2));
  ASSERT_NE(read, nullptr);
  pgc_t *first = d.ifo->vts_pgcit->pgci_srp[0].pgc;
  // Without this, closing the file would release the chain a second time through the table.
  d.ifo->vts_pgcit->pgci_srp[0].pgc = nullptr; // take the chain over
  const int64_t live = zuru::testing::live_allocations();
  // Set by hand to stand for two holders, `first` and `second`, of the same record.
  first->ref_count = 2;
  pgc_t *second = first;
  // Lowers the count to 1 and clears only the variable passed in, so `second` still points at a
  // live record.
  zuru::free_pgc(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
  EXPECT_EQ(second->ref_count, 1);
  zuru::free_pgc(&second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live - 4); // record, map, cells, positions
  pgc_t *none = nullptr;
  // Both a null chain and a null argument must be accepted and do nothing.
  zuru::free_pgc(&none);
  zuru::free_pgc(nullptr);
}

TEST(ProgramChain, AllocationFailuresReleaseEverything) {
  Pgc p = Pgc::simple(3);
  p.has_cmd_tbl = true;
  // All three command lists are filled so that each has an allocation of its own that can fail.
  p.pre_cmds.assign(2, {0x30});
  p.post_cmds.assign(1, {0x20});
  p.cell_cmds.assign(3, {0x10});
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_chain(p));
  ASSERT_NE(ifo, nullptr);
  // The byte position of the chain in the file: the table's sector times 2048 plus the chain's
  // start within the table. A default Pgcit gives the right start because with_chain keeps the
  // default single pointer.
  const uint64_t offset = uint64_t{ifo->vtsi_mat->vts_pgcit} * 2048 + Pgcit{}.chain_start(0);
  const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
    // Zeroed memory leaves the sub-table pointers null, so a record that was only partly read can
    // be released.
    auto *pgc = zuru::alloc_zeroed<pgc_t>();
    if (pgc == nullptr)
      return;
    // With a single holder, the free_pgc below is the last release and frees everything.
    pgc->ref_count = 1;
    // The result is ignored on purpose: the record stays with the caller whether the read succeeds
    // or fails, and is released the same way.
    zuru::read_pgc(ifo, pgc, offset);
    zuru::free_pgc(&pgc);
  });
  // At least eight are expected: the record, the command table, its three lists, the program map,
  // the cell playback table and the cell position table.
  EXPECT_GT(made, 7u);
}

} // namespace
