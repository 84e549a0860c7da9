// SPDX-License-Identifier: MIT
// zurudovoru commands DISC [--title-set N] [--json]
//
// Every program chain of the disc (first play, the manager's menus, each
// title set's menus and titles), each language unit of the menus on its
// own, with its pre, post and cell commands and the commands of the
// buttons its menu cells show.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspect.hpp"
#include "vm_commands.hpp"

namespace inspector {

// The inspector's disc text (inspect.hpp) is already UTF-8 with its
// controls escaped: what a JSON string may carry as it is.
std::string disc_text_utf8(const std::string &bytes) { return disc_text(bytes); }

std::string command_bytes(const uint8_t bytes[8]) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%02X %02X %02X %02X %02X %02X %02X %02X", bytes[0], bytes[1],
                bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
  return buf;
}

std::string command_text(const uint8_t bytes[8]) {
  cmd_t c;
  for (int i = 0; i < 8; ++i)
    c.bytes[i] = bytes[i];
  char buf[128];
  zurudovoru_cmd_disassemble(&c, buf, sizeof(buf));
  return buf;
}

namespace {

struct Line {
  std::string group; // "pre", "post", "cell", "button"
  int index = 0;     // line, cell command number or button
  int cell = 0;      // buttons: the menu cell
  std::string bytes, text;
};

struct Chain {
  std::string domain; // "first_play", "vmg_menu", "vts_menu", "title"
  int title_set = 0;
  std::string language; // menus: the unit's language code, its two bytes as on the disc
  int unit = 0;         // menus: the language unit, from 1
  int pgc = 0;          // 0: the first-play chain
  int entry_id = -1;
  std::vector<Line> lines;
};

const char *menu_type(int code) {
  switch (code) {
  case 2:
    return "title menu";
  case 3:
    return "root menu";
  case 4:
    return "sub-picture menu";
  case 5:
    return "audio menu";
  case 6:
    return "angle menu";
  case 7:
    return "chapter menu";
  default:
    return nullptr;
  }
}

std::string label(const Chain &c) {
  if (c.domain == "first_play")
    return "first-play chain";
  std::string s;
  if (c.domain == "title") {
    s = "title set " + std::to_string(c.title_set) + " title chain " + std::to_string(c.pgc);
    if (c.entry_id >= 0 && (c.entry_id & 0x80) != 0)
      s += ", entry of title " + std::to_string(c.entry_id & 0x7F) + " of the set";
    return s;
  }
  s = c.domain == "vmg_menu"
          ? "manager menu chain " + std::to_string(c.pgc)
          : "title set " + std::to_string(c.title_set) + " menu chain " + std::to_string(c.pgc);
  s += ", language unit " + std::to_string(c.unit) + " (" + disc_text(c.language) + ")";
  if (c.entry_id >= 0 && (c.entry_id & 0x80) != 0) {
    const char *type = menu_type(c.entry_id & 0x0F);
    s += std::string(", entry of the ") +
         (type != nullptr ? type : "menu type " + std::to_string(c.entry_id & 0x0F));
  }
  return s;
}

void add_group(Chain &c, const char *group, const cmd_t *cmds, int n) {
  for (int i = 0; cmds != nullptr && i < n; ++i)
    c.lines.push_back({group, i + 1, 0, command_bytes(cmds[i].bytes), command_text(cmds[i].bytes)});
}

Chain chain_of(dvd_disc_t *disc, const pgc_t *p, const char *domain, int title_set, int pgc,
               int entry_id, bool menu) {
  Chain c;
  c.domain = domain;
  c.title_set = title_set;
  c.pgc = pgc;
  c.entry_id = entry_id;
  if (p == nullptr)
    return c;
  if (const cmd_tbl_t *t = p->cmd_tbl) {
    add_group(c, "pre", t->pre_cmds, t->nr_of_pre);
    add_group(c, "post", t->post_cmds, t->nr_of_post);
    add_group(c, "cell", t->cell_cmds, t->nr_of_cell);
  }
  if (menu && p->cell_playback != nullptr) {
    for (int i = 0; i < p->nr_of_cells; ++i) {
      cmd_t buttons[36];
      const int n =
          zurudovoru_menu_buttons(disc, title_set, p->cell_playback[i].first_sector, buttons, 36);
      for (int b = 0; b < n && b < 36; ++b)
        c.lines.push_back({"button", b + 1, i + 1, command_bytes(buttons[b].bytes),
                           command_text(buttons[b].bytes)});
    }
  }
  return c;
}

void add_table(dvd_disc_t *disc, std::vector<Chain> &out, const pgcit_t *t, const char *domain,
               int title_set, int unit, const std::string &language) {
  if (t == nullptr || t->pgci_srp == nullptr)
    return;
  const bool menu = std::string(domain) != "title";
  for (int i = 0; i < t->nr_of_pgci_srp; ++i) {
    Chain c =
        chain_of(disc, t->pgci_srp[i].pgc, domain, title_set, i + 1, t->pgci_srp[i].entry_id, menu);
    c.unit = unit;
    c.language = language;
    out.push_back(std::move(c));
  }
}

void add_menus(dvd_disc_t *disc, std::vector<Chain> &out, const pgci_ut_t *ut, const char *domain,
               int title_set) {
  if (ut == nullptr || ut->lu == nullptr)
    return;
  for (int i = 0; i < ut->nr_of_lus; ++i) {
    const uint16_t code = ut->lu[i].lang_code;
    const std::string language{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    add_table(disc, out, ut->lu[i].pgcit, domain, title_set, i + 1, language);
  }
}

// The lines of one group ("pre", "post", "cell", "button") of a chain.
nlohmann::ordered_json group_json(const Chain &c, const std::string &group) {
  using json = nlohmann::ordered_json;
  json g = json::array();
  for (const Line &l : c.lines) {
    if (l.group != group)
      continue;
    json e;
    if (group == "button") {
      e["cell"] = l.cell;
      e["button"] = l.index;
    } else {
      e[group == "cell" ? "number" : "line"] = l.index;
    }
    e["bytes"] = l.bytes;
    e["text"] = l.text;
    g.push_back(e);
  }
  return g;
}

nlohmann::ordered_json to_json(const std::vector<Chain> &chains) {
  using json = nlohmann::ordered_json;
  json doc;
  doc["schema"] = "zurudovoru-commands/1";
  json list = json::array();
  for (const Chain &c : chains) {
    json j;
    j["domain"] = c.domain;
    j["title_set"] = c.title_set;
    j["language_unit"] = c.unit == 0 ? json(nullptr) : json(c.unit);
    j["language"] = c.unit == 0 ? json(nullptr) : json(disc_text_utf8(c.language));
    j["pgc"] = c.domain == "first_play" ? json(nullptr) : json(c.pgc);
    j["entry_id"] = c.entry_id < 0 ? json(nullptr) : json(c.entry_id);
    for (const char *group : {"pre", "post", "cell", "button"})
      j[std::string(group) == "button" ? "buttons" : group] = group_json(c, group);
    list.push_back(j);
  }
  doc["chains"] = list;
  return doc;
}

// The chains of the manager (title_set <= 0) and of every title set (or
// only `title_set`), in disc order. Returns the number of title sets.
int collect_chains(const zurudovoru::Disc &disc, const ifo_info_t *vmg, int title_set,
                   std::vector<Chain> &chains) {
  if (title_set <= 0) {
    if (vmg->first_play_pgc != nullptr)
      chains.push_back(chain_of(disc.get(), vmg->first_play_pgc, "first_play", 0, 0, -1, false));
    add_menus(disc.get(), chains, vmg->pgci_ut, "vmg_menu", 0);
  }
  const int sets = vmg->vmgi_mat != nullptr ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
  for (int n = 1; n <= sets && n <= 99; ++n) {
    if (title_set == 0 || (title_set > 0 && n != title_set))
      continue;
    zurudovoru::Ifo vts = or_empty(zurudovoru::Ifo::open(disc, n));
    if (!vts) {
      std::fprintf(stderr,
                   "zurudovoru: title set %d: its information file and backup are "
                   "unreadable\n",
                   n);
      continue;
    }
    add_menus(disc.get(), chains, vts->pgci_ut, "vts_menu", n);
    add_table(disc.get(), chains, vts->vts_pgcit, "title", n, 0, "");
  }
  return sets;
}

// The listing as the text form of the command prints it.
std::string listing_text(const std::vector<Chain> &chains) {
  std::string text;
  char line[512];
  for (const Chain &c : chains) {
    text += label(c) + "\n";
    if (c.lines.empty())
      text += "  (no commands)\n";
    for (const Line &l : c.lines) {
      std::string where = l.group == "button" ? "cell " + std::to_string(l.cell) + " button " +
                                                    std::to_string(l.index)
                                              : l.group + " " + std::to_string(l.index);
      std::snprintf(line, sizeof line, "  %-16s %s  ", where.c_str(), l.bytes.c_str());
      text += line + l.text + "\n";
    }
  }
  return text;
}

} // namespace

std::string commands_listing(const zurudovoru::Disc &disc) {
  zurudovoru::Ifo vmg = or_empty(zurudovoru::Ifo::open(disc, 0));
  if (!vmg)
    return "";
  std::vector<Chain> chains;
  collect_chains(disc, vmg.get(), -1, chains);
  return listing_text(chains);
}

int cmd_commands(const std::string &path, int title_set, bool json) {
  bool audio = false;
  zurudovoru::Disc disc = open_disc(path, &audio);
  if (audio)
    throw Failure{path + ": a DVD-Audio disc has no navigation commands to list"};
  zurudovoru::Ifo vmg = or_empty(zurudovoru::Ifo::open(disc, 0));
  if (!vmg)
    throw Failure{path + ": the manager's information file (VIDEO_TS.IFO) and its backup are "
                         "unreadable"};
  std::vector<Chain> chains;
  const int sets = collect_chains(disc, vmg.get(), title_set, chains);
  if (title_set > sets)
    throw Failure{path + ": no title set " + std::to_string(title_set) + " (the disc has " +
                  std::to_string(sets) + ")"};
  if (json) {
    std::printf("%s\n", to_json(chains).dump(2).c_str());
    return 0;
  }
  const std::string text = listing_text(chains);
  std::fputs(text.c_str(), stdout);
  return 0;
}

} // namespace inspector
