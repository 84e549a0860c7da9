// SPDX-License-Identifier: MIT
// Scrambled titles: the scrambling-control bits of the packs after each
// cell's first navigation pack.
#include <string>

#include <gtest/gtest.h>

#include "reader_fixture.hpp"
#include "support/ifo_builder.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

namespace {

using zuru_test::TitleDisc;

TitleDisc two_cells() {
  TitleDisc t;
  t.layout.add_cell(1, 1, 3); // VOBUs of 4 blocks
  t.layout.add_cell(1, 2, 3);
  t.pgcs = {zuru_test::PgcSpec{{0, 1}, {1, 2}}};
  t.titles = {zuru_test::TitleSpec{1, {zuru_test::Ptt{1, 1}, zuru_test::Ptt{1, 2}}}};
  return t;
}

// A video pack: the pack header, then one PES packet of video filling the
// pack, its scrambling-control bits `bits`.
void write_video_pack(uint8_t *block, uint8_t bits) {
  const uint8_t header[] = {
      0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
      0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8,
      0x00, 0x00, 0x01, 0xE0, 0x07, 0xEC, static_cast<uint8_t>(0x80 | (bits << 4)),
      0x00, 0x00};
  std::fill(block, block + 2048, 0);
  std::copy(std::begin(header), std::end(header), block);
}

// The verdict on title 1 of the disc whose title objects are `vob`.
int verdict(const TitleDisc &t, const std::vector<uint8_t> &vob, uint64_t *blocks_read) {
  zuru_test::UdfImage img;
  zuru_test::add_info(img, 0, zuru_test::InfoPair(t.manager_ifo()));
  zuru_test::add_info(img, 1, zuru_test::InfoPair(t.title_set_ifo()));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", vob);
  zuru_test::MemoryStream stream(img.build());
  dvd_disc_t *disc = DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
  zurudovoru_catalog_t *cat = nullptr;
  EXPECT_EQ(zurudovoru_catalog_open(disc, &cat), ZURUDOVORU_OK);
  const uint32_t vob_block = img.file_block("/VIDEO_TS/VTS_01_1.VOB");
  stream.reset_counts();
  const int v = zurudovoru_title_scrambled(disc, zurudovoru_catalog_title(cat, 0));
  *blocks_read = 0;
  for (size_t b = vob_block; b < stream.block_reads.size(); ++b)
    *blocks_read += stream.block_reads[b];
  zurudovoru_catalog_close(cat);
  DVDClose(disc);
  return v;
}

TEST(Scrambled, TheBitsOfThePacksAfterEachCellsFirstPackDecide) {
  const TitleDisc t = two_cells();
  const std::vector<uint8_t> clear = t.layout.bytes();
  const uint32_t second = t.layout.cells()[1].first;
  const struct {
    const char *name;
    uint32_t block; // the pack written; UINT32_MAX none
    uint8_t bits;
    int want;
  } cases[] = {
      {"clear packs", UINT32_MAX, 0, 0},
      {"a clear video pack", second + 1, 0, 0},
      {"scrambled, bits 01", second + 1, 1, 1},
      {"scrambled, bits 11, last pack sampled", second + 8, 3, 1},
      {"scrambled past the sample", second + 9, 3, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> vob = clear;
    if (c.block != UINT32_MAX) {
      ASSERT_LE((uint64_t{c.block} + 1) * 2048, vob.size());
      write_video_pack(vob.data() + size_t{c.block} * 2048, c.bits);
    }
    uint64_t read = 0;
    EXPECT_EQ(verdict(t, vob, &read), c.want);
    EXPECT_LE(read, 2u * 9u); // two cells, nine blocks each at most
  }
  // Title objects with no pack at all: no verdict.
  uint64_t read = 0;
  EXPECT_EQ(verdict(t, std::vector<uint8_t>(clear.size(), 0), &read), -1);
}

} // namespace
