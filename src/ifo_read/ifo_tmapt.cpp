// SPDX-License-Identifier: MIT
// Time map table (VTS_TMAPT) of a video title set IFO, at sector
// vtsi_mat->vts_tmapt. Integers are big-endian; offsets are bytes from the
// start of the table.
//
//   header, followed directly by the offset list
//   offset size            field
//   0       2              nr_of_tmaps     one map per title program chain
//   2       2              zero_1
//   4       4              last_byte       offset of the table's last byte
//   8       4*nr_of_tmaps  tmap_offset     offset of each time map
//
//   time map, at table start + tmap_offset[i]
//   0       1              time_unit       seconds between entries
//   1       1              zero_1
//   2       2              nr_of_entries
//   4       4*nr_of_entries map_ent        bit 31 discontinuity, 30-0 VOBU sector
//
// Entry k of a map is the VOBU at playing time (k + 1) * time_unit seconds.
//
// Not checked: last_byte (maps are found by their offsets alone), whether
// the number of maps matches the number of title program chains, whether
// maps overlap, and whether an entry's sector is a VOBU start (that needs
// the VOBU address map, which a player consults anyway). Every count is
// bounded by the bytes the file actually delivers: a map or entry list that
// the file cannot hold fails the read.
//
// Maps may name the same or overlapping bytes (nothing in the format stops
// them), and each is read anew: 65535 offsets naming one map of 65535
// entries would ask for 17 GB from a file of half a megabyte. The maps of a
// real table lie side by side, so their entries together never exceed the
// file; the entries of one table are held up to the file's size or 64 MiB,
// whichever is larger, and a map beyond that fails the table as a map whose
// entries cannot be read.
#include <algorithm>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "blocks/disc_log.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_records.hpp"
#include "ifo_read/ifo_table.hpp"

// The messages are the format strings themselves, so that a caller's
// logger receives them as they read. The table's guard releases it.
#define FAIL_READ(ifo, message)                                                                    \
  do {                                                                                             \
    zuru::log_disc((ifo)->disc, DVD_LOGGER_LEVEL_ERROR, message);                                  \
    return 0;                                                                                      \
  } while (0)

namespace {

// Converts n big-endian 32-bit words read into `words` to host order in
// place: one bounds check for the run, then straight decoding.
void words_to_host(uint32_t *words, size_t n) {
  zuru::Cursor c(reinterpret_cast<const uint8_t *>(words), n * sizeof(uint32_t));
  zuru::ifo::decode_be32_words(c, n, words);
}

} // namespace

extern "C" {

ZURU_API int ifoRead_VTS_TMAPT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vtsi_mat == nullptr)
    return 0;
  ifoFree_VTS_TMAPT(ifo);
  if (ifo->vtsi_mat->vts_tmapt == 0)
    return 1; // this title set has no time maps

  const uint64_t base = static_cast<uint64_t>(ifo->vtsi_mat->vts_tmapt) * DVD_BLOCK_LEN;
  zuru::ifo::TableRead<vts_tmapt_t> read(ifo, &ifo->vts_tmapt, ifoFree_VTS_TMAPT);
  switch (read.open(base)) {
  case zuru::ifo::Opened::ok:
    break;
  case zuru::ifo::Opened::failed:
    return 0;
  case zuru::ifo::Opened::unreadable:
    FAIL_READ(ifo, "Unable to read VTS_TMAPT.");
  }
  vts_tmapt_t *vts_tmapt = read.table();
  const zuru::ifo::TableHeader &header = read.header();
  vts_tmapt->nr_of_tmaps = header.count;
  vts_tmapt->zero_1 = header.zero_1;
  vts_tmapt->last_byte = header.last_byte;
  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "vts_tmapt->zero_1");

  const size_t nr_of_tmaps = vts_tmapt->nr_of_tmaps;
  vts_tmapt->tmap_offset = zuru::alloc_array<uint32_t>(nr_of_tmaps);
  if (vts_tmapt->tmap_offset == nullptr)
    return 0;
  // A table without maps fails here: its read of 0 bytes fails.
  if (!zuru::ifo::read_bytes(ifo, vts_tmapt->tmap_offset, nr_of_tmaps * sizeof(uint32_t))) {
    FAIL_READ(ifo, "Unable to read VTS_TMAPT.");
  }
  words_to_host(vts_tmapt->tmap_offset, nr_of_tmaps);

  vts_tmapt->tmap = zuru::alloc_array<vts_tmap_t>(nr_of_tmaps);
  if (vts_tmapt->tmap == nullptr)
    return 0;

  uint64_t held = 0; // bytes of entries read for the maps so far
  for (size_t i = 0; i < nr_of_tmaps; ++i) {
    vts_tmap_t *tmap = &vts_tmapt->tmap[i];
    if (!zuru::ifo::seek_to(ifo, base + vts_tmapt->tmap_offset[i]))
      return 0;
    uint8_t map_header[VTS_TMAP_SIZE];
    if (!zuru::ifo::read_bytes(ifo, map_header, sizeof map_header)) {
      FAIL_READ(ifo, "Unable to read VTS_TMAP.");
    }
    zuru::Cursor m(map_header, sizeof map_header);
    tmap->time_unit = m.u8();
    tmap->zero_1 = m.u8();
    tmap->nr_of_entries = m.be16();
    CHECK_ZERO_BYTES(ifo, &tmap->zero_1, 1, "vts_tmapt->tmap[i].zero_1");

    if (tmap->nr_of_entries == 0)
      continue; // map_ent stays null
    const size_t nr_of_entries = tmap->nr_of_entries;
    held += nr_of_entries * sizeof(uint32_t);
    if (held > std::max(zuru::ifo::kTableCeiling, zuru::ifo::file_bytes(ifo))) {
      FAIL_READ(ifo, "Unable to read VTS_TMAP_ENT."); // maps read over and over
    }
    tmap->map_ent = zuru::alloc_array<uint32_t>(nr_of_entries);
    if (tmap->map_ent == nullptr)
      return 0;
    if (!zuru::ifo::read_bytes(ifo, tmap->map_ent, nr_of_entries * sizeof(uint32_t))) {
      FAIL_READ(ifo, "Unable to read VTS_TMAP_ENT.");
    }
    words_to_host(tmap->map_ent, nr_of_entries);
  }
  return read.succeed();
}

ZURU_API void ifoFree_VTS_TMAPT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vts_tmapt == nullptr)
    return;
  vts_tmapt_t *t = ifo->vts_tmapt;
  if (t->tmap != nullptr)
    for (size_t i = 0; i < t->nr_of_tmaps; ++i)
      zuru::mem_free(t->tmap[i].map_ent);
  zuru::mem_free(t->tmap);
  zuru::mem_free(t->tmap_offset);
  zuru::mem_free(t);
  ifo->vts_tmapt = nullptr;
}

} // extern "C"
