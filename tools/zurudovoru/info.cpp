// SPDX-License-Identifier: MIT
// zurudovoru info: the disc catalogue as text, one title in full, or the
// catalogue's JSON document with the inspector's volume names added.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.hpp"
#include "inspect.hpp"
#include "rescue.hpp"
#include "subtitles.hpp"
#include "title_choice.hpp"
#include "zurudovoru/reader.h"

namespace inspector {

namespace {

// Prints facts read through the library's catalogue accessors, in one of three shapes that
// cmd_info chooses after checking the title number. Small helpers turn a value or a stream into a
// piece of text, and the printers put these pieces on standard output. Where the catalogue answers
// null, zero or a negative number, the text is generally left out or replaced by a word, and some
// helpers return an empty string to tell their caller so. The JSON shape bypasses the printers: it
// parses the library's own document, rebuilds it with extra members and prints that.
std::string plural(int64_t n, const char *word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string size_text(uint64_t bytes) {
  char buf[32];
  if (bytes >= 1000000000u)
    std::snprintf(buf, sizeof buf, "%.2f GB", static_cast<double>(bytes) / 1e9);
  else
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return buf;
}

// Two hex digits at least, so 32 gives "0x20" and 5 gives "0x05". The buffer is meant for
// byte-sized ids; print_title_audio tests for a negative one before it calls.
std::string stream_id(int id) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", id);
  return buf;
}

// 48000 gives "48 kHz" and 44100 gives "44.1 kHz"; a rate of zero or less gives an empty string.
std::string rate_text(int hz) {
  if (hz <= 0)
    return "";
  char buf[16];
  if (hz % 1000 == 0)
    std::snprintf(buf, sizeof buf, "%d kHz", hz / 1000);
  else
    std::snprintf(buf, sizeof buf, "%.1f kHz", hz / 1000.0);
  return buf;
}

std::string audio_brief(const zurudovoru_audio_t *a) {
  std::string s;
  const char *l = zurudovoru_audio_language(a);
  s += (l != nullptr ? disc_text(l) : std::string("unknown")) + " ";
  s += zurudovoru_audio_format(a);
  s += " " + std::to_string(zurudovoru_audio_channels(a)) + "ch";
  if (int hz = zurudovoru_audio_sample_rate(a))
    s += " " + rate_text(hz);
  if (const char *c = zurudovoru_audio_content(a))
    s += std::string(" (") + c + ")";
  if (!zurudovoru_audio_available(a))
    s += " [unavailable]";
  return s;
}

std::string subpicture_brief(const zurudovoru_subpicture_t *s) {
  const char *l = zurudovoru_subpicture_language(s);
  std::string out = l != nullptr ? disc_text(l) : "unknown";
  if (const char *c = zurudovoru_subpicture_content(s))
    out += std::string(" (") + c + ")";
  if (!zurudovoru_subpicture_available(s))
    out += " [unavailable]";
  return out;
}

// An empty result means the video standard is unknown, and callers rely on that to omit the video
// part.
std::string video_brief(const zurudovoru_title_t *t) {
  const char *std_name = zurudovoru_title_video_standard(t);
  if (std_name == nullptr)
    return "";
  std::string s = std_name;
  // The size is shown only if both dimensions are known.
  if (zurudovoru_title_video_width(t) > 0 && zurudovoru_title_video_height(t) > 0)
    s += " " + std::to_string(zurudovoru_title_video_width(t)) + "x" +
         std::to_string(zurudovoru_title_video_height(t));
  if (const char *a = zurudovoru_title_video_aspect(t))
    s += std::string(" ") + a;
  return s;
}

std::string fps_text(const zurudovoru_title_t *t) {
  uint32_t num = 0, den = 1;
  zurudovoru_title_frame_rate(t, &num, &den);
  // A zero numerator means the rate is unknown; the empty result makes print_title say so.
  if (num == 0)
    return "";
  // A denominator other than 1 is taken for the NTSC rate, 30000/1001 or about 29.97. DVD-Video
  // has just this and 25, so a further fractional rate would need its own text.
  return den == 1 ? std::to_string(num) + " fps" : std::string("29.97 fps");
}

// Searches by number because a set's place in the list need not equal its number. Null means the
// catalogue does not list the set.
const zurudovoru_title_set_t *set_of(const zurudovoru_catalog_t *cat, int number) {
  for (int i = 0; i < zurudovoru_catalog_title_set_count(cat); ++i)
    if (zurudovoru_title_set_number(zurudovoru_catalog_title_set(cat, i)) == number)
      return zurudovoru_catalog_title_set(cat, i);
  return nullptr;
}

// A title whose title set could not be read has no streams to show.
bool readable(const zurudovoru_catalog_t *cat, const zurudovoru_title_t *t) {
  const zurudovoru_title_set_t *ts = set_of(cat, zurudovoru_title_title_set(t));
  // A set absent from the list is treated like one reported missing. A set read from its backup
  // counts as readable, as the next line shows.
  const int state = ts != nullptr ? zurudovoru_title_set_state(ts) : ZURUDOVORU_SET_MISSING;
  return state == ZURUDOVORU_SET_OK || state == ZURUDOVORU_SET_FROM_BACKUP;
}

// "1-4, 6": title numbers, runs of consecutive ones as ranges.
std::string number_list(const std::vector<int> &v) {
  std::string out;
  for (size_t i = 0; i < v.size();) {
    size_t j = i;
    while (j + 1 < v.size() && v[j + 1] == v[j] + 1)
      ++j;
    if (!out.empty())
      out += ", ";
    out += std::to_string(v[i]);
    if (j > i)
      out += (j == i + 1 ? ", " : "-") + std::to_string(v[j]);
    i = j + 1;
  }
  return out;
}

std::vector<int> related(const zurudovoru_title_t *t, int relation) {
  std::vector<int> v;
  for (int i = 0; i < zurudovoru_title_relation_count(t, relation); ++i)
    v.push_back(zurudovoru_title_relation(t, relation, i));
  return v;
}

std::vector<int> episode_titles(const zurudovoru_episodes_t *e) {
  std::vector<int> v;
  for (int i = 0; i < zurudovoru_episodes_title_count(e); ++i)
    v.push_back(zurudovoru_episodes_title(e, i));
  return v;
}

// "episode 2 of titles 1-4; part of 5": how the title relates to others,
// or empty.
std::string relations_text(const zurudovoru_catalog_t *cat, const zurudovoru_title_t *t) {
  std::string out;
  auto add = [&](const std::string &s) { out += (out.empty() ? "" : "; ") + s; };
  const int episode = zurudovoru_title_episode(t);
  for (int i = 0; episode != 0 && i < zurudovoru_catalog_episodes_count(cat); ++i) {
    const std::vector<int> run = episode_titles(zurudovoru_catalog_episodes(cat, i));
    if (static_cast<size_t>(episode) <= run.size() &&
        run[static_cast<size_t>(episode) - 1] == zurudovoru_title_number(t))
      add("episode " + std::to_string(episode) + " of titles " + number_list(run));
  }
  static const struct {
    int relation;
    const char *words;
  } kinds[] = {{ZURUDOVORU_RELATION_SAME_AS, "same as"},
               {ZURUDOVORU_RELATION_PLAY_ALL_OF, "play all of"},
               {ZURUDOVORU_RELATION_PART_OF, "part of"},
               {ZURUDOVORU_RELATION_SUBSET_OF, "subset of"}};
  for (const auto &k : kinds) {
    const std::vector<int> v = related(t, k.relation);
    if (!v.empty())
      add(std::string(k.words) + " " + number_list(v));
  }
  return out;
}

// "    track 2: starts 0:00:02.000, length 0:00:02.000, from sector 2".
void print_audio_tracks(const zurudovoru_audio_title_t *t) {
  for (int k = 0; k < zurudovoru_audio_title_track_count(t); ++k) {
    const zurudovoru_audio_track_t *tr = zurudovoru_audio_title_track(t, k);
    std::printf("    track %d: starts %s, length %s", zurudovoru_audio_track_number(tr),
                format_ms(zurudovoru_audio_track_start_ms(tr)).c_str(),
                format_ms(zurudovoru_audio_track_duration_ms(tr)).c_str());
    const int64_t first = zurudovoru_audio_track_first_sector(tr);
    const int64_t last = zurudovoru_audio_track_last_sector(tr);
    if (first >= 0)
      std::printf(", from sector %" PRId64, first);
    if (last >= 0)
      std::printf(" to %" PRId64, last);
    std::printf("\n");
  }
}

// `info --title N` of a DVD-Audio disc, or `--audio-title N`: the N-th
// audio title of the disc (`place`), its title set's format and its tracks.
void print_audio_title(const zurudovoru_catalog_t *cat, int place) {
  const zurudovoru_audio_title_t *t = zurudovoru_catalog_audio_title(cat, place - 1);
  const int set = zurudovoru_audio_title_title_set(t);
  std::printf("audio title %d: title set %d, title %d of the set, %s, %s\n", place, set,
              zurudovoru_audio_title_number(t),
              format_ms(zurudovoru_audio_title_duration_ms(t)).c_str(),
              plural(zurudovoru_audio_title_track_count(t), "track").c_str());
  for (int i = 0; i < zurudovoru_catalog_audio_title_set_count(cat); ++i) {
    const zurudovoru_title_set_t *ts = zurudovoru_catalog_audio_title_set(cat, i);
    if (zurudovoru_title_set_number(ts) != set)
      continue;
    std::printf("  title set: %s", zurudovoru_set_state_name(zurudovoru_title_set_state(ts)));
    if (const char *format = zurudovoru_title_set_audio_format(ts))
      std::printf(", %s", format);
    if (int hz = zurudovoru_title_set_audio_sample_rate(ts))
      std::printf(" %s", rate_text(hz).c_str());
    if (int ch = zurudovoru_title_set_audio_channels(ts))
      std::printf(" %dch", ch);
    if (zurudovoru_title_set_vob_blocks(ts) >= 0)
      std::printf(", %" PRId64 " blocks of audio objects", zurudovoru_title_set_vob_blocks(ts));
    std::printf("\n");
  }
  std::printf("  duration: %s (%" PRIu64 " ticks of 90 kHz)\n",
              format_ms(zurudovoru_audio_title_duration_ms(t)).c_str(),
              zurudovoru_audio_title_duration_pts(t));
  std::printf("  tracks: %d\n", zurudovoru_audio_title_track_count(t));
  print_audio_tracks(t);
}

// What the mapfile leaves unreadable of each title.
void print_damage(const DiscSource &src, const zurudovoru_catalog_t *cat) {
  std::printf("unreadable blocks (%s):", mapfile_option().c_str());
  bool any = false;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const TitleDamage d = title_damage(src.disc.get(), t);
    if (d.blocks == 0)
      continue;
    std::printf("\n  %s", damage_line(t, d).c_str());
    any = true;
  }
  std::printf("%s\n", any ? "" : " none in any title");
}

void print_overview(const DiscSource &src, const zurudovoru_catalog_t *cat) {
  const int kind = zurudovoru_catalog_kind(cat);
  char *overview = zurudovoru_catalog_overview(cat);
  if (overview == nullptr)
    throw Failure{src.path + ": out of memory"};
  std::printf("disc: %s\n", src.path.c_str());
  std::printf("opened as: %s, %s\n", src.mode == "tree" ? "directory tree" : "image",
              kind == ZURUDOVORU_KIND_HYBRID  ? "DVD-Video and DVD-Audio (hybrid)"
              : kind == ZURUDOVORU_KIND_AUDIO ? "DVD-Audio"
                                              : "DVD-Video");
  print_volume_names(src.volumes);
  const char *fs = zurudovoru_file_system(src.disc.get());
  if (fs != nullptr && std::string(fs) == "iso9660")
    std::printf("file system: ISO 9660 (the image has no UDF)\n");
  std::fputs(overview, stdout); // the library's lines: disc text made printable
  zurudovoru_json_free(overview);
  if (kind != ZURUDOVORU_KIND_AUDIO) {
    if (!mapfile_option().empty())
      print_damage(src, cat);
    for (const auto &[set, verdict] : scrambled_sets(src.disc.get(), cat))
      if (verdict == 1)
        std::printf("title set %d: scrambled\n", set);
  }
}

const char *yes_no(int v) { return v ? "yes" : "no"; }

void print_title_audio(const zurudovoru_title_t *t) {
  std::printf("  audio:%s\n", zurudovoru_title_audio_count(t) == 0 ? " none" : "");
  for (int i = 0; i < zurudovoru_title_audio_count(t); ++i) {
    const zurudovoru_audio_t *a = zurudovoru_title_audio(t, i);
    std::printf("    %d:", zurudovoru_audio_index(a));
    // A negative id means the stream has no id to show; the description still follows, so the
    // entry is not lost.
    if (zurudovoru_audio_stream_id(a) >= 0)
      std::printf(" stream %s,", stream_id(zurudovoru_audio_stream_id(a)).c_str());
    std::printf(" %s", audio_brief(a).c_str());
    if (int bits = zurudovoru_audio_bits(a))
      std::printf(", %d bit", bits);
    // Three states: negative is not known and prints nothing, zero is off, anything above is on.
    if (zurudovoru_audio_drc(a) >= 0)
      std::printf(", dynamic range control %s", zurudovoru_audio_drc(a) ? "on" : "off");
    if (const char *mode = zurudovoru_audio_application_mode(a))
      std::printf(", %s mode", mode);
    std::printf("\n");
  }
}

void print_title_subpictures(const zurudovoru_title_t *t) {
  std::printf("  subpictures:%s\n", zurudovoru_title_subpicture_count(t) == 0 ? " none" : "");
  for (int i = 0; i < zurudovoru_title_subpicture_count(t); ++i) {
    const zurudovoru_subpicture_t *s = zurudovoru_title_subpicture(t, i);
    std::printf("    %d:", zurudovoru_subpicture_index(s));
    // One logical stream may map to a different stream id for each display mode, so all four are
    // listed. For an unavailable stream they are skipped, and the brief text marks it as such.
    if (zurudovoru_subpicture_available(s))
      std::printf(" streams 4:3 %s, wide %s, letterbox %s, pan-scan %s,",
                  stream_id(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_4_3)).c_str(),
                  stream_id(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_WIDE)).c_str(),
                  stream_id(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_LETTERBOX)).c_str(),
                  stream_id(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_PAN_SCAN)).c_str());
    std::printf(" %s\n", subpicture_brief(s).c_str());
  }
}

void print_title_chapters(const zurudovoru_title_t *t) {
  std::printf("  chapters: %d\n", zurudovoru_title_chapter_count(t));
  for (int i = 0; i < zurudovoru_title_chapter_count(t); ++i) {
    const zurudovoru_chapter_t *c = zurudovoru_title_chapter(t, i);
    std::printf("    %d: ", zurudovoru_chapter_number(c));
    // A negative first cell means the chapter points at a program without cells, so there is no
    // start, length or cell range to print, only where it points.
    if (zurudovoru_chapter_first_cell(c) < 0) {
      std::printf("PGC %d program %d, no such cell\n", zurudovoru_chapter_pgc(c),
                  zurudovoru_chapter_program(c));
      continue;
    }
    // The cell numbers are kept from 0 and shown from 1: a chapter with first cell 0 and last cell
    // 3 prints "cells 1-4".
    std::printf("start %s, length %s, PGC %d program %d, cells %d-%d, %" PRIu64 " blocks\n",
                format_ms(zurudovoru_chapter_start_ms(c)).c_str(),
                format_ms(zurudovoru_chapter_duration_ms(c)).c_str(), zurudovoru_chapter_pgc(c),
                zurudovoru_chapter_program(c), zurudovoru_chapter_first_cell(c) + 1,
                zurudovoru_chapter_last_cell(c) + 1, zurudovoru_chapter_blocks(c));
  }
}

void print_title_cells(const zurudovoru_title_t *t) {
  std::printf("  cells: %d\n", zurudovoru_title_cell_count(t));
  for (int i = 0; i < zurudovoru_title_cell_count(t); ++i) {
    const zurudovoru_cell_t *c = zurudovoru_title_cell(t, i);
    // Two counts appear side by side: the first runs over the title's cells from 1, the second is
    // the cell's number within its program chain. They differ once a title uses more than one
    // chain or skips cells.
    std::printf("    %d: PGC %d cell %d, chapter %d, sectors %u-%u, %s", i + 1,
                zurudovoru_cell_pgc(c), zurudovoru_cell_number(c), zurudovoru_cell_chapter(c),
                zurudovoru_cell_first_sector(c), zurudovoru_cell_last_sector(c),
                format_ms(zurudovoru_cell_duration_ms(c)).c_str());
    // The position within the block has a meaning only for cells of an angle block, which is type
    // 1.
    if (zurudovoru_cell_block_type(c) == 1)
      std::printf(", angle block %s",
                  zurudovoru_block_position_name(zurudovoru_cell_block_position(c)));
    if (zurudovoru_cell_seamless(c))
      std::printf(", seamless");
    if (zurudovoru_cell_interleaved(c))
      std::printf(", interleaved");
    if (zurudovoru_cell_seamless_angle(c))
      std::printf(", seamless angle");
    if (zurudovoru_cell_stc_discontinuity(c))
      std::printf(", time base discontinuity");
    std::printf("\n");
  }
}

void print_title(const zurudovoru_catalog_t *cat, const zurudovoru_title_t *t) {
  std::printf("title %d: title set %d, title %d of the set, entry PGC %d, %s\n",
              zurudovoru_title_number(t), zurudovoru_title_title_set(t),
              zurudovoru_title_title_in_set(t), zurudovoru_title_entry_pgc(t),
              plural(zurudovoru_title_angles(t), "angle").c_str());
  if (!readable(cat, t)) {
    std::printf("  its title set cannot be read: nothing more is known\n");
    return;
  }
  std::printf("  duration: %s (%" PRIu64 " frames at %s)\n",
              format_ms(zurudovoru_title_duration_ms(t)).c_str(),
              zurudovoru_title_duration_frames(t),
              fps_text(t).empty() ? "an unknown rate" : fps_text(t).c_str());
  std::printf("  size: %" PRIu64 " bytes (%s)\n", zurudovoru_title_size_bytes(t),
              size_text(zurudovoru_title_size_bytes(t)).c_str());
  std::printf("  ranking: %s\n", zurudovoru_title_rank_text(t));
  if (!relations_text(cat, t).empty())
    std::printf("  relations: %s\n", relations_text(cat, t).c_str());
  if (zurudovoru_title_video_standard(t) != nullptr) {
    std::printf("  video: MPEG-%d %s, letterbox %s, pan-scan %s, %s mode, line 21: field 1 %s, "
                "field 2 %s\n",
                zurudovoru_title_video_mpeg_version(t), video_brief(t).c_str(),
                zurudovoru_title_video_letterbox_allowed(t) ? "allowed" : "not allowed",
                zurudovoru_title_video_pan_scan_allowed(t) ? "allowed" : "not allowed",
                zurudovoru_title_video_film_mode(t) ? "film" : "camera",
                yes_no(zurudovoru_title_video_line21_field1(t)),
                yes_no(zurudovoru_title_video_line21_field2(t)));
  }
  print_title_audio(t);
  print_title_subpictures(t);
  print_title_chapters(t);
  print_title_cells(t);
  if (zurudovoru_title_has_palette(t)) {
    std::printf("  palette:");
    for (int i = 0; i < 16; ++i)
      std::printf(" #%06x", static_cast<unsigned>(zurudovoru_title_palette_rgb(t, i)));
    std::printf("\n");
  }
}

// After `--title main`: the title the ranking placed second, and why.
void print_runner_up(const zurudovoru_catalog_t *cat) {
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    if (zurudovoru_title_rank(t) != 2)
      continue;
    std::printf("runner-up: title %d, %s (%s)\n", zurudovoru_title_number(t),
                format_ms(zurudovoru_title_duration_ms(t)).c_str(), zurudovoru_title_rank_text(t));
    return;
  }
  std::printf("runner-up: none (no other title is kept)\n");
}

// Volume names are UTF-8 already (VolumeNames).
nlohmann::ordered_json opt(const std::optional<std::string> &s) {
  return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}

// RFC 8259 needs only the controls below U+0020 escaped; DEL may stand
// raw in a string, and a terminal showing the document obeys it. It only
// ever occurs inside strings, so writing it as \u007f keeps the document
// valid. Written in the runs between DELs: no second copy of a large
// document.
void write_escaping_del(const std::string &doc) {
  size_t from = 0;
  for (size_t del; (del = doc.find('\x7f', from)) != std::string::npos; from = del + 1) {
    std::fwrite(doc.data() + from, 1, del - from, stdout);
    std::fputs("\\u007f", stdout);
  }
  std::fwrite(doc.data() + from, 1, doc.size() - from, stdout);
  std::fputc('\n', stdout);
}

// `scrambled` at the end of each title set's and each title's object
// (null when no pack could be read).
void add_scrambled(const DiscSource &src, const zurudovoru_catalog_t *cat,
                   nlohmann::ordered_json &doc) {
  using json = nlohmann::ordered_json;
  if (!doc["titles"].is_array())
    return;
  const std::map<int, int> sets = scrambled_sets(src.disc.get(), cat);
  auto verdict = [&](int set) {
    const auto it = sets.find(set);
    return it == sets.end() || it->second < 0 ? json(nullptr) : json(it->second == 1);
  };
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i)
    doc["titles"][static_cast<size_t>(i)]["scrambled"] =
        verdict(zurudovoru_title_title_set(zurudovoru_catalog_title(cat, i)));
  if (!doc["title_sets"].is_array())
    return;
  for (json &ts : doc["title_sets"])
    ts["scrambled"] = ts["number"].is_number() ? verdict(ts["number"].get<int>()) : json(nullptr);
}

// What the mapfile leaves unreadable: `unreadable_blocks` at the end of
// each title's and each chapter's object.
void add_unreadable(const DiscSource &src, const zurudovoru_catalog_t *cat,
                    nlohmann::ordered_json &doc) {
  if (!doc["titles"].is_array())
    return;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const TitleDamage d = title_damage(src.disc.get(), zurudovoru_catalog_title(cat, i));
    nlohmann::ordered_json &t = doc["titles"][static_cast<size_t>(i)];
    t["unreadable_blocks"] = d.blocks;
    if (!t["chapters"].is_array())
      continue;
    for (size_t k = 0; k < d.chapters.size() && k < t["chapters"].size(); ++k)
      t["chapters"][k]["unreadable_blocks"] = d.chapters[k];
  }
}

// The inspector's own members: the DISC argument, how it was opened and
// the volume names.
void add_own_members(const DiscSource &src, nlohmann::ordered_json &doc) {
  using json = nlohmann::ordered_json;
  const VolumeNames &v = src.volumes;
  doc["path"] = src.path;
  doc["mode"] = src.mode;
  doc["iso9660"] =
      (v.iso_volume_id || v.iso_volume_set_id)
          ? json{{"volume_id", opt(v.iso_volume_id)}, {"volume_set_id", opt(v.iso_volume_set_id)}}
          : json(nullptr);
  doc["udf"] =
      (v.udf_volume_id || v.udf_volume_set_id)
          ? json{{"volume_id", opt(v.udf_volume_id)}, {"volume_set_id", opt(v.udf_volume_set_id)}}
          : json(nullptr);
}

// Above this size the library's document is not parsed when it is written
// alone: a disc whose tables name the same menus thousands of times makes a
// document of tens of megabytes, whose tree would take several times that.
constexpr size_t kParsedDocumentLimit = size_t{4} << 20;

// The library's document, without its final newline.
std::string library_document(const DiscSource &src, const zurudovoru_catalog_t *cat) {
  char *raw = zurudovoru_catalog_json(cat);
  if (raw == nullptr)
    throw Failure{src.path + ": out of memory"};
  std::string text = raw;
  zurudovoru_json_free(raw);
  if (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

// The library's document (`text`, two-space indented, one member a line)
// written as it stands with the inspector's members after the "schema"
// line, its text escaped to ASCII as the parsed form's dump escapes it.
bool write_spliced(const DiscSource &src, const std::string &text) {
  const size_t schema = text.find("\n  \"schema\": ");
  const size_t line_end = schema == std::string::npos ? schema : text.find('\n', schema + 1);
  if (line_end == std::string::npos || text.compare(0, 2, "{\n") != 0)
    return false;
  nlohmann::ordered_json own = nlohmann::ordered_json::object();
  add_own_members(src, own);
  std::string members = own.dump(2, ' ', true); // "{\n  ...\n}"
  members = members.substr(2, members.size() - 4) + ",";
  std::string out;
  out.reserve(text.size() + members.size() + 64);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xc0 && c < 0xe0 && i + 1 < text.size()) {
      // Disc text is Latin-1 decoded to two-byte UTF-8: \u00XX.
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x",
                    ((c & 0x1fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3fu));
      out += esc;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
    if (i == line_end)
      out += members + "\n";
  }
  // New members go at the end, as in the parsed form.
  const size_t close = out.rfind("\n}");
  if (close != std::string::npos) {
    const char *fs = zurudovoru_file_system(src.disc.get());
    out.insert(close, ",\n  \"file_system\": " +
                          (fs != nullptr ? "\"" + std::string(fs) + "\"" : std::string("null")));
  }
  write_escaping_del(out);
  return true;
}

// The library's document (`text`) with the inspector's own members after
// "schema". With a title (or an audio title), only that title's object.
nlohmann::ordered_json json_document(const DiscSource &src, const zurudovoru_catalog_t *cat,
                                     std::string &&text, int title, bool scan_subtitles,
                                     int audio_title) {
  using json = nlohmann::ordered_json;
  json lib = json::parse(text, nullptr, false);
  text = std::string();
  if (lib.is_discarded())
    throw Failure{src.path + ": the catalogue's document does not parse"};
  json doc;
  // Moved, not copied: a catalogue of many menus is held once.
  for (auto it = lib.begin(); it != lib.end(); ++it) {
    doc[it.key()] = std::move(it.value());
    if (it.key() == "schema")
      add_own_members(src, doc);
  }
  // New members go at the end, so that the order of the others stays.
  const char *fs = zurudovoru_file_system(src.disc.get());
  doc["file_system"] = fs != nullptr ? json(fs) : json(nullptr);
  add_scrambled(src, cat, doc);
  if (!mapfile_option().empty())
    add_unreadable(src, cat, doc);
  if (audio_title > 0) {
    json shown = std::move(doc["audio_titles"][static_cast<size_t>(audio_title - 1)]);
    return shown;
  }
  if (scan_subtitles && doc.contains("titles"))
    add_subtitle_counts(src, cat, doc["titles"], title);
  if (title <= 0)
    return doc;
  json shown = std::move(doc["titles"][static_cast<size_t>(title - 1)]);
  return shown;
}

// Escaped to ASCII: no byte of disc text reaches the terminal raw.
void print_json(const nlohmann::ordered_json &doc) { write_escaping_del(doc.dump(2, ' ', true)); }

// One disc: its text, or its document for `json_out`. `*first`: no text
// block came before (the next one is set off by a blank line). With
// `written` given, a large whole document is written at once (*written set)
// rather than handed back.
void info_of(const std::string &path, int title, int audio_title, nlohmann::ordered_json *json_out,
             bool *first, bool scan_subtitles, bool *written = nullptr) {
  DiscSource src = open_source(path);
  const zurudovoru::Catalog c = open_catalog(src);
  // On a DVD-Audio disc --title names an audio title, as for copy; on a
  // hybrid disc --title is the video side's and --audio-title the audio's.
  if (title > 0 && zurudovoru_catalog_kind(c.get()) == ZURUDOVORU_KIND_AUDIO) {
    audio_title = title;
    title = 0;
  }
  if (audio_title > 0) {
    const int n = zurudovoru_catalog_audio_title_count(c.get());
    if (audio_title > n)
      throw Failure{"audio title " + std::to_string(audio_title) +
                    " is out of range (the disc has " + plural(n, "audio title") + ")"};
  }
  const bool main_asked = title == kMainTitle;
  if (main_asked)
    title = main_title_place(path, c.get());
  if (title > 0) {
    const int n = zurudovoru_catalog_title_count(c.get());
    if (title > n)
      throw Failure{"title " + std::to_string(title) + " is out of range (the disc has " +
                    plural(n, "title") + ")"};
  }
  if (json_out != nullptr) {
    std::string text = library_document(src, c.get());
    // (A spliced document carries the file system at its end but no
    // per-title members of the inspector's: scrambling samples and a
    // mapfile's damage need the parsed form.)
    if (written != nullptr && title <= 0 && audio_title <= 0 && !scan_subtitles &&
        mapfile_option().empty() && text.size() > kParsedDocumentLimit &&
        write_spliced(src, text)) {
      *written = true;
      return;
    }
    *json_out = json_document(src, c.get(), std::move(text), title, scan_subtitles, audio_title);
    return;
  }
  if (!*first)
    std::printf("\n");
  *first = false;
  if (audio_title > 0) {
    print_audio_title(c.get(), audio_title);
  } else if (title > 0) {
    print_title(c.get(), zurudovoru_catalog_title(c.get(), title - 1));
    if (main_asked)
      print_runner_up(c.get());
  } else {
    print_overview(src, c.get());
  }
}

} // namespace

int cmd_info(const std::vector<std::string> &paths, int title, bool json, bool scan_subtitles,
             int audio_title) {
  if (paths.size() == 1) {
    nlohmann::ordered_json doc;
    bool first = true, written = false;
    info_of(paths[0], title, audio_title, json ? &doc : nullptr, &first, scan_subtitles, &written);
    if (json && !written)
      print_json(doc);
    return 0;
  }
  // Several discs: a text block each, a blank line between; or one JSON
  // array of the documents of the discs that could be read. A disc that
  // fails says why on standard error and the others go on.
  nlohmann::ordered_json docs = nlohmann::ordered_json::array();
  bool failed = false, first = true;
  for (const std::string &path : paths) {
    try {
      nlohmann::ordered_json doc;
      info_of(path, title, audio_title, json ? &doc : nullptr, &first, scan_subtitles);
      if (json)
        docs.push_back(std::move(doc));
    } catch (const Failure &f) {
      report_failure(f);
      failed = true;
    }
  }
  if (json)
    print_json(docs);
  return failed ? 1 : 0;
}

} // namespace inspector
