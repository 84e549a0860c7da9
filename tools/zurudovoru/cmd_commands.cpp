// SPDX-License-Identifier: MIT
// zurudovoru commands DISC [--title-set N] [--json]
//
// Every program chain of the disc (first play, the manager's menus, each
// title set's menus and titles), each language unit of the menus on its
// own, with its pre, post and cell commands and the commands of the
// buttons its menu cells show.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspect.hpp"
#include "vm_commands.hpp"

namespace inspector {

// The inspector's disc text (inspect.hpp) is already UTF-8 with its
// controls escaped: what a JSON string may carry as it is.
std::string disc_text_utf8(const std::string &bytes) { return disc_text(bytes); }

// Eight two-digit hex numbers and seven spaces make 23 characters, so with the closing null the
// text fits the 32-byte buffer.
std::string command_bytes(const uint8_t bytes[8]) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%02X %02X %02X %02X %02X %02X %02X %02X", bytes[0], bytes[1],
                bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
  return buf;
}

// The disassembler takes a cmd_t, so the raw bytes are copied into one first; the size passed with
// the buffer tells it how much room it has.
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
  std::string language; // menus: the unit's language code (two letters), empty when unknown
  int unit = 0;         // menus: the language unit, from 1
  int pgc = 0;          // 0: the first-play chain
  int entry_id = -1;
  std::vector<Line> lines;
  // A chain named again (by another search pointer, or in a table that
  // another language unit names too) is listed once: later mentions refer
  // to the first, by its place among the chains.
  int same_as = -1;
  bool whole_unit = false; // a language unit whose table was listed: pgc 0
};

// The chains in the order listed, with what was listed already: search
// pointers and language units may name the same chain or table many times
// over (the information file holds it once), and each is listed once, so
// that the listing grows with the disc, not with its pointers.
struct Listing {
  std::vector<Chain> chains;
  std::map<const pgc_t *, size_t> chain_at;
  std::map<const pgcit_t *, size_t> table_at; // the first chain of the table's first unit
};

// Null for a code without a name here; label then prints the number itself.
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
  if (c.whole_unit)
    return (c.domain == "vmg_menu" ? std::string("manager menus")
                                   : "title set " + std::to_string(c.title_set) + " menus") +
           ", language unit " + std::to_string(c.unit) + " (" +
           (c.language.empty() ? std::string("unknown") : disc_text(c.language)) + ")";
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
  s += ", language unit " + std::to_string(c.unit) + " (" +
       (c.language.empty() ? std::string("unknown") : disc_text(c.language)) + ")";
  if (c.entry_id >= 0 && (c.entry_id & 0x80) != 0) {
    const char *type = menu_type(c.entry_id & 0x0F);
    s += std::string(", entry of the ") +
         (type != nullptr ? type : "menu type " + std::to_string(c.entry_id & 0x0F));
  }
  return s;
}

// Appends the commands in table order, numbered from 1. A null array adds nothing, whatever count
// stands beside it.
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
  // A chain without data keeps its identity and is still listed, with no lines.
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
      // Both bounds are needed: `n` ends the list, and 36 keeps the read inside the array should
      // the count be larger. A negative count adds nothing.
      for (int b = 0; b < n && b < 36; ++b)
        c.lines.push_back({"button", b + 1, i + 1, command_bytes(buttons[b].bytes),
                           command_text(buttons[b].bytes)});
    }
  }
  return c;
}

void add_table(dvd_disc_t *disc, Listing &out, const pgcit_t *t, const char *domain, int title_set,
               int unit, const std::string &language) {
  if (t == nullptr || t->pgci_srp == nullptr)
    return;
  const bool menu = std::string(domain) != "title";
  if (menu) {
    // A table another unit names too: one entry for the whole unit.
    const auto [at, fresh] = out.table_at.emplace(t, out.chains.size());
    if (!fresh) {
      Chain c;
      c.domain = domain;
      c.title_set = title_set;
      c.unit = unit;
      c.language = language;
      c.whole_unit = true;
      c.same_as = static_cast<int>(at->second);
      out.chains.push_back(std::move(c));
      return;
    }
  }
  for (int i = 0; i < t->nr_of_pgci_srp; ++i) {
    const pgc_t *pgc = t->pgci_srp[i].pgc;
    const auto [at, fresh] = pgc != nullptr ? out.chain_at.emplace(pgc, out.chains.size())
                                            : std::make_pair(out.chain_at.end(), true);
    Chain c =
        fresh ? chain_of(disc, pgc, domain, title_set, i + 1, t->pgci_srp[i].entry_id, menu)
              : chain_of(disc, nullptr, domain, title_set, i + 1, t->pgci_srp[i].entry_id, menu);
    if (!fresh)
      c.same_as = static_cast<int>(at->second);
    c.unit = unit;
    c.language = language;
    out.chains.push_back(std::move(c));
  }
}

void add_menus(dvd_disc_t *disc, Listing &out, const pgci_ut_t *ut, const char *domain,
               int title_set) {
  if (ut == nullptr || ut->lu == nullptr)
    return;
  for (int i = 0; i < ut->nr_of_lus; ++i) {
    // Two letters, or no language at all: 0xFFFF, control bytes and
    // digits name none.
    const uint16_t code = ut->lu[i].lang_code;
    const auto letter = [](unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::string language =
        letter(code >> 8) && letter(code & 0xFFu)
            ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
            : std::string();
    add_table(disc, out, ut->lu[i].pgcit, domain, title_set, i + 1, language);
  }
}

// The lines of one group ("pre", "post", "cell", "button") of a chain.
nlohmann::ordered_json group_json(const Chain &c, const std::string &group) {
  using json = nlohmann::ordered_json;
  // Made an array at once, so a group without commands prints as [] and not as null.
  json g = json::array();
  for (const Line &l : c.lines) {
    if (l.group != group)
      continue;
    json e;
    // A button needs its cell too, since button numbers start again at 1 in each cell.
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
    j["language"] =
        c.unit == 0 || c.language.empty() ? json(nullptr) : json(disc_text_utf8(c.language));
    j["pgc"] = c.domain == "first_play" || c.whole_unit ? json(nullptr) : json(c.pgc);
    j["entry_id"] = c.entry_id < 0 ? json(nullptr) : json(c.entry_id);
    for (const char *group : {"pre", "post", "cell", "button"})
      j[std::string(group) == "button" ? "buttons" : group] = group_json(c, group);
    j["same_as"] = c.same_as < 0 ? json(nullptr) : json(c.same_as);
    list.push_back(j);
  }
  doc["chains"] = list;
  return doc;
}

// Whether the disc has information file `n` or its backup.
bool has_info(dvd_disc_t *disc, int n) {
  dvd_file_stat_t st;
  return DVDFileStat(disc, n, DVD_DOMAIN_INFO, &st) == 0 ||
         DVDFileStat(disc, n, DVD_DOMAIN_INFO_BACKUP, &st) == 0;
}

// The title sets to list: as many as the manager declares, or without a
// manager up to the last set whose files are there.
int title_sets_of(dvd_disc_t *disc, const ifo_info_t *vmg) {
  if (vmg != nullptr)
    return vmg->vmgi_mat != nullptr ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
  int sets = 0;
  for (int n = 1; n <= 99; ++n)
    if (has_info(disc, n))
      sets = n;
  return sets;
}

void print_text(const std::vector<Chain> &chains) {
  for (const Chain &c : chains) {
    if (c.same_as >= 0) {
      const Chain &first = chains[static_cast<size_t>(c.same_as)];
      const std::string line =
          label(c) + ": " +
          (c.whole_unit ? "the chains of language unit " + std::to_string(first.unit)
                        : "the chain of " + label(first)) +
          "\n";
      std::fputs(line.c_str(), stdout);
      continue;
    }
    std::printf("%s\n", label(c).c_str());
    if (c.lines.empty())
      std::printf("  (no commands)\n");
    for (const Line &l : c.lines) {
      std::string where = l.group == "button" ? "cell " + std::to_string(l.cell) + " button " +
                                                    std::to_string(l.index)
                                              : l.group + " " + std::to_string(l.index);
      std::printf("  %-16s %s  %s\n", where.c_str(), l.bytes.c_str(), l.text.c_str());
    }
  }
}

} // namespace

int cmd_commands(const std::string &path, int title_set, bool json) {
  bool audio = false;
  zurudovoru::Disc disc = open_disc(path, &audio);
  if (audio)
    throw Failure{path + ": a DVD-Audio disc has no navigation commands to list"};
  zurudovoru::Ifo vmg = or_empty(zurudovoru::Ifo::open(disc, 0));
  // Without a readable manager (a folder of title set files, or a damaged
  // VIDEO_TS.IFO and BUP) the title sets that are there are listed: the
  // sets whose information file or backup the disc has.
  const bool manager_there = has_info(disc.get(), 0);
  if (!vmg && (title_set == 0 || manager_there))
    throw Failure{path + ": the manager's information file (VIDEO_TS.IFO) and its backup are " +
                  (manager_there ? "unreadable" : "not on the disc")};
  Listing listing;
  std::vector<Chain> &chains = listing.chains;
  if (vmg && title_set <= 0) {
    if (vmg->first_play_pgc != nullptr)
      chains.push_back(chain_of(disc.get(), vmg->first_play_pgc, "first_play", 0, 0, -1, false));
    add_menus(disc.get(), listing, vmg->pgci_ut, "vmg_menu", 0);
  }
  const int sets = title_sets_of(disc.get(), vmg ? vmg.get() : nullptr);
  for (int n = 1; n <= sets && n <= 99; ++n) {
    if (title_set == 0 || (title_set > 0 && n != title_set))
      continue;
    if (!vmg && title_set < 0 && !has_info(disc.get(), n))
      continue; // a gap among the sets of a folder without its manager
    zurudovoru::Ifo vts = or_empty(zurudovoru::Ifo::open(disc, n));
    if (!vts) {
      std::fprintf(stderr,
                   "zurudovoru: title set %d: its information file and backup are "
                   "unreadable\n",
                   n);
      continue;
    }
    add_menus(disc.get(), listing, vts->pgci_ut, "vts_menu", n);
    add_table(disc.get(), listing, vts->vts_pgcit, "title", n, 0, "");
  }
  if (title_set > sets)
    throw Failure{path + ": no title set " + std::to_string(title_set) + " (the disc has " +
                  std::to_string(sets) + ")"};
  if (json)
    std::printf("%s\n", to_json(chains).dump(2).c_str());
  else
    print_text(chains);
  return 0;
}

} // namespace inspector
