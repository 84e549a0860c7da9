// SPDX-License-Identifier: MIT
// Parental management table (PTL_MAIT) of the video manager IFO, at sector
// vmgi_mat->ptl_mait. Integers are big-endian; offsets are bytes from the
// start of the table.
//
//   header (PTL_MAIT_SIZE), followed directly by the country records
//   offset size                 field
//   0       2                   nr_of_countries
//   2       2                   nr_of_vtss
//   4       4                   last_byte        offset of the table's last byte
//   8       8*nr_of_countries   countries
//
//   country record (PTL_MAIT_COUNTRY_SIZE)
//   0       2                   country_code     two ASCII letters
//   2       2                   zero_1
//   4       2                   pf_ptl_mai_start_byte  offset of its level table
//   6       2                   zero_2
//
//   level table of a country, at table start + pf_ptl_mai_start_byte:
//   8 rows (parental levels 8 down to 1), each of V = nr_of_vtss + 1
//   16-bit masks; column 0 is the manager, column v title set v.
//
// In memory each country's table is turned around into one pf_level_t per
// column, entry k holding row 7 - k.
//
// Not checked: the country codes (any two bytes), whether nr_of_vtss
// matches the manager's number of title sets, and whether level tables
// overlap or are shared between countries. Every level table is taken only
// from bytes the file delivers; one that the file cannot hold fails the
// whole table.
//
// Countries often share one level table, and each country's copy is read
// anew: 65535 countries naming one table of 65536 columns would ask for
// 64 GiB from a file of one and a half megabytes. Real tables hold a few
// hundred kilobytes, so the level tables of one table are held up to the
// file's size or 64 MiB, whichever is larger; a country beyond that fails
// the table as one whose level table cannot be read.
#include <algorithm>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "blocks/disc_log.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_table.hpp"

namespace {

// A 16-bit reserved field back in file order, for its zero check's text.
struct Be16Bytes {
  uint8_t b[2];
  explicit Be16Bytes(uint16_t v) : b{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)} {}
};

// Reads each country's level table, at `base` (the table's start) plus
// its start byte. False when one cannot be read or memory runs out.
bool read_level_tables(ifo_info_t *ifo, ptl_mait_t *ptl_mait, uint64_t base) {
  const size_t nr_of_countries = ptl_mait->nr_of_countries;
  // V = nr_of_vtss + 1 columns of 8 rows: at most 65536 * 16 bytes.
  const size_t columns = static_cast<size_t>(ptl_mait->nr_of_vtss) + 1;
  const size_t words = PTL_MAIT_NUM_LEVELS * columns;
  uint64_t held = 0; // bytes of level tables read for the countries so far
  for (size_t i = 0; i < nr_of_countries; ++i) {
    ptl_mait_country_t *country = &ptl_mait->countries[i];
    if (!zuru::ifo::seek_to(ifo, base + country->pf_ptl_mai_start_byte)) {
      zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR,
                     "Unable to seek PTL_MAIT table at index %d.", static_cast<int>(i));
      return false;
    }
    held += words * 2;
    if (held > std::max(zuru::ifo::kTableCeiling, zuru::ifo::file_bytes(ifo))) {
      // A table read over and over: see the note on shared level tables.
      zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR,
                     "Unable to read PTL_MAIT table at index %d.", static_cast<int>(i));
      return false;
    }
    zuru::Owned<uint8_t> table(zuru::alloc_array<uint8_t>(words * 2));
    if (!table)
      return false;
    if (!zuru::ifo::read_bytes(ifo, table.get(), words * 2)) {
      zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR,
                     "Unable to read PTL_MAIT table at index %d.", static_cast<int>(i));
      return false;
    }
    pf_level_t *levels = zuru::alloc_array<pf_level_t>(columns);
    if (levels == nullptr)
      return false;
    country->pf_ptl_mai = levels;
    // Row r of the disc (level 8 - r) lands in entry 7 - r of each column.
    zuru::Cursor c(table.get(), words * 2);
    for (size_t r = 0; r < PTL_MAIT_NUM_LEVELS; ++r)
      for (size_t v = 0; v < columns; ++v)
        levels[v][PTL_MAIT_NUM_LEVELS - 1 - r] = c.be16();
  }
  return true;
}

} // namespace

extern "C" {

ZURU_API int ifoRead_PTL_MAIT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vmgi_mat == nullptr)
    return 0;
  if (ifo->vmgi_mat->ptl_mait == 0)
    return 1; // no parental management: the member is left as it is
  ifoFree_PTL_MAIT(ifo);

  const uint64_t base = static_cast<uint64_t>(ifo->vmgi_mat->ptl_mait) * DVD_BLOCK_LEN;
  zuru::ifo::TableRead<ptl_mait_t> read(ifo, &ifo->ptl_mait, ifoFree_PTL_MAIT);
  if (read.open(base) != zuru::ifo::Opened::ok)
    return 0;
  ptl_mait_t *ptl_mait = read.table();
  const zuru::ifo::TableHeader &header = read.header();
  ptl_mait->nr_of_countries = header.count;
  ptl_mait->nr_of_vtss = header.zero_1; // this table counts title sets there
  ptl_mait->last_byte = header.last_byte;

  CHECK_VALUE(ifo, ptl_mait->nr_of_countries != 0);
  CHECK_VALUE(ifo, ptl_mait->nr_of_countries < 100);
  CHECK_VALUE(ifo, ptl_mait->nr_of_vtss != 0);
  CHECK_VALUE(ifo, ptl_mait->nr_of_vtss < 100);
  CHECK_VALUE_TEXT(ifo,
                   static_cast<uint32_t>(ptl_mait->nr_of_countries) * PTL_MAIT_COUNTRY_SIZE <=
                       ptl_mait->last_byte + 1u - PTL_MAIT_SIZE,
                   "ptl_mait->nr_of_countries * PTL_MAIT_COUNTRY_SIZE <= ptl_mait->last_byte + 1 "
                   "- PTL_MAIT_SIZE");

  const size_t nr_of_countries = ptl_mait->nr_of_countries;
  ptl_mait->countries = zuru::alloc_array<ptl_mait_country_t>(nr_of_countries);
  if (ptl_mait->countries == nullptr)
    return 0;
  if (nr_of_countries == 0)
    return read.succeed(); // a table without countries

  for (size_t i = 0; i < nr_of_countries; ++i) {
    uint8_t raw[PTL_MAIT_COUNTRY_SIZE];
    if (!zuru::ifo::read_bytes(ifo, raw, sizeof raw)) {
      zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "Unable to read PTL_MAIT.");
      return 0;
    }
    zuru::Cursor c(raw, sizeof raw);
    ptl_mait_country_t *country = &ptl_mait->countries[i];
    country->country_code = c.be16();
    country->zero_1 = c.be16();
    country->pf_ptl_mai_start_byte = c.be16();
    country->zero_2 = c.be16();
  }

  for (size_t i = 0; i < nr_of_countries; ++i) {
    CHECK_ZERO_BYTES(ifo, Be16Bytes(ptl_mait->countries[i].zero_1).b, 2,
                     "ptl_mait->countries[i].zero_1");
    CHECK_ZERO_BYTES(ifo, Be16Bytes(ptl_mait->countries[i].zero_2).b, 2,
                     "ptl_mait->countries[i].zero_2");
    CHECK_VALUE(ifo, ptl_mait->countries[i].pf_ptl_mai_start_byte +
                             sizeof(pf_level_t) * (ptl_mait->nr_of_vtss + 1) <=
                         ptl_mait->last_byte + 1);
  }

  if (!read_level_tables(ifo, ptl_mait, base))
    return 0;
  return read.succeed();
}

ZURU_API void ifoFree_PTL_MAIT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->ptl_mait == nullptr)
    return;
  ptl_mait_t *p = ifo->ptl_mait;
  if (p->countries != nullptr)
    for (size_t i = 0; i < p->nr_of_countries; ++i)
      zuru::mem_free(p->countries[i].pf_ptl_mai);
  zuru::mem_free(p->countries);
  zuru::mem_free(p);
  ifo->ptl_mait = nullptr;
}

} // extern "C"
