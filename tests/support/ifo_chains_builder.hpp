// SPDX-License-Identifier: MIT
// Program chains, chain tables, search pointers, cell address tables and
// VOBU maps written field by field (big-endian) for the table readers'
// tests. Each record has one member per on-disc field; counts, offsets and
// last_byte fields are derived from the contents unless a test sets them
// (std::optional), so one valid fixture can be bent into a broken one by
// naming the field to break.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/ifo_builder.hpp"

namespace zuru_test {

using Bytes = std::vector<uint8_t>;
using Command = std::array<uint8_t, 8>;

// A playing time: BCD hour, minute, second, frame byte (rate in bits 7-6).
using Time = std::array<uint8_t, 4>;
constexpr uint8_t kRate25 = 0x40;

// ---- Program chain ------------------------------------------------------

struct CellPlayback {
  unsigned block_mode = 0, block_type = 0, seamless_play = 0, interleaved = 0;
  unsigned stc_discontinuity = 0, seamless_angle = 0;
  unsigned zero_1 = 0, still_vobus = 0, restricted = 0, cell_type = 0;
  uint8_t still_time = 0, cell_cmd_nr = 0;
  Time playback_time{0x00, 0x00, 0x01, kRate25};
  uint32_t first_sector = 0, first_ilvu_end_sector = 0, last_vobu_start_sector = 0, last_sector = 0;
  std::array<uint8_t, 24> bytes() const;
  // A cell over sectors [first, last] whose last VOBU starts at `last_vobu`.
  static CellPlayback span(uint32_t first, uint32_t last_vobu, uint32_t last);
};

struct CellPosition {
  uint16_t vob_id = 1;
  uint8_t zero_1 = 0;
  uint8_t cell_id = 1;
};

// A chain of PGC_SIZE header bytes followed by its sub-tables in the order
// command table, program map, cell playback, cell positions. A sub-table
// is present when it has contents (the command table when has_cmd_tbl);
// its offset is then where it was laid out, else 0. Set an offset to
// place or point a sub-table elsewhere (the contents are still laid out).
struct Pgc {
  uint16_t zero_1 = 0;
  std::optional<uint8_t> nr_of_programs; // default: program_map.size()
  std::optional<uint8_t> nr_of_cells;    // default: cells.size()
  Time playback_time{0x00, 0x00, 0x05, kRate25};
  uint32_t prohibited_user_ops = 0; // the word as on disc
  std::array<uint16_t, 8> audio_control{0x8000};
  std::array<uint32_t, 32> subp_control{};
  uint16_t next_pgc_nr = 0, prev_pgc_nr = 0, goup_pgc_nr = 0;
  uint8_t pg_playback_mode = 0, still_time = 0;
  std::array<uint32_t, 16> palette{};

  bool has_cmd_tbl = false;
  std::vector<Command> pre_cmds, post_cmds, cell_cmds;
  std::optional<uint16_t> nr_of_pre, nr_of_post, nr_of_cell; // default: the sizes
  std::optional<uint16_t> cmd_last_byte;                     // default: the table's real last byte

  std::vector<uint8_t> program_map; // entry cell of each program
  std::vector<CellPlayback> cells;
  std::vector<CellPosition> positions; // default: one (vob 1, cell i+1) per cell

  std::optional<uint16_t> cmd_tbl_offset, program_map_offset, cell_playback_offset,
      cell_position_offset;

  Bytes bytes() const;
  // Three programs of one cell each, like the sample's title chain.
  static Pgc simple(uint8_t programs = 3);
};

// ---- Program chain tables ------------------------------------------------

// A search pointer naming chain `chain` of its PGCIT (pointers naming the
// same chain get the same start byte: they share it).
struct PgciSrp {
  uint8_t entry_id = 0x81;
  unsigned block_mode = 0, block_type = 0, zero_1 = 0;
  uint16_t ptl_id_mask = 0;
  size_t chain = 0;
  std::optional<uint32_t> pgc_start_byte; // default: where `chain` was laid out
};

// Header, the pointers, then the chains one after the other.
struct Pgcit {
  uint16_t zero_1 = 0;
  std::optional<uint16_t> nr_of_pgci_srp; // default: srp.size()
  std::optional<uint32_t> last_byte;      // default: the table's real last byte
  std::vector<PgciSrp> srp{PgciSrp{}};
  std::vector<Pgc> chains{Pgc::simple()};
  // Start byte of chain i within the table.
  uint32_t chain_start(size_t i) const;
  Bytes bytes() const;
};

// A language unit naming table `pgcit` of its PGCI_UT.
struct PgciLu {
  uint16_t lang_code = 0x656e; // "en"
  uint8_t lang_extension = 0;
  uint8_t exists = 0x80;
  size_t pgcit = 0;
  std::optional<uint32_t> lang_start_byte;
};

// Header, the units, then the PGCITs one after the other.
struct PgciUt {
  uint16_t zero_1 = 0;
  std::optional<uint16_t> nr_of_lus;
  std::optional<uint32_t> last_byte;
  std::vector<PgciLu> lu{PgciLu{}};
  std::vector<Pgcit> pgcits{Pgcit{}};
  uint32_t pgcit_start(size_t i) const;
  Bytes bytes() const;
};

// ---- Search pointer tables -----------------------------------------------

struct TitleInfo {
  uint8_t pb_ty = 0;
  uint8_t nr_of_angles = 1;
  uint16_t nr_of_ptts = 3;
  uint16_t parental_id = 0;
  uint8_t title_set_nr = 1;
  uint8_t vts_ttn = 1;
  uint32_t title_set_sector = 0;
};

struct TtSrpt {
  std::optional<uint16_t> nr_of_srpts;
  uint16_t zero_1 = 0;
  std::optional<uint32_t> last_byte; // default: 8 + 12 * titles - 1
  std::vector<TitleInfo> titles{TitleInfo{}};
  Bytes bytes() const;
};

struct Ptt {
  uint16_t pgcn = 1, pgn = 1;
};

// Header, the title offsets, then every title's part entries in order.
struct VtsPttSrpt {
  std::optional<uint16_t> nr_of_srpts;
  uint16_t zero_1 = 0;
  std::optional<uint32_t> last_byte; // default: the table's real last byte
  std::vector<std::vector<Ptt>> titles{{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}};
  std::optional<std::vector<uint32_t>> offsets; // default: where each title was laid out
  Bytes bytes() const;
};

// ---- Cell addresses and VOBU maps ----------------------------------------

struct CellAdr {
  uint16_t vob_id = 1;
  uint8_t cell_id = 1;
  uint8_t zero_1 = 0;
  uint32_t start_sector = 0, last_sector = 1;
};

struct CAdt {
  uint16_t nr_of_vobs = 1;
  uint16_t zero_1 = 0;
  std::optional<uint32_t> last_byte; // default: the table's real last byte
  std::vector<CellAdr> cells{CellAdr{}};
  Bytes trailing; // bytes after the cells (a partial entry)
  Bytes bytes() const;
};

struct VobuAdmap {
  std::optional<uint32_t> last_byte;
  std::vector<uint32_t> sectors{0, 10, 20};
  Bytes trailing;
  Bytes bytes() const;
};

// ---- Whole files ------------------------------------------------------------

// A title set IFO holding the given tables at consecutive sectors from
// sector 1, in the order part-of-title pointers, title PGCIT, menu PGCI
// units, menu cell addresses, menu VOBU map, title cell addresses, title
// VOBU map; a table given as nullopt is left out (its sector field 0). No
// time maps. The sector fields and vtsi_last_sector of `mat` are set to
// match.
struct TitleSetTables {
  VtsiMat mat;
  std::optional<VtsPttSrpt> ptt = VtsPttSrpt{};
  std::optional<Pgcit> pgcit = Pgcit{};
  std::optional<CAdt> c_adt = CAdt{};
  std::optional<VobuAdmap> vobu_admap = VobuAdmap{};
  std::optional<PgciUt> menu_pgci_ut;
  std::optional<CAdt> menu_c_adt;
  std::optional<VobuAdmap> menu_vobu_admap;
  IfoCanvas file() const;
};

// A manager IFO with its first-play chain at byte 0x400 (after the
// management table) and the title search pointers, menu PGCI units, menu
// cell addresses and menu VOBU map at consecutive sectors from 1, each when
// given. No other tables (so only ifoOpenVMGI opens it).
struct ManagerTables {
  VmgiMat mat;
  std::optional<Pgc> first_play = Pgc{};
  std::optional<TtSrpt> tt_srpt = TtSrpt{};
  std::optional<PgciUt> menu_pgci_ut;
  std::optional<CAdt> menu_c_adt;
  std::optional<VobuAdmap> menu_vobu_admap;
  IfoCanvas file() const;
};

} // namespace zuru_test
