// SPDX-License-Identifier: MIT
#include "support/ifo_chains_builder.hpp"

#include <stdexcept>

namespace zuru_test {

namespace {

// Every serializer below writes through here, so bytes land big-endian and the buffer grows with
// zeros to fit but never shrinks. Writing at b.size() therefore appends, while a smaller offset
// patches a field already laid down, which is how headers are filled in after their contents.
void put16(Bytes &b, size_t at, uint16_t v) {
  if (b.size() < at + 2)
    b.resize(at + 2, 0);
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// High half first keeps the word big-endian: 0x00010203 becomes 00 01 02 03.
void put32(Bytes &b, size_t at, uint32_t v) {
  put16(b, at, static_cast<uint16_t>(v >> 16));
  put16(b, at + 2, static_cast<uint16_t>(v));
}

void put_bytes(Bytes &b, size_t at, const uint8_t *p, size_t n) {
  if (b.size() < at + n)
    b.resize(at + n, 0);
  for (size_t i = 0; i < n; ++i)
    b[at + i] = p[i];
}

void append(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }

// Throws instead of dropping high bits: 65535 passes, 65536 does not. An oversized fixture thus
// stops the test rather than writing a plausible wrong count or offset.
uint16_t u16(size_t v) {
  if (v > 0xffff)
    throw std::logic_error("field overflow");
  return static_cast<uint16_t>(v);
}

} // namespace

// ---- Program chain --------------------------------------------------------

std::array<uint8_t, 24> CellPlayback::bytes() const {
  std::array<uint8_t, 24> b{};
  // Each mask keeps an oversized member from spilling into its neighbour's bits. block_mode 1,
  // block_type 1 and seamless_angle 1 give 0x40 | 0x10 | 0x01 = 0x51.
  b[0] = static_cast<uint8_t>((block_mode & 3) << 6 | (block_type & 3) << 4 |
                              (seamless_play & 1) << 3 | (interleaved & 1) << 2 |
                              (stc_discontinuity & 1) << 1 | (seamless_angle & 1));
  b[1] = static_cast<uint8_t>((zero_1 & 1) << 7 | (still_vobus & 1) << 6 | (restricted & 1) << 5 |
                              (cell_type & 31));
  b[2] = still_time;
  b[3] = cell_cmd_nr;
  for (size_t i = 0; i < 4; ++i)
    b[4 + i] = playback_time[i];
  // The order of this array is the disc order: the four words land at bytes 8, 12, 16 and 20.
  const uint32_t sectors[4] = {first_sector, first_ilvu_end_sector, last_vobu_start_sector,
                               last_sector};
  for (size_t k = 0; k < 4; ++k)
    for (size_t i = 0; i < 4; ++i)
      b[8 + 4 * k + i] = static_cast<uint8_t>(sectors[k] >> (24 - 8 * i));
  return b;
}

// first_ilvu_end_sector and the flags keep their defaults, so the cell is not interleaved.
CellPlayback CellPlayback::span(uint32_t first, uint32_t last_vobu, uint32_t last) {
  CellPlayback c;
  c.first_sector = first;
  c.last_vobu_start_sector = last_vobu;
  c.last_sector = last;
  return c;
}

// Cell numbers count from 1 and each program owns one cell, so the map is 1, 2, 3 and so on.
// Sectors run on without gaps: the second cell covers 100 to 199 with its last VOBU at 150.
Pgc Pgc::simple(uint8_t programs) {
  Pgc p;
  for (uint8_t i = 0; i < programs; ++i) {
    p.program_map.push_back(static_cast<uint8_t>(i + 1));
    p.cells.push_back(CellPlayback::span(100u * i, 100u * i + 50, 100u * i + 99));
  }
  return p;
}

// The fixed 236-byte header comes first, then the sub-tables are appended, and the four offsets at
// 228 to 234 are patched last because they are known only then.
Bytes Pgc::bytes() const {
  Bytes b(236, 0);
  put16(b, 0, zero_1);
  b[2] = nr_of_programs.value_or(static_cast<uint8_t>(program_map.size()));
  b[3] = nr_of_cells.value_or(static_cast<uint8_t>(cells.size()));
  put_bytes(b, 4, playback_time.data(), 4);
  put32(b, 8, prohibited_user_ops);
  for (size_t i = 0; i < 8; ++i)
    put16(b, 12 + 2 * i, audio_control[i]);
  for (size_t i = 0; i < 32; ++i)
    put32(b, 28 + 4 * i, subp_control[i]);
  put16(b, 156, next_pgc_nr);
  put16(b, 158, prev_pgc_nr);
  put16(b, 160, goup_pgc_nr);
  b[162] = pg_playback_mode;
  b[163] = still_time;
  for (size_t i = 0; i < 16; ++i)
    put32(b, 164 + 4 * i, palette[i]);

  // An offset still 0 at the end marks a sub-table that was not laid out.
  uint16_t cmd_at = 0, map_at = 0, cells_at = 0, pos_at = 0;
  if (has_cmd_tbl) {
    cmd_at = u16(b.size());
    Bytes t(8, 0);
    // value_or evaluates its argument even when the count is overridden, so u16 still checks the
    // real size here. The last byte below uses a conditional instead, which skips that check when
    // a test supplies the value.
    put16(t, 0, nr_of_pre.value_or(u16(pre_cmds.size())));
    put16(t, 2, nr_of_post.value_or(u16(post_cmds.size())));
    put16(t, 4, nr_of_cell.value_or(u16(cell_cmds.size())));
    for (const auto *list : {&pre_cmds, &post_cmds, &cell_cmds})
      for (const Command &c : *list)
        t.insert(t.end(), c.begin(), c.end());
    // A table past 64 KiB must name its last byte itself.
    put16(t, 6, cmd_last_byte ? *cmd_last_byte : u16(t.size() - 1));
    append(b, t);
  }
  if (!program_map.empty()) {
    // This runs even when program_map_offset is set. After a command table that pushes the chain
    // past 64 KiB, u16 throws here, so such a chain needs an empty map, no cells and no positions.
    map_at = u16(b.size());
    append(b, program_map);
  }
  if (!cells.empty()) {
    cells_at = u16(b.size());
    for (const CellPlayback &c : cells) {
      auto cb = c.bytes();
      b.insert(b.end(), cb.begin(), cb.end());
    }
    // Taken before the default records are appended. When positions are given nothing is added
    // here, and the block below records the same offset again.
    pos_at = u16(b.size());
    if (positions.empty()) {
      for (size_t i = 0; i < cells.size(); ++i) {
        // Big-endian VOB id 1, a zero byte, then the cell number counted from 1.
        const uint8_t p[4] = {0, 1, 0, static_cast<uint8_t>(i + 1)};
        b.insert(b.end(), p, p + 4);
      }
    }
  }
  // Given positions are written even without cells, and their number need not match the cell
  // count.
  if (!positions.empty()) {
    pos_at = u16(b.size());
    for (const CellPosition &p : positions) {
      const uint8_t r[4] = {static_cast<uint8_t>(p.vob_id >> 8), static_cast<uint8_t>(p.vob_id),
                            p.zero_1, p.cell_id};
      b.insert(b.end(), r, r + 4);
    }
  }
  // An override changes only the header field; the contents stay where they were appended.
  put16(b, 228, cmd_tbl_offset.value_or(cmd_at));
  put16(b, 230, program_map_offset.value_or(map_at));
  put16(b, 232, cell_playback_offset.value_or(cells_at));
  put16(b, 234, cell_position_offset.value_or(pos_at));
  return b;
}

// ---- Program chain tables -------------------------------------------------

uint32_t Pgcit::chain_start(size_t i) const {
  size_t at = 8 + 8 * srp.size();
  for (size_t k = 0; k < i; ++k)
    at += chains[k].bytes().size();
  return static_cast<uint32_t>(at);
}

Bytes Pgcit::bytes() const {
  Bytes b(8 + 8 * srp.size(), 0);
  // Chains are laid out before the pointers are filled in, so a pointer can name any chain, and
  // several can name the same one.
  std::vector<uint32_t> starts;
  for (const Pgc &c : chains) {
    starts.push_back(static_cast<uint32_t>(b.size()));
    append(b, c.bytes());
  }
  put16(b, 0, nr_of_pgci_srp.value_or(u16(srp.size())));
  put16(b, 2, zero_1);
  put32(b, 4, last_byte.value_or(static_cast<uint32_t>(b.size() - 1)));
  for (size_t i = 0; i < srp.size(); ++i) {
    const PgciSrp &s = srp[i];
    const size_t at = 8 + 8 * i;
    b[at] = s.entry_id;
    b[at + 1] =
        static_cast<uint8_t>((s.block_mode & 3) << 6 | (s.block_type & 3) << 4 | (s.zero_1 & 15));
    put16(b, at + 2, s.ptl_id_mask);
    // An explicit start byte wins; otherwise a chain index past the end yields 0 instead of
    // reading outside starts.
    put32(b, at + 4, s.pgc_start_byte.value_or(s.chain < starts.size() ? starts[s.chain] : 0));
  }
  return b;
}

// Repeats the layout of bytes(), so i may be at most pgcits.size(), which gives the end of the
// table.
uint32_t PgciUt::pgcit_start(size_t i) const {
  size_t at = 8 + 8 * lu.size();
  for (size_t k = 0; k < i; ++k)
    at += pgcits[k].bytes().size();
  return static_cast<uint32_t>(at);
}

Bytes PgciUt::bytes() const {
  Bytes b(8 + 8 * lu.size(), 0);
  std::vector<uint32_t> starts;
  for (const Pgcit &t : pgcits) {
    starts.push_back(static_cast<uint32_t>(b.size()));
    append(b, t.bytes());
  }
  put16(b, 0, nr_of_lus.value_or(u16(lu.size())));
  put16(b, 2, zero_1);
  put32(b, 4, last_byte.value_or(static_cast<uint32_t>(b.size() - 1)));
  for (size_t i = 0; i < lu.size(); ++i) {
    const PgciLu &u = lu[i];
    const size_t at = 8 + 8 * i;
    put16(b, at, u.lang_code);
    b[at + 2] = u.lang_extension;
    b[at + 3] = u.exists;
    // Units are resolved like the chain pointers: override first, then the table's real start,
    // then 0 for an index out of range.
    put32(b, at + 4, u.lang_start_byte.value_or(u.pgcit < starts.size() ? starts[u.pgcit] : 0));
  }
  return b;
}

// ---- Search pointer tables -------------------------------------------------

Bytes TtSrpt::bytes() const {
  Bytes b(8, 0);
  put16(b, 0, nr_of_srpts.value_or(u16(titles.size())));
  put16(b, 2, zero_1);
  // Entries are 12 bytes each, so this equals the real last byte: three titles give 8 + 36 - 1 =
  // 43.
  put32(b, 4, last_byte.value_or(static_cast<uint32_t>(8 + 12 * titles.size() - 1)));
  for (const TitleInfo &t : titles) {
    Bytes r(12, 0);
    r[0] = t.pb_ty;
    r[1] = t.nr_of_angles;
    put16(r, 2, t.nr_of_ptts);
    put16(r, 4, t.parental_id);
    r[6] = t.title_set_nr;
    r[7] = t.vts_ttn;
    put32(r, 8, t.title_set_sector);
    append(b, r);
  }
  return b;
}

Bytes VtsPttSrpt::bytes() const {
  Bytes b(8 + 4 * titles.size(), 0);
  std::vector<uint32_t> starts;
  for (const auto &title : titles) {
    // A title without parts adds nothing, so it shares its start with whatever follows.
    starts.push_back(static_cast<uint32_t>(b.size()));
    for (const Ptt &p : title) {
      const size_t at = b.size();
      put16(b, at, p.pgcn);
      put16(b, at + 2, p.pgn);
    }
  }
  // Given offsets replace the whole list, not single entries. A list shorter than titles leaves
  // zero slots, and a longer one runs on over the part entries.
  const std::vector<uint32_t> &offs = offsets ? *offsets : starts;
  put16(b, 0, nr_of_srpts.value_or(u16(titles.size())));
  put16(b, 2, zero_1);
  put32(b, 4, last_byte.value_or(static_cast<uint32_t>(b.size() - 1)));
  for (size_t i = 0; i < offs.size(); ++i)
    put32(b, 8 + 4 * i, offs[i]);
  return b;
}

// ---- Cell addresses and VOBU maps ------------------------------------------

Bytes CAdt::bytes() const {
  Bytes b(8, 0);
  for (const CellAdr &c : cells) {
    // The order of these writes matters: put16 ends the buffer at at + 2, so the two push_back
    // calls fill bytes 2 and 3 before the sectors go to 4 and 8.
    const size_t at = b.size();
    put16(b, at, c.vob_id);
    b.push_back(c.cell_id);
    b.push_back(c.zero_1);
    put32(b, at + 4, c.start_sector);
    put32(b, at + 8, c.last_sector);
  }
  append(b, trailing);
  put16(b, 0, nr_of_vobs);
  put16(b, 2, zero_1);
  // Trailing bytes are already in the buffer and count here. One cell without them gives 8 + 12 -
  // 1 = 19.
  put32(b, 4, last_byte.value_or(static_cast<uint32_t>(b.size() - 1)));
  return b;
}

Bytes VobuAdmap::bytes() const {
  Bytes b(4, 0);
  for (uint32_t s : sectors)
    put32(b, b.size(), s);
  append(b, trailing);
  // The default three sectors make 4 + 12 = 16 bytes, so the field holds 15.
  put32(b, 0, last_byte.value_or(static_cast<uint32_t>(b.size() - 1)));
  return b;
}

// ---- Whole files --------------------------------------------------------------

namespace {

// Places tables at consecutive sectors from `sector` on.
struct Layout {
  IfoCanvas &canvas;
  uint32_t sector = 1;
  uint32_t place(const Bytes &table) {
    const uint32_t at = sector;
    canvas.put_table(at, table);
    // Rounds up to whole blocks, so kBlock + 1 bytes take two sectors. An empty table still takes
    // one, which keeps two tables from sharing a sector.
    sector += static_cast<uint32_t>(table.empty() ? 1 : (table.size() + kBlock - 1) / kBlock);
    return at;
  }
  // A missing table returns 0 and uses no sector, so the next one moves up.
  template <typename T> uint32_t place(const std::optional<T> &table) {
    return table ? place(table->bytes()) : 0;
  }
};

} // namespace

IfoCanvas TitleSetTables::file() const {
  IfoCanvas c(1);
  VtsiMat m = mat;
  m.vts_tmapt = 0;
  Layout l{c};
  // The order of these calls fixes the order on disc. With the default tables, if each fits one
  // block, they take sectors 1 to 4 and the menu fields stay 0.
  m.vts_ptt_srpt = l.place(ptt);
  m.vts_pgcit = l.place(pgcit);
  m.vtsm_pgci_ut = l.place(menu_pgci_ut);
  m.vtsm_c_adt = l.place(menu_c_adt);
  m.vtsm_vobu_admap = l.place(menu_vobu_admap);
  m.vts_c_adt = l.place(c_adt);
  m.vts_vobu_admap = l.place(vobu_admap);
  m.vtsi_last_sector = l.sector - 1;
  c.resize(size_t{l.sector} * kBlock);
  // Written last, because the management table holds the sector fields collected above.
  m.write(c);
  return c;
}

IfoCanvas ManagerTables::file() const {
  IfoCanvas c(1);
  VmgiMat m = mat;
  m.ptl_mait = m.vts_atrt = m.txtdt_mgi = 0;
  m.vmgm_vobs = 0;
  // This field is a byte offset within the file, unlike the sector numbers below, and has to match
  // the put_bytes position.
  m.first_play_pgc = first_play ? 0x400 : 0;
  if (first_play)
    c.put_bytes(0x400, first_play->bytes());
  Layout l{c};
  if (l.sector * kBlock < c.size())
    l.sector = static_cast<uint32_t>(c.size() / kBlock);
  m.tt_srpt = l.place(tt_srpt);
  m.vmgm_pgci_ut = l.place(menu_pgci_ut);
  m.vmgm_c_adt = l.place(menu_c_adt);
  m.vmgm_vobu_admap = l.place(menu_vobu_admap);
  m.vmgi_last_sector = l.sector - 1;
  // Twice the IFO length, as in manager_file: four sectors give 3 for vmgi_last_sector and 8 here.
  m.vmg_last_sector = 2 * l.sector;
  c.resize(size_t{l.sector} * kBlock);
  m.write(c);
  return c;
}

} // namespace zuru_test
