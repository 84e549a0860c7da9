// SPDX-License-Identifier: MIT
// The disc report as one HTML page. Nothing on the page is fetched from
// anywhere: the style and the script are inline and named by their SHA-256
// in the page's Content-Security-Policy, which allows nothing else (no
// other script, style, font, frame or connection; images only as data:
// URIs), so that markup slipped in by a disc's text could not run even if
// escaping failed. The page reads whole without JavaScript; the script only
// adds sorting of the tables and a filter of the titles.
#include "report.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "output.hpp"
#include "pictures.hpp"
#include "rescue.hpp"
#include "sha256.hpp"
#include "vm_commands.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/nav_read.h"

namespace inspector {

namespace {

// A stream's language, or "unknown" where the disc names none (a code that
// is not two letters).
std::string language_html(const char *code) {
  // The null test comes first because html_text takes a std::string, and building one from a null
  // pointer is undefined.
  return code != nullptr ? html_text(code) : std::string("unknown");
}

// report_html hashes these bytes for the policy and writes the same bytes into the style element.
// The policy names only that hash, so style attributes on elements would be ignored by the
// browser; colours and sizes elsewhere are given as plain SVG attributes or by a class styled
// here.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:1em auto;max-width:75em;padding:0 1em;line-height:1.4}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "th,td{border:1px solid #999;padding:.2em .5em;text-align:left;vertical-align:top}"
    "th{background:#eee}"
    "th button{font:inherit;font-weight:bold;border:0;background:none;padding:0;cursor:pointer}"
    "pre{background:#f6f6f6;padding:.5em;overflow-x:auto;font-size:90%}"
    "figure{margin:.5em 0;overflow-x:auto}svg{max-width:100%;height:auto}"
    ".wide{overflow-x:auto;max-width:100%}"
    ".swatch{vertical-align:middle}.note{color:#555}"
    "@media (max-width:40em){body{margin:0}}";

// Sorting of every table with class "sortable" by a click on (or Enter at)
// a header button, and the filter of the titles table.
constexpr std::string_view kScript =
    "(function(){"
    "document.querySelectorAll('table.sortable').forEach(function(t){"
    "var hs=t.tHead.rows[0].cells;"
    "Array.prototype.forEach.call(hs,function(th,i){"
    "var b=document.createElement('button');b.type='button';"
    "b.textContent=th.textContent;th.textContent='';th.appendChild(b);"
    "var up=true;b.addEventListener('click',function(){"
    "var rows=Array.prototype.slice.call(t.tBodies[0].rows);"
    "rows.sort(function(x,y){var a=x.cells[i].getAttribute('data-key')||x.cells[i].textContent,"
    "c=y.cells[i].getAttribute('data-key')||y.cells[i].textContent,"
    "n=parseFloat(a)-parseFloat(c);var r=isNaN(n)?a.localeCompare(c):n;return up?r:-r;});"
    "up=!up;rows.forEach(function(r){t.tBodies[0].appendChild(r);});});});});"
    "var f=document.getElementById('title-filter');if(f){f.hidden=false;"
    "var inp=f.querySelector('input');inp.addEventListener('input',function(){"
    "var q=inp.value.toLowerCase();"
    "document.querySelectorAll('#titles-table tbody tr').forEach(function(r){"
    "r.hidden=q!==''&&r.textContent.toLowerCase().indexOf(q)<0;});});}"
    "})();";

// Escapes markup only, without the disc_text pass that html_text makes first. Bytes that come from
// the disc as they stand belong in html_text instead.
std::string esc(const std::string &library_text) { return xml_text(library_text); }

std::string num(int64_t v) { return std::to_string(v); }

// Keeps the low byte only, so the result has two digits in every case: 0x80 gives 0x80, and 0x1BD
// would give 0xBD.
std::string hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFF);
  return b;
}

// Counts in binary units, 1048576 bytes to the MiB: 1572864 bytes read 1.5 MiB. The figure is
// rounded, so the titles table sorts by the exact byte count beside it and not by this text.
std::string size_text(uint64_t bytes) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return b;
}

// Nothing is escaped here: heading and body go in as markup, so callers escape what they put in
// them. The id is also the link target, and report_html searches for exactly this opening, up to
// the quote after the id, to decide whether the section gets a link.
std::string section(const std::string &id, const std::string &heading, const std::string &body) {
  return "<section id=\"" + id + "\" aria-labelledby=\"" + id + "-h\">\n<h2 id=\"" + id + "-h\">" +
         heading + "</h2>\n" + body + "</section>\n";
}

// An SVG document made fit to stand inside the page: what comes before its
// <svg> element (an XML declaration, a doctype, comments) left out.
std::string inline_svg(const std::string &doc) {
  // An XML declaration or doctype is not allowed in the middle of an HTML body, hence the cut at
  // the first svg tag. A document without one gives an empty string, which leaves the caller's
  // figure empty.
  const size_t at = doc.find("<svg");
  return at == std::string::npos ? std::string() : doc.substr(at);
}

// A volume name that is absent gives no row at all, while one that is present but empty still
// gives a row with a blank cell. The label is written unescaped, so it has to be a fixed text.
std::string volume_row(const char *label, const std::optional<std::string> &v) {
  return v ? "<tr><th scope=\"row\">" + std::string(label) + "</th><td>" + html_text(*v) +
                 "</td></tr>\n"
           : std::string();
}

std::string disc_section(const DiscSource &src, zurudovoru_catalog_t *cat) {
  std::string b = "<table>\n";
  b += "<tr><th scope=\"row\">Disc</th><td>" + html_text(src.path) + " (" + esc(src.mode) +
       ")</td></tr>\n";
  b += "<tr><th scope=\"row\">Kind</th><td>" +
       esc(zurudovoru_kind_name(zurudovoru_catalog_kind(cat))) + "</td></tr>\n";
  // The identifier may be null or empty; both are shown as a dash, and the null test stands before
  // the dereference.
  const char *id = zurudovoru_catalog_disc_id(cat);
  b += "<tr><th scope=\"row\">Identifier</th><td><code>" +
       esc(id != nullptr && *id != '\0' ? id : "-") + "</code></td></tr>\n";
  b += volume_row("ISO 9660 volume", src.volumes.iso_volume_id);
  b += volume_row("ISO 9660 volume set", src.volumes.iso_volume_set_id);
  b += volume_row("UDF volume", src.volumes.udf_volume_id);
  b += volume_row("UDF volume set", src.volumes.udf_volume_set_id);
  b += "</table>\n";
  const int warnings = zurudovoru_catalog_warning_count(cat);
  if (warnings == 0) {
    b += "<p>No warnings.</p>\n";
  } else {
    b += "<h3>Warnings</h3>\n<ul>\n";
    // Warnings pass through html_text and not esc, so that any disc bytes quoted in one are made
    // printable as well as escaped.
    for (int i = 0; i < warnings; ++i)
      b += "<li>" + html_text(zurudovoru_catalog_warning(cat, i)) + "</li>\n";
    b += "</ul>\n";
  }
  return section("disc", "The disc", b);
}

// Draws the sixteen palette entries as a strip of squares 8 units wide, which fills the view box
// exactly: 16 times 8 is 128. A title without a palette gets a dash.
std::string swatches(const zurudovoru_title_t *t) {
  if (zurudovoru_title_has_palette(t) == 0)
    return "-";
  std::string s = "<svg class=\"swatch\" width=\"128\" height=\"12\" viewBox=\"0 0 128 12\" "
                  "role=\"img\" aria-label=\"sub-picture palette\"><title>sub-picture "
                  "palette</title>";
  for (int i = 0; i < 16; ++i) {
    char fill[8];
    // The mask to 24 bits keeps the text at seven characters, a hash and six digits, which with
    // the terminator fills the 8-byte buffer exactly. A value with higher bits set would otherwise
    // be cut short.
    std::snprintf(fill, sizeof fill, "#%06X", zurudovoru_title_palette_rgb(t, i) & 0xFFFFFF);
    s +=
        "<rect x=\"" + num(int64_t{8} * i) + "\" width=\"8\" height=\"12\" fill=\"" + fill + "\"/>";
  }
  return s + "</svg>";
}

// One line for each available stream, in the library's order: stream id, language, format and
// channel count, for example an id of 0x80, then en, the format's name and 6 ch. Streams marked
// unavailable are skipped, and if none is left the cell shows a dash.
std::string audio_list(const zurudovoru_title_t *t) {
  std::string s;
  for (int i = 0; i < zurudovoru_title_audio_count(t); ++i) {
    const zurudovoru_audio_t *a = zurudovoru_title_audio(t, i);
    if (zurudovoru_audio_available(a) == 0)
      continue;
    // A negative id means that no stream number is known; it is tested before the cast to
    // unsigned, which would turn -1 into 0xFF.
    const int id = zurudovoru_audio_stream_id(a);
    s += (s.empty() ? "" : "<br>") + (id < 0 ? std::string("-") : hex2(static_cast<unsigned>(id))) +
         " " + language_html(zurudovoru_audio_language(a)) + " " + esc(zurudovoru_audio_format(a)) +
         " " + num(zurudovoru_audio_channels(a)) + " ch";
  }
  return s.empty() ? "-" : s;
}

std::string subpicture_list(const zurudovoru_title_t *t) {
  std::string s;
  for (int i = 0; i < zurudovoru_title_subpicture_count(t); ++i) {
    const zurudovoru_subpicture_t *p = zurudovoru_title_subpicture(t, i);
    if (zurudovoru_subpicture_available(p) == 0)
      continue;
    // The stream of each display mode the chain's control word gives.
    std::string ids;
    // Relies on the display mode constants being consecutive from the first to the last named
    // here. Modes that share a stream are shown once: ids 0x20, 0x21 and 0x20 give 0x20/0x21. The
    // substring search is exact enough because each id is four characters with its x in second
    // place, so a match can only be a whole id.
    for (int mode = ZURUDOVORU_SUBP_4_3; mode <= ZURUDOVORU_SUBP_PAN_SCAN; ++mode) {
      const int id = zurudovoru_subpicture_stream_id(p, mode);
      const std::string text = id < 0 ? std::string() : hex2(static_cast<unsigned>(id));
      if (!text.empty() && ids.find(text) == std::string::npos)
        ids += (ids.empty() ? "" : "/") + text;
    }
    s += (s.empty() ? "" : "<br>") + (ids.empty() ? std::string("-") : ids) + " " +
         language_html(zurudovoru_subpicture_language(p));
  }
  return s.empty() ? "-" : s;
}

std::string titles_section(zurudovoru_catalog_t *cat) {
  // A title number counted from 1, with zero or less for no main title; hence the minus one where
  // it serves as an index below.
  const int main_title = zurudovoru_catalog_main_title(cat);
  std::string b;
  if (main_title > 0) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, main_title - 1);
    b += "<p>Main title: " + num(main_title) + " (" + html_text(zurudovoru_title_rank_text(t)) +
         ").</p>\n";
  }
  // Starts out hidden, and the script unhides it by this id when it attaches the filter. A reader
  // without JavaScript thus never sees a search box that does nothing.
  b += "<p id=\"title-filter\" hidden><label>Filter titles <input type=\"search\"></label></p>\n";
  // A region of its own that scrolls sideways (from the keyboard too) when
  // the page is narrow or zoomed, rather than the whole page.
  b += "<div class=\"wide\" role=\"region\" aria-label=\"Titles\" tabindex=\"0\">\n";
  // The script finds this table's rows by the id titles-table and gives sort buttons to the header
  // cells of tables with the class sortable. Renaming either here means changing kScript too.
  b += "<table id=\"titles-table\" class=\"sortable\">\n<thead><tr><th scope=\"col\">Title</th>"
       "<th scope=\"col\">Set</th><th scope=\"col\">Duration</th><th scope=\"col\">Chapters</th>"
       "<th scope=\"col\">Angles</th><th scope=\"col\">Size</th><th scope=\"col\">Video</th>"
       "<th scope=\"col\">Audio</th><th scope=\"col\">Sub-pictures</th>"
       "<th scope=\"col\">Palette</th></tr></thead>\n<tbody>\n";
  // A cell with a data-key is sorted by that value instead of its text. Durations need it because
  // the script's parseFloat would read only the leading number of a clock text, and sizes because
  // the text is rounded. The link in the first column leads to the heading that title_detail
  // writes.
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const int n = zurudovoru_title_number(t);
    b += "<tr><td><a href=\"#title-" + num(n) + "\">" + num(n) + "</a>" +
         (n == main_title ? " (main)" : "") + "</td><td>" + num(zurudovoru_title_title_set(t)) +
         "</td><td data-key=\"" + num(zurudovoru_title_duration_ms(t)) + "\">" +
         esc(format_ms(zurudovoru_title_duration_ms(t))) + "</td><td>" +
         num(zurudovoru_title_chapter_count(t)) + "</td><td>" + num(zurudovoru_title_angles(t)) +
         "</td><td data-key=\"" + std::to_string(zurudovoru_title_size_bytes(t)) + "\">" +
         size_text(zurudovoru_title_size_bytes(t)) + "</td><td>" +
         esc(zurudovoru_title_video_standard(t)) + " " + num(zurudovoru_title_video_width(t)) +
         "&#215;" + num(zurudovoru_title_video_height(t)) + " " +
         esc(zurudovoru_title_video_aspect(t)) + "</td><td>" + audio_list(t) + "</td><td>" +
         subpicture_list(t) + "</td><td>" + swatches(t) + "</td></tr>\n";
  }
  b += "</tbody>\n</table>\n</div>\n";
  return section("titles", "Titles", b);
}

// A cell of a title by its index into the title's cells: its number in
// its chain ("-" for none).
std::string cell_name(const zurudovoru_title_t *t, int index) {
  // A negative index stands for no cell and never reaches the library; a null answer for an index
  // that is passed on gives the same dash.
  const zurudovoru_cell_t *c = index >= 0 ? zurudovoru_title_cell(t, index) : nullptr;
  return c != nullptr ? num(zurudovoru_cell_number(c)) : "-";
}

// Writes a title's heading, then a table of its chapters and one of its cells. The heading's id,
// title- and the number, is what the titles and relations tables link to, so the three have to be
// changed together.
std::string title_detail(const zurudovoru_title_t *t) {
  const int n = zurudovoru_title_number(t);
  std::string b = "<h3 id=\"title-" + num(n) + "\">Title " + num(n) + "</h3>\n";
  b += "<table class=\"sortable\">\n<caption>Chapters of title " + num(n) +
       "</caption>\n<thead><tr><th scope=\"col\">Chapter</th><th scope=\"col\">Start</th>"
       "<th scope=\"col\">Duration</th><th scope=\"col\">Chain</th><th scope=\"col\">Cells</th>"
       "</tr></thead>\n<tbody>\n";
  // The last column gives the chapter's first and last cell by their numbers in the chain, not by
  // the indexes the library returns. A chapter of a single cell shows the same number twice, such
  // as 3 to 3.
  for (int i = 0; i < zurudovoru_title_chapter_count(t); ++i) {
    const zurudovoru_chapter_t *c = zurudovoru_title_chapter(t, i);
    b += "<tr><td>" + num(zurudovoru_chapter_number(c)) + "</td><td data-key=\"" +
         num(zurudovoru_chapter_start_ms(c)) + "\">" +
         esc(format_ms(zurudovoru_chapter_start_ms(c))) + "</td><td data-key=\"" +
         num(zurudovoru_chapter_duration_ms(c)) + "\">" +
         esc(format_ms(zurudovoru_chapter_duration_ms(c))) + "</td><td>" +
         num(zurudovoru_chapter_pgc(c)) + "</td><td>" +
         cell_name(t, zurudovoru_chapter_first_cell(c)) + "&#8211;" +
         cell_name(t, zurudovoru_chapter_last_cell(c)) + "</td></tr>\n";
  }
  b += "</tbody>\n</table>\n";
  b += "<table class=\"sortable\">\n<caption>Cells of title " + num(n) +
       "</caption>\n<thead><tr><th scope=\"col\">Chain</th><th scope=\"col\">Cell</th>"
       "<th scope=\"col\">Chapter</th><th scope=\"col\">First sector</th>"
       "<th scope=\"col\">Last sector</th><th scope=\"col\">Duration</th>"
       "<th scope=\"col\">Block</th></tr></thead>\n<tbody>\n";
  // Cells are listed over the whole title, chain by number as well as cell, because a cell number
  // counts within its chain and two chains may both have a cell 1.
  for (int i = 0; i < zurudovoru_title_cell_count(t); ++i) {
    const zurudovoru_cell_t *c = zurudovoru_title_cell(t, i);
    b += "<tr><td>" + num(zurudovoru_cell_pgc(c)) + "</td><td>" + num(zurudovoru_cell_number(c)) +
         "</td><td>" + num(zurudovoru_cell_chapter(c)) + "</td><td>" +
         num(zurudovoru_cell_first_sector(c)) + "</td><td>" + num(zurudovoru_cell_last_sector(c)) +
         "</td><td data-key=\"" + num(zurudovoru_cell_duration_ms(c)) + "\">" +
         esc(format_ms(zurudovoru_cell_duration_ms(c))) + "</td><td>" +
         esc(zurudovoru_block_position_name(zurudovoru_cell_block_position(c))) + "</td></tr>\n";
  }
  b += "</tbody>\n</table>\n";
  return b;
}

std::string chapters_section(zurudovoru_catalog_t *cat) {
  std::string b;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i)
    b += title_detail(zurudovoru_catalog_title(cat, i));
  // Each title contributes at least a heading and two table heads, so an empty string here means
  // that the catalogue has no titles.
  if (b.empty())
    b = "<p>The disc has no titles.</p>\n";
  return section("chapters", "Chapters and cells", b);
}

// Nothing is caught here: a Failure thrown while the map is drawn ends the whole report, unlike
// one from the graph, which becomes a note on the page.
std::string map_section(const DiscSource &src, zurudovoru_catalog_t *cat) {
  return section("map", "Disc map",
                 "<figure role=\"img\" aria-label=\"Map of the disc's sectors\">\n" +
                     inline_svg(map_svg(src, cat)) + "</figure>\n");
}

// Graphviz is optional for the report. Without dot the section says how to get it, and when dot is
// there but fails the section gives the reason; in both cases the rest of the page is still made.
std::string graph_section(const DiscSource &src, zurudovoru_catalog_t *cat) {
  if (!dot_available())
    return section("graph", "Navigation graph",
                   "<p class=\"note\">Not drawn: the graph needs Graphviz's <code>dot</code> on "
                   "PATH (Debian package graphviz).</p>\n");
  std::string body;
  // The body is assigned only after graph_svg has returned, so a failure leaves no half-written
  // figure in front of the note.
  try {
    body = "<figure role=\"img\" aria-label=\"Navigation graph of the disc\">\n" +
           inline_svg(graph_svg(src, cat)) + "</figure>\n";
  } catch (const Failure &f) {
    body = "<p class=\"note\">Not drawn: " + html_text(f.what) + ".</p>\n";
  }
  return section("graph", "Navigation graph", body);
}

// The first picture of a menu cell as ffmpeg decodes it (ffmpeg on PATH),
// scaled to the frame, as an SVG image of a data: URI; empty without
// ffmpeg or when it finds no picture (a cell of navigation packs only).
// At most kStillBlocks of the cell are read: a menu's first picture comes
// at its start.
constexpr uint32_t kStillBlocks = 1024;

// Reads the start of the cell, pipes it through ffmpeg and wraps the resulting PNG as an SVG
// image. The picture is an extra, so each failure on the way returns an empty string and the
// buttons are drawn on the plain background. The caller must pass an open file; button_picture has
// tested it.
std::string menu_still(dvd_file_t *vobs, const cell_playback_t &cell, int height) {
  const std::string ffmpeg = find_program("ffmpeg");
  // A last sector before the first would wrap round in the unsigned subtraction below, and a first
  // sector above INT32_MAX would not survive the cast for the read.
  if (ffmpeg.empty() || cell.last_sector < cell.first_sector || cell.first_sector > INT32_MAX)
    return "";
  // Both ends count, hence the plus one: sectors 100 to 399 are 300 blocks, while sectors 100 to
  // 5099 are 5000 and are cut to 1024.
  const uint32_t blocks = std::min(cell.last_sector - cell.first_sector + 1, kStillBlocks);
  std::string data(size_t{blocks} * DVD_BLOCK_LEN, '\0');
  const int32_t got =
      QuillonBlocks(vobs, static_cast<int32_t>(cell.first_sector), static_cast<int32_t>(blocks),
                    reinterpret_cast<unsigned char *>(data.data()));
  if (got <= 0)
    return "";
  // A read may return fewer blocks than were asked for. Without this cut the zero bytes the buffer
  // was filled with would go to ffmpeg as if they were part of the stream.
  data.resize(size_t(got) * DVD_BLOCK_LEN);
  int status = 0;
  std::string png;
  try {
    // The cell's bytes arrive on standard input, so -nostdin is needed to keep ffmpeg from taking
    // them as key presses. The bitexact flags keep build-dependent data out of the PNG, so that
    // the same disc gives the same page with the same ffmpeg.
    png = run_filter({ffmpeg,
                      "-nostdin",
                      "-hide_banner",
                      "-loglevel",
                      "quiet",
                      "-f",
                      "mpeg",
                      "-i",
                      "pipe:0",
                      "-frames:v",
                      "1",
                      "-vf",
                      "scale=720:" + num(height),
                      "-fflags",
                      "+bitexact",
                      "-flags:v",
                      "+bitexact",
                      "-f",
                      "image2pipe",
                      "-c:v",
                      "png",
                      "pipe:1"},
                     data, &status);
  } catch (const Failure &) {
    return "";
  }
  // An exit status of 0 alone is not enough, so the output must also begin with the PNG signature.
  // Calling rfind with position 0 compares at the start only and does not search the rest.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || png.rfind("\x89PNG\r\n\x1a\n", 0) != 0)
    return "";
  // Base64 has no character that needs escaping in an attribute, and the page's policy allows
  // images from data: URIs and from nowhere else.
  return "<image width=\"720\" height=\"" + num(height) + "\" href=\"data:image/png;base64," +
         base64(png) + "\"/>\n";
}

// The buttons of the navigation pack at the start of a menu cell, drawn to
// scale on a frame `height` lines tall (over the cell's first picture when
// ffmpeg decodes one); empty without buttons.
std::string button_picture(dvd_file_t *vobs, const cell_playback_t &cell, int height,
                           const std::string &label) {
  // Only the cell's first block is examined. A null file, a failed read or a block that is not a
  // navigation pack gives an empty string, which menus_of appends without effect.
  const uint32_t sector = cell.first_sector;
  unsigned char block[DVD_BLOCK_LEN];
  if (vobs == nullptr || sector > INT32_MAX ||
      QuillonBlocks(vobs, static_cast<int32_t>(sector), 1, block) != 1)
    return "";
  const uint8_t *pci_bytes = nullptr;
  size_t pci_size = 0;
  // navRead_PCI gets a pointer and no length, so the size has to be checked before the call or it
  // could read past the packet.
  if (zurudovoru_nav_split(block, &pci_bytes, &pci_size, nullptr, nullptr) != 1 ||
      pci_size < PCI_READ_SIZE)
    return "";
  pci_t pci{};
  navRead_PCI(&pci, pci_bytes);
  const hl_gi_t &hl = pci.hli.hl_gi;
  // Zero groups are taken as one, because the number divides the button table below.
  const unsigned groups = hl.btngr_ns == 0 ? 1 : hl.btngr_ns;
  unsigned count = hl.btn_ns;
  // The low two bits of hli_ss are zero when the pack carries no highlight information, and the
  // button count is then not to be relied on.
  if ((hl.hli_ss & 3) == 0 || count == 0)
    return "";
  // The pack's table holds 36 buttons, shared equally by the groups, and only the first group is
  // drawn. With one group a count of 40 is cut to 36; with two groups at most 18 are read. This
  // bound also keeps the index into btnit within the table.
  if (count > 36 / groups)
    count = 36 / groups;
  // The label goes into an attribute, a title and the caption as it stands, so it must arrive
  // escaped, as menus_of passes it. Later elements cover earlier ones in SVG: the grey frame
  // first, then the still when there is one, then the buttons.
  std::string svg = "<figure>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"" +
                    num(height) + "\" viewBox=\"0 0 720 " + num(height) +
                    "\" role=\"img\" aria-label=\"Buttons of " + label + "\"><title>Buttons of " +
                    label + "</title>\n<rect width=\"720\" height=\"" + num(height) +
                    "\" fill=\"#333\"/>\n" + menu_still(vobs, cell, height);
  std::string rows;
  // One loop fills both the picture and the table rows, which keeps the numbers drawn on the
  // buttons in step with the table below them.
  for (unsigned i = 0; i < count; ++i) {
    const btni_t &b = pci.hli.btnit[i];
    const int x = b.x_start, y = b.y_start;
    // Both edges belong to the button, so x from 100 to 199 is 100 wide. An end before its start
    // gives 1, since a negative width or height is an error in SVG.
    const int w = b.x_end >= b.x_start ? b.x_end - b.x_start + 1 : 1;
    const int h = b.y_end >= b.y_start ? b.y_end - b.y_start + 1 : 1;
    const std::string text = command_text(b.cmd.bytes);
    // SVG places text by its baseline, so the number is set 16 units below the button's top edge
    // and 4 in from the left to fall inside it.
    svg += "<g><title>button " + num(i + 1) + ": " + html_text(text) + "</title><rect x=\"" +
           num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" fill=\"#4a90d9\" fill-opacity=\"0.35\" stroke=\"#ffd700\" stroke-width=\"2\"/>"
           "<text x=\"" +
           num(x + 4) + "\" y=\"" + num(y + 16) +
           "\" fill=\"#fff\" font-family=\"sans-serif\" font-size=\"14\">" + num(i + 1) +
           "</text></g>\n";
    rows += "<tr><td>" + num(i + 1) + "</td><td>" + num(x) + "," + num(y) + " " + num(w) +
            "&#215;" + num(h) + "</td><td>" + num(b.up) + "/" + num(b.down) + "/" + num(b.left) +
            "/" + num(b.right) + "</td><td><code>" + html_text(text) + "</code></td></tr>\n";
  }
  svg += "</svg>\n<figcaption>" + label + ": " + num(count) +
         (count == 1 ? " button" : " buttons") + "</figcaption>\n</figure>\n";
  return svg +
         "<table>\n<thead><tr><th scope=\"col\">Button</th><th scope=\"col\">Place</th>"
         "<th scope=\"col\">Up/down/left/right</th><th scope=\"col\">Command</th></tr>"
         "</thead>\n<tbody>\n" +
         rows + "</tbody>\n</table>\n";
}

// Draws the menus of one information file, where title set 0 stands for the manager. It goes
// through the language units and their chains, gives the first cell of each chain to
// button_picture and joins what comes back.
std::string menus_of(dvd_disc_t *disc, int title_set, const ifo_info_t *ifo) {
  const pgci_ut_t *ut = ifo->pgci_ut;
  // Returning here, before the menu file is opened, leaves nothing to close.
  if (ut == nullptr || ut->lu == nullptr)
    return "";
  // The manager and the title sets keep their menu video attributes in different tables, and
  // either table may be missing.
  const video_attr_t *attr =
      title_set == 0 ? (ifo->vmgi_mat != nullptr ? &ifo->vmgi_mat->vmgm_video_attr : nullptr)
                     : (ifo->vtsi_mat != nullptr ? &ifo->vtsi_mat->vtsm_video_attr : nullptr);
  // Video format 1 is the 625-line system with 576 visible lines. Any other value, and missing
  // attributes too, gives 480.
  const int height = attr != nullptr && attr->video_format == 1 ? 576 : 480;
  // Opened once for all chains and closed after the loops. If it cannot be opened the pointer is
  // null, and button_picture then returns nothing for each chain.
  dvd_file_t *vobs = DVDOpenFile(disc, title_set, DVD_DOMAIN_MENU_VOBS);
  std::string b;
  for (int u = 0; u < ut->nr_of_lus; ++u) {
    const pgcit_t *t = ut->lu[u].pgcit;
    if (t == nullptr || t->pgci_srp == nullptr)
      continue;
    // The code packs two letters with the first in the high byte: 0x656E is e (0x65) and n (0x6E).
    // The casts to unsigned char below matter, because isalpha is undefined for a negative char.
    const uint16_t code = ut->lu[u].lang_code;
    const char lang[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), '\0'};
    const bool letters = std::isalpha(static_cast<unsigned char>(lang[0])) != 0 &&
                         std::isalpha(static_cast<unsigned char>(lang[1])) != 0;
    const std::string language = letters ? std::string(lang) : std::string("unknown");
    for (int i = 0; i < t->nr_of_pgci_srp; ++i) {
      const pgc_t *pgc = t->pgci_srp[i].pgc;
      // A chain can exist without cells, for instance one of commands alone. The test also guards
      // the access to cell_playback[0] below.
      if (pgc == nullptr || pgc->cell_playback == nullptr || pgc->nr_of_cells == 0)
        continue;
      const std::string label =
          (title_set == 0 ? std::string("manager") : "title set " + num(title_set)) +
          " menu chain " + num(i + 1) + ", language unit " + num(u + 1) + " (" +
          html_text(language) + ")";
      b += button_picture(vobs, pgc->cell_playback[0], height, label);
    }
  }
  DVDCloseFile(vobs);
  return b;
}

// File 0 is the manager and files from 1 up are the title sets. A set whose information file
// cannot be had is passed over and the others are still drawn; without the manager the number of
// sets is unknown and none is tried.
std::string menus_section(const DiscSource &src) {
  if (src.audio)
    return section("menus", "Menus", "<p>A DVD-Audio disc: no menu buttons are drawn.</p>\n");
  zurudovoru::Ifo vmg = or_empty(zurudovoru::Ifo::open(src.disc, 0));
  std::string b;
  if (vmg) {
    b += menus_of(src.disc.get(), 0, vmg.get());
    const int sets = vmg->vmgi_mat != nullptr ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
    // The count is read from the disc, so the loop is also held to 99, the most title sets a
    // DVD-Video disc can have.
    for (int n = 1; n <= sets && n <= 99; ++n) {
      zurudovoru::Ifo vts = or_empty(zurudovoru::Ifo::open(src.disc, n));
      if (vts)
        b += menus_of(src.disc.get(), n, vts.get());
    }
  }
  // The introduction is put in front only once some picture exists, so it cannot stand above an
  // empty section.
  if (b.empty())
    b = "<p>No menu shows buttons at the start of its first cell.</p>\n";
  else
    b = "<p>Each menu chain's buttons as the navigation pack of its first cell places them, on "
        "a frame of the menu's size.</p>\n" +
        b;
  return section("menus", "Menus", b);
}

std::string text_section(const std::string &id, const std::string &heading, const std::string &text,
                         const char *empty) {
  // The text is escaped here and must come in raw, or it would be escaped twice. The message for
  // an empty text goes in as markup.
  return section(id, heading,
                 text.empty() ? "<p>" + std::string(empty) + "</p>\n"
                              : "<pre>" + html_text(text) + "</pre>\n");
}

// The sections of what other examinations of a disc find. Each returns
// the whole section, or nothing when there is nothing to say.

// "1-4, 6": title numbers as the overview writes them, runs of three or
// more as ranges; at(i) gives the i-th of n.
template <class At> std::string number_list(int n, At at) {
  // Takes the longest run of numbers that rise by one, then writes it: 1, 2, 3, 4, 6 gives a run
  // from index 0 to 3, written 1-4, and then 6. A run of two is written as 1, 2. A repeated or
  // falling number starts a new run, and n of 0 gives an empty string.
  std::string s;
  for (int i = 0; i < n;) {
    int j = i;
    while (j + 1 < n && at(j + 1) == at(j) + 1)
      ++j;
    s += (i != 0 ? ", " : "") + num(at(i));
    if (j > i)
      s += (j == i + 1 ? ", " : "-") + num(at(j));
    i = j + 1;
  }
  return s;
}

// A table of how each title's cells relate to other titles' (only titles
// with a relation or a place in a run of episodes), then the runs of
// episodes.
std::string relations_section(zurudovoru_catalog_t *cat) {
  // The order has to match the column heads Same as, Play all of, Part of and Subset of below,
  // since the cells are written in this order without a name.
  static constexpr int kRelations[] = {ZURUDOVORU_RELATION_SAME_AS, ZURUDOVORU_RELATION_PLAY_ALL_OF,
                                       ZURUDOVORU_RELATION_PART_OF, ZURUDOVORU_RELATION_SUBSET_OF};
  std::string rows;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    std::string cells;
    // A title earns a row by an episode number or by at least one relation; the cells are built
    // either way and dropped below when neither holds.
    bool any = zurudovoru_title_episode(t) != 0;
    for (const int rel : kRelations) {
      const int n = zurudovoru_title_relation_count(t, rel);
      any = any || n > 0;
      cells +=
          "<td>" +
          (n > 0 ? number_list(n, [t, rel](int k) { return zurudovoru_title_relation(t, rel, k); })
                 : std::string("-")) +
          "</td>";
    }
    if (!any)
      continue;
    const int n = zurudovoru_title_number(t);
    const int episode = zurudovoru_title_episode(t);
    rows += "<tr><td><a href=\"#title-" + num(n) + "\">" + num(n) + "</a></td>" + cells + "<td>" +
            (episode != 0 ? num(episode) : std::string("-")) + "</td></tr>\n";
  }
  const int runs = zurudovoru_catalog_episodes_count(cat);
  // An empty string leaves the section out altogether, and report_html then writes no link to it
  // either.
  if (rows.empty() && runs <= 0)
    return "";
  std::string b;
  if (!rows.empty())
    b += "<table class=\"sortable\">\n<caption>How titles share their cells</caption>\n"
         "<thead><tr><th scope=\"col\">Title</th><th scope=\"col\">Same as</th>"
         "<th scope=\"col\">Play all of</th><th scope=\"col\">Part of</th>"
         "<th scope=\"col\">Subset of</th><th scope=\"col\">Episode</th></tr></thead>\n<tbody>\n" +
         rows + "</tbody>\n</table>\n";
  if (runs > 0) {
    b += "<h3>Episodes</h3>\n<ul>\n";
    for (int i = 0; i < runs; ++i) {
      const zurudovoru_episodes_t *e = zurudovoru_catalog_episodes(cat, i);
      b += "<li>episode disc: titles " +
           number_list(zurudovoru_episodes_title_count(e),
                       [e](int k) { return zurudovoru_episodes_title(e, k); });
      // Zero means that no title plays the whole run, and the remark is left out.
      if (zurudovoru_episodes_play_all(e) != 0)
        b += " (play all: " + num(zurudovoru_episodes_play_all(e)) + ")";
      b += ", title set " + num(zurudovoru_episodes_title_set(e)) + "</li>\n";
    }
    b += "</ul>\n";
  }
  return section("relations", "Relations between titles", b);
}

// The forced sub-picture counts (which need every title's sub-picture
// units read): not on the page yet.
std::string forced_subtitles_section(const DiscSource & /*src*/) { return ""; }

// What the mapfile (--mapfile) leaves unreadable of each title; nothing
// without a mapfile or on a DVD-Audio disc.
std::string unreadable_blocks_section(const DiscSource &src, zurudovoru_catalog_t *cat) {
  if (mapfile_option().empty() || zurudovoru_catalog_kind(cat) == ZURUDOVORU_KIND_AUDIO)
    return "";
  std::string items;
  // Only titles with damage are listed. When there are none the section still appears and says so,
  // which tells a reader that a mapfile was consulted; its absence means that none was given or
  // that the disc is DVD-Audio.
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const TitleDamage d = title_damage(src.disc.get(), t);
    if (d.blocks != 0)
      items += "<li>" + esc(damage_line(t, d)) + "</li>\n";
  }
  const std::string by = "by the mapfile " + html_text(mapfile_option());
  return section("unreadable-blocks", "Unreadable blocks",
                 items.empty() ? "<p>None in any title, " + by + ".</p>\n"
                               : "<p>Blocks of the titles unreadable " + by + ":</p>\n<ul>\n" +
                                     items + "</ul>\n");
}

// The title sets whose sampled packs are scrambled (a sample of each set's
// first title, as info takes it); nothing when none is.
std::string scrambled_sets_section(const DiscSource &src, zurudovoru_catalog_t *cat) {
  if (zurudovoru_catalog_kind(cat) == ZURUDOVORU_KIND_AUDIO)
    return "";
  std::string items;
  // Only a verdict of 1 is listed. Sets with any other verdict are not mentioned, so a missing
  // entry does not say that the set was found unscrambled.
  for (const auto &[set, verdict] : scrambled_sets(src.disc.get(), cat))
    if (verdict == 1)
      items += "<li>title set " + num(set) + "</li>\n";
  if (items.empty())
    return "";
  return section("scrambled-sets", "Scrambled title sets",
                 "<p>The packs sampled from these title sets are scrambled; this tool reads "
                 "them but does not descramble them.</p>\n<ul>\n" +
                     items + "</ul>\n");
}

} // namespace

// Escaping comes last, so whatever disc_text returns is covered by it; the other way round
// disc_text would be working on finished entities.
std::string html_text(const std::string &bytes) { return xml_text(disc_text(bytes)); }

// Builds the body first and the head and links afterwards, because the list of links depends on
// which sections turned out to have content. The result is one string, returned only when
// complete.
std::string report_html(const DiscSource &src, const zurudovoru::Catalog &catalog) {
  zurudovoru_catalog_t *const cat = catalog.get();
  // The UDF volume name is preferred and the ISO 9660 one is the fallback. It is escaped once here
  // and then used as it stands in both the title element and the heading.
  std::string title = "Disc report";
  if (src.volumes.udf_volume_id)
    title += ": " + html_text(*src.volumes.udf_volume_id);
  else if (src.volumes.iso_volume_id)
    title += ": " + html_text(*src.volumes.iso_volume_id);

  std::string body = disc_section(src, cat);
  body += titles_section(cat);
  body += relations_section(cat);
  body += chapters_section(cat);
  body += map_section(src, cat);
  body += graph_section(src, cat);
  body += menus_section(src);
  // The command listing and the player trace are left out for a DVD-Audio disc.
  if (!src.audio) {
    body += text_section("commands", "Navigation commands", commands_listing(src.disc),
                         "The manager's information file is unreadable.");
    body += text_section("play", "What a player does first", play_trace(src.disc),
                         "Nothing was played.");
  }
  body += forced_subtitles_section(src);
  body += unreadable_blocks_section(src, cat);
  body += scrambled_sets_section(src, cat);

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The hashes are computed from the very constants written into the page below, so a change to
  // the style or the script needs no change here.
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
          "style-src 'sha256-" +
          sha256_base64(kStyle) + "'; script-src 'sha256-" + sha256_base64(kScript) +
          "'; img-src data:; base-uri 'none'; form-action 'none'\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<meta name=\"referrer\" content=\"no-referrer\">\n";
  // Nothing may stand between the style tags and the text, not even a newline: the browser hashes
  // the element's whole content, and a mismatch would leave the page without its style. The same
  // holds for the script element below.
  page += "<title>" + title + "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n";
  page += "<body>\n<header><h1>" + title + "</h1></header>\n<nav aria-label=\"Sections\"><ul>";
  // A new section needs its id in this list to get a link, and the order here should follow that
  // of the body. Disc text cannot cause a false match, because its angle brackets are escaped
  // before it reaches the body.
  for (const char *s :
       {"disc", "titles", "relations", "chapters", "map", "graph", "menus", "commands", "play",
        "forced-subtitles", "unreadable-blocks", "scrambled-sets"})
    if (body.find(std::string("<section id=\"") + s + "\"") != std::string::npos)
      page += std::string("<li><a href=\"#") + s + "\">" + s + "</a></li>";
  page += "</ul></nav>\n<main>\n" + body + "</main>\n";
  // The script runs as soon as it is parsed, so it stands after the tables and the filter it looks
  // up.
  page += "<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  return page;
}

int cmd_report(const std::string &path, const std::string &out, bool force) {
  // The output is refused (an existing file, the disc) before any work.
  Output output(out.empty() ? "-" : out, force, path, "");
  // If opening the disc or building the page throws, the Output goes out of scope uncommitted and
  // its destructor abandons it, so a file that was to be replaced stays as it was.
  DiscSource src = open_source(path);
  const zurudovoru::Catalog catalog = open_catalog(src);
  const std::string page = report_html(src, catalog);
  output.write(page.data(), page.size());
  // Until this call a regular file holds its old content or does not exist; the commit renames the
  // finished page into place. Failures leave this function as exceptions, so the only value
  // returned is 0.
  output.commit();
  return 0;
}

} // namespace inspector
