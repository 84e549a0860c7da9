// SPDX-License-Identifier: MIT
#include "commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "inspect.hpp"

namespace inspector {

namespace {

// A navigation pack: pack header (0x000001BA), system header (0x000001BB),
// then two private stream 2 packets (0x000001BF) whose first payload byte
// is 0 for the PCI and 1 for the DSI. Returns the offsets of both payloads
// after that byte, or false when the block is not a navigation pack.
bool find_nav_payloads(const unsigned char *b, size_t *pci, size_t *dsi) {
  auto code = [&](size_t at, unsigned char id) {
    return at + 4 <= DVD_BLOCK_LEN && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 &&
           b[at + 3] == id;
  };
  if (!code(0, 0xBA) || (b[4] & 0xC0) != 0x40)
    return false;
  size_t at = 14 + (b[13] & 7); // MPEG-2 pack header and its stuffing
  if (!code(at, 0xBB))
    return false;
  at += 6 + ((size_t{b[at + 4]} << 8) | b[at + 5]);
  size_t found[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (!code(at, 0xBF) || at + 7 > DVD_BLOCK_LEN)
      return false;
    size_t len = (size_t{b[at + 4]} << 8) | b[at + 5];
    if (b[at + 6] != i || at + 6 + len > DVD_BLOCK_LEN)
      return false;
    found[i] = at + 7;
    at += 6 + len;
  }
  *pci = found[0];
  *dsi = found[1];
  return true;
}

} // namespace

int cmd_id(const std::string &path) {
  zurudovoru::Disc disc = open_disc(path);
  std::string id = disc_id_hex(disc);
  if (id.empty())
    throw Failure{path + ": the disc identifier cannot be computed (no readable IFO)"};
  std::printf("%s\n", id.c_str());
  return 0;
}

int cmd_dump(const std::string &path, int title_set, int title) {
  DiscSource src = open_source(path);
  // Warnings about missing title sets go to stderr.
  const zurudovoru::Catalog catalog = open_catalog(src);
  zurudovoru_catalog_t *const cat = catalog.get();
  if (title > 0) {
    const int n = zurudovoru_catalog_title_count(cat);
    if (title > n)
      throw Failure{"title " + std::to_string(title) + " is out of range (the disc has " +
                    std::to_string(n) + " titles)"};
    title_set = zurudovoru_title_title_set(zurudovoru_catalog_title(cat, title - 1));
  }
  // The title sets a dump can open: DVD-Video or DVD-Audio, as the disc
  // was opened.
  const bool audio = src.audio;
  const int count = audio ? zurudovoru_catalog_audio_title_set_count(cat)
                          : zurudovoru_catalog_title_set_count(cat);
  auto set_at = [&](int i) {
    return audio ? zurudovoru_catalog_audio_title_set(cat, i)
                 : zurudovoru_catalog_title_set(cat, i);
  };
  auto usable = [](const zurudovoru_title_set_t *ts) {
    const int state = zurudovoru_title_set_state(ts);
    return state == ZURUDOVORU_SET_OK || state == ZURUDOVORU_SET_FROM_BACKUP;
  };
  std::vector<int> sets;
  if (title_set >= 0) {
    bool found = title_set == 0 && zurudovoru_catalog_has_manager(cat);
    for (int i = 0; i < count && !found; ++i) {
      const zurudovoru_title_set_t *ts = set_at(i);
      if (zurudovoru_title_set_number(ts) != title_set)
        continue;
      if (!usable(ts))
        throw Failure{"title set " + std::to_string(title_set) + ": " +
                      zurudovoru_set_state_name(zurudovoru_title_set_state(ts))};
      found = true;
    }
    if (!found)
      throw Failure{title_set == 0
                        ? std::string("the disc has no manager information file")
                        : "title set " + std::to_string(title_set) +
                              " is out of range (the disc has " + std::to_string(count) + ")"};
    sets.push_back(title_set);
  } else {
    if (zurudovoru_catalog_has_manager(cat))
      sets.push_back(0);
    for (int i = 0; i < count; ++i)
      if (usable(set_at(i)))
        sets.push_back(zurudovoru_title_set_number(set_at(i)));
  }
  std::fflush(stdout);
  for (int t : sets)
    ifo_print(src.disc.get(), t);
  std::fflush(stdout);
  return 0;
}

int cmd_nav(const std::string &path, int title, long limit, bool summary) {
  zurudovoru::Disc disc = open_disc(path);
  TitleCells tc = title_cells(disc, title);
  zurudovoru::File vob =
      or_empty(zurudovoru::File::open(disc, tc.title_set, DVD_DOMAIN_TITLE_VOBS));
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", tc.title_set);
  if (!vob)
    throw Failure{std::string(name) + ": the title's video objects cannot be opened"};
  long shown = 0;
  unsigned char block[DVD_BLOCK_LEN];
  for (size_t c = 0; c < tc.cells.size() && (limit < 0 || shown < limit); ++c) {
    uint32_t lbn = tc.cells[c].first;
    while (lbn <= tc.cells[c].second && (limit < 0 || shown < limit)) {
      if (lbn > INT32_MAX || QuillonBlocks(vob.get(), static_cast<int32_t>(lbn), 1, block) != 1)
        throw Failure{std::string(name) + ": read error at block " + std::to_string(lbn)};
      size_t pci_at, dsi_at;
      if (!find_nav_payloads(block, &pci_at, &dsi_at))
        throw Failure{std::string(name) + ": block " + std::to_string(lbn) +
                      " is not a navigation pack"};
      pci_t pci;
      dsi_t dsi;
      navRead_PCI(&pci, block + pci_at);
      navRead_DSI(&dsi, block + dsi_at);
      if (summary) {
        double secs = 0;
        std::string eltm = format_time(dsi.dsi_gi.c_eltm, &secs, nullptr);
        std::printf("vobu %ld: block %u, vob %u, cell %u, s_ptm %u, e_ptm %u, cell time %s\n",
                    shown + 1, static_cast<unsigned>(lbn), dsi.dsi_gi.vobu_vob_idn,
                    dsi.dsi_gi.vobu_c_idn, pci.pci_gi.vobu_s_ptm, pci.pci_gi.vobu_e_ptm,
                    eltm.c_str());
      } else {
        std::printf("vobu %ld at block %u\n", shown + 1, static_cast<unsigned>(lbn));
        std::fflush(stdout);
        navPrint_PCI(&pci);
        navPrint_DSI(&dsi);
        std::fflush(stdout);
      }
      ++shown;
      uint32_t ea = dsi.dsi_gi.vobu_ea;
      if (ea == 0 || lbn + static_cast<uint64_t>(ea) + 1 > UINT32_MAX)
        break; // a VOBU that claims no length ends the walk of this cell
      lbn += ea + 1;
    }
  }
  return 0;
}

} // namespace inspector
