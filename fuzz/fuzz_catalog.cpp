// SPDX-License-Identifier: MIT
// The input as a disc image (circular when shorter than 257 blocks, as
// fuzz_image.cpp reads it, and sized as the medium it is, with the same
// allocation bound), opened as a video and as an audio disc; its
// catalogue is built, walked through the accessors and written as JSON,
// which must always parse. A status other than success must come without
// a catalogue. Then every title's chapter files are written (the JSON one
// must parse), the title reader reads every title and track, the
// demultiplexer splits them into packets and the sub-picture
// demultiplexer reads every title's units.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "alloc_bound.hpp"
#include "fuzz_common.hpp"

namespace {

// Every accessor of every record: none may read outside its record.
uint64_t walk(const zurudovoru_catalog_t *cat) {
  uint64_t sum = 0;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    sum += zurudovoru_title_duration_frames(t) +
           static_cast<uint64_t>(zurudovoru_title_duration_ms(t));
    for (int c = 0; c < zurudovoru_title_chapter_count(t); ++c)
      sum += static_cast<uint64_t>(zurudovoru_chapter_start_ms(zurudovoru_title_chapter(t, c)));
    for (int c = 0; c < zurudovoru_title_cell_count(t); ++c)
      sum += zurudovoru_cell_last_sector(zurudovoru_title_cell(t, c));
    for (int a = 0; a < zurudovoru_title_audio_count(t); ++a)
      sum += static_cast<uint64_t>(zurudovoru_audio_stream_id(zurudovoru_title_audio(t, a)));
    for (int s = 0; s < zurudovoru_title_subpicture_count(t); ++s)
      sum += static_cast<uint64_t>(
          zurudovoru_subpicture_stream_id(zurudovoru_title_subpicture(t, s), ZURUDOVORU_SUBP_WIDE));
    sum += zurudovoru_title_palette_rgb(t, 15);
  }
  for (int i = 0; i < zurudovoru_catalog_audio_title_count(cat); ++i) {
    const zurudovoru_audio_title_t *t = zurudovoru_catalog_audio_title(cat, i);
    for (int k = 0; k < zurudovoru_audio_title_track_count(t); ++k)
      sum += static_cast<uint64_t>(
          zurudovoru_audio_track_last_sector(zurudovoru_audio_title_track(t, k)));
  }
  return sum;
}

// The chapter files of every title and angle in every format: a status,
// or a whole text; the JSON document must parse.
void chapter_files(const zurudovoru_catalog_t *cat) {
  std::string text;
  const zurudovoru_chapters_write_fn take = [](void *o, const char *data, size_t n) {
    static_cast<std::string *>(o)->assign(data, n);
    return 0;
  };
  for (int i = 0; i < zurudovoru_catalog_title_count(cat) && i < 16; ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const int angles = zurudovoru_title_angles(t) < 1 ? 1 : zurudovoru_title_angles(t);
    for (int a = 1; a <= angles && a <= 9; ++a)
      for (int f = ZURUDOVORU_CHAPTERS_OGM; f <= ZURUDOVORU_CHAPTERS_WEBVTT; ++f) {
        text.clear();
        const int st =
            zurudovoru_chapters_write(cat, zurudovoru_title_number(t), a, f, take, &text);
        if (st == ZURUDOVORU_OK && f == ZURUDOVORU_CHAPTERS_JSON &&
            nlohmann::json::parse(text, nullptr, false).is_discarded())
          std::abort();
      }
  }
}

// The title reader over every title and angle of the disc opened as
// video, and every track of the disc opened as audio, skipping what cannot
// be read, within a budget of blocks per input (a title may claim a whole
// disc).
void read_titles(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, bool audio_disc) {
  zurudovoru_reader_options_t *opts = zurudovoru_reader_options_new();
  zurudovoru_reader_options_set_skip_errors(opts, 1);
  zurudovoru_reader_options_set_retries(opts, 1);
  static unsigned char buf[16 * DVD_BLOCK_LEN];
  int budget = 2048;
  auto drain = [&](zurudovoru_reader_t *r) {
    for (int calls = 0; calls < 8 && budget > 0; ++calls) {
      const int32_t n = zurudovoru_reader_read(r, buf, 16);
      if (n <= 0)
        break;
      budget -= n;
    }
    (void)zurudovoru_reader_skipped_blocks(r);
    zurudovoru_reader_close(r);
  };
  const int titles = audio_disc ? 0 : zurudovoru_catalog_title_count(cat);
  for (int i = 0; i < titles && i < 16 && budget > 0; ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    (void)zurudovoru_title_scrambled(disc, t); // the sampled packs, 72 blocks at most
    const int angles = zurudovoru_title_angles(t) < 1 ? 1 : zurudovoru_title_angles(t);
    for (int a = 1; a <= angles && a <= 9 && budget > 0; ++a) {
      zurudovoru_reader_options_set_angle(opts, a);
      zurudovoru_reader_t *r = nullptr;
      if (zurudovoru_reader_open_title(disc, cat, zurudovoru_title_number(t), opts, &r) ==
          ZURUDOVORU_OK)
        drain(r);
    }
    // Once more, navigation packs only, placing each.
    zurudovoru_reader_options_set_angle(opts, 1);
    zurudovoru_reader_options_set_nav_packs(opts, 1);
    zurudovoru_reader_t *r = nullptr;
    if (budget > 0 && zurudovoru_reader_open_title(disc, cat, zurudovoru_title_number(t), opts,
                                                   &r) == ZURUDOVORU_OK) {
      for (int calls = 0; calls < 64 && budget > 0; ++calls) {
        if (zurudovoru_reader_read(r, buf, 1) <= 0)
          break;
        uint32_t first = 0, count = 0;
        zurudovoru_reader_last_run(r, nullptr, &first, &count);
        --budget;
      }
      zurudovoru_reader_close(r);
    }
    zurudovoru_reader_options_set_nav_packs(opts, 0);
  }
  const int audio = audio_disc ? zurudovoru_catalog_audio_title_count(cat) : 0;
  for (int i = 0; i < audio && i < 8 && budget > 0; ++i) {
    const int tracks = zurudovoru_audio_title_track_count(zurudovoru_catalog_audio_title(cat, i));
    for (int k = 1; k <= tracks && k <= 8 && budget > 0; ++k) {
      zurudovoru_reader_t *r = nullptr;
      if (zurudovoru_reader_open_track(disc, cat, i + 1, k, opts, &r) == ZURUDOVORU_OK)
        drain(r);
    }
  }
  zurudovoru_reader_options_free(opts);
}

// The demultiplexer over every title (first and last angle) and track,
// within a budget of packets per input; each payload is read end to end.
void demux_titles(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, bool audio_disc) {
  zurudovoru_demux_options_t *opts = zurudovoru_demux_options_new();
  zurudovoru_demux_options_set_skip_errors(opts, 1);
  int budget = 1024;
  volatile uint64_t sink = 0;
  auto drain = [&](zurudovoru_demux_t *d) {
    for (int n = 0; n < 256 && budget > 0 && zurudovoru_demux_next(d) == 1; ++n, --budget) {
      size_t size = 0;
      const uint8_t *p = zurudovoru_demux_payload(d, &size);
      int64_t time = 0;
      sink = sink + (size > 0 ? p[0] + p[size - 1] : 0) +
             static_cast<uint64_t>(zurudovoru_demux_time(d, &time) + time) +
             static_cast<uint64_t>(zurudovoru_demux_cell(d));
    }
    zurudovoru_demux_close(d);
  };
  const int titles = audio_disc ? 0 : zurudovoru_catalog_title_count(cat);
  for (int i = 0; i < titles && i < 16 && budget > 0; ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const int angles = zurudovoru_title_angles(t);
    for (int a : {1, angles}) {
      zurudovoru_demux_options_set_angle(opts, a < 1 || a > 9 ? 1 : a);
      zurudovoru_demux_t *d = nullptr;
      if (zurudovoru_demux_open_title(disc, cat, zurudovoru_title_number(t), opts, &d) ==
          ZURUDOVORU_OK)
        drain(d);
      if (angles <= 1)
        break;
    }
  }
  const int audio = audio_disc ? zurudovoru_catalog_audio_title_count(cat) : 0;
  for (int i = 0; i < audio && i < 8 && budget > 0; ++i) {
    const int tracks = zurudovoru_audio_title_track_count(zurudovoru_catalog_audio_title(cat, i));
    for (int k = 1; k <= tracks && k <= 8 && budget > 0; ++k) {
      zurudovoru_demux_t *d = nullptr;
      if (zurudovoru_demux_open_track(disc, cat, i + 1, k, opts, &d) == ZURUDOVORU_OK)
        drain(d);
    }
  }
  zurudovoru_demux_options_free(opts);
}

// The sub-picture demultiplexer over every title, within a budget of
// units per input: each unit's accessors, and its picture decoded into a
// buffer of 64 KiB (larger pictures are refused by the decoder).
void subpictures(dvd_disc_t *disc, const zurudovoru_catalog_t *cat) {
  static uint8_t pixels[65536];
  int budget = 256;
  volatile uint64_t sink = 0;
  const int titles = zurudovoru_catalog_title_count(cat);
  for (int i = 0; i < titles && i < 16 && budget > 0; ++i) {
    zurudovoru_spu_t *d = nullptr;
    if (zurudovoru_spu_open(disc, cat, zurudovoru_title_number(zurudovoru_catalog_title(cat, i)),
                            nullptr, &d) != ZURUDOVORU_OK)
      continue;
    const zurudovoru_spu_unit_t *u = nullptr;
    for (; budget > 0 && zurudovoru_spu_next(d, &u) == 1; --budget) {
      uint8_t colour[4], contrast[4];
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      zurudovoru_spu_unit_area(u, &x1, &y1, &x2, &y2);
      zurudovoru_spu_unit_colours(u, colour, contrast);
      sink = sink + static_cast<uint64_t>(zurudovoru_spu_unit_time(u)) +
             static_cast<uint64_t>(zurudovoru_spu_unit_stop_delay(u)) +
             static_cast<uint64_t>(zurudovoru_spu_unit_sequence_count(u)) +
             static_cast<uint64_t>(zurudovoru_spu_unit_decode(u, pixels, sizeof pixels)) +
             zurudovoru_spu_unit_size(u) + colour[0] + contrast[3] +
             std::strlen(zurudovoru_spu_unit_damage_text(u));
    }
    zurudovoru_spu_close(d);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  constexpr size_t kPlain = size_t{257} * DVD_BLOCK_LEN;
  const bool wrap = size < kPlain;
  const size_t blocks = size == 0 ? 1 : (size + DVD_BLOCK_LEN - 1) / DVD_BLOCK_LEN;
  const size_t image = wrap ? blocks * DVD_BLOCK_LEN : size;
  zuru_fuzz::start_allocation_watch();
  uint64_t medium = 0;
  for (int audio = 0; audio < 2; ++audio) {
    zuru_fuzz::Bytes bytes{data, size, image, wrap};
    medium = bytes.disc_size();
    dvd_stream_cb cb{zuru_fuzz::seek_cb, zuru_fuzz::read_cb};
    dvd_disc_t *disc = audio ? DVDOpenStreamAudio(&bytes, &zuru_fuzz::kQuiet, &cb)
                             : DVDOpenStream2(&bytes, &zuru_fuzz::kQuiet, &cb);
    if (disc != nullptr)
      zurudovoru_set_stream_size(disc, medium); // as an image file's size tells it
    if (disc == nullptr)
      continue;
    zurudovoru_catalog_t *cat = nullptr;
    const int status = zurudovoru_catalog_open(disc, &cat);
    if ((status == ZURUDOVORU_OK) != (cat != nullptr))
      std::abort();
    if (cat != nullptr) {
      volatile uint64_t sink = walk(cat);
      (void)sink;
      char *json = zurudovoru_catalog_json(cat);
      if (json == nullptr || nlohmann::json::parse(json, nullptr, false).is_discarded())
        std::abort();
      zurudovoru_json_free(json);
      chapter_files(cat);
      read_titles(disc, cat, audio != 0);
      demux_titles(disc, cat, audio != 0);
      if (audio == 0)
        subpictures(disc, cat);
    }
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  }
  zuru_fuzz::check_allocation_bound(static_cast<size_t>(medium));
  return 0;
}
