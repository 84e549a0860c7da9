// SPDX-License-Identifier: MIT
// Cell address tables and VOBU address maps, menu and title: entry counts
// from last_byte, the cut of nr_of_vobs, their checks and failures, large
// maps read in pieces, and refusing lengths the file cannot hold.
#include <gtest/gtest.h>

#include "base/alloc.hpp"

#include <optional>
#include <string>
#include <vector>

#include "ifo_read/chains_fixture.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "support/alloc_sweep.hpp"
#include "support/memory_stream.hpp"
#include "support/udf_image.hpp"

namespace {

using zuru_chains_test::allocations_of;
using zuru_chains_test::ChainsDisc;
using zuru_chains_test::Texts;
using zuru_core_test::DiscPtr;
using zuru_core_test::IfoPtr;
using zuru_test::Bytes;
using zuru_test::CAdt;
using zuru_test::CellAdr;
using zuru_test::ManagerTables;
using zuru_test::TitleSetTables;
using zuru_test::VobuAdmap;

TitleSetTables with_cells(const CAdt &c) {
  TitleSetTables t;
  t.c_adt = c;
  return t;
}

TitleSetTables with_map(const VobuAdmap &m) {
  TitleSetTables t;
  t.vobu_admap = m;
  return t;
}

size_t entries(const c_adt_t *c) { return (c->last_byte + 1 - 8) / 12; }
size_t entries(const vobu_admap_t *m) { return (m->last_byte + 1 - 4) / 4; }

// ---- Cell address tables ------------------------------------------------

TEST(CellAddresses, EntriesAreDecoded) {
  CAdt c;
  c.nr_of_vobs = 2;
  c.cells = {{1, 1, 0, 0, 0xcc}, {1, 2, 0, 0xcd, 0x187}, {2, 1, 0, 0x188, 0x12345678}};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_cells(c));
  ASSERT_EQ(ifoRead_TITLE_C_ADT(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{});
  const c_adt_t *r = ifo->vts_c_adt;
  EXPECT_EQ(r->nr_of_vobs, 2);
  ASSERT_EQ(entries(r), 3u);
  EXPECT_EQ(r->cell_adr_table[2].vob_id, 2);
  EXPECT_EQ(r->cell_adr_table[2].cell_id, 1);
  EXPECT_EQ(r->cell_adr_table[2].start_sector, 0x188u);
  EXPECT_EQ(r->cell_adr_table[2].last_sector, 0x12345678u);
  ifoFree_TITLE_C_ADT(ifo);
  EXPECT_EQ(ifo->vts_c_adt, nullptr);
}

struct CAdtCase {
  const char *name;
  void (*mutate)(CAdt &);
  int result;
  int nr_of_vobs; // after the read
  Texts messages;
};
void PrintTo(const CAdtCase &c, std::ostream *os) { *os << c.name; }

const CAdtCase kCAdtCases[] = {
    {"no cells",
     [](CAdt &c) {
       c.cells.clear();
       c.nr_of_vobs = 0;
     },
     1,
     0,
     {}},
    {"last_byte inside the header", [](CAdt &c) { c.last_byte = 6; }, 0, 0, {}},
    {"last_byte 0xFFFFFFFF", [](CAdt &c) { c.last_byte = 0xffffffff; }, 0, 0, {}},
    {"beyond the file", [](CAdt &c) { c.last_byte = 7 + 12 * 0x01000000; }, 0, 0, {}},
    {"fewer cells than VOBs",
     [](CAdt &c) {
       c.nr_of_vobs = 5;
       c.cells = {CellAdr{1, 1, 0, 0, 1}, CellAdr{2, 1, 0, 2, 3}, CellAdr{4, 1, 0, 4, 5}};
     },
     1,
     3,
     {"[2] C_ADT nr_of_vobs > available info entries",
      "c_adt->cell_adr_table[i].vob_id <= c_adt->nr_of_vobs"}},
    {"a partial last entry",
     [](CAdt &c) {
       c.nr_of_vobs = 2;
       c.cells = {CellAdr{1, 1, 0, 0, 1}, CellAdr{2, 1, 0, 2, 3}};
       c.trailing = {0, 0, 0, 0, 0, 0};
     },
     1,
     2,
     {"info_length % sizeof(cell_adr_t) == 0"}},
    {"bad entry fields",
     [](CAdt &c) {
       c.zero_1 = 0x0102;
       c.cells = {CellAdr{0, 0, 0x11, 5, 5}};
     },
     1,
     1,
     {"c_adt->zero_1 : 0x0102", "c_adt->cell_adr_table[i].zero_1 : 0x11",
      "c_adt->cell_adr_table[i].vob_id > 0", "c_adt->cell_adr_table[i].cell_id > 0",
      "c_adt->cell_adr_table[i].start_sector < c_adt->cell_adr_table[i].last_sector"}},
};

class CAdtCases : public testing::TestWithParam<CAdtCase> {};

TEST_P(CAdtCases, ReadAsTheTableSays) {
  const CAdtCase &c = GetParam();
  CAdt table;
  c.mutate(table);
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_cells(table));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(ifoRead_TITLE_C_ADT(ifo), c.result);
  EXPECT_EQ(d.messages(), c.messages) << d.log.dump();
  if (c.result == 1) {
    ASSERT_NE(ifo->vts_c_adt, nullptr);
    EXPECT_NE(ifo->vts_c_adt->cell_adr_table, nullptr);
    EXPECT_EQ(ifo->vts_c_adt->nr_of_vobs, c.nr_of_vobs);
    EXPECT_EQ(entries(ifo->vts_c_adt), table.cells.size());
  } else {
    EXPECT_EQ(ifo->vts_c_adt, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CAdtCases, testing::ValuesIn(kCAdtCases),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

TEST(CellAddresses, LengthBeyondTheFileIsRefusedBeforeAllocating) {
  auto allocations = [](uint32_t last_byte) {
    CAdt c;
    c.last_byte = last_byte;
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_cells(c));
    return allocations_of([&] { EXPECT_EQ(ifoRead_TITLE_C_ADT(ifo), 0); });
  };
  const uint64_t header_only = allocations(6);
  EXPECT_EQ(allocations(0xfffffff0), header_only);
  EXPECT_EQ(allocations(0x00100007), header_only);
}

// An IFO read from the image (too large for a whole-file copy) whose
// recorded size ends inside its title cell table: the table's bytes past
// that size are read from the image like any other, the size growing with
// the file layer's notice. A damaged length there is still refused before
// it is allocated.
TEST(CellAddresses, TablePastTheRecordedSizeOfAnImageFileIsRead) {
  TitleSetTables t = with_cells(CAdt{});
  t.c_adt->nr_of_vobs = 1;
  t.c_adt->cells.assign(400, CellAdr{1, 1, 0, 0, 1}); // 3 blocks
  t.menu_vobu_admap = VobuAdmap{};
  t.menu_vobu_admap->sectors.assign(40000, 7); // before the cells: the file is 170 KiB
  const zuru_test::IfoCanvas file = t.file();
  const uint32_t cells_at = zuru_chains_test::sector_field(file, 0xe0); // vts_c_adt
  {
    zuru_chains_test::ShortRecordedImage img(file, cells_at + 1);
    ASSERT_EQ(ifoRead_TITLE_C_ADT(img.ifo.get()), 1) << img.stream.log.dump();
    ASSERT_EQ(entries(img.ifo->vts_c_adt), 400u);
    EXPECT_EQ(img.ifo->vts_c_adt->cell_adr_table[399].last_sector, 1u);
    EXPECT_TRUE(
        img.stream.log.has("Ignored size of file indicated in UDF.", DVD_LOGGER_LEVEL_INFO));
  }
  {
    t.c_adt->last_byte = 0xfffffff0;
    zuru_chains_test::ShortRecordedImage img(t.file(), cells_at + 1);
    const uint64_t made = allocations_of([&] { EXPECT_EQ(ifoRead_TITLE_C_ADT(img.ifo.get()), 0); });
    EXPECT_LE(made, 3u); // the record, the header's read buffer
  }
}

// The same ceiling for a cell table read past an image file's recorded
// size: 64 MiB of entries are asked for, a table one entry longer is
// refused before any buffer is sized by it.
TEST(CellAddresses, LengthPastTheRecordedSizeStopsAtTheCeiling) {
  constexpr uint32_t kCeiling = 64u << 20; // a multiple of the 12-byte entry
  struct Case {
    uint32_t length; // of the entries
    bool asked;
  } cases[] = {{kCeiling - kCeiling % 12 + 12, false}, {kCeiling - kCeiling % 12, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    TitleSetTables t = with_cells(CAdt{});
    t.menu_vobu_admap = VobuAdmap{};
    t.menu_vobu_admap->sectors.assign(40000, 7); // the file is 170 KiB: no whole-file copy
    t.c_adt->last_byte = c.length + 7;
    const zuru_test::IfoCanvas file = t.file();
    const uint32_t cells_at = zuru_chains_test::sector_field(file, 0xe0); // vts_c_adt
    zuru_chains_test::ShortRecordedImage img(file, cells_at + 1);
    zuru::testing::reset_largest_request();
    EXPECT_EQ(ifoRead_TITLE_C_ADT(img.ifo.get()), 0);
    EXPECT_EQ(zuru::testing::largest_request() >= c.length, c.asked)
        << zuru::testing::largest_request();
  }
}

// A file entry may record a size far beyond the image (here 16 MiB on an
// image of a few hundred KiB). A length inside that size but beyond what
// the medium holds from the file's start is refused before it sizes a
// buffer once the medium's size is known; on a stream of unknown size it
// is asked for, and the read fails.
TEST(CellAddresses, LengthBeyondTheMediumIsRefusedInsideTheRecordedSize) {
  constexpr uint32_t kLength = 8u << 20; // of the entries: a multiple of 12
  for (bool sized : {true, false}) {
    SCOPED_TRACE(sized ? "stream told its size" : "stream of unknown size");
    TitleSetTables t = with_cells(CAdt{});
    t.c_adt->last_byte = kLength - kLength % 12 + 7;
    zuru_chains_test::ShortRecordedImage img(t.file(), 8192);
    if (sized) {
      ASSERT_EQ(zurudovoru_set_stream_size(img.disc.get(), img.stream.image.size()), 0);
    }
    zuru::testing::reset_largest_request();
    EXPECT_EQ(ifoRead_TITLE_C_ADT(img.ifo.get()), 0);
    EXPECT_EQ(zuru::testing::largest_request() >= kLength - kLength % 12, !sized)
        << zuru::testing::largest_request();
  }
}

TEST(CellAddresses, MenuAndTitleTablesComeFromTheirSectors) {
  {
    // A manager: the menu table from vmgm_c_adt; no title table.
    ManagerTables m;
    m.menu_c_adt = CAdt{};
    m.menu_c_adt->cells[0].last_sector = 77;
    ChainsDisc d;
    ifo_info_t *ifo = d.open(m);
    ASSERT_EQ(ifoRead_C_ADT(ifo), 1);
    EXPECT_EQ(ifo->menu_c_adt->cell_adr_table[0].last_sector, 77u);
    EXPECT_EQ(ifoRead_TITLE_C_ADT(ifo), 0);
    EXPECT_EQ(ifo->vts_c_adt, nullptr);
    ifoFree_C_ADT(ifo);
    EXPECT_EQ(ifo->menu_c_adt, nullptr);
  }
  {
    ChainsDisc d; // without menu cells: success, nothing read
    ifo_info_t *ifo = d.open(ManagerTables{});
    EXPECT_EQ(ifoRead_C_ADT(ifo), 1);
    EXPECT_EQ(ifo->menu_c_adt, nullptr);
  }
  {
    // A title set with both tables.
    TitleSetTables t;
    t.menu_c_adt = CAdt{};
    t.menu_c_adt->cells[0].last_sector = 99;
    ChainsDisc d;
    ifo_info_t *ifo = d.open(t);
    ASSERT_EQ(ifoRead_C_ADT(ifo), 1);
    ASSERT_EQ(ifoRead_TITLE_C_ADT(ifo), 1);
    EXPECT_EQ(ifo->menu_c_adt->cell_adr_table[0].last_sector, 99u);
    EXPECT_EQ(ifo->vts_c_adt->cell_adr_table[0].last_sector, 1u);
  }
  ifo_info_t bare{};
  EXPECT_EQ(ifoRead_C_ADT(&bare), 0);
  EXPECT_EQ(ifoRead_C_ADT(nullptr), 0);
  EXPECT_EQ(ifoRead_TITLE_C_ADT(nullptr), 0);
  ifoFree_C_ADT(nullptr);
  ifoFree_TITLE_C_ADT(nullptr);
}

// ---- VOBU address maps ------------------------------------------------------

struct MapCase {
  const char *name;
  VobuAdmap map;
  int result;
  std::vector<uint32_t> sectors;
  Texts messages;
};
void PrintTo(const MapCase &c, std::ostream *os) { *os << c.name; }

VobuAdmap map_of(std::vector<uint32_t> sectors, Bytes trailing = {},
                 std::optional<uint32_t> last = {}) {
  VobuAdmap m;
  m.sectors = std::move(sectors);
  m.trailing = std::move(trailing);
  m.last_byte = last;
  return m;
}

const MapCase kMapCases[] = {
    {"three VOBUs", map_of({0, 0x8d, 0x12345678}), 1, {0, 0x8d, 0x12345678}, {}},
    {"no VOBUs", map_of({}), 1, {}, {}},
    {"a partial last entry",
     map_of({7}, {1, 2, 3}),
     1,
     {7},
     {"info_length % sizeof(uint32_t) == 0"}},
    {"last_byte below 3", map_of({}, {}, 2), 0, {}, {"info_length % sizeof(uint32_t) == 0"}},
    {"beyond the file", map_of({1}, {}, 0x0fffffff), 0, {}, {}},
    {"beyond a byte position", map_of({1}, {}, 0xfffffff3), 0, {}, {}},
};

class MapCases : public testing::TestWithParam<MapCase> {};

TEST_P(MapCases, ReadAsTheMapSays) {
  const MapCase &c = GetParam();
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_map(c.map));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(ifoRead_TITLE_VOBU_ADMAP(ifo), c.result);
  EXPECT_EQ(d.messages(), c.messages) << d.log.dump();
  if (c.result == 1) {
    ASSERT_NE(ifo->vts_vobu_admap, nullptr);
    ASSERT_NE(ifo->vts_vobu_admap->vobu_first_sectors, nullptr);
    const vobu_admap_t *m = ifo->vts_vobu_admap;
    EXPECT_EQ(std::vector<uint32_t>(m->vobu_first_sectors, m->vobu_first_sectors + entries(m)),
              c.sectors);
    ifoFree_TITLE_VOBU_ADMAP(ifo);
    EXPECT_EQ(ifo->vts_vobu_admap, nullptr);
  } else {
    EXPECT_EQ(ifo->vts_vobu_admap, nullptr);
  }
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapCases, testing::ValuesIn(kMapCases),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

// A map of 100001 entries and two stray bytes spans several read pieces;
// every entry arrives, in order, and the stray bytes are not taken for one.
TEST(VobuMap, LargeMapIsReadWhole) {
  std::vector<uint32_t> sectors;
  for (uint32_t i = 0; i <= 100000; ++i)
    sectors.push_back(i * 3 + 1);
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_map(map_of(sectors, {0xaa, 0xbb})));
  ASSERT_EQ(ifoRead_TITLE_VOBU_ADMAP(ifo), 1);
  const vobu_admap_t *m = ifo->vts_vobu_admap;
  ASSERT_EQ(entries(m), sectors.size());
  EXPECT_EQ(std::vector<uint32_t>(m->vobu_first_sectors, m->vobu_first_sectors + entries(m)),
            sectors);
}

// A map that no byte position can reach, or longer than any disc's map can
// be (64 MiB of entries), is refused before any buffer for its data is
// asked for; one that only the file's end cuts short is read in pieces, so
// its declared length never decides an allocation (the case "beyond the
// file" above).
TEST(VobuMap, LengthBeyondABytePositionIsRefusedBeforeAllocating) {
  auto allocations = [](uint32_t last_byte) {
    ChainsDisc d;
    ifo_info_t *ifo = d.open(with_map(map_of({1, 2, 3}, {}, last_byte)));
    return allocations_of([&] { EXPECT_EQ(ifoRead_TITLE_VOBU_ADMAP(ifo), 0); });
  };
  EXPECT_EQ(allocations(0xfffffff3), allocations(2));
  EXPECT_EQ(allocations((64u << 20) + 4), allocations(2));
  EXPECT_GT(allocations((64u << 20) + 3),
            allocations(2)); // the longest map: read until the file ends
}

// Some discs record their IFO's size short of the VOBU map, the last table.
// On an image the map is still reached (the forced seek raises the known
// size and drops the whole-file copy), and a map longer than the whole
// recorded file is read in full. A size recorded exactly up to the map's
// first sector is the usual case: forcing the size to that sector alone
// would change nothing and leave the map unreadable, so there the size is
// forced one block further at once. A map recorded beyond the size is
// forced to its sector, and the read of its header raises the size once
// more: a small map gives the info message twice.
TEST(VobuMap, MapBeyondTheRecordedSizeOfAnImageFileIsRead) {
  std::vector<uint32_t> large;
  for (uint32_t i = 0; i < 40000; ++i)
    large.push_back(i * 2);
  struct Case {
    std::vector<uint32_t> sectors;
    uint32_t short_by;   // blocks the recorded size stops before the map
    size_t ignored_size; // info messages, or 0 to leave them uncounted
  };
  const Case cases[] = {{large, 0, 0}, {large, 1, 0}, {{3, 9, 27}, 0, 1}, {{3, 9, 27}, 1, 2}};
  for (const Case &c : cases) {
    TitleSetTables t = with_map(map_of(c.sectors));
    const zuru_test::IfoCanvas file = t.file();
    const uint32_t map_sector = uint32_t{file.data[0xe4]} << 24 | uint32_t{file.data[0xe5]} << 16 |
                                uint32_t{file.data[0xe6]} << 8 | file.data[0xe7]; // vts_vobu_admap
    const uint32_t recorded = map_sector - c.short_by;
    zuru_test::UdfImage img;
    img.add_file("/VIDEO_TS/VTS_01_0.IFO", file.data);
    std::vector<uint8_t> image = img.build();
    // The file's size is its allocation descriptor's extent length (the
    // first descriptor, at byte 176 of the file entry).
    zuru_test::UdfImage::put_le32(image, img.entry_offset("/VIDEO_TS/VTS_01_0.IFO") + 176,
                                  recorded * 2048);
    zuru_test::MemoryStream stream(std::move(image));
    DiscPtr disc(DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
    ASSERT_NE(disc, nullptr) << stream.log.dump();
    IfoPtr ifo(ifoOpenVTSI(disc.get(), 1));
    ASSERT_NE(ifo, nullptr) << stream.log.dump();
    ASSERT_EQ(DVDFileSize(ifo->file), static_cast<int32_t>(recorded));
    stream.log.clear();
    ASSERT_EQ(ifoRead_TITLE_VOBU_ADMAP(ifo.get()), 1) << recorded << "\n" << stream.log.dump();
    const vobu_admap_t *m = ifo->vts_vobu_admap;
    ASSERT_EQ(entries(m), c.sectors.size());
    EXPECT_EQ(std::vector<uint32_t>(m->vobu_first_sectors, m->vobu_first_sectors + entries(m)),
              c.sectors);
    EXPECT_TRUE(stream.log.has("Ignored size of file indicated in UDF.", DVD_LOGGER_LEVEL_INFO))
        << stream.log.dump();
    if (c.ignored_size != 0) {
      EXPECT_EQ(stream.log.count("Ignored size of file indicated in UDF."), c.ignored_size)
          << c.short_by << "\n"
          << stream.log.dump();
      EXPECT_EQ(DVDFileSize(ifo->file), static_cast<int32_t>(map_sector + 1));
    }
  }
}

TEST(VobuMap, MenuAndTitleMapsComeFromTheirSectors) {
  {
    ManagerTables m;
    m.menu_vobu_admap = map_of({5, 6});
    ChainsDisc d;
    ifo_info_t *ifo = d.open(m);
    ASSERT_EQ(ifoRead_VOBU_ADMAP(ifo), 1);
    EXPECT_EQ(ifo->menu_vobu_admap->vobu_first_sectors[1], 6u);
    EXPECT_EQ(ifoRead_TITLE_VOBU_ADMAP(ifo), 0);
    ifoFree_VOBU_ADMAP(ifo);
    EXPECT_EQ(ifo->menu_vobu_admap, nullptr);
  }
  {
    ChainsDisc d;
    ifo_info_t *ifo = d.open(TitleSetTables{});
    EXPECT_EQ(ifoRead_VOBU_ADMAP(ifo), 1); // no menus
    EXPECT_EQ(ifo->menu_vobu_admap, nullptr);
  }
  ifo_info_t bare{};
  EXPECT_EQ(ifoRead_VOBU_ADMAP(&bare), 0);
  EXPECT_EQ(ifoRead_VOBU_ADMAP(nullptr), 0);
  EXPECT_EQ(ifoRead_TITLE_VOBU_ADMAP(nullptr), 0);
  ifoFree_VOBU_ADMAP(nullptr);
  ifoFree_TITLE_VOBU_ADMAP(nullptr);
}

TEST(CellsAndMaps, AllocationFailuresReleaseEverything) {
  std::vector<uint32_t> sectors(40000, 9); // two read pieces
  TitleSetTables t = with_map(map_of(sectors));
  t.c_adt->cells.assign(3, CellAdr{});
  ChainsDisc d;
  ifo_info_t *ifo = d.open(t);
  ASSERT_NE(ifo, nullptr);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    ifoRead_TITLE_C_ADT(ifo);
    ifoRead_TITLE_VOBU_ADMAP(ifo);
    ifoFree_TITLE_C_ADT(ifo);
    ifoFree_TITLE_VOBU_ADMAP(ifo);
  });
}

} // namespace
