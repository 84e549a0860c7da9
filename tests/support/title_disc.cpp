// SPDX-License-Identifier: MIT
#include "support/title_disc.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/disc_tree.hpp"
#include "support/ifo_mgr_builder.hpp"
#include "support/iso_image.hpp"
#include "support/lpcm_stream.hpp"
#include "support/nav_packet.hpp"
#include "support/pes_pack.hpp"

namespace zuru_test {

// Lays out title objects block by block, encodes them as a VOB file, and derives information files
// whose tables agree with that layout. add_vobu hands out blocks from next_, which only grows, and
// records each VOBU both in the layout and in the cell passed to it, so the list of VOBU starts
// stays sorted. Timing, links and replacement blocks are only noted down; bytes() turns them into
// packs. TitleDisc then reads the layout by cell index and block number to fill the program
// chains, address tables and sector counts, and puts the files on an image.
uint32_t VobLayout::add_vobu(uint16_t vob_id, uint8_t cell_id, uint32_t blocks, LaidCell &cell) {
  Vobu v;
  v.start = next_;
  v.blocks = blocks;
  v.vob_id = vob_id;
  v.cell_id = cell_id;
  vobus_.push_back(v);
  vobu_starts_.push_back(next_);
  for (uint32_t b = 0; b < blocks; ++b)
    cell.blocks.push_back(next_ + b);
  next_ += blocks;
  return v.start;
}

// On an empty layout, 3 VOBUs of 4 blocks start at 0, 4 and 8, and the cell covers 0 to 11. At
// least one VOBU is needed, since last is taken as next_ - 1. The returned index is what time_cell
// and PgcSpec::cells expect.
size_t VobLayout::add_cell(uint16_t vob_id, uint8_t cell_id, int vobus, int blocks) {
  LaidCell c;
  c.vob_id = vob_id;
  c.cell_id = cell_id;
  c.first = next_;
  for (int i = 0; i < vobus; ++i)
    add_vobu(vob_id, cell_id, static_cast<uint32_t>(blocks), c);
  c.last = next_ - 1;
  cells_.push_back(c);
  return cells_.size() - 1;
}

size_t VobLayout::add_angle_block(uint16_t vob_id, uint8_t first_cell_id, int angles, int units,
                                  int vobus, int blocks, bool interleaved, IlvuLinks links) {
  const size_t first_index = cells_.size();
  std::vector<LaidCell> cells(static_cast<size_t>(angles));
  for (int a = 0; a < angles; ++a) {
    LaidCell &c = cells[static_cast<size_t>(a)];
    c.vob_id = vob_id;
    c.cell_id = static_cast<uint8_t>(first_cell_id + a);
    c.block_type = 1;
    // Mode 1 marks the first cell of the block, 3 the last and 2 those between, so three angles
    // give 1, 2, 3. A single angle gets 1, as the first test wins.
    c.block_mode = a == 0 ? 1 : (a == angles - 1 ? 3 : 2);
    c.interleaved = interleaved;
  }
  // links has no effect here: these VOBUs keep interleaved false, so bytes() writes no unit data
  // for them.
  if (!interleaved) {
    for (int a = 0; a < angles; ++a) {
      LaidCell &c = cells[static_cast<size_t>(a)];
      c.first = next_;
      for (int i = 0; i < units * vobus; ++i)
        add_vobu(vob_id, c.cell_id, static_cast<uint32_t>(blocks), c);
      c.last = next_ - 1;
    }
    cells_.insert(cells_.end(), cells.begin(), cells.end());
    return first_index;
  }
  // Unit u of angle a: [start[a][u], end[a][u]], its VOBUs' indices.
  std::vector<std::vector<uint32_t>> start(static_cast<size_t>(angles)),
      end(static_cast<size_t>(angles));
  std::vector<std::vector<std::vector<size_t>>> members(static_cast<size_t>(angles));
  // Units form the outer loop, so unit 0 of every angle comes before any unit 1. From block 0,
  // with 2 angles, 2 units, 1 VOBU and blocks 3, angle 0 gets 0-2 and 7-9, angle 1 gets 3-6 and
  // 10-13.
  for (int u = 0; u < units; ++u)
    for (int a = 0; a < angles; ++a) {
      const size_t ai = static_cast<size_t>(a);
      start[ai].push_back(next_);
      members[ai].emplace_back();
      for (int i = 0; i < vobus; ++i) {
        // Taken before add_vobu appends, so it is the index of the VOBU about to be added. An
        // index stays good when vobus_ reallocates, where a pointer would not.
        members[ai].back().push_back(vobus_.size());
        add_vobu(vob_id, cells[ai].cell_id, static_cast<uint32_t>(blocks + a), cells[ai]);
      }
      end[ai].push_back(next_ - 1);
    }
  // The links point forward to later units and across to other angles, so they can be filled in
  // only once every unit has its place.
  for (int a = 0; a < angles; ++a) {
    const size_t ai = static_cast<size_t>(a);
    // The range from first to last also spans the other angles' units; only the cell's blocks list
    // tells which blocks are its own.
    cells[ai].first = start[ai].front();
    cells[ai].last = end[ai].back();
    for (int u = 0; u < units; ++u) {
      const size_t ui = static_cast<size_t>(u);
      for (size_t k = 0; k < members[ai][ui].size(); ++k) {
        Vobu &v = vobus_[members[ai][ui][k]];
        v.interleaved = true;
        v.angles = angles;
        v.links = links;
        // Every VOBU of a unit carries 0x4000 and the unit's first one 0x2000 as well: three VOBUs
        // read 0x6000, 0x4000, 0x4000.
        v.category = static_cast<uint16_t>(0x4000 | (k == 0 ? 0x2000 : 0));
        v.ilvu_last = end[ai][ui];
        // The last unit keeps next_unit at 0, which bytes() reads as none. A real next unit has
        // blocks before it and so never starts at 0.
        if (u + 1 < units) {
          v.next_unit = start[ai][ui + 1];
          v.next_unit_size = end[ai][ui + 1] - start[ai][ui + 1] + 1;
          for (int b = 0; b < angles && b < 9; ++b) {
            const size_t bi = static_cast<size_t>(b);
            v.angle_next[bi] = start[bi][ui + 1];
            v.angle_size[bi] = end[bi][ui + 1] - start[bi][ui + 1] + 1;
          }
        }
      }
    }
  }
  cells_.insert(cells_.end(), cells.begin(), cells.end());
  return first_index;
}

namespace {

// Frames at 25 a second as a playing time.
Time frames25(uint32_t frames) {
  auto bcd = [](uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); };
  // The time fields hold decimal digits in each half byte. 1510 frames are 60 seconds and 10
  // frames: minute byte 0x01, second byte 0x00, and 0x10 joined with the rate bits.
  const uint32_t s = frames / 25;
  return Time{bcd(s / 3600), bcd(s / 60 % 60), bcd(s % 60),
              static_cast<uint8_t>(kRate25 | bcd(frames % 25))};
}

} // namespace

std::vector<uint32_t> VobLayout::cell_vobus(size_t cell) const {
  const std::vector<uint32_t> &blocks = cells_.at(cell).blocks;
  std::vector<uint32_t> out;
  // Matched against the cell's own blocks and not its sector range, which for an interleaved cell
  // takes in VOBUs of other angles.
  for (const Vobu &v : vobus_)
    if (std::find(blocks.begin(), blocks.end(), v.start) != blocks.end())
      out.push_back(v.start);
  return out;
}

void VobLayout::time_cell(size_t cell, uint32_t first_ptm, uint32_t vobu_ticks) {
  const std::vector<uint32_t> starts = cell_vobus(cell);
  uint32_t i = 0;
  for (Vobu &v : vobus_) {
    if (std::find(starts.begin(), starts.end(), v.start) == starts.end())
      continue;
    v.timed = true;
    v.s_ptm = first_ptm + i * vobu_ticks;
    v.e_ptm = v.s_ptm + vobu_ticks;
    // A frame lasts 3600 ticks of the 90 kHz clock. With vobu_ticks 36000, the first three VOBUs
    // lie 0, 10 and 20 frames into the cell.
    v.c_eltm = frames25(i * vobu_ticks / 3600);
    ++i;
  }
  // i has become the number of VOBUs, so this is the end of the last one: 30 frames for three
  // VOBUs of 10.
  cells_.at(cell).playback_time = frames25(i * vobu_ticks / 3600);
}

// A start that belongs to no VOBU changes nothing. The elapsed time in the cell is left as it was,
// so a later time_cell on that cell overrides these times but not the other way round.
void VobLayout::set_vobu_ptm(uint32_t start, uint32_t s_ptm, uint32_t e_ptm) {
  for (Vobu &v : vobus_)
    if (v.start == start) {
      v.timed = true;
      v.s_ptm = s_ptm;
      v.e_ptm = e_ptm;
    }
}

void VobLayout::put_block(uint32_t block, std::vector<uint8_t> bytes) {
  // Cut or padded with zeros to one block, so the copy in bytes() cannot spill into the next one.
  bytes.resize(2048, 0);
  put_[block] = std::move(bytes);
}

std::vector<uint8_t> VobLayout::bytes() const {
  // Later layers overwrite earlier ones: the pattern fills every block, navigation packs take each
  // VOBU's first, data_ goes over the rest, and put_ comes last so that a replaced block wins.
  std::vector<uint8_t> out = pattern_blocks(kDataTag, 0, next_);
  for (const Vobu &v : vobus_) {
    pci_t pci;
    dsi_t dsi;
    std::memset(&pci, 0, sizeof pci);
    std::memset(&dsi, 0, sizeof dsi);
    pci.pci_gi.nv_pck_lbn = v.start;
    dsi.dsi_gi.nv_pck_lbn = v.start;
    // Relative to the navigation pack and inclusive, so a VOBU of 4 blocks holds 3.
    dsi.dsi_gi.vobu_ea = v.blocks - 1;
    dsi.dsi_gi.vobu_vob_idn = v.vob_id;
    dsi.dsi_gi.vobu_c_idn = v.cell_id;
    dsi.vobu_sri.next_vobu = 0x80000000u | v.blocks;
    if (v.timed) {
      pci.pci_gi.vobu_s_ptm = v.s_ptm;
      pci.pci_gi.vobu_e_ptm = v.e_ptm;
      dsi.dsi_gi.c_eltm = dtime_t{v.c_eltm[0], v.c_eltm[1], v.c_eltm[2], v.c_eltm[3]};
    }
    // Addresses count from this VOBU's own start, with 0x7fffffff for no next unit. If the next
    // unit starts at 14, VOBUs at 0 and 3 of the same unit store 14 and 11.
    auto rel = [&](uint32_t to) { return to == 0 ? 0x7fffffffu : to - v.start; };
    if (v.interleaved && v.links != IlvuLinks::none) {
      dsi.sml_pbi.category = v.category;
      dsi.sml_pbi.ilvu_ea = v.ilvu_last - v.start;
      if (v.links == IlvuLinks::next_address) {
        dsi.sml_pbi.nxt_ilvu_sa = rel(v.next_unit);
        dsi.sml_pbi.nxt_ilvu_size = static_cast<uint16_t>(v.next_unit_size);
      }
      for (int b = 0; b < v.angles && b < 9; ++b) {
        if (v.links == IlvuLinks::next_address || v.links == IlvuLinks::angle_tables) {
          dsi.sml_agli.angle[b].address = v.next_unit == 0 ? 0x7fffffffu : rel(v.angle_next[b]);
          dsi.sml_agli.angle[b].size = static_cast<uint16_t>(v.angle_size[b]);
        }
        if (v.links == IlvuLinks::next_address || v.links == IlvuLinks::nonseamless)
          pci.nsml_agli.nsml_agl_dsta[b] = v.next_unit == 0 ? 0x7fffffffu : rel(v.angle_next[b]);
      }
    }
    std::vector<uint8_t> pack = nav_pack(pci, dsi);
    std::copy(pack.begin(), pack.end(), out.begin() + static_cast<long>(size_t{v.start} * 2048));
  }
  // next_pack moves on only at blocks that start no VOBU: with starts 0 and 4, the first four
  // packs land in 1, 2, 3 and 5. Packs beyond the last free block are dropped.
  size_t next_pack = 0;
  for (uint32_t b = 0; b < next_ && next_pack < data_.size(); ++b)
    if (!std::binary_search(vobu_starts_.begin(), vobu_starts_.end(), b)) {
      const std::vector<uint8_t> &pack = data_[next_pack++];
      std::copy(pack.begin(), pack.end(), out.begin() + static_cast<long>(size_t{b} * 2048));
    }
  for (const auto &[block, data] : put_)
    std::copy(data.begin(), data.end(), out.begin() + static_cast<long>(size_t{block} * 2048));
  return out;
}

std::vector<uint8_t> VobLayout::pick(const std::vector<uint8_t> &vob,
                                     const std::vector<uint32_t> &blocks) {
  std::vector<uint8_t> out;
  out.reserve(blocks.size() * 2048);
  for (uint32_t b : blocks)
    out.insert(out.end(), vob.begin() + static_cast<long>(size_t{b} * 2048),
               vob.begin() + static_cast<long>(size_t{b + 1} * 2048));
  return out;
}

IfoCanvas TitleDisc::title_set_ifo() const {
  TitleSetTables t;
  VtsPttSrpt ptt;
  ptt.titles.clear();
  for (const TitleSpec &s : titles)
    ptt.titles.push_back(s.parts);
  t.ptt = ptt;

  Pgcit pgcit;
  pgcit.srp.clear();
  pgcit.chains.clear();
  for (size_t i = 0; i < pgcs.size(); ++i) {
    const PgcSpec &source = pgcs[i];
    Pgc p;
    p.program_map = source.programs;
    for (size_t idx : source.cells) {
      const LaidCell &lc = layout.cells().at(idx);
      // The last VOBU's start is first set to the cell's start and then raised by the loop below,
      // which walks the starts in ascending order.
      CellPlayback c = CellPlayback::span(lc.first, lc.first, lc.last);
      // The last VOBU of the cell starts at the last nav pack of its blocks.
      for (uint32_t s : layout.vobu_starts())
        if (s >= lc.first && s <= lc.last &&
            std::find(lc.blocks.begin(), lc.blocks.end(), s) != lc.blocks.end())
          c.last_vobu_start_sector = s;
      if (lc.playback_time)
        c.playback_time = *lc.playback_time;
      c.block_mode = lc.block_mode;
      c.block_type = lc.block_type;
      c.interleaved = lc.interleaved ? 1 : 0;
      c.seamless_angle = lc.interleaved && lc.block_type == 1 ? 1 : 0;
      c.seamless_play = 1;
      if (cells_end_before_start)
        c.first_sector = c.last_sector + 1;
      p.cells.push_back(c);
      p.positions.push_back(CellPosition{lc.vob_id, 0, lc.cell_id});
    }
    PgciSrp srp;
    srp.chain = i;
    // The chain belongs to the first title with a part in it; it is that
    // title's entry chain when the title's first part is in it.
    uint8_t title = 1;
    bool entry = false, found = false;
    // A title that begins in this chain takes it over from an earlier title that only passes
    // through. If title 1 has its second part in chain 2 and title 2 its first, chain 2 gets 0x82.
    // A chain with no part in it gets 0x01.
    for (size_t k = 0; k < titles.size(); ++k)
      for (size_t j = 0; j < titles[k].parts.size(); ++j)
        if (titles[k].parts[j].pgcn == i + 1 && (!found || (j == 0 && !entry))) {
          found = true;
          title = static_cast<uint8_t>(k + 1);
          entry = entry || j == 0;
        }
    srp.entry_id = static_cast<uint8_t>((entry ? 0x80 : 0) | title);
    pgcit.srp.push_back(srp);
    pgcit.chains.push_back(p);
  }
  t.pgcit = pgcit;

  CAdt c_adt;
  c_adt.cells.clear();
  uint16_t vobs = 1;
  for (const LaidCell &lc : layout.cells()) {
    // One entry for each stretch of the cell's own blocks: an interleaved
    // cell's units each get theirs, as mastering tools write them.
    for (size_t i = 0; i < lc.blocks.size();) {
      // j runs to the end of a stretch without gaps: blocks 0, 1, 2, 7, 8, 9 give two entries, 0-2
      // and 7-9.
      size_t j = i + 1;
      while (j < lc.blocks.size() && lc.blocks[j] == lc.blocks[j - 1] + 1)
        ++j;
      c_adt.cells.push_back(CellAdr{lc.vob_id, lc.cell_id, 0, lc.blocks[i], lc.blocks[j - 1]});
      i = j;
    }
    if (lc.blocks.empty())
      c_adt.cells.push_back(CellAdr{lc.vob_id, lc.cell_id, 0, lc.first, lc.last});
    vobs = std::max(vobs, lc.vob_id);
  }
  c_adt.nr_of_vobs = vobs;
  t.c_adt = c_adt;
  VobuAdmap map;
  map.sectors = layout.vobu_starts();
  t.vobu_admap = map;
  IfoCanvas c = t.file();
  // The set is counted as the IFO, the title objects and the backup IFO in a row. An IFO of 5
  // blocks and 12 blocks of objects put the objects at 5 and the last sector at 21.
  const uint32_t info_blocks = static_cast<uint32_t>(c.size() / kBlock);
  c.put_u32(0xc4, info_blocks);                           // vtstt_vobs
  c.put_u32(0x0c, 2 * info_blocks + layout.blocks() - 1); // vts_last_sector
  c.put_u16(0x202, static_cast<uint16_t>(audio.size()));  // nr_of_vts_audio_streams
  for (size_t i = 0; i < audio.size(); ++i)
    c.put_bytes(0x204 + 8 * i, audio[i]); // vts_audio_attr
  return c;
}

IfoCanvas TitleDisc::manager_ifo() const {
  ManagerTables m;
  TtSrpt tt;
  tt.titles.clear();
  for (size_t k = 0; k < titles.size(); ++k) {
    TitleInfo ti;
    ti.nr_of_angles = titles[k].angles;
    ti.nr_of_ptts = static_cast<uint16_t>(titles[k].parts.size());
    ti.title_set_nr = 1;
    ti.vts_ttn = static_cast<uint8_t>(k + 1);
    tt.titles.push_back(ti);
  }
  m.tt_srpt = tt;
  IfoCanvas c = m.file();
  // The title set attribute table, which a whole manager needs.
  const uint32_t sector = static_cast<uint32_t>(c.size() / kBlock);
  c.put_table(sector, VtsAtrt{}.bytes());
  // The table need not fill its last block; rounding up makes the block counts below come out
  // whole.
  c.resize((c.size() + kBlock - 1) / kBlock * kBlock);
  c.put_u32(0xd0, sector);
  const uint32_t last = static_cast<uint32_t>(c.size() / kBlock) - 1;
  c.put_u32(0x1c, last);         // vmgi_last_sector
  c.put_u32(0x0c, 2 * last + 1); // vmg_last_sector: the IFO and its backup
  return c;
}

TitleDisc TitleDisc::tones(const LpcmFormat &fmt, size_t periods, size_t room,
                           std::vector<int32_t> *samples) {
  const Samples tones = sine_tones(fmt, periods);
  std::vector<std::vector<uint8_t>> packs = lpcm_packs(fmt, pack_lpcm(fmt, tones), room);
  constexpr int kData = 7;
  // Rounded up to whole VOBUs: 20 packs need 3 VOBUs with 21 places, and the loop below adds one
  // padding pack. Otherwise the place left over would keep its block pattern.
  const int vobus = static_cast<int>((packs.size() + kData - 1) / kData);
  while (packs.size() < size_t{kData} * static_cast<size_t>(vobus))
    packs.push_back(data_pack(0, {}));
  TitleDisc t;
  t.layout.add_cell(1, 1, vobus, kData + 1);
  t.layout.fill_data(std::move(packs));
  t.pgcs = {PgcSpec{{0}}};
  t.titles = {TitleSpec{}};
  // LPCM, its width, rate and channels.
  const int quant = fmt.g1.bits == 16 ? 0 : fmt.g1.bits == 20 ? 1 : 2;
  t.audio = {
      {0x80,
       static_cast<uint8_t>(quant << 6 | (fmt.rate == 96000 ? 1 : 0) << 4 | (fmt.g1.channels - 1)),
       'e', 'n', 0, 0, 0, 0}};
  if (samples != nullptr)
    *samples = tones;
  return t;
}

void TitleDisc::add_to(UdfImage &img) const {
  add_info(img, 0, InfoPair(manager_ifo()));
  add_info(img, 1, InfoPair(title_set_ifo()));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", layout.bytes());
}

void TitleDisc::add_to(IsoImage &img) const {
  // Each table is built once and stored under both names, so file and backup are identical.
  const IfoCanvas vmg = manager_ifo(), vts = title_set_ifo();
  for (int title : {0, 1})
    for (bool backup : {false, true})
      img.add_file("/VIDEO_TS/" + info_file_name(title, backup), title == 0 ? vmg.data : vts.data);
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", layout.bytes());
}

std::vector<uint8_t> TitleDisc::image(uint32_t *vob_block) const {
  UdfImage img;
  add_to(img);
  // Must come before file_block, which looks up the placement that the build makes.
  std::vector<uint8_t> bytes = img.build();
  if (vob_block != nullptr)
    *vob_block = img.file_block("/VIDEO_TS/VTS_01_1.VOB");
  return bytes;
}

} // namespace zuru_test
