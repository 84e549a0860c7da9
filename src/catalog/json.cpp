// SPDX-License-Identifier: MIT
// The catalogue as one JSON document, schema "zurudovoru-info/2". Values
// the disc does not give are null, never 0; numbers are JSON numbers;
// language codes are disc text, written as Latin-1 decoded to UTF-8.
#include <cstdio>

#include "catalog/json_writer.hpp"
#include "catalog/model.hpp"
#include "catalog/names.hpp"
#include "zurudovoru/catalog.h"

namespace zuru::catalog {

namespace {

// Turns a finished catalogue model into one JSON text, by walking its records and writing them
// straight to a JsonWriter, with no tree built in between. The C entry point looks up the model
// and hands it to model_json, which opens the root object and calls one helper per kind of record.
// Most helpers write exactly one complete value, so a caller writes a key and then calls the
// helper. The state they share is the writer, so the order of calls is the order of the document,
// and each begin needs its matching end. Running out of memory is not checked along the way; it
// shows as null from the writer's finish.
void language(JsonWriter &w, const char code[3], bool has) {
  if (!has) {
    w.null();
    return;
  }
  // The length comes from the bytes: "en" gives 2, a lone "e" gives 1, two zero bytes give an
  // empty string. The second byte is tested first, so a zero byte before a non-zero one still
  // counts as two characters.
  w.string(code, code[1] != 0 ? 2 : code[0] != 0 ? 1 : 0);
}

void write_video(JsonWriter &w, const VideoInfo &v) {
  if (!v.known) {
    w.null();
    return;
  }
  const int width = video_width(v), height = video_height(v);
  w.begin_object();
  w.key("standard").string(video_standard_name(v.standard));
  w.key("aspect").string(video_aspect_name(v.aspect));
  w.key("width").number_or_null(width > 0, width);
  w.key("height").number_or_null(height > 0, height);
  w.key("frame_rate");
  // Codes 0 and 1 have a rate; other codes are kept as read in the model and give null here. The
  // rate goes out as text, so 29.97 never passes through floating-point formatting.
  if (v.standard <= 1)
    w.raw_number(v.standard == 0 ? "29.97" : "25");
  else
    w.null();
  w.key("mpeg_version");
  // The stored code is one less than the version: 0 is written as 1, 1 as 2, and a higher code as
  // null.
  if (v.mpeg_version <= 1)
    w.number(v.mpeg_version + 1);
  else
    w.null();
  w.key("letterbox_allowed").boolean(video_letterbox_allowed(v));
  w.key("pan_scan_allowed").boolean(video_pan_scan_allowed(v));
  w.key("film_mode").string(v.film_mode ? "film" : "camera");
  w.key("source_letterboxed").boolean(v.letterboxed);
  w.key("line21_field1").boolean(v.cc_field1);
  w.key("line21_field2").boolean(v.cc_field2);
  w.end_object();
}

void write_audio(JsonWriter &w, const AudioStream &a) {
  // For an unavailable stream demux_number holds the stream's index, so an identifier can appear
  // here for a stream the title does not carry. Readers have to look at "available" as well.
  const int stream_id = audio_stream_id(a.format, a.demux_number);
  const int rate = audio_sample_rate(a.sample_frequency);
  const int bits = audio_bits(a);
  w.begin_object();
  w.key("index").number(a.index);
  w.key("stream_id").number_or_null(stream_id > 0, stream_id);
  w.key("format").string(audio_format_name(a.format));
  w.key("language");
  language(w, a.language, a.has_language);
  w.key("channels").number(a.channels);
  w.key("sample_rate").number_or_null(rate > 0, rate);
  w.key("content").string(audio_content_name(a.code_extension));
  w.key("bits").number_or_null(bits > 0, bits);
  w.key("drc");
  // Three outcomes: negative means not known and gives null, 1 gives true, any other value false.
  if (audio_drc(a) < 0)
    w.null();
  else
    w.boolean(audio_drc(a) == 1);
  w.key("application_mode").string(application_mode_name(a.application_mode));
  w.key("available").boolean(a.available);
  w.end_object();
}

void write_subpicture(JsonWriter &w, const SubpStream &s, bool wide) {
  w.begin_object();
  w.key("index").number(s.index);
  // The stream a player decodes for the title's own display: the 4:3 one
  // for 4:3 video, the wide one for 16:9.
  w.key("stream_id");
  // Stream numbers run from 0 to 31, so identifiers run from 0x20 to 0x3f; number 3 is written as
  // decimal 35.
  if (s.available)
    w.number(0x20 + (wide ? s.id_wide : s.id_4_3));
  else
    w.null();
  w.key("stream_ids");
  // An unavailable stream gets one null for the whole object, matching the null "stream_id" above,
  // because its four numbers mean nothing.
  if (s.available) {
    w.begin_object();
    w.key("4:3").number(0x20 + s.id_4_3);
    w.key("wide").number(0x20 + s.id_wide);
    w.key("letterbox").number(0x20 + s.id_letterbox);
    w.key("pan_scan").number(0x20 + s.id_pan_scan);
    w.end_object();
  } else {
    w.null();
  }
  w.key("language");
  language(w, s.language, s.has_language);
  w.key("content").string(subp_content_name(s.code_extension));
  w.key("available").boolean(s.available);
  w.end_object();
}

void write_reasons(JsonWriter &w, uint32_t reasons) {
  // The order of this table, not of the bits, is the order in the document: kRankLongest |
  // kRankFirstPlayed gives ["first-played", "longest"]. A bit without an entry here is dropped
  // silently, so a new RankReason needs a row.
  static const struct {
    uint32_t bit;
    const char *name;
  } names[] = {{kRankFirstPlayed, "first-played"},
               {kRankLongest, "longest"},
               {kRankEmpty, "empty"},
               {kRankOutsideVobs, "outside-vobs"},
               {kRankRepeated, "repeated-cells"},
               {kRankReordered, "reordered-cells"},
               {kRankImplausible, "implausible-cells"},
               {kRankPlayAll, "play-all"},
               {kRankEpisode, "first-episode"}};
  w.begin_array();
  for (const auto &n : names)
    if (reasons & n.bit)
      w.string(n.name);
  w.end_array();
}

void write_chapter(JsonWriter &w, const Chapter &c) {
  // A chapter that points at no cell has no place in the title's time.
  const uint8_t rate = c.first_entry < 0 ? kRateNone : c.rate;
  w.begin_object();
  w.key("number").number(c.number);
  w.key("pgc").number(c.pgcn);
  w.key("program").number(c.program);
  // The conversion runs even when the rate is kRateNone; it then returns -1, which number_or_null
  // discards. At the NTSC rate 30 frames give (30 * 1001 + 15) / 30 = 1001 ms.
  w.key("start_ms").number_or_null(rate != kRateNone, frames_to_ms(c.start_frames, rate));
  w.key("duration_ms").number_or_null(rate != kRateNone, frames_to_ms(c.frames, rate));
  // The index counts from 0 and the document from 1: entry 0 is written as 1, and -1 as null. The
  // result is a position in the title's "cells" array, not the cell's number within its program
  // chain.
  w.key("first_cell").number_or_null(c.first_entry >= 0, int64_t{c.first_entry} + 1);
  w.key("last_cell").number_or_null(c.last_entry >= 0, int64_t{c.last_entry} + 1);
  w.key("blocks").number(c.blocks);
  w.end_object();
}

void write_cell(JsonWriter &w, const PlayCell &c) {
  w.begin_object();
  w.key("pgc").number(c.pgcn);
  w.key("cell").number(c.cell);
  w.key("chapter").number(c.chapter);
  w.key("first_sector").number(c.first_sector);
  w.key("last_sector").number(c.last_sector);
  w.key("duration_ms").number_or_null(c.rate != kRateNone, frames_to_ms(c.frames, c.rate));
  w.key("frames").number_or_null(c.rate != kRateNone, c.frames);
  w.key("block").string(block_position_name(c.block_mode));
  w.key("block_type")
      .string(c.block_type == 1   ? "angle"
              : c.block_type == 0 ? nullptr
                                  : "reserved");
  // Cells of all angles are listed, so a reader that wants plain playback keeps those where this
  // is true.
  w.key("angle_1").boolean(c.angle_1());
  w.key("seamless").boolean(c.seamless);
  w.key("interleaved").boolean(c.interleaved);
  w.key("stc_discontinuity").boolean(c.stc_discontinuity);
  w.key("seamless_angle").boolean(c.seamless_angle);
  w.end_object();
}

// A list of records, or null when the title's set could not be read (the
// list is unknown, not empty).
template <typename R, typename F>
void list_or_null(JsonWriter &w, bool known, const Vec<R> &v, F f) {
  // Null and [] differ here: a set that was read but has no such records gives an empty array.
  if (!known) {
    w.null();
    return;
  }
  w.begin_array();
  for (const R &r : v)
    f(r);
  w.end_array();
}

void write_palette(JsonWriter &w, const Title &t) {
  if (!t.has_palette) {
    w.null();
    return;
  }
  w.begin_array();
  for (const PaletteEntry &e : t.palette) {
    // Room for '#', six digits and the terminator. The mask below keeps the value to six digits,
    // so the text always fits: 0x10ff80 becomes "#10ff80".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(e.rgb & 0xffffff));
    w.string(hex);
  }
  w.end_array();
}

void write_ranking(JsonWriter &w, const Title &t) {
  w.begin_object();
  // Rank 0 means excluded or unranked and becomes null; the reasons are still written and can tell
  // why.
  w.key("rank").number_or_null(t.rank > 0, t.rank);
  w.key("reasons");
  write_reasons(w, t.rank_reasons);
  w.key("related_title").number_or_null(t.rank_related > 0, t.rank_related);
  w.key("text").string(t.rank_text.c_str());
  w.end_object();
}

void write_numbers(JsonWriter &w, const Vec<uint16_t> &v) {
  w.begin_array();
  for (uint16_t n : v)
    w.number(n);
  w.end_array();
}

void write_relations(JsonWriter &w, const Title &t) {
  w.begin_object();
  w.key("same_as");
  // The four lists are written as [] when there is no relation, while a missing episode place is
  // null.
  write_numbers(w, t.same_as);
  w.key("play_all_of");
  write_numbers(w, t.play_all_of);
  w.key("part_of");
  write_numbers(w, t.part_of);
  w.key("subset_of");
  write_numbers(w, t.subset_of);
  w.key("episode");
  w.number_or_null(t.episode != 0, t.episode);
  w.end_object();
}

void write_episodes(JsonWriter &w, const Model &m) {
  w.begin_array();
  for (const EpisodeRun &r : m.episodes) {
    w.begin_object();
    w.key("title_set");
    w.number(r.title_set);
    w.key("titles");
    write_numbers(w, r.titles);
    w.key("play_all");
    w.number_or_null(r.play_all != 0, r.play_all);
    w.end_object();
  }
  w.end_array();
}

void write_timing(JsonWriter &w, const Title &t) {
  // Treating an unread set as having no rate makes duration, frames and both rate members null
  // together through the same test.
  const uint8_t rate = t.set_readable ? t.rate : kRateNone;
  w.key("duration_ms").number_or_null(rate != kRateNone, frames_to_ms(t.frames, rate));
  w.key("frames").number_or_null(rate != kRateNone, t.frames);
  w.key("frame_rate");
  if (rate == kRateNone)
    w.null();
  else
    w.raw_number(rate == kRatePal ? "25" : "29.97");
  w.key("frame_rate_fraction")
      .string(rate == kRateNone  ? nullptr
              : rate == kRatePal ? "25/1"
                                 : "30000/1001");
  w.key("size_bytes");
  // Tested on the set and not on the rate: a title whose time has no usable rate still has a size.
  if (t.set_readable)
    w.number(t.size_bytes());
  else
    w.null();
}

void write_title(JsonWriter &w, const Title &t) {
  const bool known = t.set_readable;
  // Aspect code 3 is 16:9. Unknown video counts as 4:3, which decides which subpicture number
  // becomes "stream_id".
  const bool wide = t.video.known && t.video.aspect == 3;
  w.begin_object();
  w.key("number").number(t.number);
  w.key("title_set").number(t.title_set);
  w.key("title_in_set").number(t.title_in_set);
  w.key("entry_pgc").number_or_null(t.entry_pgcn > 0, t.entry_pgcn);
  w.key("angles").number_or_null(t.angles > 0, t.angles);
  // Unlike the other helpers this one writes several members, keys included, into the object
  // already open, so no key comes before it.
  write_timing(w, t);
  w.key("chapters");
  list_or_null(w, known, t.chapters, [&](const Chapter &c) { write_chapter(w, c); });
  w.key("cells");
  list_or_null(w, known, t.cells, [&](const PlayCell &c) { write_cell(w, c); });
  w.key("video");
  write_video(w, t.video);
  w.key("audio");
  list_or_null(w, known, t.audio, [&](const AudioStream &a) { write_audio(w, a); });
  w.key("subpictures");
  list_or_null(w, known, t.subpictures, [&](const SubpStream &s) { write_subpicture(w, s, wide); });
  w.key("palette");
  write_palette(w, t);
  w.key("ranking");
  write_ranking(w, t);
  w.key("relations");
  write_relations(w, t);
  w.end_object();
}

void write_set(JsonWriter &w, const TitleSet &ts) {
  w.begin_object();
  w.key("number").number(ts.number);
  w.key("state").string(set_state_name(ts.state));
  // Both -1 (unknown) and 0 are written as null.
  w.key("vob_blocks").number_or_null(ts.vob_blocks > 0, ts.vob_blocks);
  // Video sets leave these three members out altogether; audio sets always have them, as null
  // where nothing was read.
  if (ts.audio) {
    w.key("format").string(ts.audio_encoding == 0xff ? nullptr
                                                     : ats_encoding_name(ts.audio_encoding));
    w.key("sample_rate").number_or_null(ts.audio_sample_rate > 0, ts.audio_sample_rate);
    w.key("channels").number_or_null(ts.audio_channels > 0, ts.audio_channels);
  }
  w.end_object();
}

void write_menus(JsonWriter &w, const Model &m) {
  w.begin_array();
  for (const MenuDomain &d : m.menus) {
    w.begin_object();
    w.key("title_set").number(d.title_set);
    w.key("languages").begin_array();
    for (const MenuLanguage &l : d.languages) {
      w.begin_object();
      w.key("language");
      // The two characters are shown only if both bytes of the code are letters; a code such as
      // 0xFFFF gives null.
      language(w, l.lang_text, is_language_code(l.lang_code));
      w.key("menus").begin_array();
      for (const Menu &menu : l.menus) {
        w.begin_object();
        w.key("pgc").number(menu.pgcn);
        w.key("type").string(menu_type_name(menu.type));
        w.key("duration_ms")
            .number_or_null(menu.rate != kRateNone, frames_to_ms(menu.frames, menu.rate));
        w.key("cells").number(menu.cells);
        w.end_object();
      }
      w.end_array();
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

void write_audio_titles(JsonWriter &w, const Model &m) {
  // There are 90 ticks to a millisecond, and adding 45 rounds half up: 134 ticks give 1 ms, 135
  // give 2. Starts and lengths are rounded separately, so a start plus its duration can be a
  // millisecond off the next start.
  auto ms = [](uint64_t pts) { return static_cast<int64_t>((pts + 45) / 90); };
  w.begin_array();
  for (const AudioTitle &t : m.audio_titles) {
    w.begin_object();
    w.key("title_set").number(t.title_set);
    w.key("number").number(t.number);
    w.key("duration_ms").number(ms(t.length_pts));
    w.key("tracks").begin_array();
    for (const AudioTrack &k : t.tracks) {
      w.begin_object();
      w.key("number").number(k.number);
      w.key("start_ms").number(ms(k.start_pts));
      w.key("duration_ms").number(ms(k.length_pts));
      // Sector 0 is a valid position, so the test is for a negative value, unlike the members
      // where 0 means unknown.
      w.key("first_sector").number_or_null(k.first_sector >= 0, k.first_sector);
      w.key("last_sector").number_or_null(k.last_sector >= 0, k.last_sector);
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

} // namespace

char *model_json(const Model &m) {
  JsonWriter w;
  w.begin_object();
  w.key("schema").string("zurudovoru-info/2");
  // The first request for the identifier computes the digest, so the first document of a catalogue
  // costs more than later ones. A disc without an identifier gives null.
  w.key("disc_id").string(m.disc_id.hex());
  w.key("kind").string(kind_name(m.kind));
  w.key("has_manager").boolean(m.has_manager);
  w.key("warnings").begin_array();
  for (const Text &t : m.warnings)
    w.string(t.c_str());
  w.end_array();
  w.key("main_title").number_or_null(m.main_title > 0, m.main_title);
  w.key("longest_title").number_or_null(m.longest_title > 0, m.longest_title);
  w.key("title_sets").begin_array();
  for (const TitleSet &ts : m.title_sets)
    write_set(w, ts);
  w.end_array();
  w.key("titles").begin_array();
  for (const Title &t : m.titles)
    write_title(w, t);
  w.end_array();
  w.key("menus");
  write_menus(w, m);
  w.key("audio_title_sets").begin_array();
  for (const TitleSet &ts : m.audio_title_sets)
    write_set(w, ts);
  w.end_array();
  w.key("audio_titles");
  write_audio_titles(w, m);
  w.key("episodes");
  write_episodes(w, m);
  w.end_object();
  // A failed allocation anywhere above surfaces here as null, so a caller gets the whole document
  // or none.
  return w.finish();
}

} // namespace zuru::catalog

extern "C" {

// Each call builds a new document, which the caller owns and gives back through
// zurudovoru_json_free.
ZURU_API char *zurudovoru_catalog_json(const zurudovoru_catalog_t *cat) {
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  return m != nullptr ? zuru::catalog::model_json(*m) : nullptr;
}

// The text comes from the library's own allocation point, so it has to be released there and not
// with the program's free().
ZURU_API void zurudovoru_json_free(char *json) { zuru::mem_free(json); }

} // extern "C"
