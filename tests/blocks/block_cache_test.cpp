// SPDX-License-Identifier: MIT
// The per-disc metadata block cache: its runs, its bound, and that a disc's
// structures are read from the medium once per handle, an information file
// at a time, while video objects always come from the medium.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "base/alloc.hpp"
#include "blocks/block_cache.hpp"
#include "support/capture_log.hpp"
#include "support/disc_tree.hpp"
#include "support/ifo_builder.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/zurudovoru.h"

namespace {

using zuru_test::MemoryStream;

struct DiscCloser {
  void operator()(dvd_disc_t *d) const { DVDClose(d); }
};
using DiscPtr = std::unique_ptr<dvd_disc_t, DiscCloser>;

DiscPtr open_stream(MemoryStream &s) {
  return DiscPtr(DVDOpenStream2(s.priv(), s.log_cb(), s.cb()));
}

std::vector<uint8_t> blocks_of(uint8_t tag, int n) {
  std::vector<uint8_t> v(static_cast<size_t>(n) * 2048);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<uint8_t>(tag + i / 2048);
  return v;
}

// ---- Runs ----------------------------------------------------------------

TEST(BlockCache, RunsAreFoundAcrossTouchingRunsAndOnlyGapsAreAdded) {
  MemoryStream s(std::vector<uint8_t>(300 * 2048, 0));
  DiscPtr disc = open_stream(s);
  ASSERT_NE(disc, nullptr);
  std::vector<uint8_t> out(8 * 2048);
  zuru::block_cache_store(disc.get(), 10, 4, blocks_of(10, 4).data()); // 10..13
  ASSERT_TRUE(zuru::block_cache_lookup(disc.get(), 11, 2, out.data()));
  EXPECT_EQ(out[0], 11);
  EXPECT_EQ(out[2048], 12);
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 12, 4, out.data())); // runs past 13
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 9, 1, out.data()));
  // Another source's blocks of the same numbers are other blocks.
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), zuru::block_key(1, 10), 1, out.data()));

  // 8..17 offered: 8..9 and 14..17 are new; the first gap is kept, and
  // blocks already held stay as they were.
  zuru::block_cache_store(disc.get(), 8, 10, blocks_of(108, 10).data());
  ASSERT_TRUE(zuru::block_cache_lookup(disc.get(), 8, 6, out.data()));
  EXPECT_EQ(out[0], 108);
  EXPECT_EQ(out[2 * 2048], 10) << "block 10 as first stored";
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 14, 1, out.data()));
  zuru::block_cache_store(disc.get(), 8, 10, blocks_of(108, 10).data());
  // A read across the three touching runs 8..9, 10..13, 14..17.
  ASSERT_TRUE(zuru::block_cache_lookup(disc.get(), 9, 8, out.data()));
  EXPECT_EQ(out[0], 109);
  EXPECT_EQ(out[4 * 2048], 13);
  EXPECT_EQ(out[5 * 2048], 114);

  // Off: neither consulted nor filled; on again: what was there is back.
  DVDUDFCacheLevel(disc.get(), 0);
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 13, 1, out.data()));
  zuru::block_cache_store(disc.get(), 40, 1, blocks_of(40, 1).data());
  DVDUDFCacheLevel(disc.get(), 1);
  EXPECT_TRUE(zuru::block_cache_lookup(disc.get(), 13, 1, out.data()));
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 40, 1, out.data()));

  EXPECT_GT(zuru::testing::kept_allocations(), 0);
  disc.reset();
  EXPECT_EQ(zuru::testing::kept_allocations(), 0);
}

TEST(BlockCache, HoldsAtMostItsBoundAndKeepsWhatCameFirst) {
  MemoryStream s(std::vector<uint8_t>(300 * 2048, 0));
  DiscPtr disc = open_stream(s);
  constexpr int kRun = 256; // 512 KiB
  const int runs = static_cast<int>(zuru::kBlockCacheBytes / (kRun * 2048));
  std::vector<uint8_t> data = blocks_of(1, kRun), out(2048);
  for (int i = 0; i + 1 < runs; ++i)
    zuru::block_cache_store(disc.get(), uint64_t(i) * 1000, kRun, data.data());
  // Room for half a run more: its first half is kept.
  zuru::block_cache_store(disc.get(), 90000, 2 * kRun, blocks_of(7, 2 * kRun).data());
  EXPECT_TRUE(zuru::block_cache_lookup(disc.get(), 90000 + kRun - 1, 1, out.data()));
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 90000 + kRun, 1, out.data()));
  // Full: nothing more is kept, and everything stored before stays.
  zuru::block_cache_store(disc.get(), 99000, 1, data.data());
  EXPECT_FALSE(zuru::block_cache_lookup(disc.get(), 99000, 1, out.data()));
  for (int i = 0; i + 1 < runs; ++i)
    EXPECT_TRUE(zuru::block_cache_lookup(disc.get(), uint64_t(i) * 1000, kRun, nullptr)) << i;
}

// ---- Reads of the medium ------------------------------------------------------

std::vector<uint8_t> sample_image() {
  std::ifstream in(zuru_test::sample_path("sample.iso"), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What a player or an inspector does on opening a disc.
void look_at(dvd_disc_t *disc) {
  for (int title : {0, 1, 0, 1})
    ifoClose(ifoOpen(disc, title));
  unsigned char id[16];
  EXPECT_EQ(DVDDiscID(disc, id), 0);
  char volid[33];
  unsigned char volset[128];
  EXPECT_EQ(DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset), 0);
  EXPECT_EQ(DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset), 0);
}

// Each information file, its backup, the identifier and the volume names:
// every block once, and nothing more at all the second time round.
void look_at_all(dvd_disc_t *disc) {
  look_at(disc);
  for (int title : {0, 1})
    DVDCloseFile(DVDOpenFile(disc, title, DVD_DOMAIN_INFO_BACKUP));
}

TEST(BlockCache, EachBlockOfTheSampleIsReadOnceAndThenNeverAgain) {
  MemoryStream s(sample_image());
  DiscPtr disc = open_stream(s);
  look_at_all(disc.get());
  for (size_t b = 0; b < s.block_reads.size(); ++b)
    EXPECT_LE(s.block_reads[b], 1u) << "block " << b;
  s.reset_counts();
  look_at_all(disc.get());
  EXPECT_EQ(s.reads, 0u);
  EXPECT_EQ(s.seeks, 0u);
}

TEST(BlockCache, VideoObjectsAreAlwaysReadFromTheMedium) {
  MemoryStream s(sample_image());
  DiscPtr disc = open_stream(s);
  dvd_file_t *vob = DVDOpenFile(disc.get(), 1, DVD_DOMAIN_TITLE_VOBS);
  ASSERT_NE(vob, nullptr);
  std::vector<uint8_t> buf(4 * 2048);
  s.reset_counts();
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(QuillonBlocks(vob, 10, 4, buf.data()), 4);
  EXPECT_EQ(s.total_block_reads(), 8u);
  DVDCloseFile(vob);
}

// An information file of 136 KB gets no whole-file copy at open, so the
// readers' many small reads used to cost one request each; now its first
// read brings the whole file in one request.
TEST(BlockCache, ALargeInformationFileIsReadInOneRequest) {
  zuru_test::TitleSetTables t;
  t.vobu_admap->sectors.clear();
  for (uint32_t i = 0; i < 33600; ++i)
    t.vobu_admap->sectors.push_back(i * 20);
  const zuru_test::InfoPair pair(t.file());
  ASSERT_GT(pair.ifo.size(), 136000u);
  zuru_test::UdfImage img;
  zuru_test::add_info(img, 1, pair);
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", blocks_of(1, 4));
  MemoryStream s(img.build());
  DiscPtr disc = open_stream(s);
  dvd_file_stat_t st;
  ASSERT_EQ(DVDFileStat(disc.get(), 1, DVD_DOMAIN_INFO, &st), 0); // the lookups, warm
  s.reset_counts();
  ifo_info_t *ifo = ifoOpen(disc.get(), 1);
  ASSERT_NE(ifo, nullptr) << s.log.dump();
  EXPECT_NE(ifo->vts_vobu_admap, nullptr);
  const uint32_t first = img.file_block("/VIDEO_TS/VTS_01_0.IFO");
  const size_t blocks = pair.ifo.size() / 2048;
  EXPECT_EQ(s.reads, 1u);
  EXPECT_EQ(s.total_block_reads(), blocks);
  for (size_t b = 0; b < blocks; ++b)
    EXPECT_EQ(s.block_reads[first + b], 1u) << b;
  ifoClose(ifo);
}

// A directory tree: its folders are listed and its information files read
// once per handle, so a disc kept open does not see them change; with the
// cache off every open looks again.
TEST(BlockCache, ATreeIsListedAndItsInformationFilesReadOncePerHandle) {
  zuru_test::DiscTree tree;
  const zuru_test::InfoPair vmg(zuru_test::vmgi_file());
  zuru_test::CaptureLog log;
  tree.add("VIDEO_TS.IFO", vmg.ifo);
  for (int level : {1, 0}) {
    SCOPED_TRACE(level);
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()));
    DVDUDFCacheLevel(disc.get(), level);
    ifo_info_t *first = ifoOpenVMGI(disc.get());
    ASSERT_NE(first, nullptr);
    ifoClose(first);
    // The file spoiled, and its backup added, behind the disc's back.
    std::vector<uint8_t> spoiled = vmg.ifo;
    zuru_test::damage(spoiled);
    tree.add("VIDEO_TS.IFO", spoiled);
    tree.add("VIDEO_TS.BUP", vmg.bup);
    log.clear();
    ifo_info_t *again = ifoOpenVMGI(disc.get());
    EXPECT_NE(again, nullptr); // from the copy read before, or from the backup
    EXPECT_EQ(log.has("ifoOpenVMGI(): Invalid main menu IFO (VIDEO_TS.IFO)."), level == 0)
        << log.dump();
    ifoClose(again);
    dvd_file_t *bup = DVDOpenFile(disc.get(), 0, DVD_DOMAIN_INFO_BACKUP);
    EXPECT_EQ(bup != nullptr, level == 0);
    DVDCloseFile(bup);
    tree.add("VIDEO_TS.IFO", vmg.ifo);
    std::remove(tree.add("VIDEO_TS.BUP", vmg.bup).c_str());
  }
}

} // namespace
