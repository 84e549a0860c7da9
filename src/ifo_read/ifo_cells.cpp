// SPDX-License-Identifier: MIT
// Cell address tables (C_ADT) and VOBU address maps (VOBU_ADMAP). Each IFO
// has a menu pair (sectors vmgi_mat->vmgm_c_adt / vmgm_vobu_admap of the
// manager, vtsi_mat->vtsm_c_adt / vtsm_vobu_admap of a title set) and a
// title set also a title pair (vtsi_mat->vts_c_adt / vts_vobu_admap).
// Integers are big-endian; offsets are bytes from the table's start.
//
//   C_ADT
//   offset size  field
//   0       2    nr_of_vobs         VOBs in the VOB set
//   2       2    zero_1
//   4       4    last_byte          offset of the table's last byte
//   8      12*n  cell entries, as many as fit before last_byte:
//                0  2  vob_id       1 to nr_of_vobs
//                2  1  cell_id      from 1
//                3  1  zero_1
//                4  4  start_sector
//                8  4  last_sector
//
//   VOBU_ADMAP
//   0       4    last_byte
//   4       4*n  first sector of each VOBU, as many as fit before last_byte
//
// The number of entries is not stored on disc nor in the records: every
// consumer derives it from last_byte. The entries are read into a raw
// buffer and decoded into arrays of exactly that many records; the bytes of
// a final partial entry are read but not kept. A C_ADT whose last_byte puts
// it beyond what the file can deliver fails before anything is allocated
// for it. The VOBU
// map is the one table reached with a forced seek (some discs record their
// IFO short of it), so the file's recorded size cannot bound it: it is read
// in pieces and its array grows only with the bytes actually delivered.
//
// Checks only report. Not checked: that the cells' sectors lie inside the
// VOB set, that cells are in VOB/cell order, and that the VOBU sectors
// ascend: those need the VOB files, which a player reads anyway.
#include <climits>
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "blocks/disc_log.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_records.hpp"
#include "ifo_read/ifo_table.hpp"

namespace zuru {

namespace {

// A cell entry of the C_ADT (CELL_ADR_SIZE bytes).
constexpr size_t kCellVobId = 0;
constexpr size_t kCellId = 2;
constexpr size_t kCellZero1 = 3;
constexpr size_t kCellStartSector = 4;
constexpr size_t kCellLastSector = 8;
static_assert(kCellLastSector + 4 == CELL_ADR_SIZE, "the last sector ends the entry");

// The VOBU map is read this many bytes at a time (a multiple of 4, so only
// the last piece can end inside an entry).
constexpr size_t kMapPiece = size_t{64} * 1024;

// A DVD holds fewer than 4.2 million sectors and a VOBU takes at least one,
// so no real map needs 17 MiB; the ceiling is four times that.
constexpr uint64_t kMaxMapBytes = ifo::kTableCeiling;

} // namespace

int read_c_adt(ifo_info_t *ifo, c_adt_t *c_adt, uint32_t sector) {
  const uint64_t start = uint64_t{sector} * DVD_BLOCK_LEN;
  ifo::TableHeader header;
  if (!ifo::seek_to(ifo, start) || !ifo::read_table_header(ifo, header))
    return 0;
  c_adt->nr_of_vobs = header.count;
  c_adt->zero_1 = header.zero_1;
  c_adt->last_byte = header.last_byte;

  // In 32 bits, as the field is: 0xFFFFFFFF counts as a table of 0 bytes.
  if (static_cast<uint32_t>(c_adt->last_byte + 1) < C_ADT_SIZE)
    return 0;
  const size_t info_length = c_adt->last_byte + 1 - C_ADT_SIZE;
  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "c_adt->zero_1");
  CHECK_VALUE_TEXT(ifo, info_length % CELL_ADR_SIZE == 0, "info_length % sizeof(cell_adr_t) == 0");

  const size_t n = info_length / CELL_ADR_SIZE;
  if (n < c_adt->nr_of_vobs) {
    log_disc(ifo->disc, DVD_LOGGER_LEVEL_WARN, "C_ADT nr_of_vobs > available info entries");
    c_adt->nr_of_vobs = static_cast<uint16_t>(n);
  }
  // A table the file cannot deliver could not be read anyway. A file read
  // from an image without a whole-file copy is read past its recorded size
  // (which then grows, with the file layer's notice), as discs that record
  // their IFO short need: there a ceiling far above any real table bounds
  // the length instead.
  if (!ifo::fits_in_file(ifo, start + C_ADT_SIZE, info_length))
    return 0;

  c_adt->cell_adr_table = alloc_array<cell_adr_t>(n);
  if (c_adt->cell_adr_table == nullptr)
    return 0;
  if (info_length == 0)
    return 1; // a table without cells
  Owned<uint8_t> raw(static_cast<uint8_t *>(mem_alloc(info_length)));
  if (!raw || !ifo::read_bytes(ifo, raw.get(), info_length)) {
    mem_free(c_adt->cell_adr_table);
    c_adt->cell_adr_table = nullptr;
    return 0;
  }
  // One bounds check for the whole run of entries, then straight decoding.
  Cursor c(raw.get(), info_length);
  const uint8_t *p = c.span(n * CELL_ADR_SIZE);
  for (size_t i = 0; p != nullptr && i < n; ++i, p += CELL_ADR_SIZE) {
    cell_adr_t &cell = c_adt->cell_adr_table[i];
    cell.vob_id = static_cast<uint16_t>(p[kCellVobId] << 8 | p[kCellVobId + 1]);
    cell.cell_id = p[kCellId];
    cell.zero_1 = p[kCellZero1];
    cell.start_sector = ifo::load_be32(p + kCellStartSector);
    cell.last_sector = ifo::load_be32(p + kCellLastSector);
    CHECK_ZERO_BYTES(ifo, &c_adt->cell_adr_table[i].zero_1, 1, "c_adt->cell_adr_table[i].zero_1");
    CHECK_VALUE(ifo, c_adt->cell_adr_table[i].vob_id > 0);
    CHECK_VALUE(ifo, c_adt->cell_adr_table[i].vob_id <= c_adt->nr_of_vobs);
    CHECK_VALUE(ifo, c_adt->cell_adr_table[i].cell_id > 0);
    CHECK_VALUE(ifo, c_adt->cell_adr_table[i].start_sector < c_adt->cell_adr_table[i].last_sector);
  }
  return 1;
}

namespace {

// Reads the map's `info_length` bytes of entries (more than 0) from the
// file's position, piece by piece, so that the array never outgrows the
// entries already read. Null when a read or an allocation fails.
uint32_t *read_map_entries(ifo_info_t *ifo, uint32_t info_length) {
  const size_t n = info_length / 4;
  Owned<uint8_t> piece(
      static_cast<uint8_t *>(mem_alloc(info_length < kMapPiece ? info_length : kMapPiece)));
  if (!piece)
    return nullptr;
  uint32_t *sectors = nullptr;
  size_t capacity = 0;
  size_t done = 0; // bytes read so far, a multiple of 4 until the last piece
  while (done < info_length) {
    const size_t want = info_length - done < kMapPiece ? info_length - done : kMapPiece;
    if (!ifo::read_bytes(ifo, piece.get(), want)) {
      mem_free(sectors);
      return nullptr;
    }
    const size_t have = (done + want) / 4; // entries complete after this piece
    if (have > capacity || sectors == nullptr) {
      size_t grown = capacity * 2 > have ? capacity * 2 : have;
      if (grown > n)
        grown = n;
      auto *bigger = static_cast<uint32_t *>(
          mem_realloc(sectors, (grown == 0 ? 1 : grown) * sizeof(uint32_t)));
      if (bigger == nullptr) {
        mem_free(sectors);
        return nullptr;
      }
      sectors = bigger;
      capacity = grown;
    }
    Cursor c(piece.get(), want);
    ifo::decode_be32_words(c, have - done / 4, sectors + done / 4);
    done += want;
  }
  return sectors;
}

} // namespace

int read_vobu_admap(ifo_info_t *ifo, vobu_admap_t *map, uint32_t sector) {
  const uint64_t start = uint64_t{sector} * DVD_BLOCK_LEN;
  uint8_t header[VOBU_ADMAP_SIZE];
  // The forced size is the map's sector: a map recorded beyond the file's
  // size is then read from the image, each read raising the size as it
  // goes. A size recorded exactly up to the map (the usual short record:
  // the last table left out) is the one case where that forces nothing, and
  // the IFO's whole-file copy, which ends there, could not serve the read:
  // then the size is forced to cover the map's first block.
  const int64_t forced = ifo::file_bytes(ifo) == start ? int64_t{sector} + 1 : int64_t{sector};
  if (!ifo::seek_force(ifo, start, forced) || !ifo::read_bytes(ifo, header, sizeof header))
    return 0;
  Cursor h(header, sizeof header);
  map->last_byte = h.be32();

  const uint32_t info_length = map->last_byte + 1 - VOBU_ADMAP_SIZE;
  CHECK_VALUE_TEXT(ifo, info_length % 4 == 0, "info_length % sizeof(uint32_t) == 0");
  if (map->last_byte < VOBU_ADMAP_SIZE - 1)
    return 0; // the length wrapped around
  // Beyond what a byte position can reach the read cannot succeed.
  if (start + VOBU_ADMAP_SIZE + info_length > static_cast<uint64_t>(INT_MAX))
    return 0;
  // A longer map is damaged. Its reads are not bounded by the file's
  // recorded size (the forced seek lifts it): on an image they would go on
  // through the video data, up to 2 GiB of it, before failing.
  if (info_length > kMaxMapBytes)
    return 0;

  if (info_length == 0) {
    map->vobu_first_sectors = alloc_array<uint32_t>(0);
    return map->vobu_first_sectors != nullptr ? 1 : 0;
  }
  uint32_t *sectors = read_map_entries(ifo, info_length);
  if (sectors == nullptr)
    return 0;
  map->vobu_first_sectors = sectors;
  return 1;
}

} // namespace zuru

namespace {

// The menu tables' sector: from the manager when the handle has one, else
// from the title set; false when it has neither.
bool menu_sector(const ifo_info_t *ifo, bool vobu_map, uint32_t *sector) {
  if (ifo->vmgi_mat != nullptr)
    *sector = vobu_map ? ifo->vmgi_mat->vmgm_vobu_admap : ifo->vmgi_mat->vmgm_c_adt;
  else if (ifo->vtsi_mat != nullptr)
    *sector = vobu_map ? ifo->vtsi_mat->vtsm_vobu_admap : ifo->vtsi_mat->vtsm_c_adt;
  else
    return false;
  return true;
}

int read_c_adt_into(ifo_info_t *ifo, c_adt_t **member, uint32_t sector) {
  c_adt_t *c_adt = zuru::alloc_zeroed<c_adt_t>();
  if (c_adt == nullptr)
    return 0;
  *member = c_adt;
  if (zuru::read_c_adt(ifo, c_adt, sector) == 0) {
    zuru::mem_free(c_adt);
    *member = nullptr;
    return 0;
  }
  return 1;
}

int read_vobu_admap_into(ifo_info_t *ifo, vobu_admap_t **member, uint32_t sector) {
  vobu_admap_t *map = zuru::alloc_zeroed<vobu_admap_t>();
  if (map == nullptr)
    return 0;
  *member = map;
  if (zuru::read_vobu_admap(ifo, map, sector) == 0) {
    zuru::mem_free(map);
    *member = nullptr;
    return 0;
  }
  return 1;
}

void free_c_adt(c_adt_t **member) {
  if (*member == nullptr)
    return;
  zuru::mem_free((*member)->cell_adr_table);
  zuru::mem_free(*member);
  *member = nullptr;
}

void free_vobu_admap(vobu_admap_t **member) {
  if (*member == nullptr)
    return;
  zuru::mem_free((*member)->vobu_first_sectors);
  zuru::mem_free(*member);
  *member = nullptr;
}

} // namespace

extern "C" {

ZURU_API int ifoRead_C_ADT(ifo_info_t *ifo) {
  uint32_t sector = 0;
  if (ifo == nullptr || !menu_sector(ifo, false, &sector))
    return 0;
  if (sector == 0)
    return 1; // no menu cells
  free_c_adt(&ifo->menu_c_adt);
  return read_c_adt_into(ifo, &ifo->menu_c_adt, sector);
}

ZURU_API void ifoFree_C_ADT(ifo_info_t *ifo) {
  if (ifo != nullptr)
    free_c_adt(&ifo->menu_c_adt);
}

ZURU_API int ifoRead_TITLE_C_ADT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vtsi_mat == nullptr || ifo->vtsi_mat->vts_c_adt == 0)
    return 0;
  free_c_adt(&ifo->vts_c_adt);
  return read_c_adt_into(ifo, &ifo->vts_c_adt, ifo->vtsi_mat->vts_c_adt);
}

ZURU_API void ifoFree_TITLE_C_ADT(ifo_info_t *ifo) {
  if (ifo != nullptr)
    free_c_adt(&ifo->vts_c_adt);
}

ZURU_API int ifoRead_VOBU_ADMAP(ifo_info_t *ifo) {
  uint32_t sector = 0;
  if (ifo == nullptr || !menu_sector(ifo, true, &sector))
    return 0;
  if (sector == 0)
    return 1; // no menu VOBUs
  free_vobu_admap(&ifo->menu_vobu_admap);
  return read_vobu_admap_into(ifo, &ifo->menu_vobu_admap, sector);
}

ZURU_API void ifoFree_VOBU_ADMAP(ifo_info_t *ifo) {
  if (ifo != nullptr)
    free_vobu_admap(&ifo->menu_vobu_admap);
}

ZURU_API int ifoRead_TITLE_VOBU_ADMAP(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vtsi_mat == nullptr || ifo->vtsi_mat->vts_vobu_admap == 0)
    return 0;
  free_vobu_admap(&ifo->vts_vobu_admap);
  return read_vobu_admap_into(ifo, &ifo->vts_vobu_admap, ifo->vtsi_mat->vts_vobu_admap);
}

ZURU_API void ifoFree_TITLE_VOBU_ADMAP(ifo_info_t *ifo) {
  if (ifo != nullptr)
    free_vobu_admap(&ifo->vts_vobu_admap);
}

} // extern "C"
