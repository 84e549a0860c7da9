// SPDX-License-Identifier: MIT
// The stream extractor: tones back from packets, silence of exactly the
// lost blocks for a damaged packet, the first period's time, a change of
// format, and the raw codings starting at their first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/extract.hpp"
#include "nav_read/pack_split.hpp"
#include "support/lpcm_stream.hpp"
#include "support/pes_pack.hpp"

namespace {

using zuru::audio::Coding;
using zuru::audio::Extractor;
using zuru::audio::Fed;
using zuru::lpcm::Container;
using zuru_test::LpcmFormat;
using Bytes = std::vector<uint8_t>;

struct Extracted {
  Bytes out[2];
  std::vector<Fed> fed;
  Extractor x;
};

// Feeds the private stream 1 packets of the packs, as the demultiplexer
// hands them out; a packet that changes format restarts the extractor.
Extracted extract(Container c, Coding coding, const std::vector<Bytes> &packs) {
  Extracted r;
  r.x.start(c, coding);
  for (const Bytes &pack : packs) {
    zuru::nav::PackSplit split;
    EXPECT_TRUE(zuru::nav::split_pack(pack.data(), &split));
    for (size_t i = 0; i < split.count; ++i) {
      const zuru::nav::PesPacket &p = split.packets[i];
      if (p.stream_id != 0xBD)
        continue;
      const size_t room = r.x.room(p.payload_size);
      Bytes a(room), b(room);
      uint8_t *out[2] = {a.data(), b.data()};
      size_t n = 0;
      Fed f = r.x.feed(p.payload, p.payload_size, p.has_pts, p.pts, out, &n);
      if (f == Fed::format_changed) {
        r.x.restart();
        f = r.x.feed(p.payload, p.payload_size, p.has_pts, p.pts, out, &n);
      }
      r.fed.push_back(f);
      const bool pcm = coding == Coding::lpcm;
      for (int o = 0; o < (pcm ? r.x.unpacker().outputs() : 1); ++o) {
        const size_t bytes = pcm ? n * r.x.unpacker().period_bytes(o) : n;
        EXPECT_LE(bytes, room);
        r.out[o].insert(r.out[o].end(), (o == 0 ? a : b).begin(),
                        (o == 0 ? a : b).begin() + static_cast<std::ptrdiff_t>(bytes));
      }
    }
  }
  return r;
}

LpcmFormat video24() {
  LpcmFormat s;
  s.g1 = {24, 2};
  return s;
}

LpcmFormat audio16() {
  LpcmFormat s;
  s.dvd_audio = true;
  s.rate = 44100;
  s.g1 = {16, 2};
  return s;
}

TEST(Extract, CodingsByContainer) {
  EXPECT_EQ(zuru::audio::coding_of(Container::video, 0xBD, 0x80), Coding::ac3);
  EXPECT_EQ(zuru::audio::coding_of(Container::video, 0xBD, 0x8F), Coding::dts);
  EXPECT_EQ(zuru::audio::coding_of(Container::video, 0xBD, 0xA1), Coding::lpcm);
  EXPECT_EQ(zuru::audio::coding_of(Container::video, 0xBD, 0x20), Coding::unknown);
  EXPECT_EQ(zuru::audio::coding_of(Container::video, 0xC3, 0x00), Coding::mpeg);
  EXPECT_EQ(zuru::audio::coding_of(Container::audio, 0xBD, 0xA0), Coding::lpcm);
  EXPECT_EQ(zuru::audio::coding_of(Container::audio, 0xBD, 0xA1), Coding::mlp);
  EXPECT_EQ(zuru::audio::coding_of(Container::audio, 0xBD, 0xA2), Coding::unknown);
}

TEST(Extract, TonesAndTheirTime) {
  for (const LpcmFormat &fmt : {video24(), audio16()}) {
    SCOPED_TRACE(fmt.dvd_audio ? "DVD-Audio" : "DVD-Video");
    const zuru_test::Samples tones = zuru_test::sine_tones(fmt, 4000);
    const auto packs =
        zuru_test::lpcm_packs(fmt, zuru_test::pack_lpcm(fmt, tones), 1999, 90000 * 7);
    const Extracted r =
        extract(fmt.dvd_audio ? Container::audio : Container::video, Coding::lpcm, packs);
    EXPECT_TRUE(r.out[0] == zuru_test::wave_bytes(fmt, tones, {0, 1}));
    uint64_t pts = 0;
    ASSERT_TRUE(r.x.first_pts(&pts));
    EXPECT_EQ(pts, 90000u * 7);
    EXPECT_EQ(r.x.produced(), 4000u);
    EXPECT_EQ(r.x.damaged_packets(), 0u);
  }
}

// Damaged packets in the middle (one, or two in a row): the blocks they
// held, and those they cut at either end, come out as silence; everything
// else as it was.
TEST(Extract, DamagedPacketBecomesSilenceOfItsBlocks) {
  struct Case {
    const char *what;
    LpcmFormat fmt;
    size_t at; // byte of the packet's payload to change
    uint8_t value;
  };
  const Case cases[] = {
      {"video: first access unit pointer past the packet", video24(), 2, 0x7F},
      {"video: quantization code 3", video24(), 5, 0xC1},
      {"audio: header length 7", audio16(), 3, 0x07},
      {"audio: first access unit pointer past the packet", audio16(), 4, 0x7F},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const size_t room = 1001, periods = 3000;
    const zuru_test::Samples tones = zuru_test::sine_tones(k.fmt, periods);
    auto packs = zuru_test::lpcm_packs(k.fmt, zuru_test::pack_lpcm(k.fmt, tones), room);
    // One damaged packet, or two in a row (the pointer cases).
    const size_t bad = 3, count = k.value == 0x7F ? 2 : 1;
    for (size_t i = bad; i < bad + count; ++i) {
      zuru::nav::PackSplit split;
      ASSERT_TRUE(zuru::nav::split_pack(packs[i].data(), &split));
      const size_t payload_at = static_cast<size_t>(split.packets[0].payload - packs[i].data());
      packs[i][payload_at + k.at] = k.value;
    }
    const Extracted r =
        extract(k.fmt.dvd_audio ? Container::audio : Container::video, Coding::lpcm, packs);
    EXPECT_EQ(r.fed[bad], Fed::damaged);
    EXPECT_EQ(r.x.damaged_packets(), count);
    // The blocks from the one the first damaged packet's first byte belongs
    // to up to the first one starting after the last.
    const size_t block = k.fmt.block_bytes(), bp = k.fmt.block_periods();
    const size_t first = bad * room / block * bp,
                 end = ((bad + count) * room + block - 1) / block * bp;
    EXPECT_EQ(r.x.silent_periods(), end - first);
    zuru_test::Samples want = tones;
    for (size_t t = first; t < end; ++t)
      for (int c = 0; c < 2; ++c)
        want[t * 2 + static_cast<size_t>(c)] = 0;
    EXPECT_TRUE(r.out[0] == zuru_test::wave_bytes(k.fmt, want, {0, 1}));
  }
}

TEST(Extract, ChangeOfFormatRestarts) {
  LpcmFormat a = video24(), b = video24();
  b.g1 = {16, 1};
  const zuru_test::Samples ta = zuru_test::sine_tones(a, 1000), tb = zuru_test::sine_tones(b, 999);
  auto packs = zuru_test::lpcm_packs(a, zuru_test::pack_lpcm(a, ta), 2013);
  const auto more = zuru_test::lpcm_packs(b, zuru_test::pack_lpcm(b, tb), 2013);
  packs.insert(packs.end(), more.begin(), more.end());
  Extractor x;
  x.start(Container::video, Coding::lpcm);
  Bytes out, room(4096);
  uint8_t *o[2] = {room.data(), nullptr};
  int changes = 0;
  for (const Bytes &pack : packs) {
    zuru::nav::PackSplit split;
    ASSERT_TRUE(zuru::nav::split_pack(pack.data(), &split));
    const zuru::nav::PesPacket &p = split.packets[0];
    size_t n = 0;
    Fed f = x.feed(p.payload, p.payload_size, p.has_pts, p.pts, o, &n);
    if (f == Fed::format_changed) {
      ++changes;
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(x.unpacker().layout(0).channels, 2);
      x.restart();
      f = x.feed(p.payload, p.payload_size, p.has_pts, p.pts, o, &n);
      EXPECT_EQ(x.unpacker().layout(0).channels, 1);
    }
    EXPECT_EQ(f, Fed::ok);
    out.insert(out.end(), room.begin(),
               room.begin() + static_cast<std::ptrdiff_t>(n * x.unpacker().period_bytes(0)));
  }
  EXPECT_EQ(changes, 1);
  Bytes want = zuru_test::wave_bytes(a, ta, {0, 1});
  const Bytes wb = zuru_test::wave_bytes(b, tb, {0});
  want.insert(want.end(), wb.begin(), wb.end());
  EXPECT_TRUE(out == want);
}

TEST(Extract, UnsupportedFormatsAreRefused) {
  LpcmFormat s = audio16();
  s.g1 = {20, 2};
  const auto packs = zuru_test::lpcm_packs(s, Bytes(100, 0), 100);
  const Extracted r = extract(Container::audio, Coding::lpcm, packs);
  ASSERT_EQ(r.fed.size(), 1u);
  EXPECT_EQ(r.fed[0], Fed::unsupported);
  EXPECT_EQ(r.x.last_status(), zuru::lpcm::Status::unsupported_width);
}

// AC-3 (and DTS) start at the first frame the pointer names; MLP after its
// private header, at its first access unit; every byte after that is
// copied as it stands.
TEST(Extract, RawStreamsStartAtTheirFirstFrame) {
  const Bytes tail = {0x01, 0x02, 0x03};                          // a frame begun before
  const Bytes frame = {0x0B, 0x77, 0x10, 0x20, 0x30, 0x40, 0x50}; // a frame's start
  zuru_test::PesSpec first = zuru_test::private1(0x80, {}, 1000);
  first.payload = {0x80, 0x01, 0x00, 0x04}; // one frame begins at P + 3 + 4
  first.payload.insert(first.payload.end(), tail.begin(), tail.end());
  first.payload.insert(first.payload.end(), frame.begin(), frame.end());
  zuru_test::PesSpec next = zuru_test::private1(0x80, {}, 2000);
  next.payload = {0x80, 0x00, 0x00, 0x00, 0x60, 0x70}; // no frame begins here
  const std::vector<Bytes> packs = {zuru_test::data_pack(0, {first}),
                                    zuru_test::data_pack(0, {next})};
  Extracted r = extract(Container::video, Coding::ac3, packs);
  Bytes want = frame;
  want.insert(want.end(), {0x60, 0x70});
  EXPECT_EQ(r.out[0], want);
  uint64_t pts = 0;
  ASSERT_TRUE(r.x.first_pts(&pts));
  EXPECT_EQ(pts, 1000u);

  // MLP: ISRC bytes, header length 9 (data at P + 13), pointer 10 (the unit
  // at P + 15).
  zuru_test::PesSpec mlp = zuru_test::private1(0xA1, {}, 500);
  mlp.payload = {0xA1, 0x00, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00,
                 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xF8, 0x72, 0x6F, 0xBB};
  r = extract(Container::audio, Coding::mlp, {zuru_test::data_pack(0, {mlp})});
  EXPECT_EQ(r.out[0], (Bytes{0xF8, 0x72, 0x6F, 0xBB}));
}

} // namespace
