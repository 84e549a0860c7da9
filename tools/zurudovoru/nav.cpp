// SPDX-License-Identifier: MIT
// The inspector's `nav`: the navigation pack of every VOBU of a title, in
// the order a player meets them.
//
// The title is followed by the library's title reader: its cells in
// playback order across the chains its chapters name, of an angle block
// only the chosen angle, of an interleaved block only that angle's units.
// Every block the reader hands out that is a navigation pack starts a
// VOBU and is printed.
#include "nav.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "inspect.hpp"
#include "title_reader.hpp"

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
    const size_t len = (size_t{b[at + 4]} << 8) | b[at + 5];
    if (b[at + 6] != i || at + 6 + len > DVD_BLOCK_LEN)
      return false;
    found[i] = at + 7;
    at += 6 + len;
  }
  *pci = found[0];
  *dsi = found[1];
  return true;
}

constexpr int64_t kUnknown = -1;

// Where in the title set's objects a block the reader handed out lies.
// The reader hands out blocks, not their places; within a run they are
// consecutive, and a run starts at a VOBU. So a VOBU's place is the block
// after the last place known when that agrees with what its pack says of
// itself (nv_pck_lbn). When the two differ (the reader went on elsewhere,
// or the pack is wrong), the candidates are read back from the objects and
// compared with the pack: its own address, the next block, then the first
// blocks of the title's next few cells (the reader takes the cells in the
// catalogue's order, passing over the other angles of angle blocks).
// Each VOBU costs at most a bounded number of reads, whatever the disc.
class Places {
public:
  Places(const zurudovoru::File &vob, const zurudovoru_title_t *title, int first_cell)
      : vob_(vob), cursor_(first_cell > 0 ? static_cast<size_t>(first_cell) : 0) {
    for (int i = 0; i < zurudovoru_title_cell_count(title); ++i)
      cell_starts_.push_back(zurudovoru_cell_first_sector(zurudovoru_title_cell(title, i)));
  }

  // The place of the pack `block`, the `index`-th block handed out (from
  // 0), which says it lies at `claimed`. Later blocks are counted from it.
  int64_t pack(const unsigned char *block, uint64_t index, uint32_t claimed) {
    last_ = locate(block, index, claimed);
    last_index_ = index;
    if (last_ != kUnknown)
      for (size_t c = cursor_; c < window_end(); ++c)
        if (cell_starts_[c] == last_) {
          cursor_ = c + 1;
          break;
        }
    return last_;
  }

  // Nothing known of where the last pack lies (the reader skipped blocks).
  void forget() { last_ = kUnknown; }

  // The place of another block, which has no address of its own.
  int64_t other(const unsigned char *block, uint64_t index) {
    return locate(block, index, kUnknown);
  }

private:
  // The next entry lies past the rest of an angle block and within the
  // next: an angle block has at most 9 cells.
  static constexpr size_t kWindow = 18;
  size_t window_end() const { return std::min(cell_starts_.size(), cursor_ + kWindow); }

  int64_t locate(const unsigned char *block, uint64_t index, int64_t claimed) {
    const int64_t next = last_ == kUnknown ? kUnknown : last_ + int64_t(index - last_index_);
    if (next != kUnknown && next == claimed)
      return next;
    if (holds(claimed, block))
      return claimed;
    if (holds(next, block))
      return next;
    for (size_t c = cursor_; c < window_end(); ++c) {
      const uint32_t start = cell_starts_[c];
      if (start != claimed && start != next && holds(start, block))
        return start;
    }
    return kUnknown;
  }

  bool holds(int64_t at, const unsigned char *block) {
    if (at < 0 || at > INT32_MAX)
      return false;
    if (QuillonBlocks(vob_.get(), static_cast<int32_t>(at), 1, scratch_) != 1)
      return false;
    return std::memcmp(scratch_, block, DVD_BLOCK_LEN) == 0;
  }

  const zurudovoru::File &vob_;
  std::vector<uint32_t> cell_starts_;
  size_t cursor_; // the first cell the next entry may start
  int64_t last_ = kUnknown;
  uint64_t last_index_ = 0;
  unsigned char scratch_[DVD_BLOCK_LEN];
};

std::string place_text(int64_t place) { return place == kUnknown ? "?" : std::to_string(place); }

void print_vobu(long number, int64_t place, const pci_t &pci, const dsi_t &dsi, bool summary) {
  if (summary) {
    const std::string eltm = format_time(dsi.dsi_gi.c_eltm, nullptr, nullptr);
    std::printf("vobu %ld: block %s, vob %u, cell %u, s_ptm %u, e_ptm %u, cell time %s\n", number,
                place_text(place).c_str(), dsi.dsi_gi.vobu_vob_idn, dsi.dsi_gi.vobu_c_idn,
                pci.pci_gi.vobu_s_ptm, pci.pci_gi.vobu_e_ptm, eltm.c_str());
    return;
  }
  std::printf("vobu %ld at block %s\n", number, place_text(place).c_str());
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
  nav->add_option("--title", a.title, "Title number (1-based)")->required();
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
  return nav;
}

namespace {

// The walk over the blocks the reader hands out: each navigation pack is a
// VOBU, printed with its place.
class Walk {
public:
  Walk(const NavArgs &a, Places &places, std::string name)
      : args_(a), places_(places), name_(std::move(name)) {}

  bool done() const { return args_.limit >= 0 && shown_ >= args_.limit; }

  // Blocks the reader went past unread came before some of these: what the
  // last pack said of the next VOBU's start no longer holds.
  void after_skip() {
    expecting_ = false;
    places_.forget();
  }

  void take(const unsigned char *block) {
    const uint64_t index = index_++;
    size_t pci_at = 0, dsi_at = 0;
    if (!find_nav_payloads(block, &pci_at, &dsi_at)) {
      if (expecting_ && index == expected_)
        throw Failure{name_ + ": block " + place_text(places_.other(block, index)) +
                      " is not a navigation pack"};
      return;
    }
    pci_t pci;
    dsi_t dsi;
    navRead_PCI(&pci, block + pci_at);
    navRead_DSI(&dsi, block + dsi_at);
    const int64_t place = places_.pack(block, index, dsi.dsi_gi.nv_pck_lbn);
    print_vobu(++shown_, place, pci, dsi, args_.summary);
    // A VOBU that claims no length says nothing of where the next starts.
    expecting_ = dsi.dsi_gi.vobu_ea != 0;
    expected_ = index + uint64_t{dsi.dsi_gi.vobu_ea} + 1;
  }

private:
  const NavArgs &args_;
  Places &places_;
  std::string name_;
  long shown_ = 0;
  uint64_t index_ = 0;    // blocks handed out so far
  uint64_t expected_ = 0; // where the last pack says the next VOBU starts
  bool expecting_ = true; // the title's first block starts a VOBU
};

} // namespace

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
  const TitleReader reader = open_title_reader(src.disc.get(), cat.get(), a.disc, choice);
  const zurudovoru_title_t *title = find_title(cat.get(), a.title);
  const int title_set = zurudovoru_title_title_set(title);
  const std::string name = objects_name(title_set, false);
  const zurudovoru::File vob =
      or_empty(zurudovoru::File::open(src.disc, title_set, DVD_DOMAIN_TITLE_VOBS));
  if (!vob)
    throw Failure{name + ": the title's video objects cannot be opened"};

  const int first_chapter = chapter_range(a.chapters).first;
  const zurudovoru_chapter_t *chapter =
      first_chapter > 0 ? zurudovoru_title_chapter(title, first_chapter - 1) : nullptr;
  Places places(vob, title, chapter != nullptr ? zurudovoru_chapter_first_cell(chapter) : 0);
  Walk walk(a, places, name);
  constexpr int32_t kChunk = 64;
  std::vector<unsigned char> buf(size_t{kChunk} * DVD_BLOCK_LEN);
  while (!walk.done()) {
    const uint64_t skipped = zurudovoru_reader_skipped_blocks(reader.get());
    const int32_t n = zurudovoru_reader_read(reader.get(), buf.data(), kChunk);
    if (n == 0)
      break;
    if (n < 0 && -n == ZURUDOVORU_IO)
      throw Failure{objects_name(zurudovoru_reader_error_title_set(reader.get()), false) +
                    ": read error at block " +
                    std::to_string(zurudovoru_reader_error_block(reader.get()))};
    if (n < 0)
      throw Failure{name + ": " + zurudovoru_strerror(-n)};
    if (zurudovoru_reader_skipped_blocks(reader.get()) != skipped)
      walk.after_skip();
    for (int32_t i = 0; i < n && !walk.done(); ++i)
      walk.take(buf.data() + size_t(i) * DVD_BLOCK_LEN);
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
  print_skipped_ranges(reader.get(), false);
  return 3;
}

} // namespace inspector
