// SPDX-License-Identifier: MIT
// The chain, search pointer and address tables of the real sample disc, as
// an image and as a directory tree, against the facts independent tools
// report for it; and ifoOpen's treatment of these tables as required or
// tolerated on damaged copies of the sample's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/disc_internal.hpp"
#include "ifo_read/chains_fixture.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/ifo_read.h"

namespace {

using zuru_chains_test::ChainsDisc;
using zuru_core_test::DiscPtr;
using zuru_core_test::IfoPtr;
using zuru_test::CaptureLog;
using zuru_test::InfoPair;

int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

// A time at 25 frames per second, in frames.
int frames(const dtime_t &t) {
  EXPECT_EQ(t.frame_u >> 6, 1) << "not 25 fps";
  return ((bcd(t.hour) * 60 + bcd(t.minute)) * 60 + bcd(t.second)) * 25 + bcd(t.frame_u & 0x3f);
}

class SampleChains : public testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    disc.reset(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path(GetParam()).c_str()));
    ASSERT_NE(disc, nullptr) << log.dump();
    log.clear();
  }
  CaptureLog log;
  DiscPtr disc;
};

TEST_P(SampleChains, ManagerHoldsOneTitleOfThreeParts) {
  IfoPtr vmg(ifoOpen(disc.get(), 0));
  ASSERT_NE(vmg, nullptr) << log.dump();
  const tt_srpt_t *tt = vmg->tt_srpt;
  ASSERT_NE(tt, nullptr);
  ASSERT_EQ(tt->nr_of_srpts, 1);
  EXPECT_EQ(tt->title[0].title_set_nr, 1);
  EXPECT_EQ(tt->title[0].vts_ttn, 1);
  EXPECT_EQ(tt->title[0].nr_of_ptts, 3);
  EXPECT_EQ(tt->title[0].nr_of_angles, 1);
  // One title-menu chain, and a first-play chain.
  ASSERT_NE(vmg->pgci_ut, nullptr);
  ASSERT_EQ(vmg->pgci_ut->nr_of_lus, 1);
  const pgcit_t *menus = vmg->pgci_ut->lu[0].pgcit;
  ASSERT_NE(menus, nullptr);
  ASSERT_EQ(menus->nr_of_pgci_srp, 1);
  EXPECT_EQ(menus->pgci_srp[0].entry_id & 0x0f, 2); // title menu
  EXPECT_NE(menus->pgci_srp[0].pgc, nullptr);
  EXPECT_NE(vmg->first_play_pgc, nullptr);
  ASSERT_NE(vmg->menu_c_adt, nullptr);
  ASSERT_NE(vmg->menu_vobu_admap, nullptr);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST_P(SampleChains, TitleSetChainMatchesTheFacts) {
  IfoPtr vts(ifoOpen(disc.get(), 1));
  ASSERT_NE(vts, nullptr) << log.dump();
  // Written by a real authoring tool: no check fires.
  EXPECT_TRUE(log.lines.empty()) << log.dump();

  // One title of three parts, each the start of one program.
  const vts_ptt_srpt_t *ptt = vts->vts_ptt_srpt;
  ASSERT_NE(ptt, nullptr);
  ASSERT_EQ(ptt->nr_of_srpts, 1);
  ASSERT_EQ(ptt->title[0].nr_of_ptts, 3);
  for (uint16_t j = 0; j < 3; ++j) {
    EXPECT_EQ(ptt->title[0].ptt[j].pgcn, 1);
    EXPECT_EQ(ptt->title[0].ptt[j].pgn, j + 1);
  }

  ASSERT_NE(vts->vts_pgcit, nullptr);
  ASSERT_EQ(vts->vts_pgcit->nr_of_pgci_srp, 1);
  const pgc_t *pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  ASSERT_NE(pgc, nullptr);
  EXPECT_EQ(pgc->nr_of_programs, 3);
  EXPECT_EQ(frames(pgc->playback_time), 5 * 25);
  ASSERT_NE(pgc->program_map, nullptr);
  ASSERT_NE(pgc->cell_playback, nullptr);
  ASSERT_NE(pgc->cell_position, nullptr);

  // Program start times are the summed playing times of the cells before
  // each program's entry cell: 0, 1.2 and 3.0 s.
  std::vector<int> starts;
  for (int p = 0; p < pgc->nr_of_programs; ++p) {
    int sum = 0;
    ASSERT_LE(pgc->program_map[p], pgc->nr_of_cells);
    for (int c = 0; c + 1 < pgc->program_map[p]; ++c)
      sum += frames(pgc->cell_playback[c].playback_time);
    starts.push_back(sum);
  }
  EXPECT_EQ(starts, (std::vector<int>{0, 30, 75}));
  int total = 0;
  for (int c = 0; c < pgc->nr_of_cells; ++c)
    total += frames(pgc->cell_playback[c].playback_time);
  EXPECT_EQ(total, 5 * 25);

  // Every cell lies inside the title's VOB file (1425408 bytes), and the
  // cell address table says the same of each cell as the chain does.
  const uint32_t vob_blocks = 1425408 / 2048;
  const c_adt_t *adt = vts->vts_c_adt;
  ASSERT_NE(adt, nullptr);
  const size_t nr_of_cells = (adt->last_byte + 1 - 8) / 12;
  EXPECT_EQ(nr_of_cells, pgc->nr_of_cells);
  for (int c = 0; c < pgc->nr_of_cells; ++c) {
    const cell_playback_t &cell = pgc->cell_playback[c];
    EXPECT_LE(cell.first_sector, cell.last_vobu_start_sector);
    EXPECT_LE(cell.last_vobu_start_sector, cell.last_sector);
    EXPECT_LT(cell.last_sector, vob_blocks);
    bool found = false;
    for (size_t k = 0; k < nr_of_cells; ++k) {
      const cell_adr_t &a = adt->cell_adr_table[k];
      if (a.vob_id != pgc->cell_position[c].vob_id || a.cell_id != pgc->cell_position[c].cell_id)
        continue;
      found = true;
      EXPECT_EQ(a.start_sector, cell.first_sector) << c;
      EXPECT_EQ(a.last_sector, cell.last_sector) << c;
    }
    EXPECT_TRUE(found) << "cell " << c << " has no address entry";
  }

  // Every VOBU starts inside the VOB file, in ascending order.
  const vobu_admap_t *map = vts->vts_vobu_admap;
  ASSERT_NE(map, nullptr);
  const size_t nr_of_vobus = (map->last_byte + 1 - 4) / 4;
  ASSERT_GT(nr_of_vobus, 0u);
  EXPECT_EQ(map->vobu_first_sectors[0], 0u);
  for (size_t k = 0; k < nr_of_vobus; ++k) {
    EXPECT_LT(map->vobu_first_sectors[k], vob_blocks);
    if (k > 0) {
      EXPECT_LT(map->vobu_first_sectors[k - 1], map->vobu_first_sectors[k]);
    }
  }
  // No menus in this title set.
  EXPECT_EQ(vts->pgci_ut, nullptr);
  EXPECT_EQ(vts->menu_c_adt, nullptr);
  EXPECT_EQ(vts->menu_vobu_admap, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ImageAndTree, SampleChains, testing::Values("sample.iso", "sample"),
                         [](const auto &p) {
                           return std::string(p.index == 0 ? "image" : "tree");
                         });

// ---- ifoOpen: required and tolerated tables --------------------------------------

std::vector<uint8_t> sample_file(int title) {
  return zuru_test::read_file(
      zuru_test::sample_path("sample/VIDEO_TS/" + zuru_test::info_file_name(title, false)));
}

uint32_t be32_at(const std::vector<uint8_t> &f, size_t at) {
  return uint32_t{f[at]} << 24 | uint32_t{f[at + 1]} << 16 | uint32_t{f[at + 2]} << 8 | f[at + 3];
}

// Overwrites bytes of the table at the sector named by the management
// table's field at `field`.
std::vector<uint8_t> spoil_table(std::vector<uint8_t> f, size_t field, size_t at,
                                 const std::vector<uint8_t> &bytes) {
  const size_t start = size_t{be32_at(f, field)} * 2048 + at;
  for (size_t i = 0; i < bytes.size(); ++i)
    f[start + i] = bytes[i];
  return f;
}

// A last_byte that cannot even cover the table's header.
const std::vector<uint8_t> kShortTable{0, 0, 0, 3};

struct Spoil {
  int title;
  size_t field; // offset of the table's sector field in the management table
  size_t at;
  std::vector<uint8_t> bytes;
  bool fatal;
  const char *member;
};

TEST(IfoOpenChains, RequiredTablesInvalidateTheFileAndToleratedOnesDoNot) {
  const Spoil spoils[] = {
      {0, 0xc4, 4, kShortTable, true, "tt_srpt"},
      {0, 0xc8, 0, {0, 0}, false, "pgci_ut"}, // no language units
      {0, 0xd8, 4, kShortTable, false, "menu_c_adt"},
      {0, 0xdc, 0, {0, 0, 0, 2}, false, "menu_vobu_admap"},
      {1, 0xc8, 4, kShortTable, true, "vts_ptt_srpt"},
      {1, 0xcc, 0, {0x40, 0}, true, "vts_pgcit"}, // pointers past the file
      {1, 0xe0, 4, kShortTable, true, "vts_c_adt"},
      {1, 0xe4, 0, {0, 0, 0, 2}, true, "vts_vobu_admap"},
  };
  for (const Spoil &s : spoils) {
    ChainsDisc d;
    const std::vector<uint8_t> good = sample_file(s.title);
    d.put(s.title, InfoPair(spoil_table(good, s.field, s.at, s.bytes), good));
    d.open();
    IfoPtr ifo(ifoOpen(d.disc.get(), s.title));
    ASSERT_NE(ifo, nullptr) << s.member;
    const std::string invalid = "Invalid IFO for title " + std::to_string(s.title) + " (" +
                                zuru_test::info_file_name(s.title, false) + ").";
    // A required table sends the open to the backup, which is whole; a
    // tolerated one only leaves its member null.
    EXPECT_EQ(d.log.has(invalid, DVD_LOGGER_LEVEL_WARN), s.fatal) << s.member << "\n"
                                                                  << d.log.dump();
    EXPECT_EQ(zuru::backup_first(d.disc.get(), s.title), s.fatal) << s.member;
    if (!s.fatal) {
      const void *member = s.field == 0xc8   ? static_cast<const void *>(ifo->pgci_ut)
                           : s.field == 0xd8 ? static_cast<const void *>(ifo->menu_c_adt)
                                             : static_cast<const void *>(ifo->menu_vobu_admap);
      EXPECT_EQ(member, nullptr) << s.member;
      EXPECT_NE(ifo->tt_srpt, nullptr);
    }
  }
}

TEST(IfoOpenChains, BothCopiesWithoutTheirTitleMapFailCleanly) {
  ChainsDisc d;
  const std::vector<uint8_t> bad = spoil_table(sample_file(1), 0xe4, 0, {0, 0, 0, 2});
  d.put(1, InfoPair(bad, bad));
  d.open();
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(ifoOpen(d.disc.get(), 1), nullptr);
  EXPECT_EQ(d.log.count("Invalid IFO for title 1"), 2u) << d.log.dump();
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

} // namespace
