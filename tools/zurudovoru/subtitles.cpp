// SPDX-License-Identifier: MIT
#include "subtitles.hpp"

#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "inspect.hpp"
#include "output.hpp"
#include "title_choice.hpp"
#include "vobsub.hpp"
#include "zurudovoru/subpicture.h"

namespace inspector {

// Turns a title's sub-picture units into a VobSub pair or into counts. cmd_subtitles opens the
// disc and catalogue, checks the title, picks the entries and opens a demultiplexer limited to
// their streams; each_unit then pulls the units in one pass and hands the sound ones to a
// callback, count for a scan or the lambda of write_vobsub for the pair. The Entry vector is the
// shared state: callbacks update its counters and its order gives the track numbers, so it must
// keep its size and order while units are read. add_subtitle_counts runs the same steps for the
// info document.
CLI::App *add_subtitles_command(CLI::App &app, SubtitlesArgs &a) {
  auto *sub = app.add_subcommand(
      "subtitles", "A title's sub-picture streams as a VobSub pair (BASE.idx and BASE.sub), or a "
                   "scan of their units that counts the forced ones");
  sub->add_option("disc", a.disc, "Disc image, drive or directory")->required();
  add_title_option(sub, a.title, "Title number (1-based)")->required();
  sub->add_option("--angle", a.angle, "Angle (1-based)")->check(CLI::Range(1, 9));
  sub->add_option("--stream", a.streams,
                  "Only entry K of the title's subpictures list (1-based; repeatable)")
      ->check(CLI::Range(1, 32));
  auto *out = sub->add_option("-o,--output", a.base, "Write BASE.idx and BASE.sub");
  sub->add_flag("-f,--force", a.force, "Replace existing files");
  auto *scan = sub->add_flag("--scan", a.scan,
                             "Count each stream's units, display events and forced events");
  sub->add_flag("--json", a.json, "With --scan: one JSON document (schema zurudovoru-subtitles/1)")
      ->needs(scan);
  sub->add_flag("--forced-only", a.forced_only, "Write only the forced units")->needs(out);
  // Scanning and writing exclude each other, and since --forced-only needs -o, it cannot be
  // combined with --scan either.
  scan->excludes(out);
  return sub;
}

namespace {

using Unit = const zurudovoru_spu_unit_t;

// One entry of the title's subpictures list, as chosen.
struct Entry {
  int number = 0; // 1-based place in the list
  int stream = 0; // the disc's stream n (0x20 + n) for the title's display
  std::string language;
  // Counts of the scan.
  uint64_t units = 0, events = 0, forced_events = 0, damaged = 0;
  // Both stay -1 until count meets a display event with a known time; ms_or_null and print_scan
  // take a negative value as "no time".
  int64_t first = -1, last = -1; // display start times, 90 kHz ticks
};

std::string hex_id(int stream) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02x", 0x20 + stream);
  return s;
}

std::string entry_name(int title, const Entry &e) {
  return "title " + std::to_string(title) + ", subpictures entry " + std::to_string(e.number) +
         " (stream " + hex_id(e.stream) + (e.language.empty() ? "" : ", " + e.language) + ")";
}

// Rounds to the nearest millisecond at 90 ticks each, halves away from zero: 134 ticks give 1, 135
// give 2 and -135 gives -2. The negative branch negates first because integer division truncates
// toward zero.
int64_t to_ms(int64_t ticks) { return ticks >= 0 ? (ticks + 45) / 90 : -((-ticks + 45) / 90); }

// The entries asked for (all when none), with the stream each names for
// the title's display: the wide one of 16:9 video, else the 4:3 one; a
// stream the chain marks unavailable keeps its own number.
std::vector<Entry> pick_entries(const zurudovoru_title_t *t, int title,
                                const std::vector<int> &asked) {
  const int n = zurudovoru_title_subpicture_count(t);
  // The order asked for is kept and repeats are not merged: 3 then 1 makes entry 3 the first
  // track, and 3 given twice makes two entries with the same stream.
  std::vector<int> numbers = asked;
  if (numbers.empty())
    for (int k = 1; k <= n; ++k)
      numbers.push_back(k);
  const char *aspect = zurudovoru_title_video_aspect(t);
  // An unknown aspect counts as 4:3; the null test has to come before the std::string is built.
  const int mode = aspect != nullptr && std::string(aspect) == "16:9" ? ZURUDOVORU_SUBP_WIDE
                                                                      : ZURUDOVORU_SUBP_4_3;
  std::vector<Entry> out;
  for (int k : numbers) {
    // The option check only limits numbers to 1-32; this compares them with what the title really
    // has.
    if (k < 1 || k > n)
      throw Failure{"subpictures entry " + std::to_string(k) + " is out of range (title " +
                    std::to_string(title) + " has " + std::to_string(n) + " sub-picture stream" +
                    (n == 1 ? ")" : "s)")};
    const zurudovoru_subpicture_t *s = zurudovoru_title_subpicture(t, k - 1);
    Entry e;
    e.number = k;
    const int id = zurudovoru_subpicture_stream_id(s, mode);
    // An id of 0x23 becomes stream 3; anything below 0x20 falls back to the entry's own index.
    e.stream = id >= 0x20 ? id - 0x20 : zurudovoru_subpicture_index(s);
    const char *lang = zurudovoru_subpicture_language(s);
    e.language = lang != nullptr ? disc_text(lang) : "";
    out.push_back(e);
  }
  return out;
}

// Owns a demultiplexer.
struct SpuCloser {
  void operator()(zurudovoru_spu_t *d) const { zurudovoru_spu_close(d); }
};
using SpuPtr = std::unique_ptr<zurudovoru_spu_t, SpuCloser>;

SpuPtr open_spu(const DiscSource &src, const zurudovoru_catalog_t *cat, int title, int angle,
                const std::vector<Entry> &entries) {
  // Bit n selects stream n, so streams 0 and 3 give 0x9. Two entries with one stream set the same
  // bit, and every stream must lie in 0-31 for the shift to be valid.
  uint32_t mask = 0;
  for (const Entry &e : entries)
    mask |= uint32_t{1} << e.stream;
  zurudovoru_spu_options_t *o = zurudovoru_spu_options_new();
  if (o == nullptr)
    throw Failure{src.path + ": out of memory"};
  zurudovoru_spu_options_set_angle(o, angle);
  zurudovoru_spu_options_set_streams(o, mask);
  zurudovoru_spu_t *raw = nullptr;
  const int st = zurudovoru_spu_open(src.disc.get(), cat, title, o, &raw);
  // Freed before the status is examined, so the throws below do not leak the options.
  zurudovoru_spu_options_free(o);
  if (st == ZURUDOVORU_NO_SUCH_ANGLE)
    throw Failure{
        "angle " + std::to_string(angle) + " is out of range (title " + std::to_string(title) +
        " has " +
        std::to_string(zurudovoru_title_angles(zurudovoru_catalog_title(cat, title - 1))) +
        " angles)"};
  if (st != ZURUDOVORU_OK)
    throw Failure{src.path + ": " + zurudovoru_strerror(st)};
  return SpuPtr(raw);
}

// Every unit of the chosen streams, sound ones to `use` with the entries
// of their stream; damaged ones named on standard error and counted.
template <typename Use>
void each_unit(const DiscSource &src, zurudovoru_spu_t *d, int title, std::vector<Entry> &entries,
               Use use) {
  const zurudovoru_spu_unit_t *u = nullptr;
  int r = 0;
  // 1 means a unit was delivered, 0 ends the loop normally, and a negative value is a negated
  // status code, handled after the loop.
  while ((r = zurudovoru_spu_next(d, &u)) == 1) {
    const int stream = zurudovoru_spu_unit_stream(u);
    // Several entries may share the unit's stream. Each gets the unit, but its message is printed
    // once, for the first of them.
    bool named = false;
    for (Entry &e : entries) {
      if (e.stream != stream)
        continue;
      if (zurudovoru_spu_unit_damage(u) != ZURUDOVORU_SPU_SOUND) {
        ++e.damaged;
        if (!named)
          std::fprintf(stderr, "zurudovoru: %s at %s: sub-picture unit skipped: %s\n",
                       entry_name(title, e).c_str(),
                       format_ms(to_ms(zurudovoru_spu_unit_time(u))).c_str(),
                       zurudovoru_spu_unit_damage_text(u));
        named = true;
        continue;
      }
      // Only a warning: an oversized unit still goes to the callback, unlike a damaged one.
      if (zurudovoru_spu_unit_oversized(u) != 0 && !named)
        std::fprintf(stderr,
                     "zurudovoru: %s at %s: sub-picture unit of %zu bytes is larger than a "
                     "player's %d-byte decoder buffer; a player may not show it\n",
                     entry_name(title, e).c_str(),
                     format_ms(to_ms(zurudovoru_spu_unit_time(u))).c_str(),
                     zurudovoru_spu_unit_size(u), ZURUDOVORU_SPU_DECODER_BUFFER);
      named = true;
      use(e, u);
    }
  }
  if (r < 0) {
    // A read error also tells how far the reading got; other statuses have only their own text.
    if (-r == ZURUDOVORU_IO)
      throw Failure{src.path + ": read error in title " + std::to_string(title) + " after block " +
                    std::to_string(zurudovoru_spu_blocks_read(d))};
    throw Failure{src.path + ": " + zurudovoru_strerror(-r)};
  }
}

void count(Entry &e, Unit *u) {
  ++e.units;
  // A negative delay marks a unit that starts no display. It counts as a unit but not as an event,
  // so three units of which one has no start give units 3, events 2, and forced_events can never
  // exceed events.
  const int64_t start = zurudovoru_spu_unit_start_delay(u);
  if (start < 0)
    return;
  ++e.events;
  if (zurudovoru_spu_unit_forced(u) != 0)
    ++e.forced_events;
  // Without a known time the event still counts, but it must not move the first and last times.
  if (zurudovoru_spu_unit_has_time(u) == 0)
    return;
  // The display starts after the unit's own time: a unit at 90000 ticks with a delay of 900 is
  // shown at 90900, or 1010 ms.
  const int64_t at = zurudovoru_spu_unit_time(u) + start;
  if (e.first < 0 || at < e.first)
    e.first = at;
  if (at > e.last)
    e.last = at;
}

const zurudovoru_title_t *video_title(const DiscSource &src, const zurudovoru::Catalog &cat,
                                      int title) {
  // Tested before the range so that a DVD-Audio disc gets its own message. The title must already
  // be a real number here: kMainTitle is negative and would fail the range test.
  if (src.audio)
    throw Failure{src.path + ": a DVD-Audio disc has no sub-picture streams"};
  const int n = zurudovoru_catalog_title_count(cat.get());
  if (title < 1 || title > n)
    throw Failure{"title " + std::to_string(title) + " is out of range (the disc has " +
                  std::to_string(n) + " title" + (n == 1 ? ")" : "s)")};
  return zurudovoru_catalog_title(cat.get(), title - 1);
}

nlohmann::ordered_json ms_or_null(int64_t ticks) {
  return ticks < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(to_ms(ticks));
}

int print_scan(const SubtitlesArgs &a, const std::vector<Entry> &entries) {
  if (a.json) {
    nlohmann::ordered_json doc;
    doc["schema"] = "zurudovoru-subtitles/1";
    doc["title"] = a.title;
    // Created up front so that a title with no entries prints an empty array instead of lacking
    // the key.
    doc["streams"] = nlohmann::ordered_json::array();
    for (const Entry &e : entries)
      doc["streams"].push_back(
          {{"number", e.number},
           {"stream_id", 0x20 + e.stream},
           {"language", e.language.empty() ? nlohmann::ordered_json(nullptr)
                                           : nlohmann::ordered_json(e.language)},
           {"units", e.units},
           {"events", e.events},
           {"forced_events", e.forced_events},
           {"first_ms", ms_or_null(e.first)},
           {"last_ms", ms_or_null(e.last)}});
    // The last argument escapes non-ASCII characters, which keeps the output plain ASCII whatever
    // the language text holds.
    std::printf("%s\n", doc.dump(2, ' ', true).c_str());
    return 0;
  }
  std::printf("Title %d: %zu sub-picture stream%s\n", a.title, entries.size(),
              entries.size() == 1 ? "" : "s");
  for (const Entry &e : entries) {
    std::printf("  %2d  %s  %-3s  units %llu  events %llu  forced %llu", e.number,
                hex_id(e.stream).c_str(), e.language.empty() ? "-" : e.language.c_str(),
                static_cast<unsigned long long>(e.units), static_cast<unsigned long long>(e.events),
                static_cast<unsigned long long>(e.forced_events));
    if (e.first >= 0)
      std::printf("  first %s  last %s", format_ms(to_ms(e.first)).c_str(),
                  format_ms(to_ms(e.last)).c_str());
    std::printf("\n");
  }
  return 0;
}

// The VobSub pair, written as the units come.
int write_vobsub(const SubtitlesArgs &a, const DiscSource &src, const zurudovoru_title_t *t,
                 zurudovoru_spu_t *d, std::vector<Entry> &entries) {
  // Two files are written, so "-" cannot stand for standard output here.
  if (a.base.empty() || a.base == "-")
    throw Failure{"-o takes a base name: BASE.idx and BASE.sub are written"};
  // Both names are checked (and refused without --force) before anything
  // is read.
  Output idx_out(a.base + ".idx", a.force, a.disc, "an index");
  Output sub_out(a.base + ".sub", a.force, a.disc, "subtitles");
  ::signal(SIGPIPE, SIG_IGN);

  // Runs parallel to entries: index i means the same stream in both, and is also the track number
  // given to vobsub_packs.
  std::vector<VobSubTrack> tracks(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    tracks[i].language = entries[i].language;
    tracks[i].disc_stream = entries[i].stream;
    tracks[i].comment = "subpictures entry " + std::to_string(entries[i].number) + ", stream " +
                        hex_id(entries[i].stream);
  }
  std::vector<uint8_t> packs;
  each_unit(src, d, a.title, entries, [&](Entry &e, Unit *u) {
    count(e, u);
    // Dropped before the time checks, so units left out by --forced-only cause no messages.
    if (a.forced_only && zurudovoru_spu_unit_forced(u) == 0)
      return;
    // The index comes from the element's address, which works only because each_unit passes
    // references into this very vector.
    const size_t i = static_cast<size_t>(&e - entries.data());
    VobSubTrack &track = tracks[i];
    const int64_t time = zurudovoru_spu_unit_time(u);
    // Times within a track may repeat but not go back: after a unit at 9000 ticks, another at 9000
    // is kept and one at 8999 is skipped. An unknown time is ruled out first, since the other
    // tests would compare a meaningless value.
    const char *why = nullptr;
    if (zurudovoru_spu_unit_has_time(u) == 0)
      why = "its time on the title's timeline is unknown";
    else if (time < 0)
      why = "it lies before the title's start";
    else if (!track.entries.empty() && static_cast<uint64_t>(time) < track.entries.back().ticks)
      why = "it lies before the stream's previous unit";
    if (why != nullptr) {
      std::fprintf(stderr, "zurudovoru: %s at %s: sub-picture unit skipped: %s\n",
                   entry_name(a.title, e).c_str(), format_ms(to_ms(time)).c_str(), why);
      return;
    }
    packs.clear();
    vobsub_packs(packs, static_cast<int>(i), static_cast<uint64_t>(time),
                 zurudovoru_spu_unit_data(u), zurudovoru_spu_unit_size(u));
    // The offset has to be taken before the write, so that it points at the unit's first pack and
    // not past its last.
    track.entries.push_back({static_cast<uint64_t>(time), sub_out.written()});
    sub_out.write(packs.data(), packs.size());
  });

  VobSubHeader h;
  h.width = zurudovoru_title_video_width(t);
  h.height = zurudovoru_title_video_height(t);
  // If either dimension is missing, both are replaced: 720x480 for NTSC, 720x576 for any other or
  // unknown standard.
  if (h.width == 0 || h.height == 0) {
    const char *standard = zurudovoru_title_video_standard(t);
    h.width = 720;
    h.height = standard != nullptr && std::string(standard) == "NTSC" ? 480 : 576;
  }
  for (int i = 0; i < 16; ++i)
    h.palette[i] = vobsub_rgb(zurudovoru_title_palette_ycrcb(t, i));
  h.forced_only = a.forced_only;
  // Built only now because the index lists the time and offset of every unit written.
  const std::string text = vobsub_idx(h, tracks);
  idx_out.write(text.data(), text.size());
  // The data is committed before the index that points into it; a read failure above throws before
  // either commit.
  sub_out.commit();
  idx_out.commit();
  for (size_t i = 0; i < entries.size(); ++i)
    if (tracks[i].entries.empty())
      std::fprintf(stderr, "zurudovoru: %s has no %sunits on the disc: %s lists it empty\n",
                   entry_name(a.title, entries[i]).c_str(), a.forced_only ? "forced " : "",
                   idx_out.name().c_str());
  return 0;
}

} // namespace

int cmd_subtitles(const SubtitlesArgs &a) {
  // Checked before the disc is opened, so a missing mode costs no disc access.
  if (!a.scan && a.base.empty())
    throw Failure{"give -o BASE to write BASE.idx and BASE.sub, or --scan to count the units"};
  const DiscSource src = open_source(a.disc);
  const zurudovoru::Catalog cat = open_catalog(src);
  const zurudovoru_title_t *t = video_title(src, cat, a.title);
  std::vector<Entry> entries = pick_entries(t, a.title, a.streams);
  // Nothing to write is a failure, but nothing to count is a valid scan result, printed below
  // without opening a demultiplexer.
  if (entries.empty() && !a.scan)
    throw Failure{"title " + std::to_string(a.title) + " has no sub-picture streams"};
  if (entries.empty())
    return print_scan(a, entries);
  // Declared after src and cat, so it is destroyed first, while the disc and the catalogue still
  // exist.
  const SpuPtr d = open_spu(src, cat.get(), a.title, a.angle, entries);
  if (!a.scan)
    return write_vobsub(a, src, t, d.get(), entries);
  each_unit(src, d.get(), a.title, entries, count);
  return print_scan(a, entries);
}

void add_subtitle_counts(const DiscSource &src, const zurudovoru_catalog_t *cat,
                         nlohmann::ordered_json &titles, int only) {
  // The document lists the catalogue's titles in its order.
  for (size_t at = 0; at < titles.size(); ++at) {
    // `only` is a 1-based place and `at` a 0-based index: 2 selects titles[1].
    if (only > 0 && at + 1 != static_cast<size_t>(only))
      continue;
    auto &jt = titles[at];
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, static_cast<int>(at));
    if (t == nullptr || !jt.contains("subpictures"))
      continue;
    const int title = zurudovoru_title_number(t);
    std::vector<Entry> entries = pick_entries(t, title, {});
    if (entries.empty())
      continue;
    // Counts are taken for angle 1, with one pass over each title that has sub-pictures.
    const SpuPtr d = open_spu(src, cat, title, 1, entries);
    each_unit(src, d.get(), title, entries, count);
    auto &list = jt["subpictures"];
    // With no entries asked for, pick_entries returns them all in list order, so index i matches
    // on both sides; the second bound guards against a shorter array.
    for (size_t i = 0; i < entries.size() && i < list.size(); ++i) {
      list[i]["units"] = entries[i].units;
      list[i]["forced_events"] = entries[i].forced_events;
    }
  }
}

} // namespace inspector
