// SPDX-License-Identifier: MIT
// Reading files: blocks across part files, seeks, byte reads, the 32-bit
// position limits, and the image-mode size and whole-file copy rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/alloc.hpp"
#include "file_test_util.hpp"
#include "files/file_internal.hpp"
#include "support/alloc_sweep.hpp"
#include "support/capture_log.hpp"
#include "support/disc_tree.hpp"
#include "support/memory_stream.hpp"

using namespace zuru_files_test;
using zuru_test::CaptureLog;
using zuru_test::DiscTree;
using zuru_test::MemoryStream;
using zuru_test::part_tag;
using zuru_test::pattern_blocks;

namespace {

constexpr int kWarn = DVD_LOGGER_LEVEL_WARN;
constexpr int kInfo = DVD_LOGGER_LEVEL_INFO;

// The expected bytes of blocks [first, first + n) of a title set made of
// parts of the given sizes (tags part_tag(1, k)).
std::vector<uint8_t> expected_blocks(const std::vector<int> &parts, int first, int n) {
  std::vector<uint8_t> out;
  int base = 0;
  for (size_t k = 0; k < parts.size() && n > 0; ++k) {
    int size = parts[k];
    if (first < base + size) {
      int from = first - base;
      int take = std::min(n, size - from);
      auto b = pattern_blocks(part_tag(1, static_cast<int>(k) + 1), static_cast<size_t>(from),
                              static_cast<size_t>(take));
      out.insert(out.end(), b.begin(), b.end());
      first += take;
      n -= take;
    }
    base += size;
  }
  return out;
}

struct TitleSet {
  explicit TitleSet(const std::vector<int> &parts) {
    tree.title_parts(1, parts);
    disc = open_disc(log, tree.root());
    file.reset(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  }
  DiscTree tree;
  CaptureLog log;
  DiscPtr disc;
  FilePtr file;
};

// ---- QuillonBlocks in path mode ------------------------------------------

struct BlocksCase {
  const char *label;
  std::vector<int> parts; // -1: missing part
  int offset, count;
  int result; // blocks read (the expected bytes are checked for them)
};

TEST(ReadBlocksPath, AcrossParts) {
  const BlocksCase cases[] = {
      {"inside part 1", {100, 50}, 10, 20, 20},
      {"part 1 exactly", {100, 50}, 0, 100, 100},
      {"from part 1 into part 2", {100, 50}, 0, 150, 150},
      {"from the middle of part 1 into part 2", {100, 50}, 95, 10, 10},
      {"inside part 2", {100, 50}, 120, 30, 30},
      {"part 2 missing: part 1's blocks", {100}, 0, 150, 100},
      {"past the last part", {100, 50}, 150, 1, 0},
      {"far past the last part", {100, 50}, INT32_MAX, 1, 0},
      {"past the end of part 2", {100, 50}, 140, 20, 10},
      // A read spans two parts at most: part 3 is not reached.
      {"over three parts", {10, 5, 20}, 5, 20, 10},
      {"nothing", {100, 50}, 3, 0, 0},
      {"from part 9 onwards", {1, 1, 1, 1, 1, 1, 1, 1, 4}, 9, 10, 3},
      {"from part 8 into part 9", {1, 1, 1, 1, 1, 1, 1, 2, 4}, 8, 4, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    TitleSet ts(c.parts);
    ASSERT_NE(ts.file, nullptr);
    std::vector<uint8_t> buf((static_cast<size_t>(c.count) + 1) * 2048, 0x11);
    ASSERT_EQ(QuillonBlocks(ts.file.get(), c.offset, c.count, buf.data()), c.result);
    auto want = expected_blocks(c.parts, c.offset, c.result);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.begin()));
    // Nothing is written past the blocks read.
    EXPECT_EQ(buf[static_cast<size_t>(c.result) * 2048], 0x11);
    EXPECT_TRUE(ts.log.lines.empty()) << ts.log.dump();
  }
}

TEST(ReadBlocksPath, InvalidArguments) {
  TitleSet ts({4});
  uint8_t buf[2048];
  EXPECT_EQ(QuillonBlocks(nullptr, 0, 1, buf), -1);
  EXPECT_EQ(QuillonBlocks(ts.file.get(), 0, 1, nullptr), -1);
  EXPECT_EQ(QuillonBlocks(ts.file.get(), -1, 1, buf), -1);
  EXPECT_EQ(QuillonBlocks(ts.file.get(), 0, -1, buf), -1);
  EXPECT_EQ(QuillonBlocks(ts.file.get(), 3, INT32_MIN, buf), -1);
  EXPECT_EQ(DVDFileSize(nullptr), -1);
  EXPECT_EQ(DVDFileSize(ts.file.get()), 4); // blocks, not bytes
}

// Part 1 shrinks after the open: the read into part 2 must not report
// part 2's blocks as if the missing ones of part 1 had been read.
TEST(ReadBlocksPath, ShortFirstPartReturnsWhatItGot) {
  TitleSet ts({10, 10});
  ASSERT_EQ(::truncate(ts.tree.dir.at("VIDEO_TS/VTS_01_1.VOB").c_str(), 6 * 2048), 0);
  std::vector<uint8_t> buf(15 * 2048);
  EXPECT_EQ(QuillonBlocks(ts.file.get(), 4, 10, buf.data()), 2);
  auto want = expected_blocks({10, 10}, 4, 2);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.begin()));
}

// A read spanning two parts whose second part fails: an error there is
// the read's result, a short second part adds what it gave.
TEST(ReadBlocksPath, SecondPartFailingOrShort) {
  std::vector<uint8_t> buf(8 * 2048);
  {
    TitleSet ts({4, 4});
    ASSERT_EQ(::truncate(ts.tree.dir.at("VIDEO_TS/VTS_01_2.VOB").c_str(), 1 * 2048), 0);
    EXPECT_EQ(QuillonBlocks(ts.file.get(), 2, 4, buf.data()), 3);
    auto want = expected_blocks({4, 1}, 2, 3);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.begin()));
  }
  {
    TitleSet ts({4, 4});
    MemoryStream failing(pattern_blocks(part_tag(1, 2), 0, 4));
    failing.bad_blocks = {0};
    dvd_file_t *file = ts.file.get();
    zuru::dvdinput_close(file->part_inputs[1]);
    file->part_inputs[1] =
        zuru::dvdinput_open(failing.priv(), failing.log_cb(), nullptr, failing.cb());
    ASSERT_NE(file->part_inputs[1], nullptr);
    EXPECT_EQ(QuillonBlocks(file, 2, 4, buf.data()), -1);
    EXPECT_EQ(QuillonBlocks(file, 0, 4, buf.data()), 4); // the first part alone still reads
  }
}

// Seeks that land elsewhere inside the parts. Inputs over streams give
// seeks that fail.
int fail_seek(void *, uint64_t) { return -1; }
int no_read(void *, void *, int) { return -1; }

TEST(ReadBlocksPath, SeekFailuresInParts) {
  MemoryStream part1(pattern_blocks(part_tag(1, 1), 0, 2)); // 2 blocks behind 10 claimed
  dvd_stream_cb broken{fail_seek, no_read};
  CaptureLog log;
  dvd_disc_t disc{};
  dvd_device_t dev{};
  disc.device = &dev;
  disc.log_private = log.priv();
  disc.logger = *log.cb();

  auto *file = zuru::alloc_zeroed<dvd_file_t>();
  file->disc = &disc;
  file->part_inputs[0] = zuru::dvdinput_open(part1.priv(), part1.log_cb(), nullptr, part1.cb());
  file->part_inputs[1] = zuru::dvdinput_open(&broken, part1.log_cb(), nullptr, &broken);
  ASSERT_NE(file->part_inputs[0], nullptr);
  ASSERT_NE(file->part_inputs[1], nullptr);
  file->part_blocks[0] = 10;
  file->part_blocks[1] = 5;
  file->size_blocks = 15;
  FilePtr owned(file);

  uint8_t buf[4 * 2048];
  // Block 5 lies past the stream's end: its seek fails.
  EXPECT_EQ(QuillonBlocks(file, 5, 1, buf), -1);
  EXPECT_TRUE(log.has("Can't seek to block 5", kWarn)) << log.dump();
  // Into part 2, whose seek always fails: within it ...
  log.clear();
  EXPECT_EQ(QuillonBlocks(file, 12, 1, buf), -1);
  EXPECT_TRUE(log.has("Can't seek to block 2", kWarn)) << log.dump();
  // ... and when crossing into it after part 1's rest was read.
  log.clear();
  file->part_blocks[0] = 2;
  EXPECT_EQ(QuillonBlocks(file, 1, 2, buf), -1);
  EXPECT_TRUE(log.has("Can't seek to block 0", kWarn)) << log.dump();
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].format, "Can't seek to block %d");
}

// ---- Seeks and byte reads in path mode -----------------------------------

TEST(SeekPath, Limits) {
  TitleSet ts({3});
  dvd_file_t *f = ts.file.get();
  EXPECT_EQ(DVDFileSeek(f, 3 * 2048), 3 * 2048); // the end is a valid position
  EXPECT_EQ(DVDFileSeek(f, 3 * 2048 + 1), -1);
  EXPECT_EQ(f->position, 3 * 2048);
  EXPECT_EQ(DVDFileSeek(f, -1), -1);
  EXPECT_EQ(DVDFileSeek(nullptr, 0), -1);
  EXPECT_EQ(DVDFileSeek(f, 0), 0);

  EXPECT_EQ(DVDFileSeekForce(f, 0, -1), -1); // offset 0 is refused here
  EXPECT_EQ(DVDFileSeekForce(f, -5, -1), -1);
  EXPECT_EQ(DVDFileSeekForce(nullptr, 10, -1), -1);
  EXPECT_EQ(DVDFileSeek(f, 100), 100);
  EXPECT_EQ(DVDFileSeekForce(f, 0, -1), -1);
  EXPECT_EQ(f->position, 100);
  // Path mode never grows the size.
  EXPECT_EQ(DVDFileSeekForce(f, 5000, 10), 5000);
  EXPECT_EQ(DVDFileSeekForce(f, 3 * 2048 + 1, 10), -1);
  EXPECT_EQ(DVDFileSize(f), 3);
  EXPECT_EQ(f->position, 5000);
  EXPECT_TRUE(ts.log.lines.empty()) << ts.log.dump();
}

TEST(BytesPath, ReadsAndAdvances) {
  TitleSet ts({2, 2});
  dvd_file_t *f = ts.file.get();
  auto all = expected_blocks({2, 2}, 0, 4);

  // 10 bytes at 2045 take blocks 0 and 1.
  ASSERT_EQ(DVDFileSeek(f, 2045), 2045);
  uint8_t buf[8192];
  ASSERT_EQ(QuillonBytes(f, buf, 10), 10);
  EXPECT_EQ(0, std::memcmp(buf, all.data() + 2045, 10));
  EXPECT_EQ(f->position, 2055);
  // Across the part boundary, then up to the end exactly.
  ASSERT_EQ(DVDFileSeek(f, 4000), 4000);
  ASSERT_EQ(QuillonBytes(f, buf, 4192), 4192);
  EXPECT_EQ(0, std::memcmp(buf, all.data() + 4000, 4192));
  EXPECT_EQ(f->position, 8192);
  // Nothing more: a failed read keeps the position.
  EXPECT_EQ(QuillonBytes(f, buf, 1), 0);
  EXPECT_EQ(f->position, 8192);
  ASSERT_EQ(DVDFileSeek(f, 8000), 8000);
  EXPECT_EQ(QuillonBytes(f, buf, 193), 0);
  EXPECT_EQ(f->position, 8000);

  EXPECT_EQ(QuillonBytes(f, nullptr, 1), -1);
  EXPECT_EQ(QuillonBytes(f, buf, -1), -1);
  EXPECT_EQ(QuillonBytes(nullptr, buf, 1), -1);
  EXPECT_EQ(QuillonBytes(f, buf, 0), 0);
  EXPECT_EQ(f->position, 8000);
  EXPECT_TRUE(ts.log.lines.empty()) << ts.log.dump();
}

// A read whose end would pass the 32-bit position fails without reading
// and keeps the position, whatever the count.
TEST(BytesPath, EndPastThe32BitPositionFails) {
  TitleSet ts({2});
  dvd_file_t *f = ts.file.get();
  uint8_t buf[64];
  f->position = INT32_MAX - 5; // as if the file were that large
  EXPECT_EQ(QuillonBytes(f, buf, 10), 0);
  EXPECT_EQ(f->position, INT32_MAX - 5);
  f->position = 10;
  for (int64_t count : {int64_t{1} << 32, (int64_t{1} << 32) + 10, int64_t{INT64_MAX}}) {
    EXPECT_EQ(QuillonBytes(f, buf, count), 0) << count;
    EXPECT_EQ(f->position, 10);
  }
}

TEST(BytesPath, AllocationFailure) {
  TitleSet ts({2});
  uint8_t buf[16];
  ASSERT_EQ(DVDFileSeek(ts.file.get(), 7), 7);
  zuru::testing::fail_allocation_at(1);
  EXPECT_EQ(QuillonBytes(ts.file.get(), buf, 16), 0);
  zuru::testing::fail_allocation_at(0);
  zuru::testing::reset_counts();
  EXPECT_EQ(ts.file->position, 7);
  EXPECT_TRUE(ts.log.has("Can't allocate memory for file read", DVD_LOGGER_LEVEL_ERROR));
  EXPECT_EQ(QuillonBytes(ts.file.get(), buf, 16), 16);
  EXPECT_EQ(ts.file->position, 23);
}

// A title set of 3 GiB (sparse parts of 1 GiB): its size in bytes does not
// fit 32 bits, yet every 32-bit position up to 2^31 - 1 is inside it.
TEST(SeekPath, TitleSetLargerThan2GiB) {
  DiscTree t;
  const off_t gib = off_t{1} << 30;
  for (int k = 1; k <= 3; ++k) {
    std::string p = t.add(t.part_name(1, k), {});
    ASSERT_EQ(::truncate(p.c_str(), gib), 0);
  }
  CaptureLog log;
  DiscPtr disc = open_disc(log, t.root());
  FilePtr f(DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DVDFileSize(f.get()), 3 * (1 << 19));
  EXPECT_EQ(DVDFileSeek(f.get(), INT32_MAX), INT32_MAX);
  EXPECT_EQ(DVDFileSeekForce(f.get(), INT32_MAX - 100, -1), INT32_MAX - 100);
  uint8_t buf[200];
  EXPECT_EQ(QuillonBytes(f.get(), buf, 100), 100);
  EXPECT_EQ(f->position, INT32_MAX);
  EXPECT_EQ(QuillonBytes(f.get(), buf, 1), 0);
  // Blocks past 2 GiB are reached by block offset.
  std::vector<uint8_t> blocks(2 * 2048, 0x11);
  EXPECT_EQ(QuillonBlocks(f.get(), 2 * (1 << 19) - 1, 2, blocks.data()), 2);
  EXPECT_EQ(blocks[0], 0);
}

// ---- Image mode: sizes and the whole-file copy ---------------------------
//
// A stream disc with a file record made by hand, as the image-mode open
// makes it: these rules belong to the reads, whatever found the file.

struct ImageFile {
  explicit ImageFile(uint32_t start, int32_t blocks, bool cached)
      : stream(pattern_blocks(77, 0, 64)) {
    disc.reset(DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
    auto *f = zuru::alloc_zeroed<dvd_file_t>();
    f->disc = disc.get();
    f->start_block = start;
    f->size_blocks = blocks;
    if (cached) {
      f->cache = static_cast<uint8_t *>(zuru::mem_alloc(static_cast<size_t>(blocks) * 2048));
      std::memcpy(f->cache, stream.image.data() + start * 2048, static_cast<size_t>(blocks) * 2048);
    }
    file.reset(f);
  }
  const uint8_t *image_at(size_t byte) const { return stream.image.data() + byte; }
  MemoryStream stream;
  DiscPtr disc;
  FilePtr file;
};

TEST(SeekImage, ForceGrowsTheSizeAndDropsTheCopy) {
  ImageFile im(4, 2, true);
  dvd_file_t *f = im.file.get();
  EXPECT_EQ(DVDFileSeekForce(f, 4096, -1), 4096); // within the size: nothing changes
  EXPECT_NE(f->cache, nullptr);
  EXPECT_TRUE(im.stream.log.lines.empty());

  EXPECT_EQ(DVDFileSeekForce(f, 5000, -1), 5000);
  EXPECT_EQ(DVDFileSize(f), 3);
  EXPECT_EQ(f->cache, nullptr);
  EXPECT_TRUE(im.stream.log.has("Ignored size of file indicated in UDF.", kInfo));
  EXPECT_EQ(DVDFileSeekForce(f, 5000, 10), 5000);
  EXPECT_EQ(DVDFileSize(f), 10);
  EXPECT_EQ(im.stream.log.lines.size(), 2u);
  // A forced size too small for the offset still raises the size, then the
  // seek fails and the position stays.
  EXPECT_EQ(DVDFileSeekForce(f, 13 * 2048, 12), -1);
  EXPECT_EQ(DVDFileSize(f), 12);
  EXPECT_EQ(f->position, 5000);
  EXPECT_EQ(DVDFileSeekForce(f, 0, 50), -1);
  EXPECT_EQ(DVDFileSize(f), 12);
}

// Bytes the medium cannot hold from the file's start are refused before
// the work buffer is sized by them: on an image of known size (a stream
// that gave it) and on a folder's file. Within the medium, reads past an
// image file's recorded size still work.
TEST(BytesImage, PastWhatTheMediumHoldsFailsBeforeAllocating) {
  constexpr int64_t kClaim = 8 << 20;
  std::vector<uint8_t> buf(static_cast<size_t>(kClaim));
  {
    ImageFile im(4, 2, false); // a 64-block image
    ASSERT_EQ(zurudovoru_set_stream_size(im.disc.get(), 64 * 2048), 0);
    dvd_file_t *f = im.file.get();
    zuru::testing::reset_largest_request();
    EXPECT_EQ(QuillonBytes(f, buf.data(), kClaim), 0);
    EXPECT_LT(zuru::testing::largest_request(), size_t{1} << 20);
    EXPECT_EQ(f->position, 0);
    EXPECT_EQ(QuillonBytes(f, buf.data(), 60 * 2048), 60 * 2048); // up to the image's end
    EXPECT_EQ(QuillonBytes(f, buf.data(), 1), 0);
  }
  {
    TitleSet ts({4});
    zuru::testing::reset_largest_request();
    EXPECT_EQ(QuillonBytes(ts.file.get(), buf.data(), kClaim), 0);
    EXPECT_LT(zuru::testing::largest_request(), size_t{1} << 20);
  }
}

TEST(BytesImage, FromTheWholeFileCopy) {
  ImageFile im(4, 3, true);
  dvd_file_t *f = im.file.get();
  im.stream.reset_counts();
  uint8_t buf[4096];
  ASSERT_EQ(DVDFileSeek(f, 2045), 2045);
  ASSERT_EQ(QuillonBytes(f, buf, 10), 10);
  EXPECT_EQ(0, std::memcmp(buf, im.image_at(4 * 2048 + 2045), 10));
  EXPECT_EQ(f->position, 2055);
  ASSERT_EQ(QuillonBytes(f, buf, 3 * 2048 - 2055), 3 * 2048 - 2055);
  EXPECT_EQ(im.stream.reads, 0u); // all from memory
  // Past the end of a copied file: nothing, position kept, copy kept.
  ASSERT_EQ(DVDFileSeek(f, 6000), 6000);
  EXPECT_EQ(QuillonBytes(f, buf, 200), 0);
  EXPECT_EQ(f->position, 6000);
  EXPECT_NE(f->cache, nullptr);
  EXPECT_EQ(DVDFileSize(f), 3);
  EXPECT_TRUE(im.stream.log.lines.empty());
}

TEST(BytesImage, WithoutCopyReadsPastTheRecordedSize) {
  ImageFile im(4, 1, false);
  dvd_file_t *f = im.file.get();
  uint8_t buf[4096];
  ASSERT_EQ(DVDFileSeek(f, 2000), 2000);
  ASSERT_EQ(QuillonBytes(f, buf, 100), 100);
  EXPECT_EQ(0, std::memcmp(buf, im.image_at(4 * 2048 + 2000), 100));
  EXPECT_EQ(f->position, 2100);
  EXPECT_EQ(DVDFileSize(f), 2);
  EXPECT_TRUE(im.stream.log.has("Ignored size of file indicated in UDF.", kInfo));
  // A failing block: 0 (or the negative result), position kept.
  im.stream.bad_blocks.insert(5);
  EXPECT_LE(QuillonBytes(f, buf, 10), 0);
  EXPECT_EQ(f->position, 2100);
}

TEST(BlocksImage, ReadsFromTheFirstBlockIgnoringTheSize) {
  ImageFile im(4, 2, true);
  dvd_file_t *f = im.file.get();
  std::vector<uint8_t> buf(6 * 2048);
  EXPECT_EQ(QuillonBlocks(f, 1, 5, buf.data()), 5); // past size_blocks, from the image
  EXPECT_EQ(0, std::memcmp(buf.data(), im.image_at(5 * 2048), 5 * 2048));
  EXPECT_EQ(QuillonBlocks(f, 0, 0, buf.data()), 0);
  EXPECT_EQ(QuillonBlocks(f, 0, -2, buf.data()), -1);
  // Past the image's end: the device read comes up short.
  EXPECT_EQ(QuillonBlocks(f, 58, 4, buf.data()), 2);
}

// A first block near 2^32 plus an offset must not wrap onto block 0.
TEST(BlocksImage, BlockNumberDoesNotWrap) {
  ImageFile im(0xFFFFFFF0u, 1, false);
  im.stream.reset_counts();
  uint8_t buf[2048];
  EXPECT_LT(QuillonBlocks(im.file.get(), 0x20, 1, buf), 1);
  EXPECT_EQ(im.stream.total_block_reads(), 0u);
  im.file->position = 0x20 * 2048;
  EXPECT_LE(QuillonBytes(im.file.get(), buf, 16), 0);
  EXPECT_EQ(im.stream.total_block_reads(), 0u);
}

TEST(BytesImage, AllocationSweep) {
  ImageFile im(4, 3, false);
  uint8_t buf[5000];
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    im.file->position = 100;
    int64_t got = QuillonBytes(im.file.get(), buf, 5000);
    if (got == 5000)
      EXPECT_EQ(0, std::memcmp(buf, im.image_at(4 * 2048 + 100), 5000));
    else
      EXPECT_EQ(got, 0);
  });
}

} // namespace
