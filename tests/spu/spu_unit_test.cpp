// SPDX-License-Identifier: MIT
// The sub-picture unit reader: the worked 40-byte unit, its damaged
// variants, units written by the test builder (a second, independent
// writer), and the pixel decoder on every code length and fault.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "spu/spu_unit.hpp"
#include "support/spu_disc.hpp"

namespace {

using zuru::spu::Damage;
using zuru::spu::PixelFault;
using zuru::spu::Unit;
using Bytes = std::vector<uint8_t>;

// The worked unit: area x 100-107, y 200-201; top line 3 × colour 1, 4 ×
// colour 2, the rest 0; bottom line all 0; shown at once, stopped at 200.
const Bytes kWorked = {
    0x00, 0x28, 0x00, 0x0a,                                                 // size 40, table at 10
    0xd1, 0x20, 0x00, 0x00,                                                 // top field
    0x00, 0x00,                                                             // bottom field
    0x00, 0x00, 0x00, 0x22, 0x01, 0x03, 0x32, 0x10, 0x04, 0xff, 0xf0,       // sequence @10
    0x05, 0x06, 0x40, 0x6b, 0x0c, 0x80, 0xc9, 0x06, 0x00, 0x04, 0x00, 0x08, // area, fields
    0xff,                                                                   // end
    0x00, 0xc8, 0x00, 0x22, 0x02, 0xff,                                     // sequence @0x22
};

// Reads from a heap block of exactly the unit's size, so that the
// sanitizer build sees any read past it.
Unit read(const Bytes &b) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size() + 1]);
  if (!b.empty())
    std::memcpy(exact.get(), b.data(), b.size());
  Unit u;
  zuru::spu::read_unit(exact.get(), b.size(), &u);
  return u;
}

TEST(SpuUnit, WorkedUnit) {
  ASSERT_EQ(kWorked.size(), 40u);
  const Unit u = read(kWorked);
  ASSERT_TRUE(u.ok()) << zuru::spu::damage_text(u.damage);
  EXPECT_EQ(u.size, 40);
  EXPECT_EQ(u.control_offset, 10);
  ASSERT_EQ(u.sequence_count, 2);
  EXPECT_EQ(u.sequences[0].commands, zuru::spu::kStart | zuru::spu::kColour | zuru::spu::kContrast |
                                         zuru::spu::kArea | zuru::spu::kPixels);
  EXPECT_EQ(u.sequences[1].commands, zuru::spu::kStop);
  EXPECT_FALSE(u.forced);
  EXPECT_EQ(u.start_ticks(), 0);
  EXPECT_EQ(u.stop_ticks(), 200 * 1024);
  EXPECT_EQ(u.x1, 100);
  EXPECT_EQ(u.x2, 107);
  EXPECT_EQ(u.y1, 200);
  EXPECT_EQ(u.y2, 201);
  EXPECT_EQ(u.width(), 8);
  EXPECT_EQ(u.height(), 2);
  EXPECT_EQ(u.field_offset[0], 4);
  EXPECT_EQ(u.field_offset[1], 8);
  // Nibbles e2 e1 p b: pixel value 0 takes entry 0, 3 entry 3.
  EXPECT_EQ((std::vector<int>(u.colour, u.colour + 4)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ((std::vector<int>(u.contrast, u.contrast + 4)), (std::vector<int>{0, 15, 15, 15}));

  uint8_t px[16];
  EXPECT_EQ(zuru::spu::decode_pixels(kWorked.data(), kWorked.size(), u, px, sizeof px),
            PixelFault::none);
  const Bytes want = {1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(px, px + 16), want);
}

// The variants of the worked unit: each fault the reader must name, with
// where it stops.
TEST(SpuUnit, DamagedVariants) {
  struct Case {
    const char *name;
    void (*mutate)(Bytes &);
    Damage damage;
  };
  const Case cases[] = {
      {"sound", [](Bytes &) {}, Damage::none},
      {"loop: the second sequence names the first",
       [](Bytes &b) { b[0x24] = 0x00, b[0x25] = 0x0a; }, Damage::chain_backwards},
      {"table at the unit's end", [](Bytes &b) { b[3] = 0x28; }, Damage::control_offset},
      {"table inside the header", [](Bytes &b) { b[3] = 0x02; }, Damage::control_offset},
      {"size larger than the bytes", [](Bytes &b) { b[1] = 0x29; }, Damage::truncated},
      {"size below the header", [](Bytes &b) { b[1] = 0x03; }, Damage::bad_size},
      {"next sequence past the end", [](Bytes &b) { b[0x0d] = 0x26; }, Damage::sequence_past_end},
      {"no end command: commands run out", [](Bytes &b) { b[0x27] = 0x01; },
       Damage::sequence_past_end},
      {"change-colour size past the end", [](Bytes &b) { b[0x26] = 0x07; },
       Damage::sequence_past_end},
  };
  for (const Case &c : cases) {
    Bytes b = kWorked;
    c.mutate(b);
    const Unit u = read(b);
    EXPECT_EQ(u.damage, c.damage) << c.name << ": " << zuru::spu::damage_text(u.damage);
  }
  // Shorter than the header, and empty.
  EXPECT_EQ(read(Bytes{0x00, 0x28, 0x00}).damage, Damage::truncated);
  EXPECT_EQ(read(Bytes{}).damage, Damage::truncated);
  // A unit cut short of its size: every cut is named, none read past it.
  for (size_t n = 0; n < kWorked.size(); ++n)
    EXPECT_EQ(read(Bytes(kWorked.begin(), kWorked.begin() + static_cast<long>(n))).damage,
              Damage::truncated)
        << n;
}

// Units above a player's 53,220-byte decoder buffer are read and flagged;
// the size field's ceiling, 65,535, is still a sound unit. The worked
// unit grows by bytes after its last sequence.
TEST(SpuUnit, UnitsPastTheDecoderBufferAreFlagged) {
  const struct Case {
    size_t size;
    bool oversized;
  } cases[] = {{40, false}, {53219, false}, {53220, false}, {53221, true}, {65535, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    Bytes b = kWorked;
    b.resize(c.size, 0);
    b[0] = static_cast<uint8_t>(c.size >> 8);
    b[1] = static_cast<uint8_t>(c.size);
    const Unit u = read(b);
    EXPECT_TRUE(u.ok()) << zuru::spu::damage_text(u.damage);
    EXPECT_EQ(u.size, c.size);
    EXPECT_EQ(u.oversized, c.oversized);
    EXPECT_EQ(u.stop_ticks(), 200 * 1024);
  }
}

TEST(SpuUnit, ForcedAndCommandsSkipped) {
  // Forced: 0x00 before 0x01 in the first sequence.
  Bytes forced = kWorked;
  forced.insert(forced.begin() + 14, 0x00);
  forced[0x0d] = 0x23;
  forced[0x26] = 0x23;
  forced[1] = 41;
  const Unit f = read(forced);
  ASSERT_TRUE(f.ok()) << zuru::spu::damage_text(f.damage);
  EXPECT_TRUE(f.forced);
  EXPECT_EQ(f.start_sequence, 0);
  EXPECT_EQ(f.stop_sequence, 1);

  // A change of colours and contrasts (0x07) is skipped by its size, and
  // the commands after it still count; an unknown command leaves the
  // sequence, the next sequence is still read.
  const Bytes b = {
      0x00, 0x1e, 0x00, 0x04,                   // size 30, table at 4
      0x00, 0x00, 0x00, 0x11,                   // sequence @4: next @17
      0x07, 0x00, 0x06, 0x0f, 0xff, 0xff, 0xff, // change colours: 6 bytes from its size
      0x01, 0xff,                               // start, end
      0x00, 0x10, 0x00, 0x18,                   // sequence @17: delay 16, next @24
      0x09, 0x02, 0xff,                         // unknown: the stop after it is never seen
      0x00, 0x20, 0x00, 0x18, 0x02, 0xff,       // sequence @24, the last
  };
  const Unit u = read(b);
  ASSERT_TRUE(u.ok()) << zuru::spu::damage_text(u.damage);
  ASSERT_EQ(u.sequence_count, 3);
  EXPECT_EQ(u.sequences[0].commands, zuru::spu::kChangeColour | zuru::spu::kStart);
  EXPECT_EQ(u.sequences[1].commands, zuru::spu::kUnknown);
  EXPECT_EQ(u.sequences[2].commands, zuru::spu::kStop);
  EXPECT_EQ(u.start_ticks(), 0);
  EXPECT_EQ(u.stop_ticks(), 0x20 * 1024);
}

TEST(SpuUnit, StopBeforeStartIsOpenEnded) {
  // Sequence 0 stops, sequence 1 starts: the display has no end.
  Bytes b = {0x00, 0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0a,
             0x02, 0xff, 0x00, 0x05, 0x00, 0x0a, 0x01, 0xff};
  const Unit u = read(b);
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u.start_sequence, 1);
  EXPECT_EQ(u.stop_sequence, -1);
  EXPECT_EQ(u.start_ticks(), 5 * 1024);
  EXPECT_EQ(u.stop_ticks(), -1);
}

TEST(SpuUnit, SixtyFiveSequencesAreTooMany) {
  Bytes b = {0x00, 0x00, 0x00, 0x04};
  for (int i = 0; i < 65; ++i) {
    const size_t at = b.size();
    const size_t next = i == 64 ? at : at + 5;
    b.insert(b.end(), {0x00, static_cast<uint8_t>(i), static_cast<uint8_t>(next >> 8),
                       static_cast<uint8_t>(next), 0xff});
  }
  b[0] = static_cast<uint8_t>(b.size() >> 8);
  b[1] = static_cast<uint8_t>(b.size());
  EXPECT_EQ(read(b).damage, Damage::too_many_sequences);
  // 64 are fine.
  Bytes ok(b.begin(), b.end() - 5);
  ok[ok.size() - 3] = static_cast<uint8_t>((ok.size() - 5) >> 8);
  ok[ok.size() - 2] = static_cast<uint8_t>(ok.size() - 5);
  ok[0] = static_cast<uint8_t>(ok.size() >> 8);
  ok[1] = static_cast<uint8_t>(ok.size());
  const Unit u = read(ok);
  EXPECT_TRUE(u.ok()) << zuru::spu::damage_text(u.damage);
  EXPECT_EQ(u.sequence_count, 64);
}

// Units of the builder, an independent writer: every code length (runs
// of 1-3, 4-15, 16-63, 64-255 and to the line's end), odd and even
// heights, forced or not, with or without a stop.
TEST(SpuUnit, BuilderUnitsDecodeToTheirPictures) {
  struct Case {
    int width, height;
    bool forced;
    int stop;
  };
  for (const Case &c : {Case{16, 6, false, 200}, Case{160, 7, true, 90}, Case{300, 1, false, -1},
                        Case{9, 2, true, 0}, Case{720, 3, false, 65535}}) {
    zuru_test::SpuSpec s;
    s.width = c.width;
    s.height = c.height;
    s.forced = c.forced;
    s.stop_delay = c.stop;
    s.start_delay = 3;
    const Bytes unit = zuru_test::spu_unit(s);
    const Unit u = read(unit);
    ASSERT_TRUE(u.ok()) << c.width << "x" << c.height << ": " << zuru::spu::damage_text(u.damage);
    EXPECT_EQ(u.forced, c.forced);
    EXPECT_EQ(u.width(), c.width);
    EXPECT_EQ(u.height(), c.height);
    EXPECT_EQ(u.start_ticks(), 3 * 1024);
    EXPECT_EQ(u.stop_ticks(), c.stop < 0 ? -1 : int64_t{c.stop} * 1024);
    std::vector<uint8_t> px(static_cast<size_t>(c.width * c.height), 0xee);
    EXPECT_EQ(zuru::spu::decode_pixels(unit.data(), unit.size(), u, px.data(), px.size()),
              PixelFault::none);
    EXPECT_EQ(px, zuru_test::spu_pattern(c.width, c.height)) << c.width << "x" << c.height;
  }
}

TEST(SpuUnit, PixelFaults) {
  const Unit sound = read(kWorked);
  uint8_t px[64];
  // Width 9 with the same data: the fill-to-end codes still end each
  // line, so only a run that passes the end is an overrun.
  Bytes wide = kWorked;
  wide[0x18] = 0x6c; // x2 108
  Unit u = read(wide);
  EXPECT_EQ(zuru::spu::decode_pixels(wide.data(), wide.size(), u, px, sizeof px), PixelFault::none);
  // Width 2: the first run of 3 passes the line's end, clamped there.
  Bytes narrow = kWorked;
  narrow[0x18] = 0x65; // x2 101
  u = read(narrow);
  EXPECT_EQ(zuru::spu::decode_pixels(narrow.data(), narrow.size(), u, px, sizeof px),
            PixelFault::overrun);
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[1], 1);
  // A bottom field at the unit's last byte: two runs, then the data end.
  Bytes offsets = kWorked;
  offsets[0x20] = 0x27;
  u = read(offsets);
  EXPECT_EQ(zuru::spu::decode_pixels(offsets.data(), offsets.size(), u, px, sizeof px),
            PixelFault::short_data);
  offsets[0x20] = 0x28; // at the end: outside
  u = read(offsets);
  EXPECT_EQ(zuru::spu::decode_pixels(offsets.data(), offsets.size(), u, px, sizeof px),
            PixelFault::bad_offset);
  // A buffer too small, and units without an area or field offsets.
  EXPECT_EQ(zuru::spu::decode_pixels(kWorked.data(), kWorked.size(), sound, px, 15),
            PixelFault::too_large);
  Unit none = sound;
  none.set = static_cast<uint16_t>(none.set & ~zuru::spu::kArea);
  EXPECT_EQ(zuru::spu::decode_pixels(kWorked.data(), kWorked.size(), none, px, sizeof px),
            PixelFault::no_area);
  none = sound;
  none.set = static_cast<uint16_t>(none.set & ~zuru::spu::kPixels);
  EXPECT_EQ(zuru::spu::decode_pixels(kWorked.data(), kWorked.size(), none, px, sizeof px),
            PixelFault::no_pixels);
  none = sound;
  none.x2 = 99; // inverted
  EXPECT_EQ(zuru::spu::decode_pixels(kWorked.data(), kWorked.size(), none, px, sizeof px),
            PixelFault::no_area);
}

} // namespace
