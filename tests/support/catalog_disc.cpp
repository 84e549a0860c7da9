// SPDX-License-Identifier: MIT
#include "support/catalog_disc.hpp"

#include "support/ifo_mgr_builder.hpp"

namespace zuru_test {

namespace {

// Packs two decimal digits into one byte, so 59 becomes 0x59. Values must lie in 0 to 99.
uint8_t bcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

// VMGI_MAT byte offsets the builder patches after the layout.
constexpr size_t kVmgLastSector = 12;
constexpr size_t kVmgiLastSector = 28;
constexpr size_t kVtsAtrtSector = 0xD0;

} // namespace

// The frame byte shares its top two bits with the rate: 24 frames at 0x40 give 0x24 | 0x40 = 0x64.
// Frame counts of 40 or more would spill into the rate bits.
Time hmsf(int h, int m, int s, int f, uint8_t rate) {
  return Time{bcd(h), bcd(m), bcd(s), static_cast<uint8_t>(rate | bcd(f))};
}

CellPlayback cell(uint32_t first, uint32_t last, Time time) {
  CellPlayback c = CellPlayback::span(first, first, last);
  c.playback_time = time;
  return c;
}

Pgc chain(std::vector<CellPlayback> cells, std::vector<uint8_t> programs) {
  Pgc p;
  // Three cells and no given programs yield the map 1, 2, 3. This has to run before `cells` is
  // moved from.
  if (programs.empty())
    for (size_t i = 0; i < cells.size(); ++i)
      programs.push_back(static_cast<uint8_t>(i + 1));
  p.program_map = std::move(programs);
  p.cells = std::move(cells);
  // Positions are rebuilt from p.cells, since `cells` is already moved from, so that each cell has
  // exactly one position, numbered from 1.
  p.positions.clear();
  for (size_t i = 0; i < p.cells.size(); ++i)
    p.positions.push_back(CellPosition{1, 0, static_cast<uint8_t>(i + 1)});
  return p;
}

// Builds the file twice: the first pass only measures it, the second carries the sector fields.
// With 3 information sectors and 100 object blocks, the objects start at sector 3 and the last
// sector is 2 * 3 + 100 - 1 = 105, which leaves 103 to 105 for the backup copy.
IfoCanvas VideoTitleSet::file() const {
  TitleSetTables t = tables;
  const size_t ifo_sectors = t.file().size() / kBlock;
  t.mat.vtstt_vobs = static_cast<uint32_t>(ifo_sectors);
  t.mat.vts_last_sector = static_cast<uint32_t>(2 * ifo_sectors + vob_blocks - 1);
  return t.file();
}

VideoTitleSet VideoTitleSet::of(std::vector<Pgc> chains, std::vector<std::vector<Ptt>> titles,
                                uint32_t vob_blocks) {
  VideoTitleSet set;
  set.vob_blocks = vob_blocks;
  set.tables.pgcit = Pgcit{};
  set.tables.pgcit->srp.clear();
  for (size_t i = 0; i < chains.size(); ++i) {
    PgciSrp srp;
    // The low seven bits hold the title number under the 0x80 flag: chain 0 gets 0x81, and the
    // number wraps to 0 at the 128th chain.
    srp.entry_id = static_cast<uint8_t>(0x80 | ((i + 1) & 0x7f));
    srp.chain = i;
    set.tables.pgcit->srp.push_back(srp);
  }
  set.tables.pgcit->chains = std::move(chains);
  set.tables.ptt = VtsPttSrpt{};
  set.tables.ptt->titles = std::move(titles);
  return set;
}

// Every set must already hold a part table, because the loop dereferences it unchecked. The sets
// are moved in first, as list_title looks up its part counts in them.
VideoDisc VideoDisc::of(std::vector<VideoTitleSet> sets) {
  VideoDisc d;
  d.manager.tt_srpt = TtSrpt{};
  d.manager.tt_srpt->titles.clear();
  d.sets = std::move(sets);
  for (size_t s = 0; s < d.sets.size(); ++s)
    for (size_t t = 0; t < d.sets[s].tables.ptt->titles.size(); ++t)
      d.list_title(static_cast<int>(s + 1), static_cast<int>(t + 1));
  return d;
}

VideoDisc VideoDisc::simple(int titles, int chapters, int cell_seconds) {
  VideoDisc d;
  d.manager.tt_srpt = TtSrpt{};
  d.manager.tt_srpt->titles.clear();
  VideoTitleSet set;
  set.tables.pgcit = Pgcit{};
  set.tables.pgcit->srp.clear();
  set.tables.pgcit->chains.clear();
  set.tables.ptt = VtsPttSrpt{};
  set.tables.ptt->titles.clear();
  uint32_t sector = 0;
  for (int t = 0; t < titles; ++t) {
    std::vector<CellPlayback> cells;
    std::vector<Ptt> parts;
    for (int c = 0; c < chapters; ++c) {
      // Hours stay 0 here, so cell_seconds should be below 3600. Sectors run on across titles:
      // with three chapters, title 1 covers 0 to 299 and title 2 starts at 300.
      cells.push_back(cell(sector, sector + 99, hmsf(0, cell_seconds / 60, cell_seconds % 60)));
      sector += 100;
      parts.push_back(Ptt{static_cast<uint16_t>(t + 1), static_cast<uint16_t>(c + 1)});
    }
    PgciSrp srp;
    srp.entry_id = static_cast<uint8_t>(0x80 | ((t + 1) & 0x7f));
    srp.chain = static_cast<size_t>(t);
    set.tables.pgcit->srp.push_back(srp);
    set.tables.pgcit->chains.push_back(chain(std::move(cells)));
    set.tables.ptt->titles.push_back(std::move(parts));
  }
  set.vob_blocks = sector > 0 ? sector : 1;
  d.sets.push_back(std::move(set));
  // Listing has to wait until the set is in d.sets, where list_title reads it.
  for (int t = 0; t < titles; ++t)
    d.list_title(1, t + 1);
  return d;
}

// `set` must name a set already in `sets`; it isn't range-checked. A title beyond the set's part
// table, or a set without one, is listed with 0 parts.
void VideoDisc::list_title(int set, int title_in_set, uint8_t angles) {
  if (!manager.tt_srpt)
    manager.tt_srpt = TtSrpt{};
  TitleInfo ti;
  ti.title_set_nr = static_cast<uint8_t>(set);
  ti.vts_ttn = static_cast<uint8_t>(title_in_set);
  ti.nr_of_angles = angles;
  const VideoTitleSet &s = sets[static_cast<size_t>(set - 1)];
  ti.nr_of_ptts = s.tables.ptt && static_cast<size_t>(title_in_set) <= s.tables.ptt->titles.size()
                      ? static_cast<uint16_t>(s.tables.ptt->titles[title_in_set - 1].size())
                      : 0;
  manager.tt_srpt->titles.push_back(ti);
}

IfoCanvas VideoDisc::manager_file() const {
  ManagerTables m = manager;
  m.mat.vmg_nr_of_title_sets = static_cast<uint16_t>(sets.size());
  IfoCanvas c = m.file();
  VtsAtrt atrt;
  atrt.vts.clear();
  for (const VideoTitleSet &s : sets)
    atrt.vts.push_back(VtsAttributes::of(s.tables.mat));
  // The attribute table goes in the first sector after the manager's own tables, so their size
  // must be a whole number of blocks.
  const uint32_t sector = static_cast<uint32_t>(c.size() / kBlock);
  c.put_table(sector, atrt.bytes());
  // Rounds up to whole blocks. An image ending inside its third block gives last = 2, and the
  // volume field becomes 2 * 2 + 1 = 5: the information file plus a backup of equal size, with no
  // menu objects between.
  const uint32_t last = static_cast<uint32_t>((c.size() + kBlock - 1) / kBlock - 1);
  c.resize(size_t{last + 1} * kBlock);
  c.put_u32(kVtsAtrtSector, sector);
  c.put_u32(kVmgiLastSector, last);
  c.put_u32(kVmgLastSector, 2 * last + 1);
  return c;
}

void VideoDisc::write_tree(const TempDir &dir) const {
  if (with_manager)
    write_info(dir, 0, InfoPair(manager_file()));
  for (size_t i = 0; i < sets.size(); ++i)
    write_info(dir, static_cast<int>(i + 1), InfoPair(sets[i].file()));
}

void VideoDisc::add_to(UdfImage &image) const {
  if (with_manager)
    add_info(image, 0, InfoPair(manager_file()));
  for (size_t i = 0; i < sets.size(); ++i)
    add_info(image, static_cast<int>(i + 1), InfoPair(sets[i].file()));
}

std::vector<uint8_t> VideoDisc::image() const {
  UdfImage img;
  add_to(img);
  return img.build();
}

// Titles naming the same pool index get cells over the same sectors, which is how they come to
// share content. Index 3 spans sectors 450000 to 599999 and raises the set's blocks to at least
// 600000; an empty pool still gets one cell's worth.
VideoTitleSet pool_set(const std::vector<std::vector<PoolCell>> &titles) {
  std::vector<Pgc> chains;
  std::vector<std::vector<Ptt>> parts;
  uint32_t blocks = kPoolCellBlocks;
  for (size_t t = 0; t < titles.size(); ++t) {
    std::vector<CellPlayback> cells;
    std::vector<Ptt> ptts;
    for (const PoolCell &p : titles[t]) {
      const auto first = static_cast<uint32_t>(p.index) * kPoolCellBlocks;
      CellPlayback c = cell(first, first + kPoolCellBlocks - 1,
                            hmsf(p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60, p.frames));
      c.block_mode = p.block_mode;
      // Any cell with a place in an angle block is also marked as type 1; others keep both fields
      // at 0.
      c.block_type = p.block_mode != 0 ? 1 : 0;
      cells.push_back(c);
      ptts.push_back(Ptt{static_cast<uint16_t>(t + 1), static_cast<uint16_t>(ptts.size() + 1)});
      if (first + kPoolCellBlocks > blocks)
        blocks = first + kPoolCellBlocks;
    }
    chains.push_back(chain(std::move(cells)));
    parts.push_back(std::move(ptts));
  }
  return VideoTitleSet::of(std::move(chains), std::move(parts), blocks);
}

std::vector<PoolCell> pool_run(int from, int count, int seconds) {
  std::vector<PoolCell> v;
  for (int i = 0; i < count; ++i)
    v.push_back(PoolCell{from + i, seconds, 0, 0});
  return v;
}

// Episode k owns pool cells 2k and 2k + 1, so episodes never overlap each other. An odd length
// puts the spare second in the second cell: 1201 splits into 600 and 601.
VideoDisc episode_disc(const std::vector<int> &seconds, bool play_all, bool duplicates) {
  std::vector<std::vector<PoolCell>> titles;
  std::vector<PoolCell> all;
  for (size_t k = 0; k < seconds.size(); ++k) {
    const int s = seconds[k];
    titles.push_back({PoolCell{static_cast<int>(2 * k), s / 2, 0, 0},
                      PoolCell{static_cast<int>(2 * k + 1), s - s / 2, 0, 0}});
    all.insert(all.end(), titles.back().begin(), titles.back().end());
  }
  // Counted before the play-all title is appended, so the duplicates below copy episodes only.
  const size_t episodes = titles.size();
  if (play_all)
    titles.push_back(all);
  if (duplicates)
    for (size_t k = 0; k < episodes; ++k)
      titles.push_back(titles[k]);
  return VideoDisc::of({pool_set(titles)});
}

} // namespace zuru_test
