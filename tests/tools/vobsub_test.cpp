// SPDX-License-Identifier: MIT
// The VobSub writer: times, the packs of units of every size around a
// pack's room (one pack, exactly full, PES stuffing, several packs), and
// the pair read back through ffprobe and ffmpeg: every stream with its
// language and packets, every unit decoded to a bitmap, the palette kept
// in a Matroska remux.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffmpeg_check.hpp"
#include "spu/spu_assemble.hpp"
#include "support/spu_disc.hpp"
#include "support/temp_dir.hpp"
#include "vobsub.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(VobSub, Times) {
  struct Case {
    uint64_t ticks;
    const char *text;
  };
  for (const Case &c : {Case{0, "00:00:00:000"}, Case{44, "00:00:00:000"}, Case{45, "00:00:00:001"},
                        Case{90000, "00:00:01:000"}, Case{204800, "00:00:02:276"},
                        Case{(3600 + 23 * 60 + 45) * 90000ull + 90 * 678, "01:23:45:678"},
                        Case{100 * 3600 * 90000ull, "100:00:00:000"}})
    EXPECT_EQ(inspector::vobsub_time(c.ticks), c.text) << c.ticks;
}

// The palette conversion against exact values: studio-range BT.601, so
// that video black is black and not 101010.
TEST(VobSub, PaletteRgb) {
  struct Case {
    uint32_t ycrcb, rgb;
  };
  for (const Case &c :
       {Case{0x108080, 0x000000}, Case{0xeb8080, 0xffffff}, Case{0x51f05a, 0xfe0000},
        Case{0x7d8080, 0x7f7f7f}, Case{0x000000, 0x008800}, Case{0xffffff, 0xff7dff}})
    EXPECT_EQ(inspector::vobsub_rgb(c.ycrcb), c.rgb) << std::hex << c.ycrcb;
}

// A unit of exactly `size` bytes: a builder unit, then filler before its
// sequences would move them; a unit's size field and table offset are
// all a reader needs, so pad the pixel data instead.
Bytes unit_of_size(size_t size) {
  zuru_test::SpuSpec s;
  s.width = 4;
  s.height = 2;
  Bytes u = zuru_test::spu_unit(s);
  const size_t table = size_t{u[2]} << 8 | u[3];
  const size_t grow = size - u.size();
  u.insert(u.begin() + static_cast<long>(table), grow, 0x00);
  const size_t t = table + grow;
  u[2] = static_cast<uint8_t>(t >> 8), u[3] = static_cast<uint8_t>(t);
  // The sequences' own offsets move by as much.
  for (size_t at = t;;) {
    const size_t next = (size_t{u[at + 2]} << 8 | u[at + 3]) + grow;
    u[at + 2] = static_cast<uint8_t>(next >> 8), u[at + 3] = static_cast<uint8_t>(next);
    if (next == at)
      break;
    at = next;
  }
  u[0] = static_cast<uint8_t>(size >> 8), u[1] = static_cast<uint8_t>(size);
  return u;
}

// Reads the packs back: each 2048 bytes, its PES packet's payload after
// the sub-stream byte reassembled.
Bytes reassemble(const Bytes &sub, int index) {
  zuru::spu::Assembler a;
  EXPECT_EQ(sub.size() % 2048, 0u);
  for (size_t p = 0; p + 2048 <= sub.size(); p += 2048) {
    const uint8_t *pack = sub.data() + p;
    EXPECT_EQ(Bytes(pack, pack + 4), (Bytes{0, 0, 1, 0xba}));
    const uint8_t *pes = pack + 14;
    EXPECT_EQ(pes[3], 0xbd);
    const size_t len = size_t{pes[4]} << 8 | pes[5];
    const size_t payload = 9 + pes[8];
    EXPECT_LE(6 + len, 2048u - 14);
    const size_t rest = 2048 - 14 - 6 - len;
    if (rest != 0) { // a padding packet fills the pack
      EXPECT_EQ(pes[6 + len + 3], 0xbe);
      EXPECT_EQ(size_t{pes[6 + len + 4]} << 8 | pes[6 + len + 5], rest - 6);
    }
    EXPECT_EQ(pes[payload], 0x20 + index);
    const bool has_pts = (pes[7] & 0x80) != 0;
    EXPECT_EQ(has_pts, p == 0);
    const zuru::spu::Assembler::Fed fed =
        a.feed(index, pes + payload + 1, 6 + len - payload - 1, has_pts, 0);
    if (fed.complete)
      return Bytes(a.unit(), a.unit() + a.unit_size());
  }
  return {};
}

TEST(VobSub, PacksOfEverySize) {
  // The first pack holds 2048 - 14 - 9 - 5 - 1 = 2019 unit bytes, later
  // ones 2024; a rest of 1 to 5 bytes is stuffed, 6 or more padded.
  for (size_t size : {64u, 2012u, 2013u, 2014u, 2018u, 2019u, 2020u, 4043u, 4038u, 9000u, 65535u}) {
    const Bytes u = unit_of_size(size);
    ASSERT_EQ(u.size(), size);
    Bytes sub;
    inspector::vobsub_packs(sub, 3, 123456, u.data(), u.size());
    EXPECT_EQ(reassemble(sub, 3), u) << size;
    EXPECT_EQ(sub.size(), 2048 * (size <= 2019 ? 1 : 1 + (size - 2019 + 2023) / 2024)) << size;
  }
}

// Three streams (one without units), units in one and in several packs,
// forced and not: ffprobe sees each stream's language and packets and
// decodes each unit; the remux keeps the palette.
TEST(VobSub, FfmpegReadsThePair) {
  SKIP_WITHOUT_FFMPEG();
  zuru_test::TempDir dir;
  std::vector<inspector::VobSubTrack> tracks(3);
  tracks[0].language = "en";
  tracks[1].language = "de"; // declared, no units
  tracks[2].language = "fr";
  Bytes sub;
  const int per_stream[] = {4, 0, 3};
  uint64_t t = 90000;
  for (int i = 0; i < 7; ++i) {
    const int k = i < 4 ? 0 : 2;
    zuru_test::SpuSpec s;
    s.forced = k == 2;
    s.width = 100 + 120 * i;
    s.height = 4 + 30 * i;
    s.y = 20;
    if (i == 3) {
      // A noisy picture: thousands of short runs, several packs.
      s.width = 600;
      s.height = 120;
      s.pixels.resize(600 * 120);
      for (size_t p = 0; p < s.pixels.size(); ++p)
        s.pixels[p] = static_cast<uint8_t>((p * 7 + p / 13) % 4);
    }
    const Bytes u = zuru_test::spu_unit(s);
    tracks[static_cast<size_t>(k)].entries.push_back({t, sub.size()});
    inspector::vobsub_packs(sub, k, t, u.data(), u.size());
    t += 3 * 90000;
  }
  ASSERT_GT(sub.size(), 4 * 2048u);
  inspector::VobSubHeader h;
  h.palette[0] = 0x000000;
  h.palette[1] = 0xffffff;
  h.palette[2] = 0xfe0000;
  h.palette[3] = 0x7f7f7f;
  dir.write("x.sub", sub);
  const std::string idx = dir.write("x.idx", inspector::vobsub_idx(h, tracks));

  // A stream is made at its first timestamp: the one without units is in
  // the idx but not among ffprobe's streams, and the others keep their
  // packets although their index and their place differ then.
  std::string err;
  const std::vector<ProbedStream> streams = probe(idx, &err);
  ASSERT_EQ(streams.size(), 2u) << err;
  const size_t tracks_seen[] = {0, 2};
  const char *langs[] = {"en", "de", "fr"};
  for (size_t k = 0; k < 2; ++k) {
    const size_t i = tracks_seen[k];
    EXPECT_EQ(streams[k].language, langs[i]);
    EXPECT_EQ(streams[k].packets, per_stream[i]) << langs[i];
    EXPECT_EQ(streams[k].decoded, per_stream[i]) << langs[i];
    EXPECT_EQ(streams[k].with_bitmap, per_stream[i]) << langs[i];
  }
  EXPECT_EQ(err, "");

  const std::vector<std::string> extradata = remux_extradata(idx, dir.at("x.mks"), &err);
  ASSERT_EQ(extradata.size(), 2u) << err;
  for (const std::string &e : extradata)
    EXPECT_NE(e.find("palette: 000000, ffffff, fe0000, 7f7f7f, 000000"), std::string::npos) << e;
}

} // namespace
