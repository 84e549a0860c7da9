// SPDX-License-Identifier: MIT
// Tracks information table (TIF) of the audio manager: AUDIO_TS.IFO holds
// one at the start of sector 1 and one at the start of sector 2. Integers
// are big-endian.
//
// Header, TRACKS_INFO_TABLE_SIZE (4) bytes:
//   offset size field
//   0       2   nr_of_titles              14-byte entries that follow
//   2       2   last_byte_in_table        offset of the table's last byte
//
// Entries, directly after the header, TRACK_INFO_SIZE (14) bytes each:
//   0       1   type_and_rank             0 ends the list (sector 2 only)
//   1       1   nr_chapters               chapters in the track's title
//   2       1   unknown1
//   3       1   zero_1
//   4       4   audio_zone_length_pts     length of the audio zone, in PTS
//   8       1   group_or_vts_nr           rank of the group, or VTS number
//   9       1   title_nr                  video title, or rank in the track
//   10      4   title_set_sector          sector of the track in its set
//
// Sector 1 lists every entry it counts; its last_byte_in_table must agree
// with the count (a warning otherwise). Sector 2 ends at the first entry of
// type 0: the entries from there on are dropped unconverted and unchecked,
// and an end at the very first entry leaves an empty table (no entry
// array) that still counts as read. Not checked: the entries' ranks,
// chapter counts and sectors, which only the title sets can confirm. A
// count of 0 makes the entry read a read of nothing, which fails; a count
// is bounded by what the read of its entries delivers (at most 65535
// entries of 14 bytes), which may reach past the size the file system
// records when the file is read from the disc rather than from a copy.
#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_audio_common.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace zuru {

namespace {

tracks_info_table_t **member(ifo_info_t *ifo, int sector) {
  return sector == 1 ? &ifo->tracks_info_table_1 : &ifo->tracks_info_table_2;
}

void release(tracks_info_table_t *table) {
  if (table == nullptr)
    return;
  mem_free(table->tracks_info);
  mem_free(table);
}

void decode_entry(Cursor &c, track_info_t *t) {
  t->type_and_rank = c.u8();
  t->nr_chapters = c.u8();
  t->unknown1 = c.u8();
  t->zero_1 = c.u8();
  t->audio_zone_length_pts = c.be32();
  t->group_or_vts_nr = c.u8();
  t->title_nr = c.u8();
  t->title_set_sector = c.be32();
}

// Reads the table at `start`; false on any failed seek, read or allocation
// (the caller releases what the table holds).
bool read_table(ifo_info_t *ifo, int sector, uint64_t start,
                tracks_info_table_t *tracks_info_table) {
  uint8_t header[TRACKS_INFO_TABLE_SIZE];
  if (!ifo::seek_to(ifo, start) || !ifo::read_bytes(ifo, header, sizeof header))
    return false;
  Cursor h(header, sizeof header);
  tracks_info_table->nr_of_titles = h.be16();
  tracks_info_table->last_byte_in_table = h.be16();

  const size_t n = tracks_info_table->nr_of_titles;
  tracks_info_table->tracks_info = alloc_array<track_info_t>(n);
  if (tracks_info_table->tracks_info == nullptr)
    return false;
  Owned<uint8_t> raw(static_cast<uint8_t *>(mem_alloc(n == 0 ? 1 : n * TRACK_INFO_SIZE)));
  if (!raw || !ifo::read_bytes(ifo, raw.get(), n * TRACK_INFO_SIZE))
    return false;

  Cursor c(raw.get(), n * TRACK_INFO_SIZE);
  for (size_t i = 0; i < n; ++i) {
    track_info_t *t = &tracks_info_table->tracks_info[i];
    Cursor entry = c.sub(i * TRACK_INFO_SIZE, TRACK_INFO_SIZE);
    if (sector == 2 && entry.at(0).u8() == 0) {
      // The end of the list. With no entry before it the array goes
      // entirely (never a reallocation to zero bytes, which may free the
      // block and hand back null); otherwise it shrinks, and a failed
      // shrink keeps the larger block, which is just as good.
      tracks_info_table->nr_of_titles = static_cast<uint16_t>(i);
      if (i == 0) {
        mem_free(tracks_info_table->tracks_info);
        tracks_info_table->tracks_info = nullptr;
      } else if (void *shrunk =
                     mem_realloc(tracks_info_table->tracks_info, i * sizeof(track_info_t))) {
        tracks_info_table->tracks_info = static_cast<track_info_t *>(shrunk);
      }
      break;
    }
    decode_entry(entry, t);
    if (!entry.ok())
      return false;
    CHECK_ZERO_TEXT(ifo, t->zero_1, "tracks_info_table->tracks_info[i].zero_1");
  }

  if (sector == 1)
    CHECK_VALUE(ifo, (TRACKS_INFO_TABLE_SIZE + tracks_info_table->nr_of_titles * TRACK_INFO_SIZE - 1) == tracks_info_table->last_byte_in_table);
  return true;
}

} // namespace

void free_tracks_info_table_1(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  release(ifo->tracks_info_table_1);
  ifo->tracks_info_table_1 = nullptr;
}

void free_tracks_info_table_2(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  release(ifo->tracks_info_table_2);
  ifo->tracks_info_table_2 = nullptr;
}

} // namespace zuru

extern "C" ZURU_API int ifoRead_TIF(ifo_info_t *ifo, int sector) {
  using namespace zuru;
  if (sector != 1 && sector != 2)
    return 0;
  if (!ifo::audio_handle(ifo))
    return 0;
  tracks_info_table_t **slot = member(ifo, sector);
  release(*slot);
  *slot = nullptr;

  auto *table = alloc_zeroed<tracks_info_table_t>();
  if (table == nullptr)
    return 0;
  if (!read_table(ifo, sector, static_cast<uint64_t>(sector) * DVD_BLOCK_LEN, table)) {
    release(table);
    return 0;
  }
  *slot = table;
  return 1;
}
