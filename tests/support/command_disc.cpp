// SPDX-License-Identifier: MIT
#include "support/command_disc.hpp"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "support/ifo_mgr_builder.hpp"
#include "support/nav_packet.hpp"

namespace zuru_test {

// Turns plans of titles, menus and commands into the files of a DVD-Video disc, held in memory by
// name until they are written to a directory. Each title set is built first, its chains becoming
// tables while running counters hand out sectors to cells. The manager follows, because it needs
// the attributes gathered from the finished sets. Menu cells append navigation packs to a MenuVobs
// as their chains are built, so the menu sizes and the sector fields that depend on them are
// settled only afterwards.
Command cmd(const char *hex) {
  Command c{};
  unsigned v[8] = {};
  // All eight values must parse, otherwise the input text itself becomes the exception message.
  // Text after the eighth value is ignored, and a value above ff keeps only its low byte.
  if (std::sscanf(hex, "%x %x %x %x %x %x %x %x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                  &v[7]) != 8)
    throw std::invalid_argument(hex);
  for (int i = 0; i < 8; ++i)
    c[i] = static_cast<uint8_t>(v[i]);
  return c;
}

TitleSetPlan TitleSetPlan::plain(int n, unsigned seconds) {
  TitleSetPlan s;
  for (int i = 0; i < n; ++i) {
    ChainPlan c;
    // The low seven bits hold the title number: title 1 gives 0x81, while title 128 wraps to 0x80.
    c.entry_id = static_cast<uint8_t>(0x80 | ((i + 1) & 0x7f));
    c.cells = {CellPlan::of(seconds)};
    s.chains.push_back(c);
    s.titles.push_back({Ptt{static_cast<uint16_t>(i + 1), 1}});
  }
  return s;
}

namespace {

// Two decimal digits, one per nibble: 59 becomes 0x59. Values must stay below 100.
uint8_t bcd(unsigned v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// 3725 seconds become the bytes 01 02 05, that is 1:02:05. The hours limit the input to less than
// 100 hours.
Time seconds_time(unsigned s) {
  return Time{bcd(s / 3600), bcd(s / 60 % 60), bcd(s % 60), kRate25};
}

// Menu video objects: one navigation pack per menu-domain cell.
struct MenuVobs {
  std::vector<uint8_t> data;
  // Returns the pack's sector counted from the start of the menu objects. It is taken before the
  // pack is appended, and chain() counts one block per menu cell, so a pack must fill exactly one
  // block.
  uint32_t add(const std::optional<MenuPlan> &menu) {
    pci_t pci;
    std::memset(&pci, 0, sizeof(pci));
    dsi_t dsi;
    std::memset(&dsi, 0, sizeof(dsi));
    const uint32_t sector = static_cast<uint32_t>(data.size() / kBlock);
    pci.pci_gi.nv_pck_lbn = sector;
    if (menu) {
      pci.hli.hl_gi.hli_ss = menu->highlight_status;
      pci.hli.hl_gi.btngr_ns = 1;
      pci.hli.hl_gi.btngr1_dsp_ty = 0;
      pci.hli.hl_gi.btn_ns = static_cast<uint8_t>(menu->buttons.size());
      pci.hli.hl_gi.fosl_btnn = menu->forced_select;
      // The bound of 36 keeps the writes inside the btnit array, however many buttons the plan
      // has.
      for (size_t i = 0; i < menu->buttons.size() && i < 36; ++i) {
        btni_t &b = pci.hli.btnit[i];
        b.x_start = 10;
        b.x_end = 100;
        // Rows are 40 lines apart and repeat after ten: button 10 spans 370 to 400, and button 11
        // lies on button 1 again.
        b.y_start = 10 + 40 * static_cast<unsigned>(i % 10);
        b.y_end = b.y_start + 30;
        for (int k = 0; k < 8; ++k)
          b.cmd.bytes[k] = menu->buttons[i][k];
      }
    }
    dsi.dsi_gi.nv_pck_lbn = sector;
    const std::vector<uint8_t> pack = nav_pack(pci, dsi);
    data.insert(data.end(), pack.begin(), pack.end());
    return sector;
  }
};

// Menu cells get a navigation pack each in `vobs`; title cells (vobs null)
// one block each from *title_sector on, so that no two cells share blocks.
Pgc chain(const ChainPlan &plan, MenuVobs *vobs, uint32_t *title_sector = nullptr) {
  Pgc p;
  p.has_cmd_tbl = !plan.pre.empty() || !plan.post.empty() || !plan.cell_cmds.empty();
  p.pre_cmds = plan.pre;
  p.post_cmds = plan.post;
  p.cell_cmds = plan.cell_cmds;
  p.next_pgc_nr = plan.next_pgc;
  p.prev_pgc_nr = plan.prev_pgc;
  p.goup_pgc_nr = plan.goup_pgc;
  p.still_time = plan.still_time;
  unsigned total = 0;
  uint32_t first_play_sector = 0;
  // Without a caller's counter the sectors start from zero for this chain alone.
  if (title_sector == nullptr)
    title_sector = &first_play_sector;
  for (const CellPlan &c : plan.cells) {
    // A menu cell is one block whatever its plan says. A title cell of zero blocks counts as one,
    // so that its last sector never falls before its first.
    const uint32_t blocks = vobs != nullptr || c.blocks == 0 ? 1 : c.blocks;
    const uint32_t sector = vobs != nullptr ? vobs->add(c.menu) : *title_sector;
    if (vobs == nullptr)
      *title_sector += blocks;
    // The last sector is inclusive: a title cell of 3 blocks at sector 5 ends at 7, and the next
    // one starts at 8.
    const uint32_t last = sector + blocks - 1;
    CellPlayback cp = CellPlayback::span(sector, last, last);
    cp.playback_time = seconds_time(c.seconds);
    cp.still_time = c.still_time;
    cp.cell_cmd_nr = c.cell_cmd_nr;
    cp.block_mode = c.block_mode;
    cp.block_type = c.block_type;
    p.cells.push_back(cp);
    total += c.seconds;
  }
  p.playback_time = seconds_time(total);
  if (!plan.programs.empty()) {
    p.program_map = plan.programs;
  } else {
    // By default each cell starts a program, so three cells give the map 1, 2, 3.
    for (size_t i = 0; i < plan.cells.size(); ++i)
      p.program_map.push_back(static_cast<uint8_t>(i + 1));
  }
  if (plan.cells.empty()) {
    p.audio_control = {};
  }
  return p;
}

Pgcit chain_table(const std::vector<ChainPlan> &chains, MenuVobs *vobs,
                  uint32_t *title_sector = nullptr) {
  Pgcit t;
  // Drop the default entries, so that search pointer i names chain i. The title counter is passed
  // on from chain to chain, which keeps their cells apart.
  t.srp.clear();
  t.chains.clear();
  for (size_t i = 0; i < chains.size(); ++i) {
    PgciSrp s;
    s.entry_id = chains[i].entry_id;
    s.chain = i;
    t.srp.push_back(s);
    t.chains.push_back(chain(chains[i], vobs, title_sector));
  }
  return t;
}

PgciUt menu_units(const std::vector<ChainPlan> &menus, uint16_t language, MenuVobs &vobs,
                  const std::vector<MenuUnitPlan> &more = {}, uint16_t shared_pointers = 1,
                  uint16_t shared_units = 1) {
  PgciUt u;
  u.lu = {PgciLu{language, 0, 0x80, 0, std::nullopt}};
  u.pgcits = {chain_table(menus, &vobs)};
  // More search pointers to the first chain, more units naming the first
  // table: each names the same bytes, which the reader reads once.
  for (uint16_t i = 1; i < shared_pointers && !menus.empty(); ++i) {
    PgciSrp s = u.pgcits[0].srp[0];
    s.entry_id = 0; // no menu enters by it
    u.pgcits[0].srp.push_back(s);
  }
  for (const MenuUnitPlan &unit : more) {
    // The table count is read before the push below, so it is the index of the table about to be
    // added: 1 for the first extra unit.
    u.lu.push_back(PgciLu{unit.language, 0, 0x80, u.pgcits.size(), std::nullopt});
    u.pgcits.push_back(chain_table(unit.menus, &vobs));
  }
  for (uint16_t i = 1; i < shared_units; ++i)
    u.lu.push_back(PgciLu{language, 0, 0x80, 0, std::nullopt});
  return u;
}

// Places tables at consecutive sectors from `sector` on.
struct Layout {
  IfoCanvas &canvas;
  uint32_t sector;
  uint32_t place(const Bytes &table) {
    const uint32_t at = sector;
    canvas.put_table(at, table);
    // Sizes round up to whole sectors: 2048 bytes take one and 2049 take two. An empty table still
    // uses one, so no two tables get the same sector.
    sector += static_cast<uint32_t>(table.empty() ? 1 : (table.size() + kBlock - 1) / kBlock);
    return at;
  }
};

std::string vts_name(size_t n, const char *suffix) {
  char number[24];
  std::snprintf(number, sizeof(number), "%02zu", n);
  return std::string("VTS_") + number + "_" + suffix;
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> CommandDisc::files() const {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;

  // Title sets first: the manager's attribute table repeats their tables.
  VtsAtrt atrt;
  atrt.vts.clear();
  for (size_t n = 0; n < title_sets.size(); ++n) {
    const TitleSetPlan &ts = title_sets[n];
    TitleSetTables t;
    VtsPttSrpt ptt;
    ptt.titles = ts.titles;
    t.ptt = ptt;
    uint32_t title_blocks = 0;
    t.pgcit = chain_table(ts.chains, nullptr, &title_blocks);
    MenuVobs vobs;
    if (!ts.menus.empty()) {
      t.menu_pgci_ut = menu_units(ts.menus, ts.menu_language, vobs);
    }
    IfoCanvas c = t.file();
    // The video objects follow the information file: menus, then titles.
    const uint32_t ifo_last = static_cast<uint32_t>(c.size() / kBlock) - 1;
    const uint32_t menu_blocks = static_cast<uint32_t>(vobs.data.size() / kBlock);
    // Sectors count from the start of the information file, whose size is known only once its
    // tables are laid out. With 6 blocks and two menu packs, menus start at 6 and titles at 8.
    c.put_u32(0xC0, menu_blocks != 0 ? ifo_last + 1 : 0);             // vtsm_vobs
    c.put_u32(0xC4, ifo_last + 1 + menu_blocks);                      // vtstt_vobs
    c.put_u32(0x0C, 2 * (ifo_last + 1) + menu_blocks + title_blocks); // vts_last_sector
    out.emplace_back(vts_name(n + 1, "0.IFO"), c.data);
    out.emplace_back(vts_name(n + 1, "0.BUP"), c.data);
    if (!vobs.data.empty())
      out.emplace_back(vts_name(n + 1, "0.VOB"), vobs.data);
    // A title part file, so that the set is complete.
    out.emplace_back(vts_name(n + 1, "1.VOB"),
                     std::vector<uint8_t>(kBlock * (title_blocks == 0 ? 1 : title_blocks), 0));
    atrt.vts.push_back(VtsAttributes::of(t.mat));
  }

  // The manager: management table, first-play chain at byte 0x400, then
  // the title search pointers, menu units and title set attributes.
  MenuVobs vobs;
  IfoCanvas c(1);
  VmgiMat m;
  m.vmg_nr_of_title_sets = static_cast<uint16_t>(title_sets.size());
  // Some of these fields default to nonzero sectors, which would point readers at unrelated data
  // here.
  m.ptl_mait = m.txtdt_mgi = m.vmgm_c_adt = m.vmgm_vobu_admap = 0;
  m.first_play_pgc = first_play ? 0x400 : 0;
  if (first_play)
    c.put_bytes(0x400, chain(*first_play, &vobs).bytes());
  // Starts after the first-play chain, which may have grown the file beyond its first block.
  Layout l{c, static_cast<uint32_t>((c.size() + kBlock - 1) / kBlock)};
  TtSrpt tt;
  tt.titles.clear();
  if (titles.empty()) {
    for (size_t n = 0; n < title_sets.size(); ++n)
      for (size_t i = 0; i < title_sets[n].titles.size(); ++i) {
        TitleInfo info;
        info.title_set_nr = static_cast<uint8_t>(n + 1);
        info.vts_ttn = static_cast<uint8_t>(i + 1);
        info.nr_of_ptts = static_cast<uint16_t>(title_sets[n].titles[i].size());
        tt.titles.push_back(info);
      }
  } else {
    for (const TitleRef &r : titles) {
      TitleInfo info;
      info.title_set_nr = r.title_set;
      info.vts_ttn = r.vts_ttn;
      // Set 0 wraps to a huge index and fails the range check below. A reference to a set or title
      // that does not exist is still written, with one part.
      const size_t set = r.title_set - 1u;
      info.nr_of_ptts =
          set < title_sets.size() && r.vts_ttn >= 1 && r.vts_ttn <= title_sets[set].titles.size()
              ? static_cast<uint16_t>(title_sets[set].titles[r.vts_ttn - 1].size())
              : 1;
      tt.titles.push_back(info);
    }
  }
  m.tt_srpt = l.place(tt.bytes());
  m.vmgm_pgci_ut = vmg_menus.empty()
                       ? 0
                       : l.place(menu_units(vmg_menus, vmg_menu_language, vobs, more_vmg_menu_units,
                                            shared_menu_pointers, shared_menu_units)
                                     .bytes());
  m.vts_atrt = l.place(atrt.bytes());
  m.vmgi_last_sector = l.sector - 1;
  // Read only after the menu units are built, since building them fills the menu objects.
  m.vmgm_vobs = vobs.data.empty() ? 0 : l.sector;
  m.vmg_last_sector = 2 * l.sector + static_cast<uint32_t>(vobs.data.size() / kBlock);
  // Pads the last table to a full sector. The management table goes in last, when every sector it
  // names is known.
  c.resize(size_t{l.sector} * kBlock);
  m.write(c);
  out.emplace_back("VIDEO_TS.IFO", c.data);
  out.emplace_back("VIDEO_TS.BUP", c.data);
  if (!vobs.data.empty())
    out.emplace_back("VIDEO_TS.VOB", vobs.data);
  return out;
}

void CommandDisc::write(const TempDir &dir) const {
  for (const auto &[name, bytes] : files())
    dir.write("VIDEO_TS/" + name, bytes);
}

} // namespace zuru_test
