// SPDX-License-Identifier: MIT
// zurudovoru map: an SVG of a disc's sector space drawn to scale.
//
// The top bar is the whole disc: the file system area in front of the
// first file, then every information file, its backup and the menu and
// title video objects where the file system places them (a folder has no
// sector addresses, so its files stand one after another, each as long as it
// is). Below it each title set's title video objects get a bar of their
// own, with every cell a block coloured by the title that plays it: angle
// blocks striped by angle, cells that no title plays in grey, and cells
// that several titles share underlined. A block thinner than a pixel is
// merged with its neighbours into one pixel-wide block whose hover text
// says what it holds, so that a disc of 99 titles and 1,000 cells stays
// readable. Coordinates are printed with two decimals, so the same disc
// gives the same bytes.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "inspect.hpp"
#include "output.hpp"
#include "pictures.hpp"
#include "rescue.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/ifo_read.h"
#include "zurudovoru/udf.h"

namespace inspector {

namespace {

constexpr double kLeft = 20, kBarWidth = 1000, kBarHeight = 28, kWidth = 1040;

const char *const kTitleColours[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2",
                                     "#59a14f", "#edc948", "#b07aa1", "#ff9da7",
                                     "#9c755f", "#1f77b4", "#8c564b", "#17becf"};
constexpr const char *kFileSystem = "#d4cfc9", *kIfo = "#2f4b7c", *kBup = "#665191",
                     *kMenuVob = "#d45087", *kTitleVob = "#ffa600", *kUnplayed = "#9e9e9e",
                     *kNoCell = "#eeeeee", *kUnreadable = "#e3001b";

const char *title_colour(int title) {
  const int n = static_cast<int>(sizeof kTitleColours / sizeof kTitleColours[0]);
  return kTitleColours[((title > 0 ? title : 1) - 1) % n];
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string range_text(int64_t first, int64_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// A run of sectors drawn as one block of a bar.
struct Span {
  int64_t first = 0, last = 0; // inclusive
  std::string fill;
  std::string title; // hover text, printable, not yet escaped
  std::string label; // written inside the block when it fits
  int angle = 0;     // 2 and up: striped
  bool shared = false;
};

class Svg {
public:
  std::string body;
  void text(double x, double y, const std::string &s, const char *extra = "") {
    body +=
        "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + extra + ">" + xml_text(s) + "</text>\n";
  }
  void rect(double x, double y, double w, double h, const std::string &fill,
            const std::string &title) {
    body += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
            num(h) + "\" fill=\"" + fill + "\"";
    if (title.empty())
      body += "/>\n";
    else
      body += "><title>" + xml_text(title) + "</title></rect>\n";
  }
};

// Whether a "#rrggbb" colour needs light text on it.
bool dark(const std::string &fill) {
  if (fill.size() != 7 || fill[0] != '#')
    return false;
  const unsigned long v = std::strtoul(fill.c_str() + 1, nullptr, 16);
  const double luma = 0.299 * static_cast<double>((v >> 16) & 0xFF) +
                      0.587 * static_cast<double>((v >> 8) & 0xFF) +
                      0.114 * static_cast<double>(v & 0xFF);
  return luma < 110;
}

// One block of a bar at x, w pixels wide, with its stripes, underline and
// label.
void draw_block(Svg &svg, double x, double y, double w, const Span &s, const std::string &title,
                std::set<int> &angles_used) {
  // A hairline of background between neighbours wide enough to spare it.
  if (w >= 4)
    w -= 1;
  svg.rect(x, y, w, kBarHeight, s.fill, title);
  if (s.angle >= 2) {
    angles_used.insert(s.angle);
    svg.rect(x, y, w, kBarHeight, "url(#angle" + std::to_string(std::min(s.angle, 9)) + ")", "");
  }
  if (s.shared)
    svg.rect(x, y + kBarHeight + 1, w, 4, "#000000", "");
  // About 7 pixels a character at 11 pixels.
  if (!s.label.empty() && w >= 7.0 * static_cast<double>(s.label.size()) + 6)
    svg.text(x + 3, y + kBarHeight / 2 + 4, s.label,
             dark(s.fill) ? " font-size=\"11\" fill=\"#ffffff\" pointer-events=\"none\""
                          : " font-size=\"11\" fill=\"#111111\" pointer-events=\"none\"");
}

// Sectors [lo, hi) across the bar's width.
struct BarScale {
  int64_t lo;
  double scale;
  BarScale(int64_t low, int64_t high)
      : lo(low), scale(kBarWidth / static_cast<double>(std::max<int64_t>(high - low, 1))) {}
  double x_of(int64_t s) const { return kLeft + static_cast<double>(s - lo) * scale; }
};

// The thin blocks from spans[i] on that fit in the pixel where spans[i]
// starts, merged into one drawn in the colour of the largest; returns the
// index after them.
size_t merge_thin(const std::vector<Span> &spans, size_t i, const BarScale &bar, Span *merged,
                  std::string *title) {
  const Span &s = spans[i];
  const double x = bar.x_of(s.first);
  size_t j = i, largest = i;
  int64_t last = s.last;
  bool shared = false;
  while (j < spans.size() && bar.x_of(spans[j].last + 1) - bar.x_of(spans[j].first) < 1.0 &&
         bar.x_of(spans[j].last + 1) - x < 1.0) {
    if (spans[j].last - spans[j].first > spans[largest].last - spans[largest].first)
      largest = j;
    last = std::max(last, spans[j].last);
    shared = shared || spans[j].shared;
    ++j;
  }
  if (j == i) { // cannot happen with the tests above, but never loop forever
    ++j;
    last = s.last;
  }
  *merged = spans[largest];
  merged->shared = shared;
  merged->label.clear();
  merged->last = last;
  *title = s.title;
  if (j - i > 1)
    *title = std::to_string(j - i) + " blocks in sectors " + range_text(s.first, last) +
             ", each thinner than a pixel; the largest: " + spans[largest].title;
  return j;
}

// Draws spans (sorted by first sector) over [lo, hi) as a bar at y,
// merging blocks thinner than a pixel.
void draw_bar(Svg &svg, const std::vector<Span> &spans, int64_t lo, int64_t hi, double y,
              std::set<int> &angles_used) {
  const BarScale bar(lo, hi);
  for (size_t i = 0; i < spans.size();) {
    const Span &s = spans[i];
    const double x = bar.x_of(s.first);
    if (bar.x_of(s.last + 1) - x >= 1.0) {
      draw_block(svg, x, y, bar.x_of(s.last + 1) - x, s, s.title, angles_used);
      ++i;
      continue;
    }
    Span merged;
    std::string title;
    i = merge_thin(spans, i, bar, &merged, &title);
    draw_block(svg, x, y, std::max(1.0, bar.x_of(merged.last + 1) - x), merged, title, angles_used);
  }
}

struct DiscFile {
  std::string name;
  int64_t first = -1; // disc sector, -1 when the disc gives none
  int64_t blocks = 0;
  const char *fill = kIfo;
  const char *what = "";
};

std::string set_name(const char *fmt, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}

// The parts of a title set's title video objects: disc sector of each
// part (or -1) and its blocks.
struct VobParts {
  std::vector<int64_t> disc_first, blocks;
  // "VTS_01_1.VOB" and the disc sector of sector `s` of the objects.
  std::string file_of(int set, int64_t s, int64_t *disc) const {
    int64_t at = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
      if (s < at + blocks[k]) {
        *disc = disc_first[k] < 0 ? -1 : disc_first[k] + (s - at);
        return set_name("VTS_%02d_", set) + std::to_string(k + 1) + ".VOB";
      }
      at += blocks[k];
    }
    *disc = -1;
    return set_name("VTS_%02d_", set) + "1.VOB";
  }
};

class DiscFiles {
public:
  DiscFiles(dvd_disc_t *disc, bool image) : disc_(disc), image_(image) {}

  std::vector<DiscFile> files;

  // Adds a file found by name (image) or by its size (folder). Returns its
  // blocks, 0 when it is not there.
  int64_t add(const std::string &dir, const std::string &name, int title_set, int domain, int part,
              const char *fill, const char *what, int64_t *first_out = nullptr) {
    DiscFile f;
    f.name = name;
    f.fill = fill;
    f.what = what;
    if (image_) {
      uint32_t bytes = 0;
      const uint32_t lba = UDFFindFile(disc_, ("/" + dir + "/" + name).c_str(), &bytes);
      if (lba == 0)
        return 0;
      f.first = lba;
      f.blocks = (int64_t{bytes} + DVD_BLOCK_LEN - 1) / DVD_BLOCK_LEN;
    } else {
      if (domain < 0)
        return 0;
      dvd_file_stat_t st{};
      if (DVDFileStat(disc_, title_set, domain, &st) != 0 || part >= st.part_count)
        return 0;
      f.blocks = (st.part_sizes[part] + DVD_BLOCK_LEN - 1) / DVD_BLOCK_LEN;
    }
    if (first_out != nullptr)
      *first_out = f.first;
    if (f.blocks > 0 || image_)
      files.push_back(f);
    return f.blocks;
  }

private:
  dvd_disc_t *disc_;
  bool image_;
};

std::string title_vob_name(int set, int part) {
  return set_name("VTS_%02d_", set) + std::to_string(part) + ".VOB";
}

// What the catalogue and the title set's chains say about the cells of one
// title set.
struct CellUse {
  int title = 0, chapter = 0, pgc = 0, cell = 0, angle = 0;
  int64_t ms = -1;
};

std::string use_text(const CellUse &u) {
  std::string s;
  if (u.title > 0)
    s = "title " + std::to_string(u.title) + ", chapter " + std::to_string(u.chapter) + ", ";
  else
    s = "played by no title: ";
  s += "PGC " + std::to_string(u.pgc) + " cell " + std::to_string(u.cell);
  if (u.angle > 0)
    s += ", angle " + std::to_string(u.angle);
  s += ", " + format_ms(u.ms);
  return s;
}

// The files, manager first, then each title set's (and on an image the
// AUDIO_TS files); `parts` receives each title set's title objects.
void add_video_files(DiscFiles &df, const zurudovoru_catalog_t *cat,
                     std::map<int, VobParts> &parts) {
  df.add("VIDEO_TS", "VIDEO_TS.IFO", 0, DVD_DOMAIN_INFO, 0, kIfo, "manager information");
  df.add("VIDEO_TS", "VIDEO_TS.VOB", 0, DVD_DOMAIN_MENU_VOBS, 0, kMenuVob, "manager menus");
  df.add("VIDEO_TS", "VIDEO_TS.BUP", 0, DVD_DOMAIN_INFO_BACKUP, 0, kBup, "manager backup");
  for (int i = 0; i < zurudovoru_catalog_title_set_count(cat); ++i) {
    const int n = zurudovoru_title_set_number(zurudovoru_catalog_title_set(cat, i));
    df.add("VIDEO_TS", set_name("VTS_%02d_0.IFO", n), n, DVD_DOMAIN_INFO, 0, kIfo,
           "title set information");
    df.add("VIDEO_TS", set_name("VTS_%02d_0.VOB", n), n, DVD_DOMAIN_MENU_VOBS, 0, kMenuVob,
           "title set menus");
    VobParts &p = parts[n];
    for (int k = 1; k <= 9; ++k) {
      int64_t first = -1;
      const int64_t blocks = df.add("VIDEO_TS", title_vob_name(n, k), n, DVD_DOMAIN_TITLE_VOBS,
                                    k - 1, kTitleVob, "title video objects", &first);
      if (blocks == 0)
        break;
      p.disc_first.push_back(first);
      p.blocks.push_back(blocks);
    }
    df.add("VIDEO_TS", set_name("VTS_%02d_0.BUP", n), n, DVD_DOMAIN_INFO_BACKUP, 0, kBup,
           "title set backup");
  }
}

void add_audio_files(DiscFiles &df, const zurudovoru_catalog_t *cat) {
  df.add("AUDIO_TS", "AUDIO_TS.IFO", 0, -1, 0, kIfo, "audio manager information");
  df.add("AUDIO_TS", "AUDIO_PP.IFO", 0, -1, 0, kIfo, "audio player information");
  df.add("AUDIO_TS", "AUDIO_TS.VOB", 0, -1, 0, kMenuVob, "audio manager menus");
  df.add("AUDIO_TS", "AUDIO_TS.BUP", 0, -1, 0, kBup, "audio manager backup");
  for (int i = 0; i < zurudovoru_catalog_audio_title_set_count(cat); ++i) {
    const int n = zurudovoru_title_set_number(zurudovoru_catalog_audio_title_set(cat, i));
    df.add("AUDIO_TS", set_name("ATS_%02d_0.IFO", n), n, -1, 0, kIfo,
           "audio title set information");
    for (int k = 1; k <= 9; ++k)
      if (df.add("AUDIO_TS", set_name("ATS_%02d_", n) + std::to_string(k) + ".AOB", n, -1, 0,
                 kTitleVob, "audio objects") == 0)
        break;
    df.add("AUDIO_TS", set_name("ATS_%02d_0.BUP", n), n, -1, 0, kBup, "audio title set backup");
  }
}

// The top bar's blocks: the file system area, then each file at its disc
// position (an image's own, or a folder's files one after another).
// `disc_end` receives the sector after the last file.
std::vector<Span> file_spans(std::vector<DiscFile> files, bool image, int64_t *disc_end) {
  if (image) {
    std::stable_sort(files.begin(), files.end(),
                     [](const DiscFile &a, const DiscFile &b) { return a.first < b.first; });
  } else {
    int64_t at = 0;
    for (DiscFile &f : files) {
      f.first = at;
      at += f.blocks;
    }
  }
  std::vector<Span> spans;
  *disc_end = 1;
  if (image && !files.empty() && files.front().first > 0) {
    Span fs;
    fs.first = 0;
    fs.last = files.front().first - 1;
    fs.fill = kFileSystem;
    fs.title =
        "file system: volume descriptors and directories, sectors " + range_text(fs.first, fs.last);
    spans.push_back(fs);
  }
  for (const DiscFile &f : files) {
    if (f.blocks == 0)
      continue;
    Span s;
    s.first = f.first;
    s.last = f.first + f.blocks - 1;
    s.fill = f.fill;
    s.label = f.name;
    s.title = f.name + " (" + f.what + "): " + std::to_string(f.blocks) + " sectors, " +
              (image ? "disc sectors " + range_text(s.first, s.last) : "in folder order");
    spans.push_back(s);
    *disc_end = std::max(*disc_end, s.last + 1);
  }
  return spans;
}

// A cell of a title set, by its sectors.
struct CellKey {
  int set;
  int64_t first, last;
  bool operator<(const CellKey &o) const {
    return set != o.set ? set < o.set : first != o.first ? first < o.first : last < o.last;
  }
};

bool is_decoy(const zurudovoru_title_t *t) {
  return zurudovoru_title_rank(t) == 0 &&
         (zurudovoru_title_rank_reasons(t) &
          (ZURUDOVORU_REASON_REORDERED | ZURUDOVORU_REASON_REPEATED |
           ZURUDOVORU_REASON_IMPLAUSIBLE | ZURUDOVORU_REASON_OUTSIDE_VOBS)) != 0;
}

// Every cell of the title sets and what plays it.
struct CellMap {
  std::map<CellKey, std::vector<CellUse>> cells;
  std::map<int, int64_t> set_blocks;
  std::set<int> decoys;
  std::map<int, int> rank_of; // title number: its place in the ranking, 0 excluded

  // The cells the titles play.
  void add_titles(const zurudovoru_catalog_t *cat) {
    for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
      const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
      const int number = zurudovoru_title_number(t);
      rank_of[number] = zurudovoru_title_rank(t);
      if (is_decoy(t))
        decoys.insert(number);
      add_title_cells(t, number);
    }
    for (int i = 0; i < zurudovoru_catalog_title_set_count(cat); ++i) {
      const zurudovoru_title_set_t *ts = zurudovoru_catalog_title_set(cat, i);
      set_blocks[zurudovoru_title_set_number(ts)] = zurudovoru_title_set_vob_blocks(ts);
    }
  }

  void add_title_cells(const zurudovoru_title_t *t, int number) {
    int angle = 0;
    for (int c = 0; c < zurudovoru_title_cell_count(t); ++c) {
      const zurudovoru_cell_t *cell = zurudovoru_title_cell(t, c);
      const int pos = zurudovoru_cell_block_position(cell);
      if (zurudovoru_cell_block_type(cell) == 1 && pos != ZURUDOVORU_BLOCK_NONE)
        angle = pos == ZURUDOVORU_BLOCK_FIRST ? 1 : angle + 1;
      else
        angle = 0;
      CellUse u{number,
                zurudovoru_cell_chapter(cell),
                zurudovoru_cell_pgc(cell),
                zurudovoru_cell_number(cell),
                angle,
                zurudovoru_cell_duration_ms(cell)};
      const uint32_t first = zurudovoru_cell_first_sector(cell);
      const uint32_t last = std::max(first, zurudovoru_cell_last_sector(cell));
      auto &uses = cells[{zurudovoru_title_title_set(t), first, last}];
      if (uses.empty() || uses.back().title != number)
        uses.push_back(u);
    }
  }

  // Cells of title set n's title chains that no title reaches.
  void add_unreached(const zurudovoru::Disc &disc, int n) {
    zurudovoru::Ifo ifo = or_empty(zurudovoru::Ifo::open(disc, n));
    if (ifo.get() == nullptr || ifo.get()->vts_pgcit == nullptr)
      return;
    const pgcit_t *pgcit = ifo.get()->vts_pgcit;
    for (int k = 0; k < pgcit->nr_of_pgci_srp; ++k) {
      const pgc_t *pgc = pgcit->pgci_srp[k].pgc;
      if (pgc == nullptr || pgc->cell_playback == nullptr)
        continue;
      for (int c = 0; c < pgc->nr_of_cells; ++c) {
        const cell_playback_t &cp = pgc->cell_playback[c];
        const CellKey key{n, cp.first_sector, std::max(cp.first_sector, cp.last_sector)};
        if (cells.find(key) == cells.end())
          cells[key].push_back(CellUse{0, 0, k + 1, c + 1, 0, -1});
      }
    }
  }

  // A shared cell takes the colour of its best-ranked title.
  const CellUse &lead(const std::vector<CellUse> &uses) {
    const CellUse *best = &uses.front();
    for (const CellUse &u : uses) {
      const int ra = rank_of[u.title], rb = rank_of[best->title];
      if (ra != 0 && (rb == 0 || ra < rb))
        best = &u;
    }
    return *best;
  }
};

Span cell_span(const CellKey &key, const std::vector<CellUse> &uses, const CellUse &lead,
               const VobParts &p) {
  Span s;
  s.first = key.first;
  s.last = key.last;
  s.fill = lead.title > 0 ? title_colour(lead.title) : kUnplayed;
  s.angle = lead.angle;
  if (lead.title > 0)
    s.label = "title " + std::to_string(lead.title) + " ch " + std::to_string(lead.chapter);
  if (lead.title > 0 && lead.angle > 0)
    s.label += " angle " + std::to_string(lead.angle);
  s.shared = uses.size() > 1;
  int64_t disc_sector = -1;
  s.title = p.file_of(key.set, s.first, &disc_sector) + ", sectors " + range_text(s.first, s.last) +
            " of the title objects";
  if (disc_sector >= 0)
    s.title += " (disc sector " + std::to_string(disc_sector) + ")";
  s.title += ": ";
  for (size_t k = 0; k < uses.size(); ++k)
    s.title += (k > 0 ? "; " : "") + use_text(uses[k]);
  if (s.shared)
    s.title += " (shared by " + std::to_string(uses.size()) + " titles)";
  return s;
}

struct Key {
  const char *fill;
  std::string what;
  int angle;
};

// Legend entries five to a row from y; y moves below them.
void draw_keys(Svg &svg, double &y, const std::vector<Key> &list) {
  const size_t per_row = 5;
  for (size_t k = 0; k < list.size(); ++k) {
    const size_t row = k / per_row, column = k % per_row;
    const double x = kLeft + static_cast<double>(column) * 200;
    const double top = y + static_cast<double>(row) * 20;
    svg.rect(x, top, 14, 14, list[k].fill, "");
    if (list[k].angle >= 2)
      svg.rect(x, top, 14, 14, "url(#angle" + std::to_string(std::min(list[k].angle, 9)) + ")", "");
    svg.text(x + 20, top + 12, list[k].what);
  }
  const size_t rows = (list.size() + per_row - 1) / per_row;
  y += static_cast<double>(rows) * 20 + 10;
}

// The legend: what the colours of the bars mean, then each title.
void draw_legend(Svg &svg, double &y, const std::set<int> &angles_used,
                 const zurudovoru_catalog_t *cat, const std::set<int> &decoys) {
  svg.text(kLeft, y, "Legend", " font-weight=\"bold\"");
  y += 8;
  std::vector<Key> keys = {{kFileSystem, "file system", 0},
                           {kIfo, "information file", 0},
                           {kBup, "backup", 0},
                           {kMenuVob, "menu objects", 0},
                           {kTitleVob, "title objects", 0},
                           {kUnplayed, "cell of no title", 0},
                           {kNoCell, "no cell", 0},
                           {"#000000", "underline: shared cell", 0}};
  for (int a : angles_used)
    keys.push_back({"#777777", "angle " + std::to_string(a) + " (stripes)", a});
  draw_keys(svg, y, keys);
  std::vector<Key> title_keys;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const int number = zurudovoru_title_number(t);
    std::string what =
        "title " + std::to_string(number) + " " + format_ms(zurudovoru_title_duration_ms(t));
    if (number == zurudovoru_catalog_main_title(cat))
      what += " main";
    else if (decoys.count(number) != 0)
      what += " decoy";
    title_keys.push_back({title_colour(number), what, 0});
  }
  draw_keys(svg, y, title_keys);
}

// The SVG document around the drawing, `height` pixels tall.
std::string svg_document(const std::string &heading, double height,
                         const std::set<int> &angles_used, const std::string &body) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  doc += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  doc += "<title>" + xml_text(heading) + "</title>\n<defs>\n";
  for (int a : angles_used) {
    const int k = std::min(a, 9);
    doc += "<pattern id=\"angle" + std::to_string(k) +
           "\" patternUnits=\"userSpaceOnUse\" width=\"" + std::to_string(2 + k) + "\" height=\"" +
           std::to_string(2 + k) + "\" patternTransform=\"rotate(" + (k % 2 == 0 ? "45" : "-45") +
           ")\"><rect width=\"2\" height=\"" + std::to_string(2 + k) +
           "\" fill=\"#ffffff\" fill-opacity=\"0.75\"/></pattern>\n";
  }
  doc += "</defs>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  doc += body;
  doc += "</svg>\n";
  return doc;
}

// With a rescue map: the unreadable blocks of [lo, hi) (disc sectors;
// `offset` added to make them the bar's) drawn over the bar at y, each
// range at least a pixel wide.
void draw_unreadable(Svg &svg, dvd_disc_t *disc, int64_t lo, int64_t hi, int64_t offset, double y) {
  if (mapfile_option().empty() || hi <= lo)
    return;
  const BarScale bar(lo - offset, hi - offset);
  for (int i = 0; i < zurudovoru_unreadable_range_count(disc); ++i) {
    uint64_t first = 0, last = 0;
    int tried = 0;
    if (zurudovoru_unreadable_range(disc, i, &first, &last, &tried) != ZURUDOVORU_OK)
      continue;
    const int64_t a = std::max<int64_t>(static_cast<int64_t>(first), lo);
    const int64_t b =
        std::min<int64_t>(static_cast<int64_t>(std::min<uint64_t>(last, INT64_MAX - 1)), hi - 1);
    if (a > b)
      continue;
    const double x = bar.x_of(a - offset);
    svg.rect(x, y, std::max(1.0, bar.x_of(b + 1 - offset) - x), kBarHeight, kUnreadable,
             "unreadable (" + mapfile_option() + "): sectors " + range_text(a, b) +
                 (tried ? ", failed when read" : ", not read by the rescue"));
  }
}

// Title set n's bar: its cells over its title objects.
void draw_title_set(Svg &svg, double &y, int n, const VobParts &p, CellMap &map,
                    std::set<int> &angles_used, dvd_disc_t *disc) {
  std::vector<Span> spans;
  int64_t hi = std::max<int64_t>(map.set_blocks[n], 0);
  for (auto it = map.cells.lower_bound({n, 0, 0}); it != map.cells.end() && it->first.set == n;
       ++it) {
    spans.push_back(cell_span(it->first, it->second, map.lead(it->second), p));
    hi = std::max(hi, spans.back().last + 1);
  }
  svg.text(kLeft, y,
           set_name("VTS_%02d", n) + ": title video objects, " + std::to_string(hi) + " sectors, " +
               std::to_string(spans.size()) + (spans.size() == 1 ? " cell" : " cells"));
  y += 6;
  svg.rect(kLeft, y, kBarWidth, kBarHeight, kNoCell,
           set_name("VTS_%02d", n) + " title video objects: sectors in no cell");
  draw_bar(svg, spans, 0, std::max<int64_t>(hi, 1), y, angles_used);
  if (!p.disc_first.empty() && p.disc_first[0] >= 0)
    draw_unreadable(svg, disc, p.disc_first[0], p.disc_first[0] + std::max<int64_t>(hi, 1),
                    p.disc_first[0], y);
  y += kBarHeight + 26;
}

} // namespace

int cmd_map(const std::string &path, const std::string &out, bool force) {
  // The output is refused (an existing file, the disc) before any work.
  Output output(out.empty() ? "-" : out, force, path, "");
  DiscSource src = open_source(path);
  const zurudovoru::Catalog catalog = open_catalog(src);
  zurudovoru_catalog_t *const cat = catalog.get();
  const bool image = src.mode == "image";
  DiscFiles df(src.disc.get(), image);
  std::map<int, VobParts> parts;
  add_video_files(df, cat, parts);
  if (image)
    add_audio_files(df, cat);
  int64_t disc_end = 1;
  const std::vector<Span> disc_spans = file_spans(df.files, image, &disc_end);

  CellMap map;
  map.add_titles(cat);
  for (const auto &entry : parts)
    map.add_unreached(src.disc, entry.first);

  Svg svg;
  std::set<int> angles_used;
  std::string heading = "Disc map";
  if (src.volumes.udf_volume_id)
    heading += ": " + disc_text(src.volumes.udf_volume_id->c_str());
  else if (src.volumes.iso_volume_id)
    heading += ": " + disc_text(src.volumes.iso_volume_id->c_str());
  double y = 24;
  svg.text(kLeft, y, heading, " font-size=\"16\" font-weight=\"bold\"");
  y += 24;
  svg.text(kLeft, y,
           image ? "The disc up to its last file, " + std::to_string(disc_end) +
                       " sectors of 2048 bytes"
                 : "The folder's files one after another, " + std::to_string(disc_end) +
                       " sectors of 2048 bytes (a folder has no disc addresses)");
  y += 6;
  svg.rect(kLeft, y, kBarWidth, kBarHeight, kNoCell, "");
  draw_bar(svg, disc_spans, 0, disc_end, y, angles_used);
  if (image)
    draw_unreadable(svg, src.disc.get(), 0, disc_end, 0, y);
  y += kBarHeight + 26;
  for (const auto &[n, p] : parts)
    draw_title_set(svg, y, n, p, map, angles_used, src.disc.get());
  draw_legend(svg, y, angles_used, cat, map.decoys);
  const std::string document = svg_document(heading, y, angles_used, svg.body);
  output.write(document.data(), document.size());
  output.commit();
  return 0;
}

} // namespace inspector
