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

void ms_or_null(JsonWriter &w, uint64_t frames, uint8_t rate) {
  if (rate == kRateNone)
    w.null();
  else
    w.number(frames_to_ms(frames, rate));
}

void frames_or_null(JsonWriter &w, uint64_t frames, uint8_t rate) {
  if (rate == kRateNone)
    w.null();
  else
    w.number(frames);
}

void language(JsonWriter &w, const char code[3], bool has) {
  if (!has) {
    w.null();
    return;
  }
  w.string(code, code[1] != 0 ? 2 : code[0] != 0 ? 1 : 0);
}

void nonzero_or_null(JsonWriter &w, int64_t v) {
  if (v <= 0)
    w.null();
  else
    w.number(v);
}

void write_video(JsonWriter &w, const VideoInfo &v) {
  if (!v.known) {
    w.null();
    return;
  }
  w.begin_object();
  w.key("standard");
  w.string(video_standard_name(v.standard));
  w.key("aspect");
  w.string(video_aspect_name(v.aspect));
  w.key("width");
  nonzero_or_null(w, video_width(v));
  w.key("height");
  nonzero_or_null(w, video_height(v));
  w.key("frame_rate");
  if (v.standard <= 1)
    w.raw_number(v.standard == 0 ? "29.97" : "25");
  else
    w.null();
  w.key("mpeg_version");
  if (v.mpeg_version <= 1)
    w.number(v.mpeg_version + 1);
  else
    w.null();
  w.key("letterbox_allowed");
  w.boolean(video_letterbox_allowed(v));
  w.key("pan_scan_allowed");
  w.boolean(video_pan_scan_allowed(v));
  w.key("film_mode");
  w.string(v.film_mode ? "film" : "camera");
  w.key("source_letterboxed");
  w.boolean(v.letterboxed);
  w.key("line21_field1");
  w.boolean(v.cc_field1);
  w.key("line21_field2");
  w.boolean(v.cc_field2);
  w.end_object();
}

void write_audio(JsonWriter &w, const AudioStream &a) {
  w.begin_object();
  w.key("index");
  w.number(a.index);
  w.key("stream_id");
  nonzero_or_null(w, audio_stream_id(a.format, a.demux_number));
  w.key("format");
  w.string(audio_format_name(a.format));
  w.key("language");
  language(w, a.language, a.has_language);
  w.key("channels");
  w.number(a.channels);
  w.key("sample_rate");
  nonzero_or_null(w, audio_sample_rate(a.sample_frequency));
  w.key("content");
  w.string(audio_content_name(a.code_extension));
  w.key("bits");
  nonzero_or_null(w, audio_bits(a));
  w.key("drc");
  if (audio_drc(a) < 0)
    w.null();
  else
    w.boolean(audio_drc(a) == 1);
  w.key("application_mode");
  w.string(application_mode_name(a.application_mode));
  w.key("available");
  w.boolean(a.available);
  w.end_object();
}

void write_subpicture(JsonWriter &w, const SubpStream &s, bool wide) {
  w.begin_object();
  w.key("index");
  w.number(s.index);
  // The stream a player decodes for the title's own display: the 4:3 one
  // for 4:3 video, the wide one for 16:9.
  w.key("stream_id");
  if (s.available)
    w.number(0x20 + (wide ? s.id_wide : s.id_4_3));
  else
    w.null();
  w.key("stream_ids");
  if (s.available) {
    w.begin_object();
    w.key("4:3");
    w.number(0x20 + s.id_4_3);
    w.key("wide");
    w.number(0x20 + s.id_wide);
    w.key("letterbox");
    w.number(0x20 + s.id_letterbox);
    w.key("pan_scan");
    w.number(0x20 + s.id_pan_scan);
    w.end_object();
  } else {
    w.null();
  }
  w.key("language");
  language(w, s.language, s.has_language);
  w.key("content");
  w.string(subp_content_name(s.code_extension));
  w.key("available");
  w.boolean(s.available);
  w.end_object();
}

void write_reasons(JsonWriter &w, uint32_t reasons) {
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

void optional_index(JsonWriter &w, int32_t entry) {
  if (entry < 0)
    w.null();
  else
    w.number(static_cast<int64_t>(entry) + 1);
}

void write_chapter(JsonWriter &w, const Chapter &c) {
  // A chapter that points at no cell has no place in the title's time.
  const uint8_t rate = c.first_entry < 0 ? kRateNone : c.rate;
  w.begin_object();
  w.key("number");
  w.number(c.number);
  w.key("pgc");
  w.number(c.pgcn);
  w.key("program");
  w.number(c.program);
  w.key("start_ms");
  ms_or_null(w, c.start_frames, rate);
  w.key("duration_ms");
  ms_or_null(w, c.frames, rate);
  w.key("first_cell");
  optional_index(w, c.first_entry);
  w.key("last_cell");
  optional_index(w, c.last_entry);
  w.key("blocks");
  w.number(c.blocks);
  w.end_object();
}

void write_cell(JsonWriter &w, const PlayCell &c) {
  w.begin_object();
  w.key("pgc");
  w.number(c.pgcn);
  w.key("cell");
  w.number(c.cell);
  w.key("chapter");
  w.number(c.chapter);
  w.key("first_sector");
  w.number(c.first_sector);
  w.key("last_sector");
  w.number(c.last_sector);
  w.key("duration_ms");
  ms_or_null(w, c.frames, c.rate);
  w.key("frames");
  frames_or_null(w, c.frames, c.rate);
  w.key("block");
  w.string(block_position_name(c.block_mode));
  w.key("block_type");
  w.string(c.block_type == 1 ? "angle" : c.block_type == 0 ? nullptr : "reserved");
  w.key("angle_1");
  w.boolean(c.angle_1());
  w.key("seamless");
  w.boolean(c.seamless);
  w.key("interleaved");
  w.boolean(c.interleaved);
  w.key("stc_discontinuity");
  w.boolean(c.stc_discontinuity);
  w.key("seamless_angle");
  w.boolean(c.seamless_angle);
  w.end_object();
}

// A list of records, or null when the title's set could not be read (the
// list is unknown, not empty).
template <typename R, typename F>
void list_or_null(JsonWriter &w, bool known, const Vec<R> &v, F f) {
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
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(e.rgb & 0xffffff));
    w.string(hex);
  }
  w.end_array();
}

void write_ranking(JsonWriter &w, const Title &t) {
  w.begin_object();
  w.key("rank");
  nonzero_or_null(w, t.rank);
  w.key("reasons");
  write_reasons(w, t.rank_reasons);
  w.key("related_title");
  nonzero_or_null(w, t.rank_related);
  w.key("text");
  w.string(t.rank_text.c_str());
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
  write_numbers(w, t.same_as);
  w.key("play_all_of");
  write_numbers(w, t.play_all_of);
  w.key("part_of");
  write_numbers(w, t.part_of);
  w.key("subset_of");
  write_numbers(w, t.subset_of);
  w.key("episode");
  nonzero_or_null(w, t.episode);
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
    nonzero_or_null(w, r.play_all);
    w.end_object();
  }
  w.end_array();
}

void write_timing(JsonWriter &w, const Title &t) {
  const uint8_t rate = t.set_readable ? t.rate : kRateNone;
  w.key("duration_ms");
  ms_or_null(w, t.frames, rate);
  w.key("frames");
  frames_or_null(w, t.frames, rate);
  w.key("frame_rate");
  if (rate == kRateNone)
    w.null();
  else
    w.raw_number(rate == kRatePal ? "25" : "29.97");
  w.key("frame_rate_fraction");
  w.string(rate == kRateNone ? nullptr : rate == kRatePal ? "25/1" : "30000/1001");
  w.key("size_bytes");
  if (t.set_readable)
    w.number(t.size_bytes());
  else
    w.null();
}

void write_title(JsonWriter &w, const Title &t) {
  const bool known = t.set_readable;
  const bool wide = t.video.known && t.video.aspect == 3;
  w.begin_object();
  w.key("number");
  w.number(t.number);
  w.key("title_set");
  w.number(t.title_set);
  w.key("title_in_set");
  w.number(t.title_in_set);
  w.key("entry_pgc");
  nonzero_or_null(w, t.entry_pgcn);
  w.key("angles");
  nonzero_or_null(w, t.angles);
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
  w.key("number");
  w.number(ts.number);
  w.key("state");
  w.string(set_state_name(ts.state));
  w.key("vob_blocks");
  nonzero_or_null(w, ts.vob_blocks);
  if (ts.audio) {
    w.key("format");
    w.string(ts.audio_encoding == 0xff ? nullptr : ats_encoding_name(ts.audio_encoding));
    w.key("sample_rate");
    nonzero_or_null(w, ts.audio_sample_rate);
    w.key("channels");
    nonzero_or_null(w, ts.audio_channels);
  }
  w.end_object();
}

void write_menus(JsonWriter &w, const Model &m) {
  w.begin_array();
  for (const MenuDomain &d : m.menus) {
    w.begin_object();
    w.key("title_set");
    w.number(d.title_set);
    w.key("languages");
    w.begin_array();
    for (const MenuLanguage &l : d.languages) {
      w.begin_object();
      w.key("language");
      language(w, l.lang_text, l.lang_code != 0);
      w.key("menus");
      w.begin_array();
      for (const Menu &menu : l.menus) {
        w.begin_object();
        w.key("pgc");
        w.number(menu.pgcn);
        w.key("type");
        w.string(menu_type_name(menu.type));
        w.key("duration_ms");
        ms_or_null(w, menu.frames, menu.rate);
        w.key("cells");
        w.number(menu.cells);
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
  auto ms = [](uint64_t pts) { return static_cast<int64_t>((pts + 45) / 90); };
  w.begin_array();
  for (const AudioTitle &t : m.audio_titles) {
    w.begin_object();
    w.key("title_set");
    w.number(t.title_set);
    w.key("number");
    w.number(t.number);
    w.key("duration_ms");
    w.number(ms(t.length_pts));
    w.key("tracks");
    w.begin_array();
    for (const AudioTrack &k : t.tracks) {
      w.begin_object();
      w.key("number");
      w.number(k.number);
      w.key("start_ms");
      w.number(ms(k.start_pts));
      w.key("duration_ms");
      w.number(ms(k.length_pts));
      w.key("first_sector");
      if (k.first_sector < 0)
        w.null();
      else
        w.number(k.first_sector);
      w.key("last_sector");
      if (k.last_sector < 0)
        w.null();
      else
        w.number(k.last_sector);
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
  w.key("schema");
  w.string("zurudovoru-info/2");
  w.key("disc_id");
  w.string(m.disc_id.hex());
  w.key("kind");
  w.string(kind_name(m.kind));
  w.key("has_manager");
  w.boolean(m.has_manager);
  w.key("warnings");
  w.begin_array();
  for (const Text &t : m.warnings)
    w.string(t.c_str());
  w.end_array();
  w.key("main_title");
  nonzero_or_null(w, m.main_title);
  w.key("longest_title");
  nonzero_or_null(w, m.longest_title);
  w.key("title_sets");
  w.begin_array();
  for (const TitleSet &ts : m.title_sets)
    write_set(w, ts);
  w.end_array();
  w.key("titles");
  w.begin_array();
  for (const Title &t : m.titles)
    write_title(w, t);
  w.end_array();
  w.key("menus");
  write_menus(w, m);
  w.key("audio_title_sets");
  w.begin_array();
  for (const TitleSet &ts : m.audio_title_sets)
    write_set(w, ts);
  w.end_array();
  w.key("audio_titles");
  write_audio_titles(w, m);
  w.key("episodes");
  write_episodes(w, m);
  w.end_object();
  return w.finish();
}

} // namespace zuru::catalog

extern "C" {

ZURU_API char *zurudovoru_catalog_json(const zurudovoru_catalog_t *cat) {
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  return m != nullptr ? zuru::catalog::model_json(*m) : nullptr;
}

ZURU_API void zurudovoru_json_free(char *json) { zuru::mem_free(json); }

} // extern "C"
