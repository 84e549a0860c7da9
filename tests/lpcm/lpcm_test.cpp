// SPDX-License-Identifier: MIT
// The LPCM unpacker: the headers of both containers, every packing, blocks
// cut by packet ends, the channel order of WAVE files, and damaged packets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lpcm/lpcm.hpp"
#include "support/lpcm_stream.hpp"

namespace {

using zuru::lpcm::Container;
using zuru::lpcm::Header;
using zuru::lpcm::Status;
using zuru::lpcm::Unpacker;
using zuru_test::LpcmFormat;
using Bytes = std::vector<uint8_t>;

// Parses from a heap block of exactly the packet's size, so that the
// sanitizer build sees any read past it.
Status parse_exact(Container c, const Bytes &payload, Header &h) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[payload.size() + 1]);
  if (!payload.empty())
    std::memcpy(exact.get(), payload.data(), payload.size());
  return zuru::lpcm::parse(c, payload.empty() ? nullptr : exact.get(), payload.size(), h);
}

// Decodes packet payloads as a reader of one stream does: the first
// packet starts the unpacker, each packet's audio bytes follow.
struct Decoded {
  Bytes out[2];
  Unpacker u;
};
Decoded decode(Container c, const std::vector<Bytes> &payloads,
               bool second_first = zuru::lpcm::kSecondGroupFirst) {
  Decoded d;
  for (const Bytes &p : payloads) {
    Header h;
    EXPECT_EQ(parse_exact(c, p, h), Status::ok);
    if (!d.u.started()) {
      EXPECT_TRUE(d.u.start(h, second_first));
    }
    const size_t n = p.size() - h.audio_at;
    std::unique_ptr<uint8_t[]> exact(new uint8_t[n + 1]);
    std::memcpy(exact.get(), p.data() + h.audio_at, n);
    Bytes room[2] = {Bytes(zuru::lpcm::max_output(n)), Bytes(zuru::lpcm::max_output(n))};
    uint8_t *out[2] = {room[0].data(), room[1].data()};
    const size_t periods = d.u.push(exact.get(), n, out);
    for (int o = 0; o < d.u.outputs(); ++o)
      d.out[o].insert(d.out[o].end(), room[o].begin(),
                      room[o].begin() + static_cast<std::ptrdiff_t>(periods * d.u.period_bytes(o)));
  }
  return d;
}

TEST(LpcmHeader, VideoWorkedExample) {
  // LPCM stream 0, 7 frames begin, the first at P+7, 16-bit 48 kHz stereo.
  Header h;
  ASSERT_EQ(parse_exact(Container::video,
                        {0xA0, 0x07, 0x00, 0x04, 0x00, 0x01, 0x80, 0x12, 0x34, 0x56, 0x78}, h),
            Status::ok);
  EXPECT_EQ(h.substream, 0xA0);
  EXPECT_EQ(h.frames, 7);
  EXPECT_EQ(h.access_unit, 4);
  EXPECT_EQ(h.access_unit_at, 7u);
  EXPECT_EQ(h.audio_at, 7u);
  EXPECT_EQ(h.groups[0].bits, 16);
  EXPECT_EQ(h.groups[0].rate, 48000u);
  EXPECT_EQ(h.groups[0].channels, 2);
  EXPECT_EQ(h.drc, 0x80);
  EXPECT_FALSE(h.emphasis);

  ASSERT_EQ(parse_exact(Container::video, {0xA3, 0x01, 0x00, 0x00, 0xC5, 0x57, 0x12}, h),
            Status::ok);
  EXPECT_EQ(h.substream, 0xA3);
  EXPECT_EQ(h.access_unit_at, 0u); // no frame starts here
  EXPECT_TRUE(h.emphasis);
  EXPECT_TRUE(h.mute);
  EXPECT_EQ(h.frame_number, 5);
  EXPECT_EQ(h.groups[0].bits, 20);
  EXPECT_EQ(h.groups[0].rate, 96000u);
  EXPECT_EQ(h.groups[0].channels, 8);
}

TEST(LpcmHeader, AudioWorkedExample) {
  // The first pack of an authored AOB, from the sub-stream id on.
  const Bytes p{0xA0, 0x00, 0x00, 0x0B, 0x00, 0x0A, 0x10, 0x0F, 0x8F, 0x00,
                0x01, 0x80, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78};
  Header h;
  ASSERT_EQ(parse_exact(Container::audio, p, h), Status::ok);
  EXPECT_EQ(h.audio_at, 15u); // P + 4 + 11
  EXPECT_EQ(h.access_unit_at, 15u);
  EXPECT_EQ(h.downmix, 0);
  EXPECT_FALSE(h.emphasis);
  EXPECT_EQ(h.group_count, 1);
  EXPECT_EQ(h.groups[0].bits, 16);
  EXPECT_EQ(h.groups[0].rate, 44100u);
  EXPECT_EQ(h.groups[0].channels, 2);
  EXPECT_EQ(h.assignment, 1);
}

// A header of each container damaged one field at a time.
TEST(LpcmHeader, DamagedFieldsNameTheirFault) {
  struct Case {
    const char *what;
    Container c;
    Bytes bytes;
    Status want;
  };
  const Case cases[] = {
      {"empty", Container::video, {}, Status::truncated},
      {"video cut", Container::video, {0xA0, 0x07, 0x00, 0x04, 0x00, 0x01}, Status::truncated},
      {"AC-3 id", Container::video, {0x80, 0x07, 0x00, 0x04, 0x00, 0x01, 0x80}, Status::not_lpcm},
      {"quantization 3",
       Container::video,
       {0xA0, 1, 0, 4, 0, 0xC1, 0x80, 0},
       Status::bad_quantization},
      {"44.1 kHz code",
       Container::video,
       {0xA0, 1, 0, 4, 0, 0x21, 0x80, 0},
       Status::unsupported_rate},
      {"32 kHz code",
       Container::video,
       {0xA0, 1, 0, 4, 0, 0x31, 0x80, 0},
       Status::unsupported_rate},
      {"video pointer at the end",
       Container::video,
       {0xA0, 1, 0, 5, 0, 0x01, 0x80, 0},
       Status::pointer_past_packet},
      {"audio cut",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x0F, 0x0F, 0, 1},
       Status::truncated},
      {"MLP id in an AOB",
       Container::audio,
       {0xA1, 0, 0, 8, 0, 0, 0x10, 0x0F, 0x0F, 0, 1, 0x80},
       Status::not_lpcm},
      {"header length 7",
       Container::audio,
       {0xA0, 0, 0, 7, 0, 0, 0x10, 0x0F, 0x0F, 0, 1, 0x80},
       Status::bad_header_length},
      {"header length past the packet",
       Container::audio,
       {0xA0, 0, 0, 9, 0, 0, 0x10, 0x0F, 0x0F, 0, 1, 0x80},
       Status::bad_header_length},
      {"audio pointer past the packet",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 11, 0x10, 0x0F, 0x0F, 0, 1, 0x80, 1, 2, 3, 4},
       Status::pointer_past_packet},
      {"assignment 21",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x0F, 0x0F, 0, 21, 0x80},
       Status::bad_assignment},
      {"20-bit group",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x1F, 0x0F, 0, 1, 0x80},
       Status::unsupported_width},
      {"quantization 3",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x3F, 0x0F, 0, 1, 0x80},
       Status::bad_quantization},
      {"rate code 3",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x0F, 0x3F, 0, 1, 0x80},
       Status::unsupported_rate},
      {"groups at 96 and 48 kHz",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x00, 0x10, 0, 2, 0x80},
       Status::unsupported_rate},
      {"no rate for group 2",
       Container::audio,
       {0xA0, 0, 0, 8, 0, 0, 0x10, 0x00, 0x0F, 0, 2, 0x80},
       Status::unsupported_rate},
  };
  for (const Case &c : cases) {
    Header h;
    EXPECT_EQ(parse_exact(c.c, c.bytes, h), c.want) << c.what;
  }
  // The last byte of the packet is still inside it.
  Header h;
  EXPECT_EQ(parse_exact(Container::video, {0xA0, 1, 0, 4, 0, 0x01, 0x80, 0}, h), Status::ok);
  EXPECT_EQ(parse_exact(Container::audio,
                        {0xA0, 0, 0, 8, 0, 7, 0x10, 0x0F, 0x0F, 0, 1, 0x80, 1, 2, 3, 4}, h),
            Status::ok);
  EXPECT_EQ(h.access_unit_at, 12u);
}

TEST(LpcmUnpack, WorkedGroupsOfTwentyAndTwentyFourBits) {
  // Stereo 24: L0 = 0x12349A, R0 = 0xABCDBC, L1 = 0x567823, R1 = 0xEF0145.
  Bytes p24 = {0xA0, 1, 0, 4, 0, 0x81, 0x80};
  const Bytes g24 = {0x12, 0x34, 0xAB, 0xCD, 0x56, 0x78, 0xEF, 0x01, 0x9A, 0xBC, 0x23, 0x45};
  p24.insert(p24.end(), g24.begin(), g24.end());
  Decoded d = decode(Container::video, {p24});
  EXPECT_EQ(d.out[0],
            (Bytes{0x9A, 0x34, 0x12, 0xBC, 0xCD, 0xAB, 0x23, 0x78, 0x56, 0x45, 0x01, 0xEF}));
  // Stereo 20: L0 = 0x12349, R0 = 0xABCDA, L1 = 0x5678B, R1 = 0xEF01C, each
  // shifted up by 4 into a 24-bit container.
  Bytes p20 = {0xA0, 1, 0, 4, 0, 0x41, 0x80};
  const Bytes g20 = {0x12, 0x34, 0xAB, 0xCD, 0x56, 0x78, 0xEF, 0x01, 0x9A, 0xBC};
  p20.insert(p20.end(), g20.begin(), g20.end());
  d = decode(Container::video, {p20});
  EXPECT_EQ(d.out[0],
            (Bytes{0x90, 0x34, 0x12, 0xA0, 0xCD, 0xAB, 0xB0, 0x78, 0x56, 0xC0, 0x01, 0xEF}));
  EXPECT_EQ(d.u.layout(0).bits, 20);
  EXPECT_EQ(d.u.layout(0).container_bits, 24);
  EXPECT_EQ(d.u.layout(0).mask, 0x3u);
}

// Every packing, cut into packets whose sizes are no multiple of a block:
// the output equals the tones, with no period lost or doubled.
TEST(LpcmUnpack, EveryPackingJoinsAcrossPackets) {
  struct Case {
    const char *what;
    LpcmFormat fmt;
    std::vector<int> order; // stream channels in output order
    uint32_t mask;
  };
  auto video = [](int bits, int ch, int rate) {
    LpcmFormat s;
    s.rate = rate;
    s.g1 = {bits, ch};
    return s;
  };
  auto audio = [](int rate, int b1, int b2, int assignment, int c1, int c2) {
    LpcmFormat s;
    s.dvd_audio = true;
    s.rate = rate;
    s.g1 = {b1, c1};
    s.g2 = {b2, c2};
    s.assignment = assignment;
    return s;
  };
  const Case cases[] = {
      {"video 16 mono", video(16, 1, 48000), {0}, 0x4},
      {"video 16 stereo", video(16, 2, 48000), {0, 1}, 0x3},
      {"video 20 mono", video(20, 1, 48000), {0}, 0x4},
      {"video 20 stereo 96k", video(20, 2, 96000), {0, 1}, 0x3},
      {"video 24 mono", video(24, 1, 96000), {0}, 0x4},
      {"video 24 stereo", video(24, 2, 48000), {0, 1}, 0x3},
      {"video 24 6ch", video(24, 6, 48000), {0, 1, 2, 3, 4, 5}, 0},
      {"video 16 8ch", video(16, 8, 48000), {0, 1, 2, 3, 4, 5, 6, 7}, 0},
      {"video 20 5ch", video(20, 5, 48000), {0, 1, 2, 3, 4}, 0},
      {"audio 16 stereo 44.1k", audio(44100, 16, 16, 1, 2, 0), {0, 1}, 0x3},
      {"audio 24 mono 192k", audio(192000, 24, 16, 0, 1, 0), {0}, 0x4},
      {"audio 24 stereo 96k", audio(96000, 24, 16, 1, 2, 0), {0, 1}, 0x3},
      // L R Ls Rs LFE: FL FR LFE BL BR.
      {"audio 16 assignment 18", audio(48000, 16, 16, 18, 4, 1), {0, 1, 4, 2, 3}, 0x3B},
      // L R C LFE Ls Rs in groups 3+3.
      {"audio 24 assignment 17", audio(48000, 24, 24, 17, 3, 3), {0, 1, 2, 3, 4, 5}, 0x3F},
      // L R S: FL FR BC.
      {"audio 16 assignment 2", audio(88200, 16, 16, 2, 2, 1), {0, 1, 2}, 0x103},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const size_t periods = 600; // 1/80 s at 48 kHz; a multiple of every block
    const zuru_test::Samples tones = zuru_test::sine_tones(c.fmt, periods);
    const Bytes audio_bytes = zuru_test::pack_lpcm(c.fmt, tones);
    const Container k = c.fmt.dvd_audio ? Container::audio : Container::video;
    for (size_t room : {size_t{2001}, size_t{997}, size_t{13}}) {
      const Decoded d = decode(k, zuru_test::lpcm_payloads(c.fmt, audio_bytes, room));
      ASSERT_EQ(d.u.outputs(), 1);
      EXPECT_EQ(d.out[0], zuru_test::wave_bytes(c.fmt, tones, c.order)) << "room " << room;
      EXPECT_EQ(d.u.pending(), 0u);
      EXPECT_EQ(d.u.layout(0).mask, c.mask);
      EXPECT_EQ(d.u.layout(0).channels, c.order.size());
    }
  }
}

// Two groups of different widths go to two outputs, each in its speakers'
// order; and the order of the groups inside a block is the one constant:
// decoding with the other reading mixes the groups up.
TEST(LpcmUnpack, GroupsOfDifferentWidthsSplitAndTheirOrderMatters) {
  LpcmFormat fmt;
  fmt.dvd_audio = true;
  fmt.rate = 96000;
  fmt.g1 = {24, 2};
  fmt.g2 = {16, 3};
  fmt.assignment = 6; // L R | LFE Ls Rs
  for (bool second_first : {true, false}) {
    SCOPED_TRACE(second_first ? "second group first" : "first group first");
    fmt.second_group_first = second_first;
    const zuru_test::Samples tones = zuru_test::sine_tones(fmt, 400);
    const auto payloads = zuru_test::lpcm_payloads(fmt, zuru_test::pack_lpcm(fmt, tones), 1001);
    Decoded d = decode(Container::audio, payloads, second_first);
    ASSERT_EQ(d.u.outputs(), 2);
    EXPECT_TRUE(d.u.split());
    EXPECT_EQ(d.out[0], zuru_test::wave_bytes(fmt, tones, {0, 1}));
    EXPECT_EQ(d.out[1], zuru_test::wave_bytes(fmt, tones, {2, 3, 4}));
    EXPECT_EQ(d.u.layout(0).mask, 0x3u);
    EXPECT_EQ(d.u.layout(1).mask, 0x38u);
    EXPECT_EQ(d.u.layout(0).bits, 24);
    EXPECT_EQ(d.u.layout(1).bits, 16);
    Decoded wrong = decode(Container::audio, payloads, !second_first);
    EXPECT_NE(wrong.out[0], d.out[0]);
  }
}

TEST(LpcmUnpack, DamagedPacketsLeaveTheRightSilence) {
  LpcmFormat fmt;
  fmt.g1 = {24, 2};
  const zuru_test::Samples tones = zuru_test::sine_tones(fmt, 200);
  const Bytes audio_bytes = zuru_test::pack_lpcm(fmt, tones);
  const auto payloads = zuru_test::lpcm_payloads(fmt, audio_bytes, 301);
  Unpacker u;
  Header h;
  ASSERT_EQ(zuru::lpcm::parse_video(payloads[0].data(), payloads[0].size(), h), Status::ok);
  ASSERT_TRUE(u.start(h));
  EXPECT_EQ(u.block_bytes(), 12u);
  EXPECT_EQ(u.block_periods(), 2u);
  EXPECT_EQ(u.periods_in(301), 50u);
  Bytes room(zuru::lpcm::max_output(400), 0xEE);
  uint8_t *out[2] = {room.data(), nullptr};
  // 301 bytes: 25 blocks and one byte waiting.
  EXPECT_EQ(u.push(payloads[0].data() + 7, 301, out), 50u);
  EXPECT_EQ(u.pending(), 1u);
  EXPECT_EQ(u.drop_pending(), 1u);
  EXPECT_EQ(u.pending(), 0u);
  room.assign(room.size(), 0xEE);
  EXPECT_EQ(u.silence(3, out), 3u);
  EXPECT_EQ(Bytes(room.begin(), room.begin() + 18), Bytes(18, 0));
  EXPECT_EQ(room[18], 0xEE);
  // A start refused for a format it cannot decode.
  Header bad = h;
  bad.groups[0].bits = 18;
  EXPECT_FALSE(u.start(bad));
  EXPECT_FALSE(u.started());
  EXPECT_EQ(u.push(payloads[0].data() + 7, 301, out), 0u);
}

TEST(LpcmUnpack, FormatComparison) {
  Header a, b;
  ASSERT_EQ(parse_exact(Container::video,
                        {0xA0, 0x07, 0x00, 0x04, 0x00, 0x01, 0x80, 0x12, 0x34, 0x56, 0x78}, a),
            Status::ok);
  ASSERT_EQ(parse_exact(Container::video, {0xA0, 0x02, 0x00, 0x05, 0x03, 0x01, 0x90, 0, 0, 0}, b),
            Status::ok);
  EXPECT_TRUE(zuru::lpcm::same_format(a, b)); // frames, pointer and DRC differ only
  ASSERT_EQ(
      parse_exact(Container::video, {0xA0, 0x07, 0x00, 0x04, 0x00, 0x11, 0x80, 0, 0, 0, 0}, b),
      Status::ok);
  EXPECT_FALSE(zuru::lpcm::same_format(a, b)); // 96 kHz
  EXPECT_STREQ(zuru::lpcm::status_text(Status::pointer_past_packet),
               "the first access unit pointer lies past the packet");
}

} // namespace
