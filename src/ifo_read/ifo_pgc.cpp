// SPDX-License-Identifier: MIT
// Program chain (PGC), at a byte offset given by its holder (a PGCIT search
// pointer, or the manager's first_play_pgc field). Integers are big-endian;
// offsets are bytes from the start of the chain.
//
//   chain header, PGC_SIZE = 236 bytes
//   offset size  field
//   0       2    zero_1
//   2       1    nr_of_programs
//   3       1    nr_of_cells
//   4       4    playback_time          BCD hh mm ss, frame byte (rate in bits 7-6)
//   8       4    prohibited_user_ops    7 reserved bits, then 25 flags from bit 24 down
//   12     16    audio_control[8]       bit 15: audio stream i available
//   28    128    subp_control[32]       bit 31: sub-picture stream i available
//   156     2    next_pgc_nr
//   158     2    prev_pgc_nr
//   160     2    goup_pgc_nr
//   162     1    pg_playback_mode
//   163     1    still_time             255: infinite
//   164    64    palette[16]            colour entries
//   228     2    cmd_tbl_offset         each offset from the chain start, 0 = none
//   230     2    program_map_offset
//   232     2    cell_playback_offset
//   234     2    cell_position_offset
//
//   command table, 8-byte header then the commands of 8 bytes each
//   0       2    nr_of_pre
//   2       2    nr_of_post
//   4       2    nr_of_cell
//   6       2    last_byte              offset of the table's last byte
//   8       8*n  pre, post, then cell commands
//
//   program map: nr_of_programs bytes, the entry cell of each program
//
//   cell playback table: nr_of_cells records of 24 bytes
//   0       1    bits 7-6 block_mode, 5-4 block_type, 3 seamless_play,
//                2 interleaved, 1 stc_discontinuity, 0 seamless_angle
//   1       1    bit 7 zero_1, 6 still_vobus, 5 restricted, 4-0 cell_type
//   2       1    still_time
//   3       1    cell_cmd_nr
//   4       4    playback_time
//   8       4    first_sector
//   12      4    first_ilvu_end_sector
//   16      4    last_vobu_start_sector
//   20      4    last_sector
//
//   cell position table: nr_of_cells records of 4 bytes
//   0       2    vob_id
//   2       1    zero_1
//   3       1    cell_id
//
// Checks only report; the chain is kept as read (a chain with too many
// commands keeps them all, a cell with inconsistent sectors is kept). Not
// checked: the palette, the playback mode of a chain with programs, the
// commands themselves, whether the program map's entry cells exist, the
// reserved bit of a cell's category, and whether the sub-tables overlap
// each other or the header. Every count is at most 16 bits wide, so no
// list asks for more than 512 KiB, and each is read whole before use: a
// sub-table that the file does not hold fails the chain.
#include <cstdlib>
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_records.hpp"

namespace zuru {

namespace {

constexpr size_t kCellPlaybackSize = ifo::cell_playback_layout::kSize;
constexpr size_t kCellPositionSize = 4;
constexpr size_t kMaxCells = 255; // nr_of_cells is one byte

dtime_t read_time(Cursor &c) {
  dtime_t t;
  t.hour = c.u8();
  t.minute = c.u8();
  t.second = c.u8();
  t.frame_u = c.u8();
  return t;
}

// The header's fields, read in order, fill its PGC_SIZE bytes, the four
// sub-table offsets last: zero_1 and the two counts (4 bytes), the playing
// time and the user operations (8), 8 audio and 32 sub-picture control
// words (144), three chain numbers, the playback mode and still time (8),
// the 16 palette entries (64).
constexpr size_t kSubTableOffsets = 4 + 8 + 144 + 8 + 64;
static_assert(kSubTableOffsets == 228 && kSubTableOffsets + 8 == PGC_SIZE);

void decode_header(const uint8_t *raw, pgc_t *pgc) {
  Cursor c(raw, PGC_SIZE);
  pgc->zero_1 = c.be16();
  pgc->nr_of_programs = c.u8();
  pgc->nr_of_cells = c.u8();
  pgc->playback_time = read_time(c);
  pgc->prohibited_user_ops = ifo::decode_uop_flags(c.be32());
  for (uint16_t &w : pgc->audio_control)
    w = c.be16();
  for (uint32_t &w : pgc->subp_control)
    w = c.be32();
  pgc->next_pgc_nr = c.be16();
  pgc->prev_pgc_nr = c.be16();
  pgc->goup_pgc_nr = c.be16();
  pgc->pg_playback_mode = c.u8();
  pgc->still_time = c.u8();
  for (uint32_t &w : pgc->palette)
    w = c.be32();
  pgc->cmd_tbl_offset = c.be16();
  pgc->program_map_offset = c.be16();
  pgc->cell_playback_offset = c.be16();
  pgc->cell_position_offset = c.be16();
}

// The stream control words are reported with the converted word's bytes
// least significant first (a word read as 00 12 shows as 1200), whatever
// the host's byte order.
void le_bytes(uint32_t v, uint8_t *out, size_t n) {
  for (size_t k = 0; k < n; ++k)
    out[k] = static_cast<uint8_t>(v >> (8 * k));
}

void check_header(const ifo_info_t *ifo, const uint8_t *raw, const pgc_t *pgc) {
  CHECK_ZERO_BYTES(ifo, raw, 2, "pgc->zero_1");
  CHECK_VALUE(ifo, pgc->nr_of_programs <= pgc->nr_of_cells);
  for (size_t i = 0; i < 8; ++i) {
    if ((pgc->audio_control[i] & 0x8000) == 0 && pgc->audio_control[i] != 0) {
      uint8_t b[2];
      le_bytes(pgc->audio_control[i], b, sizeof b);
      CHECK_ZERO_BYTES(ifo, b, sizeof b, "pgc->audio_control[i]");
    }
  }
  for (size_t i = 0; i < 32; ++i) {
    if ((pgc->subp_control[i] & 0x80000000u) == 0 && pgc->subp_control[i] != 0) {
      uint8_t b[4];
      le_bytes(pgc->subp_control[i], b, sizeof b);
      CHECK_ZERO_BYTES(ifo, b, sizeof b, "pgc->subp_control[i]");
    }
  }
  if (pgc->nr_of_programs == 0) {
    CHECK_ZERO_BYTES(ifo, &pgc->still_time, 1, "pgc->still_time");
    CHECK_ZERO_BYTES(ifo, &pgc->pg_playback_mode, 1, "pgc->pg_playback_mode");
    CHECK_VALUE(ifo, pgc->program_map_offset == 0);
    CHECK_VALUE(ifo, pgc->cell_playback_offset == 0);
    CHECK_VALUE(ifo, pgc->cell_position_offset == 0);
  } else {
    CHECK_VALUE(ifo, pgc->program_map_offset != 0);
    CHECK_VALUE(ifo, pgc->cell_playback_offset != 0);
    CHECK_VALUE(ifo, pgc->cell_position_offset != 0);
  }
}

// One command list of `count` commands, read where the previous data
// ended; attached before it is read so that a failure leaves it to
// free_pgc.
bool read_commands(ifo_info_t *ifo, cmd_t **list, uint16_t count) {
  if (count == 0)
    return true;
  *list = alloc_array<cmd_t>(count);
  if (*list == nullptr)
    return false;
  return ifo::read_bytes(ifo, *list, size_t{count} * sizeof(cmd_t));
}

bool read_cmd_tbl(ifo_info_t *ifo, pgc_t *pgc, uint64_t offset) {
  cmd_tbl_t *cmd_tbl = alloc_zeroed<cmd_tbl_t>();
  if (cmd_tbl == nullptr)
    return false;
  pgc->cmd_tbl = cmd_tbl;
  uint8_t raw[PGC_COMMAND_TBL_SIZE];
  if (!ifo::seek_to(ifo, offset + pgc->cmd_tbl_offset) || !ifo::read_bytes(ifo, raw, sizeof raw))
    return false;
  Cursor c(raw, sizeof raw);
  cmd_tbl->nr_of_pre = c.be16();
  cmd_tbl->nr_of_post = c.be16();
  cmd_tbl->nr_of_cell = c.be16();
  cmd_tbl->last_byte = c.be16();

  // The counts are 16 bits each and promote to int: neither sum can wrap.
  CHECK_VALUE_TEXT(ifo, cmd_tbl->nr_of_pre + cmd_tbl->nr_of_post + cmd_tbl->nr_of_cell <= 255,
                   "cmd_tbl->nr_of_pre + cmd_tbl->nr_of_post + cmd_tbl->nr_of_cell<= 255");
  CHECK_VALUE(ifo, (cmd_tbl->nr_of_pre + cmd_tbl->nr_of_post + cmd_tbl->nr_of_cell) *
                           COMMAND_DATA_SIZE + PGC_COMMAND_TBL_SIZE <=
                       cmd_tbl->last_byte + 1);
  return read_commands(ifo, &cmd_tbl->pre_cmds, cmd_tbl->nr_of_pre) &&
         read_commands(ifo, &cmd_tbl->post_cmds, cmd_tbl->nr_of_post) &&
         read_commands(ifo, &cmd_tbl->cell_cmds, cmd_tbl->nr_of_cell);
}

bool read_program_map(ifo_info_t *ifo, pgc_t *pgc, uint64_t offset) {
  pgc->program_map = alloc_array<uint8_t>(pgc->nr_of_programs);
  if (pgc->program_map == nullptr)
    return false;
  return ifo::seek_to(ifo, offset + pgc->program_map_offset) &&
         ifo::read_bytes(ifo, pgc->program_map, pgc->nr_of_programs);
}

// The records are read and bounds-checked as one run, decoded straight
// from their bytes, then checked in order.
bool read_cell_playback(ifo_info_t *ifo, pgc_t *pgc, uint64_t offset) {
  const size_t n = pgc->nr_of_cells;
  cell_playback_t *cell_playback = alloc_array<cell_playback_t>(n);
  if (cell_playback == nullptr)
    return false;
  pgc->cell_playback = cell_playback;
  uint8_t raw[kMaxCells * kCellPlaybackSize];
  if (!ifo::seek_to(ifo, offset + pgc->cell_playback_offset) ||
      !ifo::read_bytes(ifo, raw, n * kCellPlaybackSize))
    return false;
  Cursor c(raw, n * kCellPlaybackSize);
  if (!ifo::decode_cell_playback(c, n, cell_playback))
    return false;
  for (size_t i = 0; i < n; ++i) {
    CHECK_VALUE(ifo, cell_playback[i].last_vobu_start_sector <= cell_playback[i].last_sector);
    CHECK_VALUE(ifo, cell_playback[i].first_sector <= cell_playback[i].last_vobu_start_sector);
  }
  return true;
}

bool read_cell_position(ifo_info_t *ifo, pgc_t *pgc, uint64_t offset) {
  const size_t n = pgc->nr_of_cells;
  cell_position_t *cell_position = alloc_array<cell_position_t>(n);
  if (cell_position == nullptr)
    return false;
  pgc->cell_position = cell_position;
  uint8_t raw[kMaxCells * kCellPositionSize];
  if (!ifo::seek_to(ifo, offset + pgc->cell_position_offset) ||
      !ifo::read_bytes(ifo, raw, n * kCellPositionSize))
    return false;
  Cursor c(raw, n * kCellPositionSize);
  for (size_t i = 0; i < n; ++i) {
    cell_position[i].vob_id = c.be16();
    cell_position[i].zero_1 = c.u8();
    cell_position[i].cell_id = c.u8();
    CHECK_ZERO_BYTES(ifo, &cell_position[i].zero_1, 1, "cell_position[i].zero_1");
  }
  return true;
}

} // namespace

int read_pgc(ifo_info_t *ifo, pgc_t *pgc, uint64_t offset) {
  uint8_t raw[PGC_SIZE];
  if (!ifo::seek_to(ifo, offset) || !ifo::read_bytes(ifo, raw, sizeof raw))
    return 0;
  decode_header(raw, pgc);
  check_header(ifo, raw, pgc);

  // Sub-table positions are offset (at most 32 bits) plus a 16-bit offset,
  // in 64 bits: a position beyond what the file can address fails the seek.
  if (pgc->cmd_tbl_offset != 0 && !read_cmd_tbl(ifo, pgc, offset))
    return 0;
  if (pgc->program_map_offset != 0 && pgc->nr_of_programs != 0 &&
      !read_program_map(ifo, pgc, offset))
    return 0;
  if (pgc->cell_playback_offset != 0 && pgc->nr_of_cells != 0 &&
      !read_cell_playback(ifo, pgc, offset))
    return 0;
  if (pgc->cell_position_offset != 0 && pgc->nr_of_cells != 0 &&
      !read_cell_position(ifo, pgc, offset))
    return 0;
  return 1;
}

void free_pgc(pgc_t **slot) {
  if (slot == nullptr || *slot == nullptr)
    return;
  pgc_t *pgc = *slot;
  *slot = nullptr;
  if (--pgc->ref_count > 0)
    return; // other holders keep the chain
  if (cmd_tbl_t *t = pgc->cmd_tbl) {
    mem_free(t->pre_cmds);
    mem_free(t->post_cmds);
    mem_free(t->cell_cmds);
    mem_free(t);
  }
  mem_free(pgc->program_map);
  mem_free(pgc->cell_playback);
  mem_free(pgc->cell_position);
  mem_free(pgc);
}

} // namespace zuru
