// SPDX-License-Identifier: MIT
// Path rules, the per-disc cache (what each lookup reads, the two levels,
// ownership of directory copies), block reads, name decoding, the volume
// names and allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/alloc.hpp"
#include "blocks/block_cache.hpp"
#include "support/alloc_sweep.hpp"
#include "udf/udf_fixture.hpp"

namespace {

using namespace zuru_udf_test;
using zuru_test::MemoryStream;
using zuru_test::UdfImage;
using zuru_test::Vd;

constexpr const char *kTarget = "/VIDEO_TS/VTS_01_1.VOB";

struct Built {
  UdfImage img;
  std::vector<uint8_t> image;
  explicit Built(UdfImage i) : img(std::move(i)), image(img.build()) {}
};

// Blocks read since the last reset, in order.
std::vector<uint64_t> blocks_read(const MemoryStream &s) {
  std::vector<uint64_t> out;
  for (size_t b = 0; b < s.block_reads.size(); ++b)
    for (uint64_t n = 0; n < s.block_reads[b]; ++n)
      out.push_back(b);
  return out;
}

// ---- paths ---------------------------------------------------------------

TEST(UdfPaths, FormsOfAPath) {
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  const uint32_t file = b.img.file_block(kTarget);
  const std::string cut_tail = "/VIDEO_TS/VTS_01_1.VOB" + std::string(2047 - 22, '/');
  const struct {
    std::string path;
    uint32_t block;
  } cases[] = {
      {"/video_ts//vts_01_1.vob", file}, // case and empty components
      {"VIDEO_TS/VTS_01_1.VOB", file},
      {"/VIDEO_TS/VTS_01_1.VOB/", file},
      {cut_tail + "NOT_THERE", file}, // only the first 2047 characters count
      {std::string(2047 - 22, '/') + "/VIDEO_TS/VTS_01_1.VOBX", file},
      {std::string(2047 - 21, '/') + "/VIDEO_TS/VTS_01_1.VOB", 0}, // cut to VTS_01_1.VO
      {"/VIDEO_TS/VTS_01_1", 0},
      {"/", b.img.dir_block("/")},
      {"", b.img.dir_block("/")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.size() > 60 ? c.path.substr(c.path.size() - 40) : c.path);
    uint32_t size = 0xDEADBEEF;
    EXPECT_EQ(UDFFindFile(disc.get(), c.path.c_str(), &size), c.block);
    uint64_t want = c.block == file ? 8 * 2048 : c.block == 0 ? 0 : b.img.data_length("/");
    EXPECT_EQ(size, want);
  }
  // The size output may be left out; a missing path finds nothing.
  EXPECT_EQ(UDFFindFile(disc.get(), kTarget, nullptr), file);
  uint32_t size = 7;
  EXPECT_EQ(UDFFindFile(disc.get(), nullptr, &size), 0u);
  EXPECT_EQ(size, 0u);
}

// ---- the cache -----------------------------------------------------------

std::vector<uint64_t> entry_blocks(const UdfImage &img) {
  std::vector<uint64_t> v;
  for (const SmallFile &f : small_files())
    v.push_back(img.entry_block(f.path));
  return v;
}

TEST(UdfCache, FirstLookupInVideoTsReadsEveryEntryThenNothing) {
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  uint32_t size;
  ASSERT_NE(UDFFindFile(disc.get(), "/VIDEO_TS/VIDEO_TS.IFO", &size), 0u);
  for (uint64_t fe : entry_blocks(b.img))
    EXPECT_EQ(s.block_reads[fe], 1u) << "entry block " << fe;
  for (uint64_t blk = 0; blk < s.block_reads.size(); ++blk)
    EXPECT_LE(s.block_reads[blk], 1u) << "block " << blk;

  s.reset_counts();
  for (const SmallFile &f : small_files())
    EXPECT_EQ(UDFFindFile(disc.get(), f.path, &size), b.img.file_block(f.path)) << f.path;
  EXPECT_EQ(s.total_block_reads(), 0u);
  EXPECT_EQ(s.reads, 0u);
}

TEST(UdfCache, PreCachingNeedsTheExactDomainName) {
  const struct {
    bool audio;
    const char *first, *second;
    bool precached;
  } cases[] = {
      {false, "/video_ts/video_ts.ifo", "/VIDEO_TS/VTS_01_0.IFO", false},
      {false, "/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VTS_01_0.IFO", true},
      {true, "/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VTS_01_0.IFO", false},
      {true, "/AUDIO_TS/A.IFO", "/AUDIO_TS/B.IFO", true},
      {false, "/AUDIO_TS/A.IFO", "/AUDIO_TS/B.IFO", false},
  };
  UdfImage img = small_image();
  img.add_file("/AUDIO_TS/A.IFO", file_bytes(1, 2048));
  img.add_file("/AUDIO_TS/B.IFO", file_bytes(2, 2048));
  Built b(std::move(img));
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.first) + (c.audio ? " on DVD-Audio" : " on DVD-Video"));
    MemoryStream s(b.image);
    DiscPtr disc = open_stream(s, 1, c.audio);
    uint32_t size;
    ASSERT_NE(UDFFindFile(disc.get(), c.first, &size), 0u);
    s.reset_counts();
    ASSERT_NE(UDFFindFile(disc.get(), c.second, &size), 0u);
    // Without pre-caching the second lookup reads its own file entry.
    std::vector<uint64_t> want;
    if (!c.precached)
      want.push_back(b.img.entry_block(c.second));
    EXPECT_EQ(blocks_read(s), want);
  }
}

// Two entries of VIDEO_TS whose names differ only in case: the walk that
// pre-caches visits every entry and keeps the last match; any other walk
// (pre-caching off, the directory already cached, level 0) stops at the
// first.
TEST(UdfCache, DuplicateNamesLastMatchWhilePreCachingElseFirst) {
  UdfImage img = small_image();
  img.add_file("/VIDEO_TS/A.DAT", file_bytes(0x01, 2048));
  img.add_file("/VIDEO_TS/B.DAT", file_bytes(0x02, 2 * 2048)).raw_name = {8,   'a', '.',
                                                                          'd', 'a', 't'};
  Built b(std::move(img));
  const uint32_t first = b.img.file_block("/VIDEO_TS/A.DAT");
  const uint32_t last = b.img.file_block("/VIDEO_TS/B.DAT");
  const struct {
    int level;
    const char *path;
    uint32_t block, again; // the first lookup, then the same path again
  } cases[] = {
      {1, "/VIDEO_TS/A.DAT", last, first},
      {1, "/video_ts/A.DAT", first, first},
      {0, "/VIDEO_TS/A.DAT", first, first},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at level " + std::to_string(c.level));
    MemoryStream s(b.image);
    DiscPtr disc = open_stream(s, c.level);
    uint32_t size = 0;
    EXPECT_EQ(UDFFindFile(disc.get(), c.path, &size), c.block);
    EXPECT_EQ(size, c.block == last ? 2 * 2048u : 2048u);
    EXPECT_EQ(UDFFindFile(disc.get(), c.path, &size), c.again);
  }
}

TEST(UdfCache, LevelZeroRereadsEverythingAndCreatesNoCache) {
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s, 0);
  uint32_t size;
  char volid[32];
  ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
  ASSERT_EQ(UDFGetVolumeIdentifier(disc.get(), volid, sizeof volid), 10);
  const uint64_t one_round = s.total_block_reads();
  ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
  ASSERT_EQ(UDFGetVolumeIdentifier(disc.get(), volid, sizeof volid), 10);
  EXPECT_EQ(s.total_block_reads(), 2 * one_round);
  EXPECT_EQ(disc->device->udf_cache, nullptr);

  // Switched on, the cache fills; switched off it is kept but not used;
  // switched on again its items are there.
  DVDUDFCacheLevel(disc.get(), 1);
  ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
  ASSERT_NE(disc->device->udf_cache, nullptr);
  DVDUDFCacheLevel(disc.get(), 0);
  s.reset_counts();
  ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
  EXPECT_GT(s.total_block_reads(), 0u);
  DVDUDFCacheLevel(disc.get(), 1);
  s.reset_counts();
  ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
  EXPECT_EQ(s.total_block_reads(), 0u);
}

// The file set descriptor's terminator lies between it and the root's file
// entry: with the cache on it is read in the same request as the entry (no
// seek over one block), with the cache off nothing more than before is read,
// and the lookup finds the same file either way.
TEST(UdfCache, OneBlockBetweenFileSetAndRootIsReadAcrossWithTheCacheOn) {
  for (int level : {1, 0}) {
    SCOPED_TRACE(level);
    Built b(small_image());
    const uint32_t fsd = b.img.fsd_block();
    ASSERT_EQ(b.img.entry_block("/"), fsd + 2);
    MemoryStream s(b.image);
    DiscPtr disc = open_stream(s, level);
    uint32_t size;
    ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
    EXPECT_EQ(s.block_reads[fsd + 1], level == 1 ? 1u : 0u);
    EXPECT_EQ(s.block_reads[fsd + 2], 1u);
    if (level == 1) { // one request: the terminator and the entry
      s.reset_counts();
      DiscPtr again = open_stream(s, level);
      zuru::testing::set_block_read_ahead(false);
      ASSERT_EQ(UDFFindFile(again.get(), kTarget, &size), b.img.file_block(kTarget));
      zuru::testing::set_block_read_ahead(true);
      EXPECT_EQ(s.block_reads[fsd + 1], 0u); // read-ahead off: only what is asked for
    }
  }
}

// The file entry table is kept in block order and searched by halving: entries
// stored in any order are each found, a block stored again is replaced in
// place, and the blocks between them are not found.
TEST(UdfCache, FileEntriesStoredInAnyOrderAreEachFound) {
  using zuru::FileEntryCache;
  using zuru::udf_file_entry_t;
  using zuru::UDFCacheLookup;
  using zuru::UDFCacheStore;
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  const uint32_t blocks[] = {900, 3, 500, 4, 1, 700, 2, 499, 0xFFFFFFFF};
  for (int round = 0; round < 2; ++round)
    for (uint32_t block : blocks) {
      udf_file_entry_t e{};
      e.block = block;
      e.file_type = static_cast<uint8_t>(block + round);
      e.extent.length = block / 2;
      ASSERT_TRUE(UDFCacheStore(disc.get(), FileEntryCache, block, &e));
    }
  EXPECT_EQ(disc->device->udf_cache->file_entry_count, 9);
  for (uint32_t block : blocks) {
    udf_file_entry_t got{};
    ASSERT_TRUE(UDFCacheLookup(disc.get(), FileEntryCache, block, &got)) << block;
    EXPECT_EQ(got.block, block);
    EXPECT_EQ(got.file_type, static_cast<uint8_t>(block + 1));
    EXPECT_EQ(got.extent.length, block / 2);
  }
  for (uint32_t missing : {0u, 5u, 498u, 501u, 901u}) {
    udf_file_entry_t got{};
    EXPECT_FALSE(UDFCacheLookup(disc.get(), FileEntryCache, missing, &got)) << missing;
  }
}

TEST(UdfCache, ADirectoryReadThatDeliveredNothingIsRemembered) {
  Built b(small_image());
  b.image.resize(size_t{b.img.dir_block("/VIDEO_TS")} * 2048);
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  uint32_t size;
  EXPECT_EQ(UDFFindFile(disc.get(), kTarget, &size), 0u);
  s.reset_counts();
  EXPECT_EQ(UDFFindFile(disc.get(), "/VIDEO_TS/VIDEO_TS.IFO", &size), 0u);
  EXPECT_EQ(s.reads, 0u);
  EXPECT_EQ(s.seeks, 0u);
}

// A disc searched to the end of its volume descriptor sequences or of its
// partition without a root directory is not searched again: a hostile
// sequence or partition length makes each search as long as the image,
// and a player asks for dozens of files. Cache level 0 searches each time.
TEST(UdfCache, ADiscWithoutARootIsSearchedOnce) {
  const struct {
    const char *label;
    void (*patch)(UdfImage &);
    bool sized = false; // a stream told its size, failing seeks past its end
  } cases[] = {
      {"no partition 0 in either sequence",
       [](UdfImage &i) { i.main.partition_number = i.reserve.partition_number = 1; }},
      // The anchor (block 256) names a reserve sequence at block 2^24.
      {"no partition 0, the reserve sequence past the end of a sized stream",
       [](UdfImage &i) { i.main.partition_number = i.reserve.partition_number = 1; }, true},
      {"sequences of 2^32 - 1 bytes without partition 0",
       [](UdfImage &i) {
         i.main.partition_number = i.reserve.partition_number = 1;
         i.main.length = i.reserve.length = 0xFFFFFFFF;
       }},
      {"no file set descriptor before the terminator", [](UdfImage &i) { i.fsd_tag = 0; }},
      {"no file set descriptor up to the image's end",
       [](UdfImage &i) {
         i.fsd_tag = 0;
         i.fsd_terminator = false;
         i.partition_length = 0xFFFFFFFF;
       }},
      {"root ICB in partition reference 1", [](UdfImage &i) { i.node("/").icb_partition = 1; }},
  };
  for (const auto &c : cases) {
    UdfImage img = small_image();
    c.patch(img);
    Built b(std::move(img));
    if (c.sized)
      UdfImage::put_le32(b.image, 256 * 2048 + 28, 0x01000000);
    for (int level : {1, 0}) {
      SCOPED_TRACE(std::string(c.label) + ", cache level " + std::to_string(level));
      MemoryStream s(b.image);
      DiscPtr disc = open_stream(s, level);
      if (c.sized) {
        ASSERT_EQ(zurudovoru_set_stream_size(disc.get(), b.image.size()), 0);
      }
      uint32_t size;
      s.reset_counts();
      ASSERT_EQ(UDFFindFile(disc.get(), kTarget, &size), 0u);
      const uint64_t first = s.total_block_reads();
      EXPECT_GT(first, 0u);
      s.reset_counts();
      EXPECT_EQ(UDFFindFile(disc.get(), "/VIDEO_TS/VIDEO_TS.IFO", &size), 0u);
      EXPECT_EQ(s.total_block_reads(), level == 1 ? 0u : first);
      if (level == 1) {
        EXPECT_EQ(s.reads, 0u);
        EXPECT_EQ(s.seeks, 0u);
      }
    }
  }
}

// A search cut short by a read error is not remembered: the next lookup
// searches again and finds what a retried read delivers.
TEST(UdfCache, ASearchCutShortByAReadErrorIsNotRemembered) {
  Built b(small_image());
  const struct {
    const char *label;
    uint64_t block;
  } cases[] = {
      {"a volume descriptor", b.img.main_block},
      {"the file set descriptor", b.img.fsd_block()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    MemoryStream s(b.image);
    DiscPtr disc = open_stream(s);
    s.bad_blocks = {c.block, c.block + 16}; // the reserve sequence's copy too
    uint32_t size;
    EXPECT_EQ(UDFFindFile(disc.get(), kTarget, &size), 0u);
    s.bad_blocks.clear();
    EXPECT_EQ(UDFFindFile(disc.get(), kTarget, &size), b.img.file_block(kTarget));
  }
}

// A directory longer than 1 GiB (only a file entry without allocation
// descriptors can claim one) is refused before anything is allocated or
// read; a 32-bit length near 2^32 would otherwise size a 4 GiB buffer.
TEST(UdfCache, DirectoriesOverOneGibAreRefusedWithoutReading) {
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  uint32_t size;
  ASSERT_NE(UDFFindFile(disc.get(), kTarget, &size), 0u);
  zuru::udf_partition_t partition;
  ASSERT_TRUE(zuru::UDFCacheLookup(disc.get(), zuru::PartitionCache, 0, &partition));
  for (int level : {1, 0}) {
    DVDUDFCacheLevel(disc.get(), level);
    for (uint32_t length : {0x40000001u, 0xFFFFF800u, 0xFFFFFFFFu}) {
      zuru::udf_extent_t dir = {b.img.dir_block("/VIDEO_TS") - partition.start, length, 0, 0};
      zuru::udf_extent_t icb;
      s.reset_counts();
      zuru::testing::reset_counts();
      EXPECT_EQ(zuru::UDFSearchDirectory(disc.get(), dir, "VTS_01_1.VOB", partition, false, &icb),
                0);
      EXPECT_EQ(s.reads, 0u);
      EXPECT_EQ(zuru::testing::allocation_count(), 0u);
    }
  }
}

// Below that ceiling, a directory longer than the image holds from its
// first block on (here 8 MiB on a small image of known size) is refused
// before its copy is allocated; one the image holds is read.
TEST(UdfCache, DirectoriesLongerThanTheImageAreRefusedBeforeTheirCopy) {
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  ASSERT_EQ(zurudovoru_set_stream_size(disc.get(), b.image.size()), 0);
  uint32_t size;
  ASSERT_NE(UDFFindFile(disc.get(), kTarget, &size), 0u);
  zuru::udf_partition_t partition;
  ASSERT_TRUE(zuru::UDFCacheLookup(disc.get(), zuru::PartitionCache, 0, &partition));
  const uint32_t dir_block = b.img.dir_block("/VIDEO_TS");
  const uint64_t holds = b.image.size() - uint64_t{dir_block} * 2048;
  struct Case {
    uint64_t length;
    bool read;
  } cases[] = {{8u << 20, false}, {holds + 1, false}, {holds, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    // A block the cache has not seen: the directory one block on.
    zuru::udf_extent_t dir = {dir_block + 1 - partition.start,
                              static_cast<uint32_t>(c.length - 2048), 0, 0};
    zuru::udf_extent_t icb;
    s.reset_counts();
    zuru::testing::reset_largest_request();
    zuru::UDFSearchDirectory(disc.get(), dir, "NONE", partition, false, &icb);
    EXPECT_EQ(s.reads > 0, c.read);
    EXPECT_LE(zuru::testing::largest_request(), c.read ? 2 * b.image.size() : 4096);
  }
}

// Level 0 walks a directory of many blocks through its two-block window,
// descriptors straddling block boundaries; the whole-directory walk finds
// the same.
TEST(UdfCache, LongDirectoriesAtBothLevels) {
  UdfImage img;
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/VIDEO_TS/FILE_%03d.DAT", i);
    names.push_back(name);
    img.add_file(name, file_bytes(static_cast<uint8_t>(i), 2048));
  }
  // One long descriptor in the middle (at most 2048 bytes: the window holds
  // it wherever it starts).
  img.node(names[70]).l_iu = 2048 - 38 - 18;
  Built b(std::move(img));
  ASSERT_GT(b.img.data_length("/VIDEO_TS"), 4u * 2048);
  for (int level : {0, 1}) {
    MemoryStream s(b.image);
    DiscPtr disc = open_stream(s, level);
    for (const std::string &n : names) {
      uint32_t size = 0;
      EXPECT_EQ(UDFFindFile(disc.get(), n.c_str(), &size), b.img.file_block(n))
          << n << " level " << level;
      EXPECT_EQ(size, 2048u);
    }
    uint32_t size = 0;
    EXPECT_EQ(UDFFindFile(disc.get(), "/VIDEO_TS/FILE_150.DAT", &size), 0u);
  }
}

// At level 0 the remaining directory length shrinks by a block each time
// the window moves. A descriptor running past the directory's end stops
// the walk there: with the remaining length taken below zero it would go
// on through every block of the image.
TEST(UdfCache, LevelZeroWalkEndsAtTheDirectoryEnd) {
  UdfImage img = small_image();
  img.node("/VIDEO_TS/VIDEO_TS.IFO").l_iu = 2500; // the first entry after the parent
  Built b(std::move(img));
  // VIDEO_TS's length: into that descriptor's implementation use.
  UdfImage::put_le32(b.image, b.img.entry_offset("/VIDEO_TS") + 176, 100);
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s, 0);
  uint32_t size;
  const uint32_t dir = b.img.dir_block("/VIDEO_TS");
  s.reset_counts();
  zuru::udf_partition_t partition;
  ASSERT_TRUE(zuru::UDFLocatePartition(disc.get(), &partition));
  zuru::udf_extent_t extent = {dir - partition.start, 100, 0, 0}, icb;
  s.reset_counts();
  EXPECT_EQ(zuru::UDFSearchDirectory(disc.get(), extent, "VTS_01_0.BUP", partition, false, &icb),
            0);
  EXPECT_EQ(blocks_read(s), (std::vector<uint64_t>{dir, dir + 1}));
  EXPECT_EQ(UDFFindFile(disc.get(), "/VIDEO_TS/VTS_01_0.BUP", &size), 0u);
}

// ---- cache ownership ---------------------------------------------------

TEST(UdfCache, DirectoryCopiesAreReleasedExactlyOnce) {
  Built b(small_image());
  MemoryStream s(b.image);
  const int64_t before_disc = zuru::testing::live_allocations();
  DiscPtr disc = open_stream(s);
  const int64_t live = zuru::testing::live_allocations();
  auto entry = [](uint32_t block) {
    void *a = zuru::mem_alloc(3 * 2048);
    return zuru::udf_directory_entry_t{block, static_cast<uint8_t *>(a), a, 2048};
  };

  zuru::udf_directory_entry_t first = entry(500);
  ASSERT_TRUE(zuru::UDFCacheStore(disc.get(), zuru::DirectoryCache, 500, &first));
  const int64_t with_cache = zuru::testing::live_allocations(); // cache, table, copy
  // Overwriting releases the old copy.
  zuru::udf_directory_entry_t second = entry(500);
  ASSERT_TRUE(zuru::UDFCacheStore(disc.get(), zuru::DirectoryCache, 500, &second));
  EXPECT_EQ(zuru::testing::live_allocations(), with_cache);
  zuru::udf_directory_entry_t got;
  ASSERT_TRUE(zuru::UDFCacheLookup(disc.get(), zuru::DirectoryCache, 500, &got));
  EXPECT_EQ(got.allocation, second.allocation);

  // At level 0 nothing is taken: the caller keeps its copy.
  DVDUDFCacheLevel(disc.get(), 0);
  zuru::udf_directory_entry_t refused = entry(600);
  EXPECT_FALSE(zuru::UDFCacheStore(disc.get(), zuru::DirectoryCache, 600, &refused));
  EXPECT_FALSE(zuru::UDFCacheLookup(disc.get(), zuru::DirectoryCache, 500, &got));
  zuru::mem_free(refused.allocation);
  DVDUDFCacheLevel(disc.get(), 1);

  // A table that cannot grow is emptied, its copies released, and the new
  // copy stays the caller's.
  zuru::udf_directory_entry_t third = entry(700);
  zuru::testing::fail_allocation_at(1);
  EXPECT_FALSE(zuru::UDFCacheStore(disc.get(), zuru::DirectoryCache, 700, &third));
  zuru::testing::fail_allocation_at(0);
  EXPECT_FALSE(zuru::UDFCacheLookup(disc.get(), zuru::DirectoryCache, 500, &got));
  EXPECT_EQ(disc->device->udf_cache->directory_count, 0);
  zuru::mem_free(third.allocation);
  EXPECT_EQ(zuru::testing::live_allocations(), live + 1); // the cache record itself

  // Closing the disc releases the rest, the copy of block 500 included.
  zuru::udf_directory_entry_t fourth = entry(800);
  ASSERT_TRUE(zuru::UDFCacheStore(disc.get(), zuru::DirectoryCache, 800, &fourth));
  disc.reset();
  EXPECT_EQ(zuru::testing::live_allocations(), before_disc);
}

// Every allocation of a lookup (the cache, its tables, the work blocks,
// the directory copies) failing in turn: no leak, no wrong answer.
TEST(UdfCache, AllocationFailuresDuringALookup) {
  Built b(small_image());
  MemoryStream s(b.image);
  const uint32_t want = b.img.file_block(kTarget);
  uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
    DiscPtr disc = open_stream(s);
    if (disc == nullptr)
      return;
    for (int round = 0; round < 2; ++round) {
      uint32_t size = 0;
      uint32_t got = UDFFindFile(disc.get(), kTarget, &size);
      EXPECT_TRUE(got == 0 || (got == want && size == 8 * 2048)) << got;
    }
    char volid[32];
    int n = UDFGetVolumeIdentifier(disc.get(), volid, sizeof volid);
    EXPECT_TRUE(n == 0 || n == 10);
  });
  EXPECT_GT(made, 10u);
}

// ---- block reads ---------------------------------------------------------

TEST(UdfReadBlocks, RepeatsShortReadsAndStopsAtNothing) {
  Built b(small_image());
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  zuru::AlignedBlocks buf;
  ASSERT_TRUE(buf.allocate(4));
  const uint32_t last = static_cast<uint32_t>(b.img.blocks() - 1);
  EXPECT_EQ(zuru::UDFReadBlocks(disc.get(), last - 3, 4, buf.data()), 4);
  EXPECT_EQ(std::memcmp(buf.data(), &b.image[size_t{last - 3} * 2048], 4 * 2048), 0);
  EXPECT_EQ(zuru::UDFReadBlocks(disc.get(), last - 1, 4, buf.data()), 0); // 2 then nothing
  EXPECT_EQ(zuru::UDFReadBlocks(disc.get(), last + 1, 1, buf.data()), 0);
  // A block read once comes from the disc's cache from then on, even when
  // the medium has since gone bad; with the cache off the failure shows.
  s.bad_blocks = {last};
  EXPECT_EQ(zuru::UDFReadBlocks(disc.get(), last, 1, buf.data()), 1);
  DVDUDFCacheLevel(disc.get(), 0);
  EXPECT_LT(zuru::UDFReadBlocks(disc.get(), last, 1, buf.data()), 0);
  EXPECT_LT(zuru::UDFReadBlocks(disc.get(), 0xFFFFFFFFu, 2, buf.data()), 0);
}

// ---- names ---------------------------------------------------------------

TEST(UdfDecodeDString, Forms) {
  const struct {
    std::vector<uint8_t> in;
    size_t out_size;
    const char *text;
    int result;
  } cases[] = {
      {{8, 'M', 'O', 'V', 'I', 'E'}, 32, "MOVIE", 1},
      {{8, 'M', 'O', 'V', 'I', 'E'}, 3, "MO", 1},
      {{8, 'M', 'O', 'V', 'I', 'E'}, 1, "", 1},
      {{16, 0, 'A', 0, 'B'}, 32, "AB", 1},
      {{16, 0, 'A', 0, 'B', 0}, 32, "AB", 1}, // odd trailing byte ignored
      {{16, 0, 'A', 0}, 32, "A", 1},
      {{16, 0x30, 'A', 0, 'B'}, 32, "AB", 0}, // above 255: low bytes, failure
      {{16, 0, 'A', 0x01, 'B'}, 2, "A", 0},   // cut before the wide character: still failure
      {{8}, 32, "", 1},
      {{}, 32, "", 1},
      {{9, 'A', 'B'}, 32, "", 1},
      {{0, 'A', 'B'}, 32, "", 1},
  };
  for (const auto &c : cases) {
    char out[40];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(zuru::UDFDecodeDString(c.in.data(), c.in.size(), out, c.out_size), c.result)
        << c.text;
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(out[c.out_size], 'x') << "wrote past " << c.out_size;
  }
  // Length 0 reads nothing (not even the compression identifier).
  char out[4] = "xyz";
  EXPECT_EQ(zuru::UDFDecodeDString(nullptr, 0, out, sizeof out), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(zuru::UDFDecodeDString(reinterpret_cast<const uint8_t *>("\x08x"), 2, out, 0), 1);
  EXPECT_EQ(zuru::UDFDecodeDString(reinterpret_cast<const uint8_t *>("\x10\x01x"), 3, nullptr, 0),
            0);
}

// ---- volume names --------------------------------------------------------

TEST(UdfVolumeNames, IdentifierAndSetIdentifier) {
  UdfImage img = small_image();
  img.volume_id = "MOVIE";
  img.volume_set_id = "0123456789ABCDEF";
  Built b(std::move(img));
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);

  char big[32], small[3];
  std::memset(big, 'x', sizeof big);
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), big, sizeof big), 6);
  EXPECT_STREQ(big, "MOVIE");
  EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), small, sizeof small), 6);
  EXPECT_EQ(std::string(small, 3), std::string("MO\0", 3));
  EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), big, 0), 6); // nothing written
  EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), nullptr, 32), 6);

  uint8_t set[200];
  std::memset(set, 0xEE, sizeof set);
  EXPECT_EQ(UDFGetVolumeSetIdentifier(disc.get(), set, sizeof set), 128);
  EXPECT_EQ(set[0], 8);
  EXPECT_EQ(std::memcmp(set + 1, "0123456789ABCDEF", 16), 0);
  EXPECT_EQ(set[127], 17); // the d-string's length byte
  EXPECT_EQ(set[128], 0xEE);
  std::memset(set, 0xEE, sizeof set);
  EXPECT_EQ(UDFGetVolumeSetIdentifier(disc.get(), set, 10), 128);
  EXPECT_EQ(set[10], 0xEE);

  // Read once, then from the cache.
  s.reset_counts();
  EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), big, sizeof big), 6);
  EXPECT_EQ(s.reads, 0u);
}

TEST(UdfVolumeNames, DescriptorVariations) {
  const std::vector<Vd> no_primary = {Vd::partition, Vd::logical_volume, Vd::terminator};
  const struct {
    const char *label;
    std::function<void(UdfImage &)> knob;
    std::function<void(std::vector<uint8_t> &, const UdfImage &)> patch;
    int want;
    const char *text;
    int want_set = 128;
  } cases[] = {
      {"good", nullptr, nullptr, 10, "ZURU_TEST"},
      {"main sequence without primary descriptor",
       [&](UdfImage &i) { i.main.descriptors = no_primary; }, nullptr, 10, "ZURU_TEST"},
      {"primary descriptor after the main terminator, none in reserve",
       [&](UdfImage &i) {
         i.main.descriptors = {Vd::partition, Vd::terminator, Vd::primary};
         i.reserve.descriptors = no_primary;
       },
       nullptr, 0, "", 0},
      {"no primary descriptor",
       [&](UdfImage &i) { i.main.descriptors = i.reserve.descriptors = no_primary; }, nullptr, 0,
       "", 0},
      {"no anchor", [](UdfImage &i) { i.anchor = false; }, nullptr, 0, "", 0},
      {"16-bit identifier", [](UdfImage &i) { i.volume_id_form = 16; }, nullptr, 19, "ZURU_TEST"},
      {"length byte 0", nullptr,
       [](std::vector<uint8_t> &image, const UdfImage &i) {
         UdfImage::put_u8(image, size_t{i.pvd_block()} * 2048 + 55, 0);
       },
       0, ""},
      // The length byte is disc data: 255 is taken as 31, the most the
      // 32-byte field holds besides the length byte itself.
      {"length byte 255", nullptr,
       [](std::vector<uint8_t> &image, const UdfImage &i) {
         UdfImage::put_u8(image, size_t{i.pvd_block()} * 2048 + 55, 255);
       },
       31, "ZURU_TEST"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    UdfImage img = small_image();
    if (c.knob)
      c.knob(img);
    std::vector<uint8_t> image = img.build();
    if (c.patch)
      c.patch(image, img);
    for (int level : {1, 0}) {
      MemoryStream s(image);
      DiscPtr disc = open_stream(s, level);
      char out[64];
      std::memset(out, 'x', sizeof out);
      EXPECT_EQ(UDFGetVolumeIdentifier(disc.get(), out, 32), c.want);
      if (c.want != 0) {
        EXPECT_STREQ(out, c.text);
      }
      EXPECT_EQ(out[32], 'x');
      uint8_t set[128];
      EXPECT_EQ(UDFGetVolumeSetIdentifier(disc.get(), set, sizeof set), c.want_set);
    }
  }
}

// The volume identifier is a 32-byte d-string whose last byte counts the
// bytes used: at most 31, the count itself being the 32nd. A count of 32
// or more is damaged and read as 31, so the count byte never becomes a
// character of the name.
TEST(UdfVolumeIds, IdentifierLengthByteIsCutToThirtyOne) {
  struct Case {
    uint8_t length_byte;
    int want;
  } cases[] = {{31, 31}, {32, 31}, {255, 31}, {5, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length_byte);
    zuru_test::UdfImage img = small_image();
    img.volume_id = std::string(30, 'V');
    std::vector<uint8_t> image = img.build();
    const size_t at = size_t{img.pvd_block()} * 2048 + 24; // the primary descriptor's d-string
    image[at + 31] = c.length_byte;
    zuru_test::MemoryStream s(image);
    DiscPtr disc = open_stream(s);
    ASSERT_NE(disc, nullptr);
    char id[64];
    std::memset(id, 'X', sizeof id);
    ASSERT_EQ(UDFGetVolumeIdentifier(disc.get(), id, sizeof id), c.want);
    EXPECT_EQ(std::string(id), std::string(static_cast<size_t>(c.want) - 1, 'V'));
  }
}

// ---- names as UTF-8 -------------------------------------------------------

// A field of `width` bytes: `bytes` from its start, the length byte last.
std::vector<uint8_t> field(std::vector<uint8_t> bytes, size_t width, uint8_t used) {
  bytes.resize(width, 0);
  bytes[width - 1] = used;
  return bytes;
}

TEST(UdfDstringUtf8, Forms) {
  const struct {
    const char *label;
    std::vector<uint8_t> in;
    std::string text;
  } cases[] = {
      {"8-bit, Latin-1 letters", field({8, 'C', 0xE9, 'T'}, 16, 4), "C\xc3\xa9T"},
      {"16-bit above 0xFF", field({16, 0x03, 0xA9, 0, 'x', 0x20, 0xAC}, 16, 7),
       "\xce\xa9x\xe2\x82\xac"},
      {"16-bit surrogate pair", field({16, 0xD8, 0x3D, 0xDE, 0x00}, 16, 5), "\xf0\x9f\x98\x80"},
      {"16-bit half a pair", field({16, 0xD8, 0x3D, 0, 'a'}, 16, 5),
       "\xef\xbf\xbd"
       "a"},
      {"16-bit odd length", field({16, 0, 'A', 0, 'B', 0}, 16, 6), "AB"},
      {"trailing blanks and zeros", field({8, 'A', ' ', 0, ' '}, 16, 5), "A"},
      {"16-bit trailing blank", field({16, 0, 'A', 0, ' '}, 16, 5), "A"},
      {"zero inside stays", field({8, 'A', 0, 'B'}, 16, 4), std::string("A\0B", 3)},
      {"length byte 0", field({8, 'A', 'B'}, 16, 0), ""},
      {"length byte 1", field({8, 'A', 'B'}, 16, 1), ""},
      {"length byte past the field", field({8, 'A', 'B', 'C'}, 5, 200), "ABC"},
      {"bad compression id", field({'M', 'Y', ' ', 'S', 'E', 'T'}, 16, 0), "MY SET"},
      {"bad compression id, high bytes", field({0xFF, 0x9B, 'x'}, 8, ' '),
       "\xc3\xbf\xc2\x9b"
       "x"},
      {"one byte", {8}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const size_t n = zurudovoru_udf_dstring(nullptr, 0, c.in.data(), c.in.size());
    EXPECT_EQ(n, c.text.size());
    char out[64];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(zurudovoru_udf_dstring(out, sizeof out, c.in.data(), c.in.size()), n);
    EXPECT_EQ(std::string(out, n), c.text);
    EXPECT_EQ(out[n], '\0');
  }
  // Only whole characters reach a short buffer; the length stays the whole
  // text's. A null or empty field is no text.
  const std::vector<uint8_t> wide = field({16, 0, 'A', 0x20, 0xAC}, 8, 5);
  char out[8];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(zurudovoru_udf_dstring(out, 3, wide.data(), wide.size()), 4u);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(out[3], 'x');
  EXPECT_EQ(zurudovoru_udf_dstring(out, 4, wide.data(), wide.size()), 4u);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(zurudovoru_udf_dstring(out, 5, wide.data(), wide.size()), 4u);
  EXPECT_STREQ(out, "A\xe2\x82\xac");
  EXPECT_EQ(zurudovoru_udf_dstring(out, sizeof out, nullptr, 12), 0u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(zurudovoru_udf_dstring(out, sizeof out, wide.data(), 0), 0u);
}

TEST(UdfDstringUtf8, VolumeNamesOfTheDisc) {
  UdfImage img = small_image();
  img.volume_id = "MOVIE";
  std::vector<uint8_t> image = img.build();
  // The volume set identifier in 16-bit characters, one above 0xFF.
  const std::vector<uint8_t> set = field({16, 0, 'S', 0x04, 0x14, 0, '1'}, 128, 7);
  std::copy(set.begin(), set.end(), image.begin() + size_t{img.pvd_block()} * 2048 + 72);
  for (int level : {1, 0}) {
    SCOPED_TRACE(level);
    MemoryStream s(image);
    DiscPtr disc = open_stream(s, level);
    char out[32];
    EXPECT_EQ(zurudovoru_udf_volume_name(disc.get(), ZURUDOVORU_UDF_VOLUME_ID, out, sizeof out), 5);
    EXPECT_STREQ(out, "MOVIE");
    EXPECT_EQ(zurudovoru_udf_volume_name(disc.get(), ZURUDOVORU_UDF_VOLUME_SET_ID, out, sizeof out),
              4);
    EXPECT_STREQ(out, "S\xd0\x94"
                      "1");
    EXPECT_EQ(zurudovoru_udf_volume_name(disc.get(), 2, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
  }
  EXPECT_EQ(zurudovoru_udf_volume_name(nullptr, ZURUDOVORU_UDF_VOLUME_ID, nullptr, 0), -1);
  // No primary volume descriptor: no names.
  UdfImage none = small_image();
  none.main.descriptors = none.reserve.descriptors = {Vd::partition, Vd::terminator};
  Built b(std::move(none));
  MemoryStream s(b.image);
  DiscPtr disc = open_stream(s);
  char out[8] = "xyz";
  EXPECT_EQ(zurudovoru_udf_volume_name(disc.get(), ZURUDOVORU_UDF_VOLUME_SET_ID, out, sizeof out),
            -1);
  EXPECT_STREQ(out, "");
}

} // namespace
