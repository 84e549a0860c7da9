// SPDX-License-Identifier: MIT
// The stream demultiplexer on builder discs: packets of the chosen
// streams in playback order, their times on the title's timeline across
// PTS jumps, repeated and reordered cells, chapters and angles; DVD-Audio
// tracks; unreadable blocks; allocation failures; the C API's refusals.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demux/demux.hpp"
#include "reader/reader_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/nav_packet.hpp"
#include "support/pes_pack.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/demux.h"

namespace {

using zuru_test::PesSpec;
using zuru_test::PgcSpec;
using zuru_test::Ptt;
using zuru_test::StreamDisc;
using zuru_test::TitleDisc;
using zuru_test::TitleSpec;

constexpr uint32_t kVobuTicks = 18000; // 0.2 s, 5 frames at 25 a second

// A packet as a test expects or got it.
struct Seen {
  int stream_id = 0, substream = 0;
  bool has_pts = false;
  uint64_t pts = 0;
  bool has_time = false;
  int64_t time = 0;
  int cell = -1;
  uint32_t block = 0;
  uint8_t tag = 0; // the payload byte after the sub-stream byte
  bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Seen &s) {
  return os << "{" << std::hex << s.stream_id << "/" << s.substream << std::dec << " pts "
            << (s.has_pts ? std::to_string(s.pts) : "-") << " time "
            << (s.has_time ? std::to_string(s.time) : "-") << " cell " << s.cell << " block "
            << s.block << " tag " << int(s.tag) << "}";
}

// What the data packs of one cell carry, relative to the cell: time is
// the packet's time within the cell.
struct CellPackets {
  std::vector<Seen> packets; // private stream 1 only, in block order
};

// Times the VOBUs of cell `cell` (PTS from first_ptm) and fills every
// block after each navigation pack with one data pack: a video packet
// (PTS and DTS), a sub-picture packet of sub-stream 0x20 + (block % 2)
// with a PTS, and an AC-3 packet without one.
CellPackets fill_cell(TitleDisc &t, size_t cell, uint32_t first_ptm) {
  t.layout.time_cell(cell, first_ptm, kVobuTicks);
  CellPackets out;
  const std::vector<uint32_t> vobus = t.layout.cell_vobus(cell);
  const std::vector<uint32_t> &blocks = t.layout.cells()[cell].blocks;
  for (size_t i = 0; i < vobus.size(); ++i) {
    const uint32_t s_ptm = first_ptm + static_cast<uint32_t>(i) * kVobuTicks;
    for (uint32_t b = vobus[i] + 1; std::find(blocks.begin(), blocks.end(), b) != blocks.end() &&
                                    std::find(vobus.begin(), vobus.end(), b) == vobus.end();
         ++b) {
      const uint32_t k = b - vobus[i];
      const uint8_t tag = static_cast<uint8_t>(b);
      PesSpec video;
      video.payload.assign(100, tag);
      video.pts = s_ptm + 3003 * k;
      video.dts = s_ptm + 3003 * k - 3003;
      const uint64_t spu_pts = s_ptm + 900 * k;
      const uint8_t sub = static_cast<uint8_t>(0x20 + b % 2);
      PesSpec spu = zuru_test::private1(sub, std::vector<uint8_t>(40, tag), spu_pts);
      PesSpec ac3 = zuru_test::private1(0x80, std::vector<uint8_t>(30, tag));
      t.layout.put_block(b, zuru_test::data_pack(s_ptm, {video, spu, ac3}));
      Seen s;
      s.stream_id = 0xBD;
      s.substream = sub;
      s.has_pts = true;
      s.pts = spu_pts;
      s.has_time = true;
      s.time = static_cast<int64_t>(i * kVobuTicks + 900 * k);
      s.block = b;
      s.tag = tag;
      out.packets.push_back(s);
      s.substream = 0x80;
      s.has_pts = false;
      s.pts = 0;
      s.has_time = false;
      s.time = 0;
      out.packets.push_back(s);
    }
  }
  return out;
}

struct Catalogued {
  explicit Catalogued(const TitleDisc &t) : disc(t) {
    EXPECT_EQ(zurudovoru_catalog_open(disc.disc, &cat), ZURUDOVORU_OK);
  }
  ~Catalogued() { zurudovoru_catalog_close(cat); }
  StreamDisc disc;
  zurudovoru_catalog_t *cat = nullptr;
};

struct Selection {
  int stream_id, substream;
};

struct Demuxed {
  int status = 0; // of the open
  int last = 0;   // of the last next()
  std::vector<Seen> packets;
  int skipped = 0;
  int64_t error_block = -1;
};

Demuxed demux_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, int title,
                    const std::vector<Selection> &streams, int first = 0, int last = 0,
                    int angle = 1, bool skip = false) {
  Demuxed out;
  zurudovoru_demux_options_t *o = zurudovoru_demux_options_new();
  EXPECT_EQ(zurudovoru_demux_options_set_chapters(o, first, last), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_demux_options_set_angle(o, angle), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_demux_options_set_skip_errors(o, skip ? 1 : 0), ZURUDOVORU_OK);
  zurudovoru_demux_t *d = nullptr;
  out.status = zurudovoru_demux_open_title(disc, cat, title, o, &d);
  zurudovoru_demux_options_free(o);
  if (out.status != ZURUDOVORU_OK) {
    EXPECT_EQ(d, nullptr);
    return out;
  }
  for (const Selection &s : streams)
    EXPECT_EQ(zurudovoru_demux_select(d, s.stream_id, s.substream), ZURUDOVORU_OK);
  for (int guard = 0; guard < 100000; ++guard) {
    out.last = zurudovoru_demux_next(d);
    if (out.last <= 0)
      break;
    Seen s;
    s.stream_id = zurudovoru_demux_stream_id(d);
    s.substream = zurudovoru_demux_substream(d);
    s.has_pts = zurudovoru_demux_pts(d, &s.pts) == 1;
    s.has_time = zurudovoru_demux_time(d, &s.time) == 1;
    s.cell = zurudovoru_demux_cell(d);
    int set = 0;
    EXPECT_EQ(zurudovoru_demux_block(d, &set, &s.block), ZURUDOVORU_OK);
    EXPECT_EQ(set, 1);
    size_t size = 0;
    const uint8_t *payload = zurudovoru_demux_payload(d, &size);
    if (s.stream_id == 0xBD && size >= 2)
      s.tag = payload[1];
    else if (s.stream_id == 0xE0 && size >= 1)
      s.tag = payload[0];
    out.packets.push_back(s);
  }
  out.skipped = zurudovoru_demux_skipped_count(d);
  out.error_block = zurudovoru_demux_error_block(d);
  zurudovoru_demux_close(d);
  return out;
}

// Cells: A (VOB 1, 3 VOBUs of 4 blocks, PTS from 1 s), B (VOB 2, 2 VOBUs
// of 3 blocks, PTS from about 44 s: a jump), C (VOB 2 after B, its PTS
// going on from B's). The title plays B, A, A, C: chapter 1 is B and A,
// chapter 2 the repeated A and C.
struct Jumps {
  TitleDisc t;
  CellPackets a, b, c;
  Jumps() {
    t.layout.add_cell(1, 1, 3, 4);
    t.layout.add_cell(2, 1, 2, 3);
    t.layout.add_cell(2, 2, 2, 4);
    a = fill_cell(t, 0, 90000);
    b = fill_cell(t, 1, 4000000);
    c = fill_cell(t, 2, 4000000 + 2 * kVobuTicks);
    t.pgcs = {PgcSpec{{1, 0, 0, 2}, {1, 3}}};
    t.titles = {TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}}}};
  }
  // The private stream 1 packets of the cells played from `first` of the
  // title's cells on, each cell starting `start` ticks into the title plus
  // the cells before it.
  std::vector<Seen> expected(size_t first, int64_t start, int substream = -1) const {
    const CellPackets *cells[] = {&b, &a, &a, &c};
    const int64_t lengths[] = {2 * kVobuTicks, 3 * kVobuTicks, 3 * kVobuTicks, 2 * kVobuTicks};
    std::vector<Seen> out;
    for (size_t i = first; i < 4; ++i) {
      for (Seen s : cells[i]->packets) {
        if (substream >= 0 && s.substream != substream)
          continue;
        if (s.has_time)
          s.time += start;
        s.cell = static_cast<int>(i);
        out.push_back(s);
      }
      start += lengths[i];
    }
    return out;
  }
};

// Sets the end of the VOBU at block `at` as its DSI gives it (relative).
void set_vobu_end(StreamDisc &d, uint32_t at, uint32_t end) {
  uint8_t *block = d.stream->image.data() + (size_t{d.vob_block} + at) * 2048;
  zuru_test::NavPacketSpans s;
  ASSERT_TRUE(zuru_test::find_nav_packets(block, 2048, s));
  for (int i = 0; i < 4; ++i)
    block[s.dsi_offset + 8 + i] = static_cast<uint8_t>(end >> (24 - 8 * i));
}

TEST(Demux, TimesAcrossJumpsRepeatsAndReorderedCells) {
  Jumps j;
  Catalogued c(j.t);
  ASSERT_NE(c.cat, nullptr);
  const Demuxed all = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}});
  EXPECT_EQ(all.status, ZURUDOVORU_OK);
  EXPECT_EQ(all.last, 0);
  EXPECT_EQ(all.packets, j.expected(0, 0));
  // Chapter 2 alone: the repeated cell and C, at their place in the title.
  const Demuxed second = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}, 2, 2);
  EXPECT_EQ(second.packets, j.expected(2, 5 * kVobuTicks));
  // One sub-stream.
  const Demuxed one = demux_title(c.disc.disc, c.cat, 1, {{0xBD, 0x21}});
  EXPECT_EQ(one.packets, j.expected(0, 0, 0x21));
}

TEST(Demux, SelectionsOfStreams) {
  Jumps j;
  Catalogued c(j.t);
  const size_t data_blocks = j.expected(0, 0).size() / 2;
  const size_t vobus = 2 + 3 + 3 + 2;
  struct Case {
    const char *name;
    std::vector<Selection> streams;
    size_t count;
  } cases[] = {
      {"everything", {}, data_blocks * 4 + vobus * 2}, // with padding and PCI, DSI
      {"video", {{0xE0, -1}}, data_blocks},
      {"navigation", {{0xBF, -1}}, vobus * 2},
      {"dsi", {{0xBF, 1}}, vobus},
      {"ac3_and_padding", {{0xBD, 0x80}, {0xBE, -1}}, data_blocks * 2},
      {"nothing_there", {{0xC0, -1}}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const Demuxed d = demux_title(c.disc.disc, c.cat, 1, k.streams);
    EXPECT_EQ(d.last, 0);
    EXPECT_EQ(d.packets.size(), k.count);
  }
  // The video packets keep their PTS, DTS and time; payloads as written.
  zurudovoru_demux_t *d = nullptr;
  ASSERT_EQ(zurudovoru_demux_open_title(c.disc.disc, c.cat, 1, nullptr, &d), ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_demux_select(d, 0xE0, -1), ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_demux_next(d), 1);
  uint64_t pts = 0, dts = 0;
  int64_t time = 0;
  EXPECT_EQ(zurudovoru_demux_pts(d, &pts), 1);
  EXPECT_EQ(zurudovoru_demux_dts(d, &dts), 1);
  EXPECT_EQ(zurudovoru_demux_time(d, &time), 1);
  EXPECT_EQ(pts, 4000000u + 3003);
  EXPECT_EQ(dts, 4000000u);
  EXPECT_EQ(time, 3003);
  EXPECT_EQ(zurudovoru_demux_scrambling(d), 0);
  size_t size = 0;
  const uint8_t *p = zurudovoru_demux_payload(d, &size);
  ASSERT_EQ(size, 100u);
  EXPECT_EQ(p[99], static_cast<uint8_t>(j.t.layout.cells()[1].first + 1));
  // Choices: cleared by select_all, refused out of range or past 64.
  EXPECT_EQ(zurudovoru_demux_select_all(d), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_demux_next(d), 1);
  EXPECT_EQ(zurudovoru_demux_stream_id(d), 0xBD);
  EXPECT_EQ(zurudovoru_demux_select(d, 0xBB, -1), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_select(d, 0x100, -1), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_select(d, 0xBD, 256), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_select(d, 0xBD, -2), ZURUDOVORU_INVALID_ARGUMENT);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(zurudovoru_demux_select(d, 0xBD, i), ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_demux_select(d, 0xBD, 64), ZURUDOVORU_INVALID_ARGUMENT);
  zurudovoru_demux_close(d);
}

TEST(Demux, AJumpInsideACellFollowsTheCellTime) {
  // Cell A's third VOBU starts at PTS 7000000: its packets keep their
  // place after the second VOBU, by the DSI's elapsed time.
  Jumps j;
  const uint32_t third = j.t.layout.cell_vobus(0)[2];
  j.t.layout.set_vobu_ptm(third, 7000000, 7000000 + kVobuTicks);
  for (Seen &s : j.a.packets)
    if (s.block > third && s.has_pts)
      s.pts = s.pts - (90000 + 2 * kVobuTicks) + 7000000;
  for (uint32_t b = third + 1; b < third + 4; ++b) {
    const uint32_t k = b - third;
    PesSpec spu =
        zuru_test::private1(static_cast<uint8_t>(0x20 + b % 2),
                            std::vector<uint8_t>(40, static_cast<uint8_t>(b)), 7000000 + 900 * k);
    PesSpec ac3 = zuru_test::private1(0x80, std::vector<uint8_t>(30, static_cast<uint8_t>(b)));
    j.t.layout.put_block(b, zuru_test::data_pack(7000000, {spu, ac3}));
  }
  Catalogued c(j.t);
  const Demuxed all = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}});
  EXPECT_EQ(all.packets, j.expected(0, 0));
}

TEST(Demux, EachAngleOnItsOwnCellsTimes) {
  // A plain cell, then an interleaved block of two angles (3 units of 2
  // VOBUs each); every VOBU timed, the angles' PTS apart.
  TitleDisc t;
  t.layout.add_cell(1, 1, 2, 3);
  t.layout.add_angle_block(1, 2, 2, 3, 2, 3);
  const CellPackets first = fill_cell(t, 0, 90000);
  const CellPackets angles[] = {fill_cell(t, 1, 500000), fill_cell(t, 2, 900000)};
  t.pgcs = {PgcSpec{{0, 1, 2}, {1, 2}}};
  t.titles = {TitleSpec{2, {Ptt{1, 1}, Ptt{1, 2}}}};
  Catalogued c(t);
  for (int angle = 1; angle <= 2; ++angle) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    std::vector<Seen> want;
    for (Seen s : first.packets) {
      s.cell = 0;
      want.push_back(s);
    }
    for (Seen s : angles[angle - 1].packets) {
      s.cell = angle;
      if (s.has_time)
        s.time += 2 * kVobuTicks;
      want.push_back(s);
    }
    EXPECT_EQ(demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}, 0, 0, angle).packets, want);
    // A VOBU at the end of the angle's first unit claiming 1000 blocks
    // ends with its unit.
    const uint32_t second = t.layout.cell_vobus(static_cast<size_t>(angle))[1];
    set_vobu_end(c.disc, second, 1000);
    EXPECT_EQ(demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}, 0, 0, angle).packets, want);
  }
}

TEST(Demux, UnreadableBlocksStopOrAreSkipped) {
  Jumps j;
  Catalogued c(j.t);
  const uint32_t bad = j.t.layout.cells()[0].first + 5; // the first data block of A's second VOBU
  c.disc.bad(bad);
  const Demuxed stopped = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}});
  EXPECT_EQ(stopped.last, -ZURUDOVORU_IO);
  EXPECT_EQ(stopped.error_block, bad);
  std::vector<Seen> want = j.expected(0, 0);
  std::vector<Seen> before;
  for (const Seen &s : want) {
    if (s.block == bad)
      break;
    before.push_back(s);
  }
  EXPECT_EQ(stopped.packets, before);
  // Skipping: the damaged VOBU's blocks are left out, both times A plays;
  // the rest keeps its times.
  const Demuxed skipped = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}, 0, 0, 1, true);
  EXPECT_EQ(skipped.last, 0);
  EXPECT_EQ(skipped.skipped, 2);
  std::vector<Seen> rest;
  for (const Seen &s : want)
    if (s.block < bad - 1 || s.block > bad + 2)
      rest.push_back(s);
  EXPECT_EQ(skipped.packets, rest);
}

TEST(Demux, BlocksAroundASkipInOneReadKeepTheirPlaces) {
  // The third block of A's second VOBU is unreadable: one read of the
  // VOBU's rest hands out its second block, then (skipping) the next
  // VOBU's first blocks; each packet names its own block.
  Jumps j;
  Catalogued c(j.t);
  const uint32_t bad = j.t.layout.cells()[0].first + 6;
  c.disc.bad(bad);
  const Demuxed d = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}, 0, 0, 1, true);
  EXPECT_EQ(d.last, 0);
  std::vector<Seen> want;
  for (const Seen &s : j.expected(0, 0))
    if (s.block != bad && s.block != bad + 1)
      want.push_back(s);
  EXPECT_EQ(d.packets, want);
}

TEST(Demux, TwoSkipsInOneReadAcrossCells) {
  // A's second VOBU and C's first lose a data block each: a read from
  // inside the repeated A holds the rest of A after its skip, C's first
  // blocks, and C after its skip; every packet keeps its block and cell.
  Jumps j;
  Catalogued c(j.t);
  const uint32_t in_a = j.t.layout.cells()[0].first + 5;
  const uint32_t in_c = j.t.layout.cells()[2].first + 2;
  c.disc.bad(in_a);
  c.disc.bad(in_c);
  const Demuxed d = demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}, 0, 0, 1, true);
  EXPECT_EQ(d.last, 0);
  std::vector<Seen> want;
  for (const Seen &s : j.expected(0, 0)) {
    const bool lost_a = s.cell != 3 && s.block >= in_a && s.block <= in_a + 2;
    const bool lost_c = s.cell == 3 && s.block >= in_c && s.block <= in_c + 1;
    if (!lost_a && !lost_c)
      want.push_back(s);
  }
  EXPECT_EQ(d.packets, want);
}

TEST(Demux, AVobuClaimingMoreThanItsCellEndsWithTheCell) {
  // B's last VOBU claims 1000 blocks; the title goes on with A, which
  // lies elsewhere: B's blocks and A's keep their places and cells.
  Jumps j;
  Catalogued c(j.t);
  set_vobu_end(c.disc, j.t.layout.cell_vobus(1).back(), 1000);
  EXPECT_EQ(demux_title(c.disc.disc, c.cat, 1, {{0xBD, -1}}).packets, j.expected(0, 0));
}

// Packs that hold one video or MPEG audio packet reaching the pack's end
// are left unsplit when their stream is not chosen. Each VOBU here: the
// navigation pack, a pack of one video packet, a pack of a short video
// packet then a sub-picture packet and padding, a pack of one MPEG audio
// packet. Every choice sees exactly the packets of its streams, with the
// times the navigation packs give, as a plain filter of every packet.
TEST(Demux, PacksOfUnchosenStreamsLeftUnsplit) {
  TitleDisc t;
  t.layout.add_cell(1, 1, 2, 4);
  const uint32_t first_ptm = 90000;
  t.layout.time_cell(0, first_ptm, kVobuTicks);
  t.pgcs = {PgcSpec{{0}, {1}}};
  t.titles = {TitleSpec{1, {Ptt{1, 1}}}};
  constexpr size_t kFull = 2048 - 14 - 6 - 3 - 5; // the payload that fills a pack, with a PTS
  std::vector<Seen> all;
  const std::vector<uint32_t> vobus = t.layout.cell_vobus(0);
  for (size_t i = 0; i < vobus.size(); ++i) {
    const uint32_t v = vobus[i];
    const uint32_t s_ptm = first_ptm + static_cast<uint32_t>(i) * kVobuTicks;
    const int64_t at = static_cast<int64_t>(i) * kVobuTicks;
    auto seen = [&](int id, int sub, uint32_t b, int64_t delay, uint8_t tag) {
      Seen s;
      s.stream_id = id;
      s.substream = sub;
      s.has_pts = s.has_time = delay >= 0;
      s.pts = delay >= 0 ? s_ptm + static_cast<uint64_t>(delay) : 0;
      s.time = delay >= 0 ? at + delay : 0;
      s.cell = 0;
      s.block = b;
      s.tag = tag;
      return s;
    };
    PesSpec full_video;
    full_video.payload.assign(kFull, static_cast<uint8_t>(v + 1));
    full_video.pts = s_ptm + 3003;
    t.layout.put_block(v + 1, zuru_test::data_pack(s_ptm, {full_video}));
    PesSpec short_video;
    short_video.payload.assign(100, static_cast<uint8_t>(v + 2));
    short_video.pts = s_ptm + 6006;
    const PesSpec spu = zuru_test::private1(0x20, std::vector<uint8_t>(40, 0x5A), s_ptm + 1800);
    t.layout.put_block(v + 2, zuru_test::data_pack(s_ptm, {short_video, spu}));
    PesSpec audio;
    audio.stream_id = 0xC0;
    audio.payload.assign(kFull, 0x33);
    audio.pts = s_ptm + 2160;
    t.layout.put_block(v + 3, zuru_test::data_pack(s_ptm, {audio}));
    all.push_back(seen(0xBF, 0, v, -1, 0));
    all.push_back(seen(0xBF, 1, v, -1, 0));
    all.push_back(seen(0xE0, 0, v + 1, 3003, static_cast<uint8_t>(v + 1)));
    all.push_back(seen(0xE0, 0, v + 2, 6006, static_cast<uint8_t>(v + 2)));
    all.push_back(seen(0xBD, 0x20, v + 2, 1800, 0x5A));
    all.push_back(seen(0xBE, 0, v + 2, -1, 0));
    all.push_back(seen(0xC0, 0, v + 3, 2160, 0));
  }
  Catalogued c(t);
  ASSERT_NE(c.cat, nullptr);
  struct Case {
    const char *name;
    std::vector<Selection> streams;
    size_t count;
  } cases[] = {
      {"everything", {}, all.size()},
      {"sub_picture_after_short_video", {{0xBD, 0x20}}, 2},
      {"video_full_and_short", {{0xE0, -1}}, 4},
      {"video_by_its_sub_stream_0", {{0xE0, 0}}, 4},
      {"video_of_another_sub_stream", {{0xE0, 5}}, 0},
      {"mpeg_audio", {{0xC0, -1}}, 2},
      {"another_mpeg_audio", {{0xC1, -1}}, 0},
      {"sub_picture_and_audio", {{0xBD, 0x20}, {0xC0, -1}}, 4},
      {"navigation_only", {{0xBF, -1}}, 4},
      {"padding", {{0xBE, -1}}, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Seen> want;
    for (const Seen &s : all) {
      bool chosen = k.streams.empty();
      for (const Selection &sel : k.streams)
        chosen = chosen || (sel.stream_id == s.stream_id &&
                            (sel.substream < 0 || sel.substream == s.substream));
      if (chosen)
        want.push_back(s);
    }
    EXPECT_EQ(want.size(), k.count);
    const Demuxed d = demux_title(c.disc.disc, c.cat, 1, k.streams);
    EXPECT_EQ(d.status, ZURUDOVORU_OK);
    EXPECT_EQ(d.last, 0);
    EXPECT_EQ(d.packets, want);
  }
}

TEST(Demux, AudioTracksOnTheirTitlesTimeline) {
  const zuru_test::AudioDisc fixture = zuru_test::AudioDisc::small();
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  fixture.write_tree(tree);
  // Audio title 1 plays blocks 0-1 (track 1) and 2-3 (track 2) of the
  // first set's objects: each block one LPCM packet.
  // Blocks 0-3 of the set's objects, over its part files.
  std::vector<std::string> parts;
  std::vector<std::vector<uint8_t>> contents;
  for (int part = 1; part <= 9; ++part) {
    const std::string rel = tree.folder() + "/" + tree.on_disk(tree.part_name(1, part));
    std::vector<uint8_t> p = zuru_test::read_file(tree.dir.at(rel));
    if (p.empty())
      break;
    parts.push_back(rel);
    contents.push_back(std::move(p));
  }
  const uint64_t pts[] = {585, 585 + 3000, 60000, 60000 + 3000};
  size_t part = 0, in_part = 0;
  for (size_t b = 0; b < 4; ++b, ++in_part) {
    while (part < contents.size() && in_part * 2048 >= contents[part].size()) {
      ++part;
      in_part = 0;
    }
    ASSERT_LT(part, contents.size());
    PesSpec lpcm =
        zuru_test::private1(0xA0, std::vector<uint8_t>(200, static_cast<uint8_t>(b)), pts[b]);
    const std::vector<uint8_t> pack = zuru_test::data_pack(b, {lpcm});
    std::copy(pack.begin(), pack.end(), contents[part].begin() + static_cast<long>(in_part * 2048));
  }
  for (size_t i = 0; i < parts.size(); ++i)
    tree.dir.write(parts[i], contents[i]);
  dvd_disc_t *disc = DVDOpenAudio(nullptr, nullptr, tree.root().c_str());
  ASSERT_NE(disc, nullptr);
  zurudovoru_catalog_t *cat = nullptr;
  ASSERT_EQ(zurudovoru_catalog_open(disc, &cat), ZURUDOVORU_OK);
  const zurudovoru_audio_title_t *at = zurudovoru_catalog_audio_title(cat, 0);
  ASSERT_NE(at, nullptr);
  for (int track = 1; track <= 2; ++track) {
    SCOPED_TRACE("track " + std::to_string(track));
    const uint64_t start =
        zurudovoru_audio_track_start_pts(zurudovoru_audio_title_track(at, track - 1));
    zurudovoru_demux_t *d = nullptr;
    ASSERT_EQ(zurudovoru_demux_open_track(disc, cat, 1, track, nullptr, &d), ZURUDOVORU_OK);
    ASSERT_EQ(zurudovoru_demux_select(d, 0xBD, 0xA0), ZURUDOVORU_OK);
    for (size_t k = 0; k < 2; ++k) {
      const size_t b = size_t(track - 1) * 2 + k;
      ASSERT_EQ(zurudovoru_demux_next(d), 1);
      int64_t time = 0;
      EXPECT_EQ(zurudovoru_demux_time(d, &time), 1);
      EXPECT_EQ(time, static_cast<int64_t>(start + 3000 * k));
      EXPECT_EQ(zurudovoru_demux_cell(d), -1);
      uint32_t block = 0;
      zurudovoru_demux_block(d, nullptr, &block);
      EXPECT_EQ(block, b);
      size_t size = 0;
      EXPECT_EQ(zurudovoru_demux_payload(d, &size)[1], b);
      EXPECT_EQ(size, 201u);
    }
    EXPECT_EQ(zurudovoru_demux_next(d), 0);
    EXPECT_EQ(zurudovoru_demux_stream_id(d), 0); // no packet after the end
    zurudovoru_demux_close(d);
  }
  zurudovoru_demux_t *d = nullptr;
  EXPECT_EQ(zurudovoru_demux_open_track(disc, cat, 1, 3, nullptr, &d), ZURUDOVORU_NO_SUCH_TRACK);
  EXPECT_EQ(zurudovoru_demux_open_track(disc, cat, 0, 1, nullptr, &d), ZURUDOVORU_NO_SUCH_TITLE);
  EXPECT_EQ(d, nullptr);
  zurudovoru_catalog_close(cat);
  DVDClose(disc);
}

TEST(Demux, RefusalsAndNullHandles) {
  Jumps j;
  Catalogued c(j.t);
  zurudovoru_demux_t *d = reinterpret_cast<zurudovoru_demux_t *>(1);
  EXPECT_EQ(zurudovoru_demux_open_title(nullptr, c.cat, 1, nullptr, &d),
            ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(zurudovoru_demux_open_title(c.disc.disc, c.cat, 2, nullptr, &d),
            ZURUDOVORU_NO_SUCH_TITLE);
  EXPECT_EQ(demux_title(c.disc.disc, c.cat, 1, {}, 2, 3).status, ZURUDOVORU_NO_SUCH_CHAPTER);
  EXPECT_EQ(demux_title(c.disc.disc, c.cat, 1, {}, 0, 0, 2).status, ZURUDOVORU_NO_SUCH_ANGLE);
  zurudovoru_demux_options_t *o = zurudovoru_demux_options_new();
  EXPECT_EQ(zurudovoru_demux_options_set_chapters(o, 3, 2), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_options_set_angle(o, 0), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_options_set_retries(o, ZURUDOVORU_READER_MAX_RETRIES + 1),
            ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_options_set_retries(o, 2), ZURUDOVORU_OK);
  zurudovoru_demux_options_free(o);
  EXPECT_EQ(zurudovoru_demux_next(nullptr), -ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_select(nullptr, 0xBD, -1), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_stream_id(nullptr), 0);
  EXPECT_EQ(zurudovoru_demux_payload(nullptr, nullptr), nullptr);
  EXPECT_EQ(zurudovoru_demux_time(nullptr, nullptr), 0);
  EXPECT_EQ(zurudovoru_demux_block(nullptr, nullptr, nullptr), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_demux_error_block(nullptr), -1);
  EXPECT_EQ(zurudovoru_demux_skipped_range(nullptr, 0, nullptr, nullptr, nullptr),
            ZURUDOVORU_INVALID_ARGUMENT);
  zurudovoru_demux_close(nullptr);
}

TEST(Demux, EveryAllocationFailureIsReportedAndLeaksNothing) {
  Jumps j;
  Catalogued c(j.t);
  ASSERT_NE(c.cat, nullptr);
  const size_t want = j.expected(0, 0).size();
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    zurudovoru_demux_t *d = nullptr;
    const int st = zurudovoru_demux_open_title(c.disc.disc, c.cat, 1, nullptr, &d);
    if (st != ZURUDOVORU_OK) {
      EXPECT_EQ(st, ZURUDOVORU_NO_MEMORY);
      EXPECT_EQ(d, nullptr);
      return;
    }
    zurudovoru_demux_select(d, 0xBD, -1);
    size_t n = 0;
    int last = 0;
    while ((last = zurudovoru_demux_next(d)) == 1)
      ++n;
    // A failed allocation in a file's open reads as an unreadable block.
    EXPECT_TRUE(last == 0 || last == -ZURUDOVORU_NO_MEMORY || last == -ZURUDOVORU_IO) << last;
    if (last == 0) {
      EXPECT_EQ(n, want);
    }
    zurudovoru_demux_close(d);
  });
}

} // namespace
