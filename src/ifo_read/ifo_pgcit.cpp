// SPDX-License-Identifier: MIT
// Program chain tables: the title PGCIT of a title set (sector
// vtsi_mat->vts_pgcit), the menu PGCI unit table of the manager or a title
// set (sector vmgi_mat->vmgm_pgci_ut, vtsi_mat->vtsm_pgci_ut) holding one
// PGCIT per menu language, and the manager's first-play chain (byte offset
// vmgi_mat->first_play_pgc). Integers are big-endian; offsets are bytes.
//
//   PGCIT, at its start offset
//   offset size  field
//   0       2    nr_of_pgci_srp
//   2       2    zero_1
//   4       4    last_byte          offset of the table's last byte
//   8       8*n  search pointers:
//                0  1  entry_id     bit 7 entry flag; bits 3-0 menu type
//                                   (menus) or title number (titles)
//                1  1  bits 7-6 block_mode, 5-4 block_type, 3-0 zero_1
//                2  2  ptl_id_mask
//                4  4  pgc_start_byte   chain offset from the PGCIT start
//
//   PGCI_UT, at its start sector
//   0       2    nr_of_lus
//   2       2    zero_1
//   4       4    last_byte
//   8       8*n  language units:
//                0  2  lang_code    two letters
//                2  1  lang_extension
//                3  1  exists       bit 7 root, 6 sub-picture, 5 audio,
//                                   4 angle, 3 PTT menu; 2-0 zero
//                4  4  lang_start_byte  PGCIT offset from the PGCI_UT start
//
// Search pointers with the same start byte name one chain: it is read once
// and shared by reference count (free_pgc); language units with the same
// start byte share one PGCIT likewise (free_pgcit). Sharing stays inside
// one table: the first-play chain is never shared.
//
// Checks only report. Not checked: entry_id, the block fields and the
// parental masks, whether the chains lie inside last_byte beyond the one
// check on each start byte, whether the language codes are letters, and
// whether the menus named in `exists` are present. A chain that cannot be
// read leaves its pointer's chain null and the table is still returned;
// a PGCIT that cannot be read fails the whole unit table.
//
// Every count is backed by bytes actually read, but nothing in the format
// stops pointers (or language units) with different start bytes from
// naming overlapping bytes, each read anew: 65535 chains sharing one
// command table of 196605 commands would ask for 100 GB from a 2 MB file.
// The chains of a real table lie side by side and hold a few megabytes at
// most, so one table read (a title PGCIT, or a whole unit table) holds at
// most kReadBudget bytes of pointers and chains: once that is spent, a
// further chain is not read and counts as unreadable, and a further PGCIT
// fails.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "blocks/disc_log.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_table.hpp"

namespace zuru {

namespace {

// For keys[0..n), first[i] = the smallest j with keys[j] == keys[i]. A
// table can hold 65535 pointers, and a damaged one (or each of the
// overlapping ones a unit table may name) as many distinct keys, so the
// indices are put in key order by a stable radix sort, a byte of the key a
// pass, in time linear in n whatever the keys: equal keys then follow each
// other in index order, the first of them their holder. A byte that all
// keys share needs no pass (the keys of a real table differ in their low
// bytes only). Without memory for the sort it falls back to the pairwise
// search. Same result either way.
template <typename KeyOf> void first_holders(size_t n, KeyOf key, uint32_t *first) {
  if (n == 0)
    return;
  auto *room = static_cast<uint32_t *>(mem_calloc(3 * n, sizeof(uint32_t)));
  if (room == nullptr) {
    for (size_t i = 0; i < n; ++i) {
      first[i] = static_cast<uint32_t>(i);
      for (size_t j = 0; j < i; ++j)
        if (key(j) == key(i)) {
          first[i] = static_cast<uint32_t>(j);
          break;
        }
    }
    return;
  }
  uint32_t *keys = room, *order = room + n, *spare = room + 2 * n;
  for (size_t i = 0; i < n; ++i) {
    keys[i] = static_cast<uint32_t>(key(i));
    order[i] = static_cast<uint32_t>(i);
  }
  for (unsigned shift = 0; shift < 32; shift += 8) {
    size_t start[257] = {};
    for (size_t i = 0; i < n; ++i)
      ++start[((keys[i] >> shift) & 0xFF) + 1];
    if (start[((keys[0] >> shift) & 0xFF) + 1] == n)
      continue; // every key has this byte
    for (size_t b = 1; b <= 256; ++b)
      start[b] += start[b - 1];
    for (size_t k = 0; k < n; ++k)
      spare[start[(keys[order[k]] >> shift) & 0xFF]++] = order[k];
    std::swap(order, spare);
  }
  uint32_t holder = 0;
  for (size_t k = 0; k < n; ++k) {
    if (k == 0 || keys[order[k]] != keys[order[k - 1]])
      holder = order[k];
    first[order[k]] = holder;
  }
  mem_free(room);
}

// A search pointer: entry_id; block_mode (bits 7-6), block_type (5-4) and
// zero_1 (3-0) of one byte; ptl_id_mask; pgc_start_byte.
void decode_srp(Cursor &c, pgci_srp_t *srp) {
  srp->entry_id = c.u8();
  const uint8_t block = c.u8();
  srp->block_mode = block >> 6;
  srp->block_type = (block >> 4) & 3;
  srp->zero_1 = block & 0x0F;
  srp->ptl_id_mask = c.be16();
  srp->pgc_start_byte = c.be32();
}

// Releases the chains of pointers 0 to n - 1 and the pointer array.
void drop_pointers(pgcit_t *pgcit, size_t n) {
  for (size_t i = 0; i < n; ++i)
    free_pgc(&pgcit->pgci_srp[i].pgc);
  mem_free(pgcit->pgci_srp);
  pgcit->pgci_srp = nullptr;
}

void drop_units(pgci_ut_t *pgci_ut, size_t n) {
  for (size_t i = 0; i < n; ++i)
    free_pgcit(&pgci_ut->lu[i].pgcit);
}

// Memory that one table read may hold in pointer arrays and chains: some
// six times what the largest real title PGCIT can hold (999 chains of 255
// cells and 255 commands each).
constexpr uint64_t kReadBudget = ifo::kTableCeiling;

struct ReadBudget {
  uint64_t left = kReadBudget;
  bool spent() const { return left == 0; }
  // Counts n bytes about to be allocated; false when they do not fit.
  bool reserve(uint64_t n) {
    if (n > left)
      return false;
    left -= n;
    return true;
  }
  // Counts the n bytes of a chain already read (the last one may overrun).
  void charge(uint64_t n) { left = n < left ? left - n : 0; }
};

uint64_t chain_bytes(const pgc_t *pgc) {
  uint64_t n = sizeof(pgc_t);
  if (const cmd_tbl_t *t = pgc->cmd_tbl)
    n += sizeof(cmd_tbl_t) +
         (uint64_t{t->nr_of_pre} + t->nr_of_post + t->nr_of_cell) * sizeof(cmd_t);
  if (pgc->program_map != nullptr)
    n += pgc->nr_of_programs;
  if (pgc->cell_playback != nullptr)
    n += uint64_t{pgc->nr_of_cells} * sizeof(cell_playback_t);
  if (pgc->cell_position != nullptr)
    n += uint64_t{pgc->nr_of_cells} * sizeof(cell_position_t);
  return n;
}

int read_pgcit_within(ifo_info_t *ifo, pgcit_t *pgcit, uint64_t offset, ReadBudget &budget);

} // namespace

int read_pgcit(ifo_info_t *ifo, pgcit_t *pgcit, uint64_t offset) {
  ReadBudget budget;
  return read_pgcit_within(ifo, pgcit, offset, budget);
}

namespace {

int read_pgcit_within(ifo_info_t *ifo, pgcit_t *pgcit, uint64_t offset, ReadBudget &budget) {
  ifo::TableHeader header;
  if (!ifo::seek_to(ifo, offset) || !ifo::read_table_header(ifo, header))
    return 0;
  pgcit->nr_of_pgci_srp = header.count;
  pgcit->zero_1 = header.zero_1;
  pgcit->last_byte = header.last_byte;

  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "pgcit->zero_1");
  CHECK_VALUE(ifo, pgcit->nr_of_pgci_srp < 10000);
  const size_t n = pgcit->nr_of_pgci_srp;
  if (n == 0)
    return 1;

  // At most 65535 pointers of 8 bytes, read whole before any is used.
  Owned<uint8_t> raw(static_cast<uint8_t *>(mem_alloc(n * PGCI_SRP_SIZE)));
  if (!raw || !ifo::read_bytes(ifo, raw.get(), n * PGCI_SRP_SIZE))
    return 0;
  if (!budget.reserve(n * sizeof(pgci_srp_t)))
    return 0;
  pgcit->pgci_srp = alloc_array<pgci_srp_t>(n);
  if (pgcit->pgci_srp == nullptr)
    return 0;
  Cursor c(raw.get(), n * PGCI_SRP_SIZE);
  for (size_t i = 0; i < n; ++i) {
    decode_srp(c, &pgcit->pgci_srp[i]);
    CHECK_VALUE(ifo, pgcit->pgci_srp[i].zero_1 == 0);
  }
  // In 64 bits: a start byte near 2^32 must not wrap into a passing sum,
  // nor a last_byte of 0xFFFFFFFF into a failing one.
  for (size_t i = 0; i < n; ++i)
    CHECK_VALUE_TEXT(ifo,
                     uint64_t{pgcit->pgci_srp[i].pgc_start_byte} + PGC_SIZE <=
                         uint64_t{pgcit->last_byte} + 1,
                     "pgcit->pgci_srp[i].pgc_start_byte + PGC_SIZE <= pgcit->last_byte+1");

  // Which earlier pointer (if any) names the same chain. Reuses the raw
  // buffer's room when it cannot be had anew: one uint32_t per pointer
  // fits in its 8 bytes.
  auto *first = reinterpret_cast<uint32_t *>(raw.get());
  first_holders(
      n, [&](size_t k) { return pgcit->pgci_srp[k].pgc_start_byte; }, first);

  for (size_t i = 0; i < n; ++i) {
    pgci_srp_t &srp = pgcit->pgci_srp[i];
    if (first[i] != i) {
      srp.pgc = pgcit->pgci_srp[first[i]].pgc;
      if (srp.pgc != nullptr)
        srp.pgc->ref_count++;
      continue; // an unreadable chain stays unread for its sharers too
    }
    if (budget.spent()) {
      log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "Unable to read invalid PCG");
      continue;
    }
    srp.pgc = alloc_zeroed<pgc_t>();
    if (srp.pgc == nullptr) {
      drop_pointers(pgcit, i);
      return 0;
    }
    srp.pgc->ref_count = 1;
    if (read_pgc(ifo, srp.pgc, offset + srp.pgc_start_byte) == 0) {
      log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "Unable to read invalid PCG");
      free_pgc(&srp.pgc);
    } else {
      budget.charge(chain_bytes(srp.pgc));
    }
  }
  return 1;
}

} // namespace

void free_pgcit(pgcit_t **slot) {
  if (slot == nullptr || *slot == nullptr)
    return;
  pgcit_t *pgcit = *slot;
  *slot = nullptr;
  if (--pgcit->ref_count > 0)
    return; // other language units keep the table
  if (pgcit->pgci_srp != nullptr)
    drop_pointers(pgcit, pgcit->nr_of_pgci_srp);
  mem_free(pgcit);
}

} // namespace zuru

extern "C" {

ZURU_API int ifoRead_PGCIT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vtsi_mat == nullptr || ifo->vtsi_mat->vts_pgcit == 0)
    return 0;
  ifoFree_PGCIT(ifo);
  pgcit_t *pgcit = zuru::alloc_zeroed<pgcit_t>();
  if (pgcit == nullptr)
    return 0;
  pgcit->ref_count = 1;
  ifo->vts_pgcit = pgcit;
  const uint64_t offset = uint64_t{ifo->vtsi_mat->vts_pgcit} * DVD_BLOCK_LEN;
  if (zuru::read_pgcit(ifo, pgcit, offset) == 0) {
    zuru::mem_free(pgcit); // its arrays are already gone
    ifo->vts_pgcit = nullptr;
    return 0;
  }
  return 1;
}

ZURU_API void ifoFree_PGCIT(ifo_info_t *ifo) {
  if (ifo != nullptr)
    zuru::free_pgcit(&ifo->vts_pgcit);
}

ZURU_API int ifoRead_PGCI_UT(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return 0;
  uint32_t sector;
  if (ifo->vmgi_mat != nullptr)
    sector = ifo->vmgi_mat->vmgm_pgci_ut;
  else if (ifo->vtsi_mat != nullptr)
    sector = ifo->vtsi_mat->vtsm_pgci_ut;
  else
    return 0;
  if (sector == 0)
    return 1; // no menus
  ifoFree_PGCI_UT(ifo);

  const uint64_t base = uint64_t{sector} * DVD_BLOCK_LEN;
  zuru::ifo::TableRead<pgci_ut_t> read(ifo, &ifo->pgci_ut, ifoFree_PGCI_UT);
  if (read.open(base) != zuru::ifo::Opened::ok)
    return 0;
  pgci_ut_t *pgci_ut = read.table();
  const zuru::ifo::TableHeader &header = read.header();
  pgci_ut->nr_of_lus = header.count;
  pgci_ut->zero_1 = header.zero_1;
  pgci_ut->last_byte = header.last_byte;

  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "pgci_ut->zero_1");
  CHECK_VALUE(ifo, pgci_ut->nr_of_lus != 0);
  CHECK_VALUE(ifo, pgci_ut->nr_of_lus < 100);
  CHECK_VALUE(ifo, (uint32_t)pgci_ut->nr_of_lus * PGCI_LU_SIZE < pgci_ut->last_byte);

  // A table without units fails here: its read of 0 bytes fails.
  const size_t n = pgci_ut->nr_of_lus;
  zuru::Owned<uint8_t> raw(static_cast<uint8_t *>(zuru::mem_alloc(n == 0 ? 1 : n * PGCI_LU_SIZE)));
  if (!raw || !zuru::ifo::read_bytes(ifo, raw.get(), n * PGCI_LU_SIZE))
    return 0;
  pgci_ut->lu = zuru::alloc_array<pgci_lu_t>(n);
  if (pgci_ut->lu == nullptr)
    return 0;
  zuru::Cursor c(raw.get(), n * PGCI_LU_SIZE);
  for (size_t i = 0; i < n; ++i) {
    pgci_lu_t &lu = pgci_ut->lu[i];
    lu.lang_code = c.be16();
    lu.lang_extension = c.u8();
    lu.exists = c.u8();
    lu.lang_start_byte = c.be32();
  }
  for (size_t i = 0; i < n; ++i)
    CHECK_VALUE(ifo, (pgci_ut->lu[i].exists & 0x07) == 0);

  auto *first = reinterpret_cast<uint32_t *>(raw.get());
  zuru::first_holders(
      n, [&](size_t k) { return pgci_ut->lu[k].lang_start_byte; }, first);
  zuru::ReadBudget budget; // one for all the unit table's PGCITs
  for (size_t i = 0; i < n; ++i) {
    pgci_lu_t &lu = pgci_ut->lu[i];
    if (first[i] != i) {
      lu.pgcit = pgci_ut->lu[first[i]].pgcit;
      lu.pgcit->ref_count++; // every earlier table was read, or we failed
      continue;
    }
    // A failure releases, with the unit table, the PGCITs read so far
    // (the later units hold none yet).
    lu.pgcit = zuru::alloc_zeroed<pgcit_t>();
    if (lu.pgcit == nullptr)
      return 0;
    lu.pgcit->ref_count = 1;
    if (zuru::read_pgcit_within(ifo, lu.pgcit, base + lu.lang_start_byte, budget) == 0)
      return 0;
  }
  return read.succeed();
}

ZURU_API void ifoFree_PGCI_UT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->pgci_ut == nullptr)
    return;
  pgci_ut_t *pgci_ut = ifo->pgci_ut;
  if (pgci_ut->lu != nullptr)
    zuru::drop_units(pgci_ut, pgci_ut->nr_of_lus);
  zuru::mem_free(pgci_ut->lu);
  zuru::mem_free(pgci_ut);
  ifo->pgci_ut = nullptr;
}

ZURU_API int ifoRead_FP_PGC(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vmgi_mat == nullptr)
    return 0;
  // A chain read before is released, not dropped on the floor.
  ifoFree_FP_PGC(ifo);
  if (ifo->vmgi_mat->first_play_pgc == 0)
    return 1; // no first-play chain
  pgc_t *pgc = zuru::alloc_zeroed<pgc_t>();
  if (pgc == nullptr)
    return 0;
  pgc->ref_count = 1;
  ifo->first_play_pgc = pgc;
  // A byte offset in the file, not a sector.
  if (zuru::read_pgc(ifo, pgc, ifo->vmgi_mat->first_play_pgc) == 0) {
    zuru::free_pgc(&ifo->first_play_pgc);
    return 0;
  }
  return 1;
}

ZURU_API void ifoFree_FP_PGC(ifo_info_t *ifo) {
  if (ifo != nullptr)
    zuru::free_pgc(&ifo->first_play_pgc);
}

} // extern "C"
