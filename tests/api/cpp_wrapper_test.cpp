// SPDX-License-Identifier: MIT
// The C++ layer of zurudovoru.hpp on the bundled sample: results with the
// library's messages, files and IFO handles that keep their disc open,
// span reads, loggers and streams.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/capture_log.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.hpp"

namespace {

using zuru_test::sample_path;

std::string hex(const std::array<unsigned char, 16> &id) {
  char out[33];
  for (int i = 0; i < 16; ++i)
    std::snprintf(out + 2 * i, 3, "%02x", id[i]);
  return out;
}

TEST(CppDisc, OpensByStringViewStringAndPath) {
  const std::string iso = sample_path("sample.iso");
  auto a = zurudovoru::Disc::open(std::string_view(iso));
  auto b = zurudovoru::Disc::open(iso);
  auto c = zurudovoru::Disc::open(std::filesystem::path(sample_path("sample")));
  // A view that is not terminated: only its characters are the path.
  const std::string longer = iso + "-and-more";
  auto d = zurudovoru::Disc::open(std::string_view(longer).substr(0, iso.size()));
  for (auto *r : {&a, &b, &c, &d}) {
    ASSERT_TRUE(*r) << r->error().message;
    auto id = (*r)->disc_id();
    ASSERT_TRUE(id);
    EXPECT_EQ(hex(*id), "3747869b4ab56124b14044430e6af1b6");
  }
}

TEST(CppDisc, FailedOpenCarriesTheLibraryMessages) {
  std::vector<std::string> seen;
  auto r = zurudovoru::Disc::open(
      "/nonexistent/zuru/disc", [&](dvd_log_level_t, std::string_view m) { seen.emplace_back(m); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().status, zurudovoru::status_open_failed);
  EXPECT_EQ(r.error().message, "Can't stat /nonexistent/zuru/disc; No such file or directory; "
                               "Could not open /nonexistent/zuru/disc");
  EXPECT_EQ(seen.size(), 3u);

  // A file that is not there says so; the disc stays usable.
  auto disc =
      zurudovoru::Disc::open(sample_path("sample"), [](dvd_log_level_t, std::string_view) {});
  ASSERT_TRUE(disc);
  auto missing = zurudovoru::File::open(*disc, 7, DVD_DOMAIN_TITLE_VOBS);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().status, zurudovoru::status_open_failed);
  EXPECT_FALSE(missing.error().message.empty());
  EXPECT_TRUE(zurudovoru::Ifo::open(*disc, 1));
}

// The disc of a temporary Result dies at the end of the statement; the
// file and the IFO handle keep it open (the sanitizer build would report a
// use after free otherwise).
TEST(CppDisc, FilesAndIfoHandlesKeepTheirDiscOpen) {
  auto vob = zurudovoru::File::open(zurudovoru::Disc::open(sample_path("sample.iso")).value(), 1,
                                    DVD_DOMAIN_TITLE_VOBS);
  ASSERT_TRUE(vob) << vob.error().message;
  auto ifo = zurudovoru::Ifo::open(*zurudovoru::Disc::open(sample_path("sample")), 0);
  ASSERT_TRUE(ifo) << ifo.error().message;
  ASSERT_NE((*ifo)->vmgi_mat, nullptr);
  EXPECT_EQ((*ifo)->vmgi_mat->vmg_nr_of_title_sets, 1);

  std::vector<std::byte> buf(2 * DVD_BLOCK_LEN + 100);
  auto got = vob->read_blocks(0, buf);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, 2u); // whole blocks only
  EXPECT_EQ(buf[0], std::byte{0});
  EXPECT_EQ(buf[3], std::byte{0xBA}); // a pack header starts every block

  // Moving the disc out of its Result and dropping it changes nothing.
  auto disc = zurudovoru::Disc::open(sample_path("sample.iso"));
  ASSERT_TRUE(disc);
  auto vts = zurudovoru::Ifo::open(*disc, 1);
  { zurudovoru::Disc gone = std::move(*disc); }
  EXPECT_FALSE(*disc);
  ASSERT_TRUE(vts);
  EXPECT_NE((*vts)->vts_pgcit, nullptr);
  EXPECT_FALSE(zurudovoru::Ifo::open(*disc, 1)); // an empty disc opens nothing
}

TEST(CppFile, ReadsBlocksAndBytesIntoSpans) {
  auto disc = zurudovoru::Disc::open(sample_path("sample"));
  ASSERT_TRUE(disc);
  auto ifo = zurudovoru::File::open(*disc, 0, DVD_DOMAIN_INFO);
  ASSERT_TRUE(ifo);
  EXPECT_EQ(ifo->size_blocks(), 6); // 12288 bytes

  std::array<std::byte, 12> magic{};
  ASSERT_TRUE(ifo->read(magic));
  EXPECT_EQ(std::memcmp(magic.data(), "DVDVIDEO-VMG", 12), 0);
  ASSERT_TRUE(ifo->seek(0));
  std::vector<std::byte> all(8 * DVD_BLOCK_LEN);
  auto blocks = ifo->read_blocks(0, all);
  ASSERT_TRUE(blocks);
  EXPECT_EQ(*blocks, 6u); // the file ends first
  EXPECT_EQ(std::memcmp(all.data(), magic.data(), 12), 0);

  std::array<std::byte, 100> small{};
  auto none = ifo->read_blocks(0, small);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().status, zurudovoru::status_short_buffer);
  EXPECT_FALSE(ifo->seek(1 << 30));
  zurudovoru::File empty;
  EXPECT_EQ(empty.read(small).error().status, zurudovoru::status_empty_handle);
}

// A C logger receives the raw format, as with DVDOpen2; without a logger
// the messages reach the default logger.
TEST(CppDisc, LoggersSeeEveryMessage) {
  zuru_test::CaptureLog c_log;
  auto r = zurudovoru::Disc::open("/nonexistent/c", c_log.priv(), c_log.cb());
  ASSERT_FALSE(r);
  ASSERT_EQ(c_log.lines.size(), 3u);
  EXPECT_EQ(c_log.lines[0].format, "Can't stat %s");
  EXPECT_EQ(r.error().message.rfind("Can't stat /nonexistent/c", 0), 0u) << r.error().message;

  zuru_test::CaptureLog fallback;
  zurudovoru_set_default_logger(fallback.priv(), fallback.cb());
  EXPECT_FALSE(zurudovoru::Disc::open("/nonexistent/d"));
  zurudovoru_set_default_logger(nullptr, nullptr);
  ASSERT_EQ(fallback.lines.size(), 3u) << fallback.dump();
  EXPECT_EQ(fallback.lines[2].text, "Could not open /nonexistent/d");
}

// An exception thrown by a logger or a stream callback stops inside the
// wrapper: the library, built without exceptions, never sees it.
TEST(CppDisc, ExceptionsOfCallbacksDoNotCrossTheLibrary) {
  int calls = 0;
  auto r = zurudovoru::Disc::open("/nonexistent/e", [&](dvd_log_level_t, std::string_view) {
    ++calls;
    throw std::runtime_error("logger failed");
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(calls, 3); // every message was still delivered
  auto disc = zurudovoru::Disc::open_stream(
      nullptr,
      dvd_stream_cb{[](void *, uint64_t) -> int { throw std::runtime_error("seek failed"); },
                    [](void *, void *, int) -> int { throw std::runtime_error("read failed"); }},
      [](dvd_log_level_t, std::string_view) {});
  ASSERT_TRUE(disc); // a stream opens without reading
  EXPECT_FALSE(disc->disc_id());
}

// Stream callbacks get the caller's private pointer, which may be null
// here, and the callback record may be a temporary.
TEST(CppDisc, StreamsTakeAnyPrivatePointerAndATemporaryRecord) {
  static std::vector<uint8_t> image = zuru_test::read_file(sample_path("sample.iso"));
  static size_t pos = 0;
  auto disc = zurudovoru::Disc::open_stream(
      nullptr, dvd_stream_cb{[](void *priv, uint64_t at) {
                               EXPECT_EQ(priv, nullptr);
                               pos = static_cast<size_t>(at);
                               return at <= image.size() ? 0 : -1;
                             },
                             [](void *, void *buf, int size) {
                               size_t n = std::min(image.size() - pos, static_cast<size_t>(size));
                               std::memcpy(buf, image.data() + pos, n);
                               pos += n;
                               return static_cast<int>(n);
                             }});
  ASSERT_TRUE(disc) << disc.error().message;
  auto id = disc->disc_id();
  ASSERT_TRUE(id);
  EXPECT_EQ(hex(*id), "3747869b4ab56124b14044430e6af1b6");
}

TEST(CppNav, PacketReadsCheckTheBufferLength) {
  std::vector<std::byte> zeros(PCI_READ_SIZE);
  EXPECT_TRUE(zurudovoru::read_pci(zeros));
  EXPECT_EQ(zurudovoru::read_pci(std::span(zeros).first(PCI_READ_SIZE - 1)).error().status,
            zurudovoru::status_short_buffer);
  auto dsi = zurudovoru::read_dsi(std::span(zeros).first(DSI_READ_SIZE));
  ASSERT_TRUE(dsi);
  EXPECT_EQ(dsi->dsi_gi.nv_pck_lbn, 0u);
  EXPECT_FALSE(zurudovoru::read_dsi(std::span(zeros).first(DSI_READ_SIZE - 1)));
}

} // namespace
