// SPDX-License-Identifier: MIT
// The sub-picture demultiplexer through its C API: units of several
// streams reassembled from interleaved fragments, their times across a
// PTS jump and a cell played twice, the stream filter, damaged and cut
// short units, orphans, and allocation failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/alloc_sweep.hpp"
#include "support/memory_stream.hpp"
#include "support/spu_disc.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/subpicture.h"

namespace {

using zuru_test::SpuDisc;
using zuru_test::SpuSpec;

struct Opened {
  explicit Opened(const SpuDisc &d) : stream(d.image()) {
    disc = DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
    if (disc != nullptr)
      zurudovoru_catalog_open(disc, &cat);
  }
  ~Opened() {
    zurudovoru_catalog_close(cat);
    if (disc != nullptr)
      DVDClose(disc);
  }
  zuru_test::MemoryStream stream;
  dvd_disc_t *disc = nullptr;
  zurudovoru_catalog_t *cat = nullptr;
};

struct Got {
  int stream;
  int64_t time;
  bool forced;
  int damage;
  bool operator==(const Got &o) const {
    return std::tie(stream, time, forced, damage) == std::tie(o.stream, o.time, o.forced, o.damage);
  }
};

std::ostream &operator<<(std::ostream &os, const Got &g) {
  return os << "{stream " << g.stream << ", time " << g.time << (g.forced ? ", forced" : "")
            << ", damage " << g.damage << "}";
}

// Every unit of title 1; `status` receives the last return.
std::vector<Got> walk(Opened &o, uint32_t mask = 0, int *status = nullptr,
                      zurudovoru_spu_t **keep = nullptr) {
  std::vector<Got> out;
  zurudovoru_spu_options_t *opts = zurudovoru_spu_options_new();
  zurudovoru_spu_options_set_streams(opts, mask);
  zurudovoru_spu_t *d = nullptr;
  int r = zurudovoru_spu_open(o.disc, o.cat, 1, opts, &d);
  zurudovoru_spu_options_free(opts);
  if (r != ZURUDOVORU_OK) {
    if (status != nullptr)
      *status = -r;
    return out;
  }
  const zurudovoru_spu_unit_t *u = nullptr;
  while ((r = zurudovoru_spu_next(d, &u)) == 1) {
    out.push_back(Got{zurudovoru_spu_unit_stream(u), zurudovoru_spu_unit_time(u),
                      zurudovoru_spu_unit_forced(u) != 0, zurudovoru_spu_unit_damage(u)});
    if (zurudovoru_spu_unit_damage(u) == ZURUDOVORU_SPU_SOUND) {
      int x1, y1, x2, y2;
      EXPECT_EQ(zurudovoru_spu_unit_area(u, &x1, &y1, &x2, &y2), 1);
      std::vector<uint8_t> px(static_cast<size_t>((x2 - x1 + 1) * (y2 - y1 + 1)));
      EXPECT_EQ(zurudovoru_spu_unit_decode(u, px.data(), px.size()), ZURUDOVORU_SPU_PIXELS_OK);
      EXPECT_EQ(px, zuru_test::spu_pattern(x2 - x1 + 1, y2 - y1 + 1));
    }
  }
  if (status != nullptr)
    *status = r;
  if (keep != nullptr)
    *keep = d;
  else
    zurudovoru_spu_close(d);
  return out;
}

TEST(SpuDemux, SampleDiscUnitsTimesAndStreams) {
  const SpuDisc disc = zuru_test::spu_sample_disc();
  Opened o(disc);
  ASSERT_NE(o.cat, nullptr);
  const zurudovoru_title_t *t = zurudovoru_catalog_title(o.cat, 0);
  ASSERT_EQ(zurudovoru_title_subpicture_count(t), 3);
  EXPECT_STREQ(zurudovoru_subpicture_language(zurudovoru_title_subpicture(t, 1)), "fr");
  EXPECT_EQ(zurudovoru_title_palette_rgb(t, 1), 0xffffffu);

  // In the order they complete: the French unit lies between the two
  // fragments of the first English one. Cell 1 starts at PTS 18000, cell
  // 2 at 9000000 after a second of cell 1: its times go on from 90000.
  int status = 0;
  zurudovoru_spu_t *d = nullptr;
  const std::vector<Got> all = walk(o, 0, &status, &d);
  EXPECT_EQ(status, 0);
  const std::vector<Got> want = {{1, 18000, true, 0},
                                 {0, 9000, false, 0},
                                 {0, 45000, false, 0},
                                 {0, 99000, false, 0},
                                 {1, 117000, true, 0}};
  EXPECT_EQ(all, want);
  EXPECT_EQ(zurudovoru_spu_orphan_fragments(d), 0u);
  EXPECT_EQ(zurudovoru_spu_blocks_read(d), 30u);
  // After the end: 0 again.
  const zurudovoru_spu_unit_t *u = nullptr;
  EXPECT_EQ(zurudovoru_spu_next(d, &u), 0);
  zurudovoru_spu_close(d);

  // Only the French stream.
  EXPECT_EQ(walk(o, 1u << 1), (std::vector<Got>{want[0], want[4]}));
  // A stream of no units.
  EXPECT_TRUE(walk(o, 1u << 2).empty());
}

TEST(SpuDemux, UnitDetails) {
  SpuDisc disc = zuru_test::spu_sample_disc();
  Opened o(disc);
  zurudovoru_spu_t *d = nullptr;
  ASSERT_EQ(zurudovoru_spu_open(o.disc, o.cat, 1, nullptr, &d), ZURUDOVORU_OK);
  const zurudovoru_spu_unit_t *u = nullptr;
  ASSERT_EQ(zurudovoru_spu_next(d, &u), 1);
  EXPECT_EQ(zurudovoru_spu_unit_pts(u), 36000u);
  EXPECT_EQ(zurudovoru_spu_unit_start_delay(u), 0);
  EXPECT_EQ(zurudovoru_spu_unit_stop_delay(u), 200 * 1024);
  ASSERT_EQ(zurudovoru_spu_unit_sequence_count(u), 2);
  EXPECT_EQ(zurudovoru_spu_unit_sequence_commands(u, 0),
            ZURUDOVORU_SPU_FORCED_START | ZURUDOVORU_SPU_START | ZURUDOVORU_SPU_SET_COLOUR |
                ZURUDOVORU_SPU_SET_CONTRAST | ZURUDOVORU_SPU_SET_AREA | ZURUDOVORU_SPU_SET_PIXELS);
  EXPECT_EQ(zurudovoru_spu_unit_sequence_commands(u, 1), ZURUDOVORU_SPU_STOP);
  EXPECT_EQ(zurudovoru_spu_unit_sequence_delay(u, 1), 200 * 1024);
  EXPECT_EQ(zurudovoru_spu_unit_sequence_delay(u, 2), -1);
  uint8_t colour[4], contrast[4];
  EXPECT_EQ(zurudovoru_spu_unit_colours(u, colour, contrast), 1);
  EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(contrast, contrast + 4), (std::vector<int>{0, 15, 15, 15}));
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  zurudovoru_spu_unit_area(u, &x1, &y1, &x2, &y2);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), (std::vector<int>{100, 400, 259, 406}));
  uint8_t small[4];
  EXPECT_EQ(zurudovoru_spu_unit_decode(u, small, sizeof small), ZURUDOVORU_SPU_BUFFER_TOO_SMALL);
  EXPECT_STREQ(zurudovoru_spu_unit_damage_text(u), "it is sound");
  zurudovoru_spu_close(d);
  // Null handles and bad arguments.
  EXPECT_EQ(zurudovoru_spu_next(nullptr, &u), -ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_spu_unit_stream(nullptr), -1);
  EXPECT_EQ(zurudovoru_spu_open(o.disc, o.cat, 2, nullptr, &d), ZURUDOVORU_NO_SUCH_TITLE);
  EXPECT_EQ(d, nullptr);
  zurudovoru_spu_options_t *opts = zurudovoru_spu_options_new();
  EXPECT_EQ(zurudovoru_spu_options_set_angle(opts, 0), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_spu_options_set_angle(opts, 2), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_spu_open(o.disc, o.cat, 1, opts, &d), ZURUDOVORU_NO_SUCH_ANGLE);
  zurudovoru_spu_options_free(opts);
}

// A cell played twice: the timeline runs on, the units come twice.
TEST(SpuDemux, CellPlayedTwice) {
  SpuDisc disc = zuru_test::spu_sample_disc();
  disc.title.pgcs[0].cells = {0, 1, 0};
  disc.title.pgcs[0].programs = {1, 2, 3};
  disc.title.titles[0].parts = {{1, 1}, {1, 2}, {1, 3}};
  Opened o(disc);
  const std::vector<Got> all = walk(o, 1u << 0);
  const std::vector<Got> want = {{0, 9000, false, 0},
                                 {0, 45000, false, 0},
                                 {0, 99000, false, 0},
                                 {0, 189000, false, 0},
                                 {0, 225000, false, 0}};
  EXPECT_EQ(all, want);
}

// Damage: a unit whose chain loops, one cut short by the next unit of its
// stream, a fragment that continues nothing, and a unit still open at the
// title's end. Each is handed out (the orphan counted) and the sound
// units around them come out whole.
TEST(SpuDemux, DamagedCutShortAndOrphans) {
  SpuDisc d = zuru_test::spu_sample_disc();
  const std::vector<uint32_t> b1 = d.data_blocks(0), b2 = d.data_blocks(1);
  std::vector<uint8_t> loop = zuru_test::spu_unit(SpuSpec{});
  const size_t table = size_t{loop[2]} << 8 | loop[3];
  const size_t second = size_t{loop[table + 2]} << 8 | loop[table + 3];
  loop[second + 2] = loop[2], loop[second + 3] = loop[3]; // back to the first sequence
  d.put_unit(2, 18000 + 70000, loop, {b1[7]});
  // Stream 2 again: half a unit, then a whole one (the half is cut short).
  const auto halves = zuru_test::spu_packets(zuru_test::spu_unit(SpuSpec{}), 2, 18000 + 80000, 2);
  d.put_pack(b1[8], zuru_test::ps_pack(0, {halves[0]}));
  d.put_unit(2, 18000 + 85000, zuru_test::spu_unit(SpuSpec{}), {b1[9]});
  // An orphan: the second half alone, and a half unit at the title's end.
  d.put_pack(b2[6], zuru_test::ps_pack(0, {halves[1]}));
  d.put_pack(b2[11], zuru_test::ps_pack(0, {halves[0]}));
  Opened o(d);
  int status = 1;
  zurudovoru_spu_t *h = nullptr;
  const std::vector<Got> all = walk(o, 1u << 2, &status, &h);
  EXPECT_EQ(status, 0);
  const std::vector<Got> want = {{2, 70000, false, ZURUDOVORU_SPU_LOOP},
                                 {2, 80000, false, ZURUDOVORU_SPU_CUT_SHORT},
                                 {2, 85000, false, 0},
                                 // The half put in cell 2's last VOBU keeps its PTS of cell
                                 // 1: far before the VOBU's start, before the title's too.
                                 {2, 90000 + 30000 * 2 + (18000 + 80000) - (9000000 + 60000), false,
                                  ZURUDOVORU_SPU_CUT_SHORT}};
  EXPECT_EQ(all, want);
  EXPECT_EQ(zurudovoru_spu_orphan_fragments(h), 1u);
  zurudovoru_spu_close(h);
}

// Packs of several packets: a unit's packet after a video packet that
// does not fill the pack is found; one after a padding packet too.
TEST(SpuDemux, UnitsAfterOtherPacketsInAPack) {
  SpuDisc d = zuru_test::spu_sample_disc();
  const std::vector<uint32_t> b1 = d.data_blocks(0);
  zuru_test::PesSpec video;
  video.stream_id = 0xE0;
  video.payload.assign(500, 0x11);
  zuru_test::SpuSpec s;
  s.width = 20;
  const auto spu = zuru_test::spu_packets(zuru_test::spu_unit(s), 3, 18000 + 50000);
  d.put_pack(b1[9], zuru_test::ps_pack(0, {video, spu[0]}));
  zuru_test::PesSpec pad;
  pad.stream_id = 0xBE;
  pad.payload.assign(100, 0xff);
  const auto spu2 = zuru_test::spu_packets(zuru_test::spu_unit(s), 3, 18000 + 60000);
  d.put_pack(b1[10], zuru_test::ps_pack(0, {pad, spu2[0]}));
  Opened o(d);
  EXPECT_EQ(walk(o, 1u << 3), (std::vector<Got>{{3, 50000, false, 0}, {3, 60000, false, 0}}));
}

TEST(SpuDemux, AllocationFailures) {
  const SpuDisc disc = zuru_test::spu_sample_disc();
  Opened o(disc);
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    zurudovoru_spu_t *d = nullptr;
    if (zurudovoru_spu_open(o.disc, o.cat, 1, nullptr, &d) != ZURUDOVORU_OK) {
      EXPECT_EQ(d, nullptr);
      return;
    }
    const zurudovoru_spu_unit_t *u = nullptr;
    int r = 0, n = 0;
    while ((r = zurudovoru_spu_next(d, &u)) == 1)
      ++n;
    // The title objects' file that cannot be opened is an I/O failure.
    EXPECT_TRUE(r == 0 || r == -ZURUDOVORU_NO_MEMORY || r == -ZURUDOVORU_IO) << r;
    if (r == 0) {
      EXPECT_EQ(n, 5);
    }
    zurudovoru_spu_close(d);
  });
}

} // namespace
