// SPDX-License-Identifier: MIT
// The inspector's `nav`: the navigation pack of every VOBU of a title, in
// the order a player meets them.
//
// The title is followed by the library's title reader, reading navigation
// packs only: its cells in playback order across the chains its chapters
// name, of an angle block only the chosen angle, of an interleaved block
// only that angle's units, one block per VOBU. The reader says where each
// pack lies; the pack's own address is not trusted.
#include "nav.hpp"

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "inspect.hpp"
#include "rescue.hpp"
#include "title_choice.hpp"
#include "title_reader.hpp"

namespace inspector {

namespace {

void print_vobu(long number, uint32_t place, const pci_t &pci, const dsi_t &dsi, bool summary) {
  if (summary) {
    const std::string eltm = format_time(dsi.dsi_gi.c_eltm, nullptr, nullptr);
    std::printf("vobu %ld: block %u, vob %u, cell %u, s_ptm %u, e_ptm %u, cell time %s\n", number,
                place, dsi.dsi_gi.vobu_vob_idn, dsi.dsi_gi.vobu_c_idn, pci.pci_gi.vobu_s_ptm,
                pci.pci_gi.vobu_e_ptm, eltm.c_str());
    return;
  }
  std::printf("vobu %ld at block %u\n", number, place);
  std::fflush(stdout);
  navPrint_PCI(&pci);
  navPrint_DSI(&dsi);
  std::fflush(stdout);
}

} // namespace

CLI::App *add_nav_command(CLI::App &app, NavArgs &a) {
  auto *nav = app.add_subcommand("nav", "Walk a title's VOBUs in playback order and print "
                                        "each navigation pack");
  nav->add_option("disc", a.disc, "Disc image, drive or directory")->required();
  add_title_option(nav, a.title, "Title number (1-based)")->required();
  nav->add_option("--angle", a.angle, "Angle to follow through angle blocks (1-based)")
      ->check(CLI::Range(1, 9));
  nav->add_option("--chapters", a.chapters, "Chapters A or A-B (1-based, inclusive)");
  nav->add_flag("--skip-errors", a.skip_errors,
                "Go on past unreadable blocks (after retries) instead of stopping");
  nav->add_option("--retries", a.retries,
                  "Further attempts at an unreadable block (default 2 with --skip-errors, else 0)")
      ->check(CLI::Range(0, ZURUDOVORU_READER_MAX_RETRIES));
  nav->add_option("--limit", a.limit, "Stop after K VOBUs")->check(CLI::NonNegativeNumber);
  nav->add_flag("--summary", a.summary, "One line per VOBU instead of the packet dumps");
  nav->add_flag("--allow-scrambled", a.allow_scrambled,
                "With --summary: walk a scrambled title all the same");
  return nav;
}

int cmd_nav(const NavArgs &a) {
  DiscSource src = open_source(a.disc);
  if (src.audio)
    throw Failure{a.disc + ": a DVD-Audio disc: its objects carry no navigation packs"};
  const zurudovoru::Catalog cat = open_catalog(src);
  TitleChoice choice;
  choice.title = a.title;
  choice.angle = a.angle;
  choice.chapters = a.chapters;
  choice.skip_errors = a.skip_errors;
  choice.retries = a.retries;
  choice.nav_packs = true;
  const TitleReader reader = open_title_reader(src.disc.get(), cat.get(), a.disc, choice);
  if (a.summary)
    refuse_scrambled(src.disc.get(), cat.get(), a.title, a.allow_scrambled);
  const zurudovoru_title_t *title = find_title(cat.get(), a.title);
  const std::string name = objects_name(zurudovoru_title_title_set(title), false);
  const zurudovoru::File vob = or_empty(
      zurudovoru::File::open(src.disc, zurudovoru_title_title_set(title), DVD_DOMAIN_TITLE_VOBS));
  if (!vob)
    throw Failure{name + ": the title's video objects cannot be opened"};

  // One pack per read: the reader then says where each lies.
  unsigned char block[DVD_BLOCK_LEN];
  long shown = 0;
  while (a.limit < 0 || shown < a.limit) {
    const int32_t n = zurudovoru_reader_read(reader.get(), block, 1);
    if (n == 0)
      break;
    if (n < 0 && -n == ZURUDOVORU_IO)
      throw Failure{read_error_text(src, reader.get())};
    if (n < 0)
      throw Failure{name + ": " + zurudovoru_strerror(-n)};
    int set = 0;
    uint32_t place = 0;
    zurudovoru_reader_last_run(reader.get(), &set, &place, nullptr);
    const uint8_t *pci_data = nullptr, *dsi_data = nullptr;
    if (zurudovoru_nav_split(block, &pci_data, nullptr, &dsi_data, nullptr) != 1)
      throw Failure{objects_name(set, false) + ": block " + std::to_string(place) +
                    " is not a navigation pack"};
    pci_t pci;
    dsi_t dsi;
    navRead_PCI(&pci, pci_data);
    navRead_DSI(&dsi, dsi_data);
    print_vobu(++shown, place, pci, dsi, a.summary);
  }

  const int ranges = zurudovoru_reader_skipped_count(reader.get());
  if (ranges == 0)
    return 0;
  const uint64_t blocks = zurudovoru_reader_skipped_blocks(reader.get());
  std::fflush(stdout);
  std::fprintf(stderr,
               "zurudovoru: title %d walked without %llu unreadable block%s in %d range%s:\n",
               a.title, static_cast<unsigned long long>(blocks), blocks == 1 ? "" : "s", ranges,
               ranges == 1 ? "" : "s");
  print_skipped_ranges(src, reader.get());
  return 3;
}

} // namespace inspector
