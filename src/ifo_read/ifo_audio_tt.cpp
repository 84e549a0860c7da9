// SPDX-License-Identifier: MIT
// Audio title table (TT) of an audio title set: it starts at byte 2048 of
// ATS_nn_0.IFO (sector 1), and every offset inside it counts from that
// table start. Integers are big-endian.
//
// Header, 8 bytes, then the title entries:
//   offset size field
//   0       2   nr_of_titles
//   2       2   unknown1
//   4       4   last_byte                 last byte address of the table
//   8       8n  title_entries             per title: 0-3 unknown1,
//                                         4-7 offset of the title's record
//
// Title record, at table start + offset: a fixed part of
// ATSI_TITLE_ROW_TABLE_SIZE (16) bytes, then its timestamp rows.
//   0       1   unknown1
//   1       1   unknown2
//   2       1   nr_tracks                 track timestamp rows
//   3       1   nr_pointer_rows           track pointer rows
//   4       4   length_pts                length of the title
//   8       4   unknown3
//   12      2   start_sector_pointers_table  pointer rows, from the record
//   14      2   unknown4
//   16     20t  timestamp rows (ATSI_TRACK_TIMESTAMP_SIZE each):
//                 0-3 unknown1, 4 track_nr, 5 unknown2, 6-9 start_pts,
//                 10-13 length_pts, 14-19 zero
//
// Track pointer rows, 12 bytes each, at the record + the
// start_sector_pointers_table field: 0-3 unknown1, 4-7 start_sector,
// 8-11 length_pts.
//
// The pointer rows are read where the field says, and only then is the
// field compared with where they should stand (directly after the
// timestamp rows): a mismatch is a warning, not a reason to read elsewhere.
// Checked also: the reserved bytes of every timestamp row. Not checked:
// last_byte, the order of the titles' records, whether records overlap one
// another or the header, and the track numbers and times, which only the
// audio objects can confirm. A table of 0 titles, and a title of 0 tracks
// or 0 pointer rows, makes the matching read a read of nothing, which fails
// like any other failed read. Every count is bounded by what its read
// delivers (which may reach past the size the file system records when the
// file is read from the disc rather than from a copy): at most 65535 title
// entries and 255 rows of each kind per title; positions are computed in 64
// bits (a 32-bit offset plus a 16-bit one cannot wrap there) and a position
// the file cannot reach fails the seek.
//
// Entries may name the same record (nothing in the format stops them), and
// each is read anew: 65535 entries naming one record of 255 rows of each
// kind would ask for 600 MB from a file of half a megabyte. The records of
// a real table lie side by side, so together they never exceed the file;
// the records of one table are held up to the file's size or 64 MiB,
// whichever is larger, and a title beyond that fails the table like an
// unreadable one.
#include <algorithm>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_audio_common.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_table.hpp"

namespace zuru {

namespace {

constexpr uint64_t kTableStart = DVD_BLOCK_LEN;
constexpr uint64_t kRecordBudget = ifo::kTableCeiling;

void release(atsi_tt_t *tt) {
  if (tt == nullptr)
    return;
  if (tt->title_row_tables != nullptr) {
    for (size_t i = 0; i < tt->nr_of_titles; ++i) {
      mem_free(tt->title_row_tables[i].atsi_track_pointer_rows);
      mem_free(tt->title_row_tables[i].atsi_track_timestamp_rows);
    }
  }
  mem_free(tt->title_row_tables);
  mem_free(tt->title_entries);
  mem_free(tt);
}

void decode_timestamp(Cursor &c, atsi_track_timestamp_t *r) {
  c.bytes(r->unknown1, sizeof r->unknown1);
  r->track_nr = c.u8();
  r->unknown2 = c.u8();
  r->start_pts = c.be32();
  r->length_pts = c.be32();
  c.bytes(r->zero, sizeof r->zero);
}

void decode_pointer(Cursor &c, atsi_track_pointer_t *r) {
  c.bytes(r->unknown1, sizeof r->unknown1);
  r->start_sector = c.be32();
  r->length_pts = c.be32();
}

// Reads one title's record and rows into `index`, whose row arrays belong
// to the table from the moment they are allocated. `held` counts the bytes
// of the records read so far.
bool read_title(ifo_info_t *ifo, uint64_t record_start, atsi_title_row_table_t *index,
                uint64_t &held) {
  uint8_t fixed[ATSI_TITLE_ROW_TABLE_SIZE];
  if (!ifo::seek_to(ifo, record_start) || !ifo::read_bytes(ifo, fixed, sizeof fixed))
    return false;
  Cursor f(fixed, sizeof fixed);
  index->unknown1 = f.u8();
  index->unknown2 = f.u8();
  index->nr_tracks = f.u8();
  index->nr_pointer_rows = f.u8();
  index->length_pts = f.be32();
  f.bytes(index->unknown3, sizeof index->unknown3);
  index->start_sector_pointers_table = f.be16();
  f.bytes(index->unknown4, sizeof index->unknown4);

  const size_t tracks = index->nr_tracks;
  const size_t pointers = index->nr_pointer_rows;
  held += ATSI_TITLE_ROW_TABLE_SIZE + tracks * ATSI_TRACK_TIMESTAMP_SIZE +
          pointers * ATSI_TRACK_POINTER_SIZE;
  if (held > std::max(kRecordBudget, ifo::file_bytes(ifo)))
    return false; // one record read over and over
  index->atsi_track_timestamp_rows = alloc_array<atsi_track_timestamp_t>(tracks);
  index->atsi_track_pointer_rows = alloc_array<atsi_track_pointer_t>(pointers);
  if (index->atsi_track_timestamp_rows == nullptr || index->atsi_track_pointer_rows == nullptr)
    return false;

  // The counts are single bytes: the rows fit on the stack.
  uint8_t stamps[255 * ATSI_TRACK_TIMESTAMP_SIZE];
  uint8_t ptrs[255 * ATSI_TRACK_POINTER_SIZE];
  if (!ifo::read_bytes(ifo, stamps, tracks * ATSI_TRACK_TIMESTAMP_SIZE))
    return false;
  if (!ifo::seek_to(ifo, record_start + index->start_sector_pointers_table) ||
      !ifo::read_bytes(ifo, ptrs, pointers * ATSI_TRACK_POINTER_SIZE))
    return false;

  Cursor s(stamps, tracks * ATSI_TRACK_TIMESTAMP_SIZE);
  for (size_t j = 0; j < tracks; ++j) {
    atsi_track_timestamp_t *row = &index->atsi_track_timestamp_rows[j];
    decode_timestamp(s, row);
    CHECK_ZERO_TEXT(ifo, row->zero, "index->atsi_track_timestamp_rows[j].zero");
  }
  Cursor p(ptrs, pointers * ATSI_TRACK_POINTER_SIZE);
  for (size_t j = 0; j < pointers; ++j)
    decode_pointer(p, &index->atsi_track_pointer_rows[j]);

  CHECK_VALUE(ifo, index->start_sector_pointers_table == ( ATSI_TITLE_ROW_TABLE_SIZE + index->nr_tracks * ATSI_TRACK_TIMESTAMP_SIZE ));
  return s.ok() && p.ok();
}

// Reads the whole table into `tt`; false on any failed seek, read or
// allocation (the caller releases what `tt` holds by then).
bool read_table(ifo_info_t *ifo, atsi_tt_t *tt) {
  uint8_t header[ATSI_TT_HEADER_SIZE];
  if (!ifo::seek_to(ifo, kTableStart) || !ifo::read_bytes(ifo, header, sizeof header))
    return false;
  Cursor h(header, sizeof header);
  const uint16_t titles = h.be16();
  h.bytes(tt->unknown1, sizeof tt->unknown1);
  tt->last_byte = h.be32();

  const size_t n = titles;
  tt->title_entries = alloc_array<atsi_title_entry_t>(n);
  if (tt->title_entries == nullptr)
    return false;
  {
    Owned<uint8_t> raw(static_cast<uint8_t *>(mem_alloc(n == 0 ? 1 : n * ATSI_TITLE_ENTRY_SIZE)));
    if (!raw || !ifo::read_bytes(ifo, raw.get(), n * ATSI_TITLE_ENTRY_SIZE))
      return false;
    Cursor c(raw.get(), n * ATSI_TITLE_ENTRY_SIZE);
    for (size_t i = 0; i < n; ++i) {
      c.bytes(tt->title_entries[i].unknown1, sizeof tt->title_entries[i].unknown1);
      tt->title_entries[i].offset = c.be32();
    }
    if (!c.ok())
      return false;
  }

  tt->title_row_tables = alloc_array<atsi_title_row_table_t>(n);
  if (tt->title_row_tables == nullptr)
    return false;
  // From here the release walks nr_of_titles records; the ones not reached
  // yet are still zeroed.
  tt->nr_of_titles = titles;
  uint64_t held = 0;
  for (size_t i = 0; i < n; ++i)
    if (!read_title(ifo, kTableStart + tt->title_entries[i].offset, &tt->title_row_tables[i], held))
      return false;
  return true;
}

} // namespace

} // namespace zuru

extern "C" {

ZURU_API int ifoRead_TT(ifo_info_t *ifo) {
  using namespace zuru;
  if (!ifo::audio_handle(ifo))
    return 0;
  ifoFree_TT(ifo);

  auto *tt = alloc_zeroed<atsi_tt_t>();
  if (tt == nullptr)
    return 0;
  ifo->atsi_tt = tt;
  if (!read_table(ifo, tt)) {
    release(tt);
    ifo->atsi_tt = nullptr;
    return 0;
  }
  return 1;
}

ZURU_API void ifoFree_TT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->atsi_tt == nullptr)
    return;
  zuru::release(ifo->atsi_tt);
  ifo->atsi_tt = nullptr;
}

} // extern "C"
