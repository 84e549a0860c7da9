// SPDX-License-Identifier: MIT
// Title search pointers (TT_SRPT, sector vmgi_mat->tt_srpt of the manager)
// and part-of-title search pointers (VTS_PTT_SRPT, sector
// vtsi_mat->vts_ptt_srpt of a title set). Integers are big-endian; offsets
// are bytes from the table's start.
//
//   TT_SRPT
//   offset size  field
//   0       2    nr_of_srpts
//   2       2    zero_1
//   4       4    last_byte          offset of the last byte; 0 means "just
//                                   the records" and is repaired
//   8      12*n  title records:
//                0  1  pb_ty        bit 7 zero_1, 6 random_or_shuffle,
//                                   5 jlc_in_cell_cmd, 4 jlc_in_prepost_cmd,
//                                   3 jlc_in_button_cmd, 2 jlc_in_tt_dom_cmd,
//                                   1 chapter_search_or_play,
//                                   0 title_or_time_play
//                1  1  nr_of_angles
//                2  2  nr_of_ptts
//                4  2  parental_id
//                6  1  title_set_nr
//                7  1  vts_ttn      title number within the title set
//                8  4  title_set_sector
//
//   VTS_PTT_SRPT
//   0       2    nr_of_srpts
//   2       2    zero_1
//   4       4    last_byte          0 is repaired as above
//   8       4*n  title offsets      each title's first part entry
//   then         part entries of 4 bytes: pgcn (2), pgn (2); a title's
//                entries run up to the next title's offset, the last
//                title's up to last_byte
//
// The declared counts are cut to what the table holds: TT_SRPT to its
// whole records, VTS_PTT_SRPT to the titles that have room for at least one
// entry before last_byte. A title offset below 8 points into the header,
// outside the data read: that title gets no parts. Titles that overlap
// keep together no more entries than the table holds, plus a margin. A
// last_byte that puts the table beyond what the file can deliver fails
// before anything is allocated for it.
// The on-disc records are read into a raw buffer and decoded into arrays
// of exactly the counts kept.
//
// Checks only report. Not checked: the playback-type flags against the
// commands, parental IDs, that title set numbers exist on the disc, that a
// part's chain and program exist in its title set, and whether titles'
// entries overlap.
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "blocks/disc_log.hpp"
#include "files/file_query.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_table.hpp"

namespace {

constexpr size_t kPttInfoSize = 4;

// Bit 7 zero_1, then the seven flags from bit 6 down to bit 0.
playback_type_t decode_pb_ty(uint8_t byte) {
  playback_type_t t{};
  t.zero_1 = byte >> 7;
  t.random_or_shuffle = (byte >> 6) & 1;
  t.jlc_in_cell_cmd = (byte >> 5) & 1;
  t.jlc_in_prepost_cmd = (byte >> 4) & 1;
  t.jlc_in_button_cmd = (byte >> 3) & 1;
  t.jlc_in_tt_dom_cmd = (byte >> 2) & 1;
  t.chapter_search_or_play = (byte >> 1) & 1;
  t.title_or_time_play = byte & 1;
  return t;
}

void free_ptt_titles(vts_ptt_srpt_t *t, size_t n) {
  for (size_t i = 0; i < n; ++i)
    zuru::mem_free(t->title[i].ptt);
}

// The messages are the format strings themselves, so that a caller's
// logger receives them as they read. The table's guard releases it.
#define FAIL_PTT_SRPT(ifo, message)                                                                \
  do {                                                                                             \
    zuru::log_disc((ifo)->disc, DVD_LOGGER_LEVEL_ERROR, message);                                  \
    return 0;                                                                                      \
  } while (0)

// Reads the part entries of the table's n = nr_of_srpts titles from
// `data` (the table from byte 8 to last_byte). False when memory runs out.
bool read_ptt_titles(const ifo_info_t *ifo, vts_ptt_srpt_t *vts_ptt_srpt, const zuru::Cursor &data,
                     uint32_t last_byte) {
  const size_t n = vts_ptt_srpt->nr_of_srpts;
  // The titles of a real table lie side by side, so together they hold no
  // more entries than the table has room for. Offsets out of order let
  // titles overlap (offsets 8, L, 8, L, ...: every other title runs over
  // the whole table), copying the same entries again for each: 65535
  // titles of 65535 entries, 17 GB from a table of 512 KiB. Together the
  // titles keep at most the table's own entries plus the most a disc can
  // index (99 titles of 999 parts); the title that reaches that keeps what
  // is left and later ones keep none.
  size_t entries_left = data.size() / kPttInfoSize + size_t{99} * 999;
  for (size_t i = 0; i < n; ++i) {
    ptt_title_t &title = vts_ptt_srpt->title[i];
    const int64_t own = vts_ptt_srpt->title_offset[i];
    const int64_t end =
        i + 1 < n ? int64_t{vts_ptt_srpt->title_offset[i + 1]} : int64_t{last_byte} + 1;
    const int64_t n_bytes = end - own;
    size_t count = 0;
    if (n_bytes >= 0)
      CHECK_VALUE_TEXT(ifo, n_bytes % 4 == 0, "n % 4 == 0");
    // An offset below 8 points into the header, which is not part of the
    // data read: such a title, like one that ends before it starts, has no
    // parts.
    if (n_bytes >= 0 && own >= static_cast<int64_t>(VTS_PTT_SRPT_SIZE)) {
      count = static_cast<size_t>(n_bytes) / kPttInfoSize;
      // nr_of_ptts is 16 bits: keep the entries it can count rather than
      // letting the count wrap.
      if (count > UINT16_MAX)
        count = UINT16_MAX;
      if (count > entries_left)
        count = entries_left;
      entries_left -= count;
    }
    title.ptt = zuru::alloc_array<ptt_info_t>(count);
    if (title.ptt == nullptr)
      return false;
    title.nr_of_ptts = static_cast<uint16_t>(count);
    if (count == 0)
      continue;
    zuru::Cursor e = data.at(static_cast<size_t>(own) - VTS_PTT_SRPT_SIZE);
    for (size_t j = 0; j < count; ++j) {
      title.ptt[j].pgcn = e.be16();
      title.ptt[j].pgn = e.be16();
    }
  }

  return true;
}

void check_ptt_titles(const ifo_info_t *ifo, const vts_ptt_srpt_t *vts_ptt_srpt) {
  const size_t n = vts_ptt_srpt->nr_of_srpts;
  for (size_t i = 0; i < n; ++i) {
    CHECK_VALUE(ifo, vts_ptt_srpt->title[i].nr_of_ptts < 1000);
    for (size_t j = 0; j < vts_ptt_srpt->title[i].nr_of_ptts; ++j) {
      CHECK_VALUE(ifo, vts_ptt_srpt->title[i].ptt[j].pgcn != 0);
      CHECK_VALUE(ifo, vts_ptt_srpt->title[i].ptt[j].pgcn < 1000);
      CHECK_VALUE(ifo, vts_ptt_srpt->title[i].ptt[j].pgn != 0);
      CHECK_VALUE(ifo, vts_ptt_srpt->title[i].ptt[j].pgn < 100);
    }
  }
}

} // namespace

extern "C" {

ZURU_API int ifoRead_TT_SRPT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vmgi_mat == nullptr || ifo->vmgi_mat->tt_srpt == 0)
    return 0;
  ifoFree_TT_SRPT(ifo);
  const uint64_t start = uint64_t{ifo->vmgi_mat->tt_srpt} * DVD_BLOCK_LEN;
  zuru::ifo::TableRead<tt_srpt_t> read(ifo, &ifo->tt_srpt, ifoFree_TT_SRPT);
  switch (read.open(start)) {
  case zuru::ifo::Opened::ok:
    break;
  case zuru::ifo::Opened::failed:
    return 0;
  case zuru::ifo::Opened::unreadable:
    zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "Unable to read read TT_SRPT.");
    return 0;
  }
  tt_srpt_t *tt_srpt = read.table();
  const zuru::ifo::TableHeader &header = read.header();
  tt_srpt->nr_of_srpts = header.count;
  tt_srpt->zero_1 = header.zero_1;
  tt_srpt->last_byte = header.last_byte;
  if (tt_srpt->last_byte == 0)
    tt_srpt->last_byte = uint32_t{tt_srpt->nr_of_srpts} * TITLE_INFO_SIZE + 7;

  // A last_byte from 1 to 6 cannot even cover the header.
  if (tt_srpt->last_byte < TT_SRPT_SIZE - 1)
    return 0;
  const size_t info_length = tt_srpt->last_byte - (TT_SRPT_SIZE - 1);
  // Records the file cannot hold could not be read: the same failure, but
  // found before a buffer of that size is asked for. A length of 0 fails
  // its read (a read of nothing fails).
  if (!zuru::ifo::fits_in_file(ifo, start + TT_SRPT_SIZE, info_length)) {
    zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "zurudovoru: Unable to read read TT_SRPT.");
    return 0;
  }
  zuru::Owned<uint8_t> raw(
      static_cast<uint8_t *>(zuru::mem_alloc(info_length == 0 ? 1 : info_length)));
  if (!raw)
    return 0;
  if (!zuru::ifo::read_bytes(ifo, raw.get(), info_length)) {
    zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "zurudovoru: Unable to read read TT_SRPT.");
    return 0;
  }

  const size_t held = info_length / TITLE_INFO_SIZE;
  if (held < tt_srpt->nr_of_srpts) {
    zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_WARN,
                   "data mismatch: info_length (%zd)!= nr_of_srpts (%d). Truncating.",
                   static_cast<ssize_t>(held), tt_srpt->nr_of_srpts);
    tt_srpt->nr_of_srpts = static_cast<uint16_t>(held);
  }
  const size_t n = tt_srpt->nr_of_srpts;
  tt_srpt->title = zuru::alloc_array<title_info_t>(n);
  if (tt_srpt->title == nullptr)
    return 0;
  zuru::Cursor c(raw.get(), info_length);
  for (size_t i = 0; i < n; ++i) {
    title_info_t &t = tt_srpt->title[i];
    t.pb_ty = decode_pb_ty(c.u8());
    t.nr_of_angles = c.u8();
    t.nr_of_ptts = c.be16();
    t.parental_id = c.be16();
    t.title_set_nr = c.u8();
    t.vts_ttn = c.u8();
    t.title_set_sector = c.be32();
  }

  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "tt_srpt->zero_1");
  CHECK_VALUE(ifo, tt_srpt->nr_of_srpts != 0);
  CHECK_VALUE(ifo, tt_srpt->nr_of_srpts < 100);
  CHECK_VALUE_TEXT(ifo, tt_srpt->nr_of_srpts * size_t{TITLE_INFO_SIZE} <= info_length,
                   "tt_srpt->nr_of_srpts * sizeof(title_info_t) <= info_length");
  for (size_t i = 0; i < n; ++i) {
    CHECK_VALUE(ifo, tt_srpt->title[i].pb_ty.zero_1 == 0);
    CHECK_VALUE(ifo, tt_srpt->title[i].nr_of_angles != 0);
    CHECK_VALUE(ifo, tt_srpt->title[i].nr_of_angles < 10);
    CHECK_VALUE(ifo, tt_srpt->title[i].nr_of_ptts < 1000);
    CHECK_VALUE(ifo, tt_srpt->title[i].title_set_nr != 0);
    CHECK_VALUE(ifo, tt_srpt->title[i].title_set_nr < 100);
    CHECK_VALUE(ifo, tt_srpt->title[i].vts_ttn != 0);
    CHECK_VALUE(ifo, tt_srpt->title[i].vts_ttn < 100);
  }
  return read.succeed();
}

ZURU_API void ifoFree_TT_SRPT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->tt_srpt == nullptr)
    return;
  zuru::mem_free(ifo->tt_srpt->title);
  zuru::mem_free(ifo->tt_srpt);
  ifo->tt_srpt = nullptr;
}

ZURU_API int ifoRead_VTS_PTT_SRPT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vtsi_mat == nullptr || ifo->vtsi_mat->vts_ptt_srpt == 0)
    return 0;
  ifoFree_VTS_PTT_SRPT(ifo);
  const uint64_t start = uint64_t{ifo->vtsi_mat->vts_ptt_srpt} * DVD_BLOCK_LEN;
  zuru::ifo::TableRead<vts_ptt_srpt_t> read(ifo, &ifo->vts_ptt_srpt, ifoFree_VTS_PTT_SRPT);
  switch (read.open(start)) {
  case zuru::ifo::Opened::ok:
    break;
  case zuru::ifo::Opened::failed:
    return 0;
  case zuru::ifo::Opened::unreadable:
    FAIL_PTT_SRPT(ifo, "Unable to read PTT search table.");
  }
  vts_ptt_srpt_t *vts_ptt_srpt = read.table();
  const zuru::ifo::TableHeader &header = read.header();
  vts_ptt_srpt->nr_of_srpts = header.count;
  vts_ptt_srpt->zero_1 = header.zero_1;
  vts_ptt_srpt->last_byte = header.last_byte;
  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "vts_ptt_srpt->zero_1");
  CHECK_VALUE(ifo, vts_ptt_srpt->nr_of_srpts != 0);
  CHECK_VALUE(ifo, vts_ptt_srpt->nr_of_srpts < 100);
  if (vts_ptt_srpt->last_byte == 0)
    vts_ptt_srpt->last_byte = uint32_t{vts_ptt_srpt->nr_of_srpts} * 4 + 7;

  // The data runs from byte 8 to last_byte; table offset x is at position
  // x - 8 of the buffer. A last_byte from 1 to 6 cannot cover the header.
  const uint32_t last_byte = vts_ptt_srpt->last_byte;
  if (last_byte < VTS_PTT_SRPT_SIZE - 1)
    return 0;
  const size_t info_length = last_byte - (VTS_PTT_SRPT_SIZE - 1);
  if (!zuru::ifo::fits_in_file(ifo, start + VTS_PTT_SRPT_SIZE, info_length))
    FAIL_PTT_SRPT(ifo, "Unable to read PTT search table.");
  zuru::Owned<uint8_t> raw(
      static_cast<uint8_t *>(zuru::mem_alloc(info_length == 0 ? 1 : info_length)));
  if (!raw)
    return 0;
  if (!zuru::ifo::read_bytes(ifo, raw.get(), info_length))
    FAIL_PTT_SRPT(ifo, "Unable to read PTT search table.");
  const zuru::Cursor data(raw.get(), info_length);

  if (info_length / 4 < vts_ptt_srpt->nr_of_srpts)
    FAIL_PTT_SRPT(ifo, "PTT search table too small.");
  if (vts_ptt_srpt->nr_of_srpts == 0)
    FAIL_PTT_SRPT(ifo, "Zero entries in PTT search table.");

  // Keep the titles up to the first one without room for a single entry
  // before the end of the table (compared in 64 bits: an offset near 2^32
  // must not wrap into a small one).
  zuru::Cursor offsets = data;
  size_t n = 0;
  while (n < vts_ptt_srpt->nr_of_srpts &&
         uint64_t{offsets.be32()} + kPttInfoSize <= uint64_t{last_byte} + 1)
    ++n;
  vts_ptt_srpt->nr_of_srpts = static_cast<uint16_t>(n);

  vts_ptt_srpt->title_offset = zuru::alloc_array<uint32_t>(n);
  vts_ptt_srpt->title = zuru::alloc_array<ptt_title_t>(n);
  if (vts_ptt_srpt->title_offset == nullptr || vts_ptt_srpt->title == nullptr)
    return 0;
  offsets = data;
  for (size_t i = 0; i < n; ++i)
    vts_ptt_srpt->title_offset[i] = offsets.be32();

  if (!read_ptt_titles(ifo, vts_ptt_srpt, data, last_byte))
    return 0;
  check_ptt_titles(ifo, vts_ptt_srpt);
  return read.succeed();
}

ZURU_API void ifoFree_VTS_PTT_SRPT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vts_ptt_srpt == nullptr)
    return;
  vts_ptt_srpt_t *t = ifo->vts_ptt_srpt;
  if (t->title != nullptr)
    free_ptt_titles(t, t->nr_of_srpts);
  zuru::mem_free(t->title_offset);
  zuru::mem_free(t->title);
  zuru::mem_free(t);
  ifo->vts_ptt_srpt = nullptr;
}

} // extern "C"
