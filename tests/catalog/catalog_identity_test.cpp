// SPDX-License-Identifier: MIT
// The catalogue's disc identifier, digested on first request: the same
// bytes as DVDDiscID even when asked for after the disc was closed, no
// read when asked, one result for threads asking at once, and a file size
// the medium cannot hold refused before it sizes a copy.
#include <atomic>
#include <thread>

#include "base/alloc.hpp"
#include "catalog/catalog_fixture.hpp"
#include "support/audio_disc.hpp"

namespace {

using namespace zuru_cat_test;
using zuru_test::VideoDisc;

// DVDDiscID as 32 hexadecimal digits, or "" when it fails.
std::string disc_id_hex(dvd_disc_t *disc) {
  unsigned char id[16];
  if (DVDDiscID(disc, id) != 0)
    return "";
  char hex[33];
  for (int i = 0; i < 16; ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", id[i]);
  return hex;
}

// Eleven title sets: the identifier covers the manager and the first nine.
VideoDisc eleven_sets() {
  std::vector<zuru_test::VideoTitleSet> sets;
  for (int s = 0; s < 11; ++s)
    sets.push_back(VideoDisc::simple(1 + s % 3, 2, 10 + s).sets[0]);
  return VideoDisc::of(std::move(sets));
}

struct IdCase {
  const char *label;
  std::function<std::unique_ptr<Opened>()> open;
};

// The catalogue asked only after its disc was closed, as the catalogue
// keeps no reference to the disc: the identifier DVDDiscID gave, in the
// accessor and in the document, the same text on every request.
TEST(CatalogIdentity, SameAsDvdDiscIdWhenAskedAfterTheDiscIsClosed) {
  const VideoDisc two_sets = [] {
    VideoDisc d = VideoDisc::simple(2, 3, 10);
    d.sets.push_back(VideoDisc::simple(1, 2, 10).sets[0]);
    d.list_title(2, 1);
    return d;
  }();
  const IdCase cases[] = {
      {"sample image",
       [] { return open_image(zuru_test::read_file(zuru_test::sample_path("sample.iso"))); }},
      {"sample tree",
       [] {
         auto o = std::make_unique<Opened>();
         o->disc =
             DVDOpen2(o->own_log.priv(), o->own_log.cb(), zuru_test::sample_path("sample").c_str());
         o->catalogue();
         return o;
       }},
      {"two sets, image", [&] { return open_video(two_sets, Mode::image); }},
      {"two sets, tree", [&] { return open_video(two_sets, Mode::tree); }},
      {"eleven sets, image", [] { return open_video(eleven_sets(), Mode::image); }},
      {"eleven sets, tree", [] { return open_video(eleven_sets(), Mode::tree); }},
      {"a set read from its backup",
       [&] {
         return open_tree([&](const zuru_test::TempDir &dir) {
           zuru_test::write_info(dir, 0, zuru_test::InfoPair(two_sets.manager_file()));
           zuru_test::InfoPair one(two_sets.sets[0].file());
           zuru_test::damage(one.ifo);
           zuru_test::write_info(dir, 1, one);
           zuru_test::write_info(dir, 2, zuru_test::InfoPair(two_sets.sets[1].file()));
         });
       }},
      {"audio disc",
       [] {
         zuru_test::UdfImage img;
         zuru_test::AudioDisc::small().add_to(img);
         return open_image(img.build(), true);
       }},
  };
  for (const IdCase &c : cases) {
    SCOPED_TRACE(c.label);
    auto o = c.open();
    ASSERT_EQ(o->status, ZURUDOVORU_OK) << zurudovoru_strerror(o->status);
    const std::string want = disc_id_hex(o->disc);
    ASSERT_EQ(want.size(), 32u);
    DVDClose(o->disc);
    o->disc = nullptr;
    const char *id = zurudovoru_catalog_disc_id(o->cat);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id, want);
    EXPECT_EQ(zurudovoru_catalog_disc_id(o->cat), id); // digested once, kept
    EXPECT_EQ(o->json()["disc_id"], want);
  }
}

// Opened and closed without asking, the catalogue reads each information
// file's blocks once and no backup; asking then reads nothing at all.
TEST(CatalogIdentity, AskingReadsNothing) {
  VideoDisc d = eleven_sets();
  zuru_test::UdfImage img;
  d.add_to(img);
  auto o = open_image(img.build());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  for (int n = 0; n <= 11; ++n) {
    for (const char *ext : {"IFO", "BUP"}) {
      char name[32];
      if (n == 0)
        std::snprintf(name, sizeof name, "/VIDEO_TS/VIDEO_TS.%s", ext);
      else
        std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02d_0.%s", n, ext);
      const uint32_t first = img.file_block(name);
      const uint64_t blocks = (img.data_length(name) + 2047) / 2048;
      const bool backup = ext[0] == 'B';
      for (uint64_t b = first; b < first + blocks; ++b)
        EXPECT_EQ(o->stream->block_reads[b], backup ? 0u : 1u) << name << " block " << b - first;
    }
  }
  const uint64_t reads = o->stream->total_block_reads();
  EXPECT_NE(zurudovoru_catalog_disc_id(o->cat), nullptr);
  EXPECT_FALSE(o->json().is_null());
  EXPECT_EQ(o->stream->total_block_reads(), reads);
}

// Threads reading one catalogue ask for the identifier and the document at
// the same moment: one digest, the same text and pointer for all.
TEST(CatalogIdentity, ThreadsAskingAtOnceGetOneResult) {
  auto o = open_video(eleven_sets(), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  const std::string want = disc_id_hex(o->disc);
  constexpr int kThreads = 8;
  const char *ids[kThreads] = {};
  std::string docs[kThreads];
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      if (t % 2 == 0) {
        ids[t] = zurudovoru_catalog_disc_id(o->cat);
      } else {
        char *json = zurudovoru_catalog_json(o->cat);
        docs[t] = json != nullptr ? json : "";
        zurudovoru_json_free(json);
        ids[t] = zurudovoru_catalog_disc_id(o->cat);
      }
    });
  go = true;
  for (std::thread &th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_NE(ids[t], nullptr);
    EXPECT_EQ(ids[t], ids[0]);
    EXPECT_EQ(std::string(ids[t]), want);
    if (t % 2 == 1) {
      EXPECT_EQ(docs[t], docs[1]);
    }
  }
  EXPECT_NE(docs[1].find("\"disc_id\": \"" + want + "\""), std::string::npos);
}

// A small image whose UDF entry gives VTS_01_0.IFO a length of almost
// 1 GiB: the title set still opens (the recorded size of an image file is
// only a hint), but no identifier can be made from a file the image cannot
// hold, and its copy is refused before it is allocated.
TEST(CatalogIdentity, FileClaimingMoreThanTheImageHoldsIsRefusedBeforeItsCopy) {
  const VideoDisc d = VideoDisc::simple(1, 2, 10);
  zuru_test::UdfImage img;
  d.add_to(img);
  const std::string name = "/VIDEO_TS/VTS_01_0.IFO";
  img.node(name).info_length = 0x7ffff800;
  std::vector<uint8_t> image = img.build();
  // Its one short allocation descriptor, after the 176-byte entry.
  zuru_test::UdfImage::put_le32(image, img.entry_offset(name) + 176, 0x3ffff800);
  const size_t bound = 2 * image.size() + (size_t{1} << 20);
  Opened o;
  o.stream = std::make_unique<zuru_test::MemoryStream>(image);
  o.disc = DVDOpenStream2(o.stream->priv(), o.stream->log_cb(), o.stream->cb());
  ASSERT_NE(o.disc, nullptr);
  // A stream that does not give its size cannot bound a file by it.
  ASSERT_EQ(zurudovoru_set_stream_size(o.disc, image.size()), 0);
  zuru::testing::reset_largest_request();
  o.catalogue();
  ASSERT_EQ(o.status, ZURUDOVORU_OK);
  EXPECT_LE(zuru::testing::largest_request(), bound);
  EXPECT_EQ(disc_id_hex(o.disc), "");
  EXPECT_EQ(zurudovoru_catalog_disc_id(o.cat), nullptr);
  EXPECT_TRUE(o.json()["disc_id"].is_null());
  EXPECT_EQ(zurudovoru_catalog_title_count(o.cat), 1);
}

} // namespace
