// SPDX-License-Identifier: MIT
// Opening builder discs and the sample for the catalogue's tests, as a
// directory tree or as a UDF image served from memory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/capture_log.hpp"
#include "support/catalog_disc.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.h"

namespace zuru_cat_test {

enum class Mode { tree, image };

inline const char *mode_name(Mode m) { return m == Mode::tree ? "tree" : "image"; }

// A disc, its catalogue and the log both wrote to.
struct Opened {
  std::unique_ptr<zuru_test::TempDir> dir;
  std::unique_ptr<zuru_test::MemoryStream> stream;
  zuru_test::CaptureLog own_log;
  dvd_disc_t *disc = nullptr;
  zurudovoru_catalog_t *cat = nullptr;
  int status = -1;

  Opened() = default;
  Opened(const Opened &) = delete;
  ~Opened() {
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  }
  zuru_test::CaptureLog &log() { return stream ? stream->log : own_log; }
  void catalogue() { status = zurudovoru_catalog_open(disc, &cat); }

  const zurudovoru_title_t *title(int i) const { return zurudovoru_catalog_title(cat, i); }
  std::vector<std::string> warnings() const {
    std::vector<std::string> w;
    for (int i = 0; i < zurudovoru_catalog_warning_count(cat); ++i)
      w.emplace_back(zurudovoru_catalog_warning(cat, i));
    return w;
  }
  // The JSON document, parsed (a parse error fails the test).
  nlohmann::json json() const {
    char *text = zurudovoru_catalog_json(cat);
    EXPECT_NE(text, nullptr);
    if (text == nullptr)
      return nullptr;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    zurudovoru_json_free(text);
    EXPECT_FALSE(doc.is_discarded()) << "the document does not parse";
    return doc;
  }
};

// A tree filled by `fill`, opened as DVD-Video (or DVD-Audio), catalogued.
inline std::unique_ptr<Opened>
open_tree(const std::function<void(const zuru_test::TempDir &)> &fill, bool audio = false) {
  auto o = std::make_unique<Opened>();
  o->dir = std::make_unique<zuru_test::TempDir>();
  fill(*o->dir);
  o->disc = audio ? DVDOpenAudio(o->own_log.priv(), o->own_log.cb(), o->dir->path().c_str())
                  : DVDOpen2(o->own_log.priv(), o->own_log.cb(), o->dir->path().c_str());
  EXPECT_NE(o->disc, nullptr);
  o->catalogue();
  return o;
}

// An image served from memory, opened as DVD-Video (or DVD-Audio).
inline std::unique_ptr<Opened> open_image(std::vector<uint8_t> image, bool audio = false) {
  auto o = std::make_unique<Opened>();
  o->stream = std::make_unique<zuru_test::MemoryStream>(std::move(image));
  auto *s = o->stream.get();
  o->disc = audio ? DVDOpenStreamAudio(s->priv(), s->log_cb(), s->cb())
                  : DVDOpenStream2(s->priv(), s->log_cb(), s->cb());
  EXPECT_NE(o->disc, nullptr);
  o->catalogue();
  return o;
}

inline std::unique_ptr<Opened> open_video(const zuru_test::VideoDisc &d, Mode m) {
  if (m == Mode::tree)
    return open_tree([&](const zuru_test::TempDir &dir) { d.write_tree(dir); });
  return open_image(d.image());
}

} // namespace zuru_cat_test
