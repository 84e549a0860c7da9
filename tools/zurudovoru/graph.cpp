// SPDX-License-Identifier: MIT
// zurudovoru graph: the disc's navigation as a graph.
//
// Nodes are the first-play chain, each menu chain of each language unit
// (manager menus and title set menus) and each title chain; edges are the
// jumps, links and calls of every pre, post and cell command and of every
// menu button, labelled with where they come from and the command as the
// disassembler prints it, plus each chain's "next PGC" link. A command's
// target comes from the library's decoding of it (zurudovoru_cmd_transfer
// and the target accessors), the record the player's run follows too. The chains a player's run of
// the disc enters (zurudovoru_play with the default settings) are joined by bold edges; the chains
// of titles the catalogue ranks as decoys are dashed.
//
// DOT is written here; SVG comes from Graphviz's dot, found on PATH.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "inspect.hpp"
#include "output.hpp"
#include "pictures.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/ifo_read.h"
#include "zurudovoru/vm.h"

namespace inspector {

namespace {

// Builds the graph in passes over state shared inside one Graph object: nodes with a map from id
// to index, and edges with a set of those already seen. Chains of the manager and the title sets
// become nodes first, so that a command followed later can tell a present target from a missing
// one by looking up its id. Ids are computed from domain, set, language unit and chain number, so
// each pass can work them out afresh. The play path comes last because it thickens edges that must
// already exist. cmd_graph then takes the DOT text and writes it out, or pipes it through a child
// process for SVG.
enum class Kind { first_play, vmg_menu, vts_menu, title, exit, missing };

// The id is the key the edges refer to and must be unique; the label is display text and may hold
// line breaks, which dot() turns into DOT's own. Later passes set the two flags.
struct Node {
  std::string id, label;
  Kind kind = Kind::title;
  bool dashed = false, on_path = false;
};

// Both ends are node ids, not indexes, so edges stay valid while the node vector grows.
struct Edge {
  std::string from, to, label;
  bool bold = false;
};

// A language unit of a menu domain: its code (printable) and its chains.
struct Unit {
  std::string code;
  const pgcit_t *pgcit = nullptr;
  // The first unit naming the same table: a table named by many units is
  // drawn once, so that the graph grows with the disc, not its pointers.
  int first = 0;
};

// Sets each unit's `first`.
void share_units(std::vector<Unit> &units) {
  std::map<const pgcit_t *, int> first;
  for (size_t i = 0; i < units.size(); ++i)
    units[i].first = first.emplace(units[i].pgcit, static_cast<int>(i)).first->second;
}

// Where a command runs.
struct Place {
  // Gives a command its context: the same link text means a different chain depending on the
  // domain, set and unit it runs in. The unit is an index into the list units() returns and has no
  // meaning for first play and titles.
  Kind kind = Kind::first_play;
  int set = 0;  // title set (0: the manager)
  int unit = 0; // language unit of a menu
};

// Indexed by menu type, so code 3 is "root". Slots 0 and 1 are null, which is why users check for
// 2 to 7 before they index.
const char *const kMenuNames[] = {nullptr,      nullptr, "title", "root",
                                  "subpicture", "audio", "angle", "chapter"};

// The first letter sits in the high byte: 0x656E gives 'e' (0x65) and 'n' (0x6E), so "en". The
// bytes come from the disc, so they go through disc_text before use in a label.
std::string lang_code(uint16_t code) {
  char s[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
  return disc_text(s);
}

class Graph {
public:
  Graph(dvd_disc_t *disc, const zurudovoru_catalog_t *cat) : disc_(disc), cat_(cat) {}

  void build();
  std::string dot(const std::string &heading) const;

private:
  dvd_disc_t *disc_;
  const zurudovoru_catalog_t *cat_;
  std::vector<Node> nodes_;
  // Index into nodes_ by id. Indexes are kept rather than pointers because push_back may move the
  // nodes.
  std::map<std::string, size_t> node_at_;
  std::vector<Edge> edges_;
  std::set<std::string> edge_seen_;
  // Keep the tables alive while building (owners of the raw handles the
  // graph reads through its raw disc).
  struct IfoCloser {
    void operator()(ifo_info_t *ifo) const { ifoClose(ifo); }
  };
  // The units and chain tables stored below point into these objects, so the entries must stay
  // until the edges are built. A failed open leaves a null entry, for which unique_ptr does not
  // call the closer.
  std::vector<std::unique_ptr<ifo_info_t, IfoCloser>> ifos_;
  std::vector<Unit> vmg_units_;
  std::map<int, std::vector<Unit>> vts_units_;
  // Title chains of each set, kept from the node pass so that add_edges can walk the same tables
  // without opening the set again.
  std::map<int, const pgcit_t *> vts_pgcit_;

  // Adds a node or returns the one already there; for a known id the new label and kind are
  // ignored. The reference holds only until the next node is added, since the vector may then
  // move.
  Node &node(const std::string &id, const std::string &label, Kind kind) {
    auto it = node_at_.find(id);
    if (it != node_at_.end())
      return nodes_[it->second];
    node_at_[id] = nodes_.size();
    nodes_.push_back(Node{id, label, kind});
    return nodes_.back();
  }
  bool has(const std::string &id) const { return node_at_.count(id) != 0; }
  void edge(const std::string &from, const std::string &to, const std::string &label) {
    // An empty target means the command leads nowhere, so no edge is drawn. Repeats are dropped by
    // the full triple: if two cells of one menu both have "button 1: LinkPGCN 4", one edge
    // remains, while a different label to the same target gets its own.
    if (to.empty() || !edge_seen_.insert(from + "\n" + to + "\n" + label).second)
      return;
    edges_.push_back(Edge{from, to, label});
  }

  static std::string menu_id(const Place &p, int pgc) {
    return p.kind == Kind::vmg_menu
               ? "vmgm_u" + std::to_string(p.unit) + "_pgc" + std::to_string(pgc)
               : "vtsm" + std::to_string(p.set) + "_u" + std::to_string(p.unit) + "_pgc" +
                     std::to_string(pgc);
  }
  static std::string title_id(int set, int pgc) {
    return "vts" + std::to_string(set) + "_pgc" + std::to_string(pgc);
  }
  const std::vector<Unit> *units(Kind kind, int set) const {
    if (kind == Kind::vmg_menu)
      return &vmg_units_;
    auto it = vts_units_.find(set);
    return it == vts_units_.end() ? nullptr : &it->second;
  }
  // The unit a player with menu language "en" shows, else the first.
  int play_unit(Kind kind, int set) const {
    const std::vector<Unit> *u = units(kind, set);
    if (u == nullptr)
      return 0;
    for (size_t i = 0; i < u->size(); ++i)
      if ((*u)[i].code == "en")
        return (*u)[i].first;
    return 0;
  }
  // The unit of the target domain in the language of `from`'s unit.
  int unit_for(const Place &from, Kind kind, int set) const {
    const std::vector<Unit> *src = units(from.kind, from.set);
    const std::vector<Unit> *dst = units(kind, set);
    if ((from.kind == Kind::vmg_menu || from.kind == Kind::vts_menu) && src != nullptr &&
        dst != nullptr && from.unit < static_cast<int>(src->size()))
      for (size_t i = 0; i < dst->size(); ++i)
        if ((*dst)[i].code == (*src)[static_cast<size_t>(from.unit)].code)
          return (*dst)[i].first;
    return play_unit(kind, set);
  }

  std::string missing(const std::string &what) {
    node("missing: " + what, what + ": not on the disc", Kind::missing);
    return "missing: " + what;
  }
  std::string menu_target(const Place &from, Kind kind, int set, int type);
  std::string title_target(const zurudovoru_title_t *t, int chapter);
  std::string target(const cmd_t &cmd, const Place &from, const pgc_t *pgc);
  std::string link_target(int n, const Place &from);
  std::string title_jump_target(const cmd_t &cmd, int transfer, const Place &from);
  std::string system_jump_target(const cmd_t &cmd, int transfer, const Place &from);
  void chain(const pgc_t *pgc, const Place &p, const std::string &id);
  void add_chains(const pgcit_t *pgcit, const Place &p);
  void play_path();
  void add_manager_nodes(const ifo_info_t *vmg);
  void add_title_set_nodes();
  void mark_titles();
  void add_edges(const ifo_info_t *vmg);
};

// Finds a menu by its type in the target domain rather than by chain number. The unit is chosen
// first, then its table is searched for an entry of that type.
std::string Graph::menu_target(const Place &from, Kind kind, int set, int type) {
  Place p{kind, set, unit_for(from, kind, set)};
  const std::vector<Unit> *u = units(kind, set);
  const std::string what =
      (kind == Kind::vmg_menu ? std::string("VMG") : "VTS " + std::to_string(set)) + " menu " +
      (type >= 2 && type <= 7 ? kMenuNames[type] : std::to_string(type));
  // unit_for may return 0 for a domain without units, so the index is checked before it is used.
  if (u == nullptr || p.unit >= static_cast<int>(u->size()) ||
      (*u)[static_cast<size_t>(p.unit)].pgcit == nullptr)
    return missing(what);
  const pgcit_t *t = (*u)[static_cast<size_t>(p.unit)].pgcit;
  for (int i = 0; i < t->nr_of_pgci_srp; ++i) {
    // The top bit marks an entry chain and the low four bits give its type: 0x83 is the entry for
    // type 3, root. Found at index 4, it is chain 5. A type of -1 from menu_code matches nothing
    // and ends as a missing node.
    const uint8_t e = t->pgci_srp[i].entry_id;
    // The first match wins. Its id needs no has() check, since add_chains made a node for each
    // index of this same table.
    if ((e & 0x80) != 0 && (e & 0x0F) == type)
      return menu_id(p, i + 1);
  }
  return missing(what);
}

// Chapter 0 asks for the title's entry chain. Chapter 3 is looked up at index 2, and if the title
// has no such chapter the entry chain stays the target.
std::string Graph::title_target(const zurudovoru_title_t *t, int chapter) {
  int pgc = zurudovoru_title_entry_pgc(t);
  if (chapter > 0)
    if (const zurudovoru_chapter_t *c = zurudovoru_title_chapter(t, chapter - 1))
      pgc = zurudovoru_chapter_pgc(c);
  const std::string id = title_id(zurudovoru_title_title_set(t), pgc);
  return has(id) ? id
                 : missing("VTS " + std::to_string(zurudovoru_title_title_set(t)) + " PGC " +
                           std::to_string(pgc));
}

// The chain a command transfers to; empty for none (a Goto, a link within
// the chain, a set only, an invalid command).
std::string Graph::target(const cmd_t &cmd, const Place &from, const pgc_t *pgc) {
  const int transfer = zurudovoru_cmd_transfer(&cmd);
  switch (transfer) {
  case ZURUDOVORU_XFER_LINK_PGCN:
    return link_target(zurudovoru_cmd_target_pgc(&cmd), from);
  // Links to the chain's neighbours name no number: the chain has them.
  case ZURUDOVORU_XFER_LINK_NEXT_PGC:
    return pgc != nullptr ? link_target(pgc->next_pgc_nr, from) : "";
  case ZURUDOVORU_XFER_LINK_PREV_PGC:
    return pgc != nullptr ? link_target(pgc->prev_pgc_nr, from) : "";
  case ZURUDOVORU_XFER_LINK_GO_UP_PGC:
    return pgc != nullptr ? link_target(pgc->goup_pgc_nr, from) : "";
  case ZURUDOVORU_XFER_EXIT:
    node("exit", "Exit: playback stops", Kind::exit);
    return "exit";
  case ZURUDOVORU_XFER_JUMP_TT:
  case ZURUDOVORU_XFER_JUMP_VTS_TT:
  case ZURUDOVORU_XFER_JUMP_VTS_PTT:
    return title_jump_target(cmd, transfer, from);
  default:
    return system_jump_target(cmd, transfer, from);
  }
}

// A link to chain n of the same domain.
std::string Graph::link_target(int n, const Place &from) {
  if (from.kind == Kind::title)
    return has(title_id(from.set, n))
               ? title_id(from.set, n)
               : missing("VTS " + std::to_string(from.set) + " PGC " + std::to_string(n));
  if (from.kind == Kind::first_play)
    return "";
  const std::string id = menu_id(from, n);
  return has(id) ? id : missing("menu PGC " + std::to_string(n));
}

// A jump to a title (by its number on the disc, or in the title set).
std::string Graph::title_jump_target(const cmd_t &cmd, int transfer, const Place &from) {
  const int n = zurudovoru_cmd_target_title(&cmd);
  if (transfer == ZURUDOVORU_XFER_JUMP_TT) {
    for (int i = 0; i < zurudovoru_catalog_title_count(cat_); ++i)
      if (zurudovoru_title_number(zurudovoru_catalog_title(cat_, i)) == n)
        return title_target(zurudovoru_catalog_title(cat_, i), 0);
    return missing("title " + std::to_string(n));
  }
  const int chapter = zurudovoru_cmd_target_chapter(&cmd);
  for (int i = 0; i < zurudovoru_catalog_title_count(cat_); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat_, i);
    if (zurudovoru_title_title_set(t) == from.set && zurudovoru_title_title_in_set(t) == n)
      return title_target(t, chapter);
  }
  return missing("VTS " + std::to_string(from.set) + " title " + std::to_string(n));
}

// A JumpSS or CallSS: first play or a menu of the manager or a title set.
std::string Graph::system_jump_target(const cmd_t &cmd, int transfer, const Place &from) {
  switch (transfer) {
  case ZURUDOVORU_XFER_FIRST_PLAY:
    return has("fp") ? "fp" : missing("first play");
  case ZURUDOVORU_XFER_VMG_PGC: {
    const int n = zurudovoru_cmd_target_pgc(&cmd);
    Place p{Kind::vmg_menu, 0, unit_for(from, Kind::vmg_menu, 0)};
    const std::string id = menu_id(p, n);
    return has(id) ? id : missing("VMG menu PGC " + std::to_string(n));
  }
  case ZURUDOVORU_XFER_VMG_MENU:
    return menu_target(from, Kind::vmg_menu, 0, zurudovoru_cmd_target_menu(&cmd));
  case ZURUDOVORU_XFER_VTS_MENU: {
    // A CallSS names no title set: the menu is the current set's.
    const int set =
        zurudovoru_cmd_is_call(&cmd) != 0 ? from.set : zurudovoru_cmd_target_title_set(&cmd);
    return menu_target(from, Kind::vts_menu, set, zurudovoru_cmd_target_menu(&cmd));
  }
  default:
    return "";
  }
}

void Graph::chain(const pgc_t *pgc, const Place &p, const std::string &id) {
  if (pgc == nullptr)
    return;
  char text[128];
  auto commands = [&](const cmd_t *cmds, int count, const char *where) {
    for (int i = 0; cmds != nullptr && i < count; ++i) {
      zurudovoru_cmd_disassemble(&cmds[i], text, sizeof text);
      const std::string t = target(cmds[i], p, pgc);
      edge(id, t, std::string(where) + " " + std::to_string(i + 1) + ": " + text);
    }
  };
  if (const cmd_tbl_t *c = pgc->cmd_tbl) {
    commands(c->pre_cmds, c->nr_of_pre, "pre");
    commands(c->post_cmds, c->nr_of_post, "post");
    commands(c->cell_cmds, c->nr_of_cell, "cell");
  }
  if (pgc->next_pgc_nr != 0 && p.kind != Kind::first_play) {
    const std::string next =
        p.kind == Kind::title ? title_id(p.set, pgc->next_pgc_nr) : menu_id(p, pgc->next_pgc_nr);
    if (has(next))
      edge(id, next, "next PGC");
  }
  // Buttons of every menu cell: the highlight of the cell's first VOBU.
  if ((p.kind == Kind::vmg_menu || p.kind == Kind::vts_menu) && pgc->cell_playback != nullptr) {
    cmd_t buttons[36];
    for (int c = 0; c < pgc->nr_of_cells; ++c) {
      const int n =
          zurudovoru_menu_buttons(disc_, p.set, pgc->cell_playback[c].first_sector, buttons, 36);
      for (int b = 0; b < n && b < 36; ++b) {
        zurudovoru_cmd_disassemble(&buttons[b], text, sizeof text);
        edge(id, target(buttons[b], p, pgc), "button " + std::to_string(b + 1) + ": " + text);
      }
    }
  }
}

// Makes nodes only. For menus it reads the language code back through units(), so the caller must
// have filled the domain's unit list first.
void Graph::add_chains(const pgcit_t *pgcit, const Place &p) {
  if (pgcit == nullptr)
    return;
  for (int i = 0; i < pgcit->nr_of_pgci_srp; ++i) {
    const pgci_srp_t &srp = pgcit->pgci_srp[i];
    if (p.kind == Kind::title) {
      node(title_id(p.set, i + 1), "VTS " + std::to_string(p.set) + " PGC " + std::to_string(i + 1),
           Kind::title);
      continue;
    }
    const std::vector<Unit> *u = units(p.kind, p.set);
    std::string label = (p.kind == Kind::vmg_menu ? std::string("VMG menu")
                                                  : "VTS " + std::to_string(p.set) + " menu") +
                        " [" + (*u)[static_cast<size_t>(p.unit)].code + "] PGC " +
                        std::to_string(i + 1);
    const int type = srp.entry_id & 0x0F;
    // Entry chains get a second label line, so 0x83 adds "root menu". The range check protects the
    // null slots of the name table.
    if ((srp.entry_id & 0x80) != 0 && type >= 2 && type <= 7)
      label += std::string("\n") + kMenuNames[type] + " menu";
    node(menu_id(p, i + 1), label, p.kind);
  }
}

// Both node passes must precede add_edges, since has() would otherwise report real chains as
// missing. play_path needs the finished edges.
void Graph::build() {
  ifos_.emplace_back(ifoOpen(disc_, 0));
  // This pointer stays good while ifos_ grows: the vector moves the owners, not the objects they
  // own.
  const ifo_info_t *vmg = ifos_.back().get();
  add_manager_nodes(vmg);
  add_title_set_nodes();
  mark_titles();
  add_edges(vmg);
  play_path();
}

// The manager: first play and its menus.
void Graph::add_manager_nodes(const ifo_info_t *vmg) {
  if (vmg != nullptr && vmg->first_play_pgc != nullptr)
    node("fp", "First play", Kind::first_play);
  if (vmg != nullptr && vmg->pgci_ut != nullptr)
    for (int l = 0; l < vmg->pgci_ut->nr_of_lus; ++l)
      vmg_units_.push_back(
          Unit{lang_code(vmg->pgci_ut->lu[l].lang_code), vmg->pgci_ut->lu[l].pgcit});
  share_units(vmg_units_);
  for (int l = 0; l < static_cast<int>(vmg_units_.size()); ++l)
    if (vmg_units_[static_cast<size_t>(l)].first == l)
      add_chains(vmg_units_[static_cast<size_t>(l)].pgcit, Place{Kind::vmg_menu, 0, l});
}

// Each title set: its menus and title chains.
void Graph::add_title_set_nodes() {
  for (int i = 0; i < zurudovoru_catalog_title_set_count(cat_); ++i) {
    const int n = zurudovoru_title_set_number(zurudovoru_catalog_title_set(cat_, i));
    ifos_.emplace_back(ifoOpen(disc_, n));
    const ifo_info_t *vts = ifos_.back().get();
    if (vts == nullptr)
      continue;
    std::vector<Unit> &units = vts_units_[n];
    if (vts->pgci_ut != nullptr)
      for (int l = 0; l < vts->pgci_ut->nr_of_lus; ++l)
        units.push_back(Unit{lang_code(vts->pgci_ut->lu[l].lang_code), vts->pgci_ut->lu[l].pgcit});
    share_units(units);
    for (int l = 0; l < static_cast<int>(units.size()); ++l)
      if (units[static_cast<size_t>(l)].first == l)
        add_chains(units[static_cast<size_t>(l)].pgcit, Place{Kind::vts_menu, n, l});
    vts_pgcit_[n] = vts->vts_pgcit;
    add_chains(vts->vts_pgcit, Place{Kind::title, n, 0});
  }
}

// Titles name their entry chains; decoys are dashed.
void Graph::mark_titles() {
  // Several titles may share one entry chain, so the verdicts are gathered per node and applied at
  // the end.
  std::map<std::string, std::pair<bool, bool>> ranked; // node: (a ranked title, a decoy)
  for (int i = 0; i < zurudovoru_catalog_title_count(cat_); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat_, i);
    const std::string id = title_id(zurudovoru_title_title_set(t), zurudovoru_title_entry_pgc(t));
    auto it = node_at_.find(id);
    if (it == node_at_.end())
      continue;
    const int number = zurudovoru_title_number(t);
    const unsigned why = zurudovoru_title_rank_reasons(t);
    // Rank 0 alone is not enough: one of these four reasons must also be given, so a title ranked
    // 0 for something else stays solid.
    const bool decoy =
        zurudovoru_title_rank(t) == 0 &&
        (why & (ZURUDOVORU_REASON_REORDERED | ZURUDOVORU_REASON_REPEATED |
                ZURUDOVORU_REASON_IMPLAUSIBLE | ZURUDOVORU_REASON_OUTSIDE_VOBS)) != 0;
    Node &nd = nodes_[it->second];
    // Appended, so a chain shared by two titles lists both, one per line.
    nd.label +=
        "\ntitle " + std::to_string(number) + ", " + format_ms(zurudovoru_title_duration_ms(t));
    if (number == zurudovoru_catalog_main_title(cat_))
      nd.label += " (main)";
    else if (decoy)
      nd.label += " (decoy)";
    ranked[id].first = ranked[id].first || !decoy;
    ranked[id].second = ranked[id].second || decoy;
  }
  // One title that is no decoy keeps the chain solid, whatever the others are.
  for (const auto &[id, r] : ranked)
    nodes_[node_at_[id]].dashed = r.second && !r.first;
}

// Edges from every chain's commands and buttons.
void Graph::add_edges(const ifo_info_t *vmg) {
  if (vmg != nullptr && vmg->first_play_pgc != nullptr)
    chain(vmg->first_play_pgc, Place{Kind::first_play, 0, 0}, "fp");
  auto chains_of = [&](const pgcit_t *pgcit, const Place &p) {
    for (int i = 0; pgcit != nullptr && i < pgcit->nr_of_pgci_srp; ++i)
      chain(pgcit->pgci_srp[i].pgc, p,
            p.kind == Kind::title ? title_id(p.set, i + 1) : menu_id(p, i + 1));
  };
  for (int l = 0; l < static_cast<int>(vmg_units_.size()); ++l)
    if (vmg_units_[static_cast<size_t>(l)].first == l)
      chains_of(vmg_units_[static_cast<size_t>(l)].pgcit, Place{Kind::vmg_menu, 0, l});
  for (const auto &[n, units] : vts_units_) {
    for (int l = 0; l < static_cast<int>(units.size()); ++l)
      if (units[static_cast<size_t>(l)].first == l)
        chains_of(units[static_cast<size_t>(l)].pgcit, Place{Kind::vts_menu, n, l});
    chains_of(vts_pgcit_[n], Place{Kind::title, n, 0});
  }
}

// The chains a player enters from insertion, joined by bold edges.
void Graph::play_path() {
  zurudovoru_play_t *play = zurudovoru_play(disc_, nullptr);
  // Without a play result the graph is still complete, just with no path marked.
  if (play == nullptr)
    return;
  std::vector<std::string> path;
  for (size_t i = 0; i < zurudovoru_play_step_count(play); ++i) {
    const zurudovoru_play_step_t *s = zurudovoru_play_step(play, i);
    const zurudovoru_step_kind_t k = zurudovoru_play_step_kind(s);
    if (k != ZURUDOVORU_STEP_ENTER && k != ZURUDOVORU_STEP_RESUME)
      continue;
    const int set = zurudovoru_play_step_title_set(s), pgc = zurudovoru_play_step_pgc(s);
    // Stays empty for a domain the switch does not know; no node has an empty id, so the step is
    // then ignored.
    std::string id;
    switch (zurudovoru_play_step_domain(s)) {
    case ZURUDOVORU_DOMAIN_FIRST_PLAY:
      id = "fp";
      break;
    case ZURUDOVORU_DOMAIN_VMG_MENU:
      id = menu_id(Place{Kind::vmg_menu, 0, play_unit(Kind::vmg_menu, 0)}, pgc);
      break;
    case ZURUDOVORU_DOMAIN_VTS_MENU:
      id = menu_id(Place{Kind::vts_menu, set, play_unit(Kind::vts_menu, set)}, pgc);
      break;
    case ZURUDOVORU_DOMAIN_TITLE:
      id = title_id(set, pgc);
      break;
    default:
      break;
    }
    // Steps that stay in one chain collapse: A, A, B becomes A, B. A later return is kept, so A,
    // B, A gives two moves.
    if (has(id) && (path.empty() || path.back() != id))
      path.push_back(id);
  }
  // The path holds its own strings, so the play result is no longer needed.
  zurudovoru_play_free(play);
  for (size_t i = 0; i < path.size(); ++i) {
    nodes_[node_at_[path[i]]].on_path = true;
    if (i == 0)
      continue;
    bool found = false;
    // Every edge between the two chains is made bold, whichever command was taken, as the steps
    // are matched here by chain alone.
    for (Edge &e : edges_)
      if (e.from == path[i - 1] && e.to == path[i]) {
        e.bold = true;
        found = true;
      }
    if (!found) {
      // Covers a move no drawn edge explains. As no edge joins the pair yet, edge() cannot reject
      // this one as a duplicate, so edges_.back() is the new edge.
      edge(path[i - 1], path[i], "play");
      edges_.back().bold = true;
    }
  }
}

std::string Graph::dot(const std::string &heading) const {
  auto q = [](const std::string &s) { return "\"" + dot_text(s) + "\""; };
  // Labels keep their line breaks as DOT's \n; the rest is escaped.
  auto label = [&](const std::string &s) {
    std::string out = "\"";
    size_t start = 0;
    // Each piece is escaped by itself and the DOT line break is added afterwards, so its backslash
    // is not escaped in turn. The piece after the last break follows the loop.
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
      out += dot_text(s.substr(start, nl - start)) + "\\n";
    return out + dot_text(s.substr(start)) + "\"";
  };
  std::string d = "digraph navigation {\n";
  d +=
      "  graph [rankdir=LR, fontname=\"sans-serif\", fontsize=14, labelloc=t, label=" + q(heading) +
      "];\n";
  d += "  node [shape=box, style=\"rounded,filled\", fontname=\"sans-serif\", fontsize=10];\n";
  d += "  edge [fontname=\"sans-serif\", fontsize=8];\n";
  for (const Node &n : nodes_) {
    // These defaults are the look of a title chain; the other kinds change what differs.
    const char *fill = "#cfe3f7", *shape = "box";
    std::string style = "rounded,filled";
    switch (n.kind) {
    case Kind::first_play:
      fill = "#e0e0e0";
      shape = "oval";
      style = "filled";
      break;
    case Kind::vmg_menu:
      fill = "#fde0c5";
      break;
    case Kind::vts_menu:
      fill = "#f9d5e5";
      break;
    case Kind::title:
      break;
    case Kind::exit:
      fill = "#ffffff";
      shape = "octagon";
      style = "filled";
      break;
    case Kind::missing:
      fill = "#ffffff";
      style = "rounded,dashed";
      break;
    }
    // The flags are appended to the style, so one node can be both: "rounded,filled,dashed,bold".
    if (n.dashed)
      style += ",dashed";
    if (n.on_path)
      style += ",bold";
    d += "  " + q(n.id) + " [label=" + label(n.label) + ", shape=" + shape + ", style=\"" + style +
         "\", fillcolor=\"" + fill + "\"" +
         (n.kind == Kind::missing ? ", color=\"#c00000\", fontcolor=\"#c00000\"" : "") + "];\n";
  }
  for (const Edge &e : edges_)
    d += "  " + q(e.from) + " -> " + q(e.to) + " [label=" + q(e.label) + ", tooltip=" + q(e.label) +
         (e.bold ? ", style=bold, penwidth=2.5" : "") + "];\n";
  d += "}\n";
  return d;
}

// Graphviz's dot on PATH, or empty.
std::string find_dot() {
  const char *path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  size_t start = 0;
  // The test is <= so that an empty last entry is seen: for "/usr/bin:" of size 9, start reaches 9
  // and gives one more, empty, directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // By convention an empty PATH entry stands for the current directory.
    if (dir.empty())
      dir = ".";
    const std::string file = dir + "/dot";
    if (::access(file.c_str(), X_OK) == 0)
      return file;
    start = end + 1;
  }
  return "";
}

[[noreturn]] void no_dot() {
  throw Failure{"--format svg needs Graphviz's dot on PATH (Debian package graphviz); "
                "--format dot writes the graph without it"};
}

[[noreturn]] void cannot_start(int error) {
  throw Failure{std::string("cannot start dot: ") + std::strerror(error)};
}

// Starts `exe -Tsvg` with *to_dot as its standard input and *from_dot as its
// standard output.
pid_t start_dot(const std::string &exe, int *to_dot, int *from_dot) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0)
    cannot_start(errno);
  if (::pipe2(out, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(in[0]);
    ::close(in[1]);
    cannot_start(e);
  }
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    for (int fd : {in[0], in[1], out[0], out[1]})
      ::close(fd);
    cannot_start(e);
  }
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    std::vector<std::string> args = {exe, "-Tsvg"};
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  *to_dot = in[1];
  *from_dot = out[0];
  return pid;
}

// One write of what is left of `dot`; closes *to when all is written or
// dot stopped reading (its status then says why).
void feed(int *to, const std::string &dot, size_t *done) {
  const ssize_t n = ::write(*to, dot.data() + *done, dot.size() - *done);
  if (n > 0)
    *done += static_cast<size_t>(n);
  if ((n < 0 && errno != EINTR && errno != EAGAIN) || *done == dot.size()) {
    ::close(*to);
    *to = -1;
  }
}

// Writes `dot` to `to` and reads `from` to its end, each as it becomes
// ready, so that neither side waits on a full pipe of the other. Closes
// both.
std::string exchange(int to, int from, const std::string &dot) {
  std::string svg;
  size_t done = 0;
  if (dot.empty()) {
    ::close(to);
    to = -1;
  }
  char buf[65536];
  for (;;) {
    pollfd fds[2] = {{from, POLLIN, 0}, {to, POLLOUT, 0}};
    if (::poll(fds, to >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (to >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0)
      feed(&to, dot, &done);
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ::read(from, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      svg.append(buf, static_cast<size_t>(n));
    }
  }
  if (to >= 0)
    ::close(to);
  ::close(from);
  return svg;
}

// Feeds `dot` to Graphviz's dot and returns the SVG it prints.
std::string render_svg(const std::string &dot) {
  const std::string exe = find_dot();
  if (exe.empty())
    no_dot();
  int to = -1, from = -1;
  const pid_t pid = start_dot(exe, &to, &from);
  // A dot that stops reading is no signal to us.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::string svg = exchange(to, from, dot);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure{exe + " failed" +
                  (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                     : std::string(" (killed)"))};
  return svg;
}

} // namespace

int cmd_graph(const std::string &path, const std::string &format, const std::string &out,
              bool force) {
  if (format == "svg" && find_dot().empty())
    no_dot(); // the clear message, before any work
  // The output is refused (an existing file, the disc) before any work too.
  Output output(out.empty() ? "-" : out, force, path, "");
  DiscSource src = open_source(path);
  const zurudovoru::Catalog catalog = open_catalog(src);
  zurudovoru_catalog_t *const cat = catalog.get();
  Graph g(src.disc.get(), cat);
  g.build();
  std::string heading = "Navigation";
  if (src.volumes.udf_volume_id)
    heading += ": " + disc_text(src.volumes.udf_volume_id->c_str());
  else if (src.volumes.iso_volume_id)
    heading += ": " + disc_text(src.volumes.iso_volume_id->c_str());
  const std::string text = g.dot(heading);
  const std::string written = format == "svg" ? render_svg(text) : text;
  output.write(written.data(), written.size());
  output.commit();
  return 0;
}

} // namespace inspector
