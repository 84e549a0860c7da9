// SPDX-License-Identifier: MIT
// The C API of audio extraction: tones through it in both containers, the
// format it reports, damage, a change of format, refusals, and every
// allocation failure of an open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav_read/pack_split.hpp"
#include "support/alloc_sweep.hpp"
#include "support/lpcm_stream.hpp"
#include "support/pes_pack.hpp"
#include "zurudovoru/zurudovoru.h"

namespace {

using zuru_test::LpcmFormat;
using Bytes = std::vector<uint8_t>;

// These tests drive the audio extraction handle from open to close and compare what comes out with
// the tones that went in. Test tones are packed as LPCM and cut into packs; the feed helper splits
// the packs, hands over their private stream packets and collects the bytes of up to two outputs
// after each accepted packet. The handle carries format, counters and the last problem from packet
// to packet, so the tests read these after feeding and before closing.
struct Fed {
  Bytes out[2];
  // Holds the first answer to each packet. The answer to a repeated packet is left out, so one
  // change of format counts once.
  std::vector<int> statuses;
};

// Every private stream 1 packet of the packs through the handle; after a
// change of format the same packet again, as the API asks.
Fed feed(zurudovoru_audio_out_t *a, const std::vector<Bytes> &packs) {
  Fed f;
  for (const Bytes &pack : packs) {
    zuru::nav::PackSplit split;
    EXPECT_TRUE(zuru::nav::split_pack(pack.data(), &split));
    for (size_t i = 0; i < split.count; ++i) {
      const zuru::nav::PesPacket &p = split.packets[i];
      if (p.stream_id != 0xBD)
        continue;
      int st = zurudovoru_audio_out_feed(a, p.payload, p.payload_size, p.has_pts, p.pts);
      f.statuses.push_back(st);
      // The packet that reveals the new format is not consumed by the first call. Without the
      // second call its samples would be missing from the output.
      if (st == ZURUDOVORU_AUDIO_FORMAT_CHANGED)
        st = zurudovoru_audio_out_feed(a, p.payload, p.payload_size, p.has_pts, p.pts);
      if (st != ZURUDOVORU_OK)
        continue;
      for (int o = 0; o < 2; ++o) {
        size_t n = 0;
        const auto *d = static_cast<const uint8_t *>(zurudovoru_audio_out_data(a, o, &n));
        // Output is taken after each accepted packet and appended, so the vectors hold the whole
        // stream. An output that does not exist gives null and is skipped.
        if (d != nullptr)
          f.out[o].insert(f.out[o].end(), d, d + n);
      }
    }
  }
  return f;
}

TEST(AudioOut, TonesAndTheirFormat) {
  LpcmFormat fmt;
  fmt.dvd_audio = true;
  fmt.rate = 96000;
  // The two groups differ in sample width, so each output must be unpacked and reported by its own
  // group's format rather than a shared one.
  fmt.g1 = {24, 2};
  fmt.g2 = {16, 2};
  fmt.assignment = 3; // L R | Ls Rs
  const zuru_test::Samples tones = zuru_test::sine_tones(fmt, 3000);
  const auto packs = zuru_test::lpcm_packs(fmt, zuru_test::pack_lpcm(fmt, tones), 1500, 3600);
  zurudovoru_audio_out_t *a = nullptr;
  ASSERT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_AOB, ZURUDOVORU_AUDIO_LPCM, &a),
            ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_audio_out_outputs(a), 0); // not known before a packet
  const Fed f = feed(a, packs);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the buffers: 3000 periods of two
  // 24-bit samples are 18000 bytes.
  EXPECT_TRUE(f.out[0] == zuru_test::wave_bytes(fmt, tones, {0, 1}));
  EXPECT_TRUE(f.out[1] == zuru_test::wave_bytes(fmt, tones, {2, 3}));
  EXPECT_EQ(zurudovoru_audio_out_outputs(a), 2);
  EXPECT_EQ(zurudovoru_audio_out_channels(a, 0), 2);
  EXPECT_EQ(zurudovoru_audio_out_bits(a, 0), 24);
  EXPECT_EQ(zurudovoru_audio_out_container_bits(a, 0), 24);
  EXPECT_EQ(zurudovoru_audio_out_bits(a, 1), 16);
  EXPECT_EQ(zurudovoru_audio_out_container_bits(a, 1), 16);
  EXPECT_EQ(zurudovoru_audio_out_rate(a, 1), 96000u);
  // The masks use the WAVE speaker bits: 0x3 is front left and right, 0x30 is back left and right.
  EXPECT_EQ(zurudovoru_audio_out_channel_mask(a, 0), 0x3u);
  EXPECT_EQ(zurudovoru_audio_out_channel_mask(a, 1), 0x30u);
  // An index past the last output answers 0 channels.
  EXPECT_EQ(zurudovoru_audio_out_channels(a, 2), 0);
  // Counts sample periods, not samples or the sum of both outputs: 3000 periods went in, and each
  // output carries the same 3000.
  EXPECT_EQ(zurudovoru_audio_out_produced(a), 3000u);
  EXPECT_EQ(zurudovoru_audio_out_damaged_packets(a), 0u);
  uint64_t pts = 0;
  EXPECT_EQ(zurudovoru_audio_out_first_pts(a, &pts), 1);
  // The time stamp given to the pack builder comes back unchanged.
  EXPECT_EQ(pts, 3600u);
  zurudovoru_audio_out_close(a);
}

TEST(AudioOut, DamageChangeAndRefusal) {
  LpcmFormat one;
  one.g1 = {16, 2};
  LpcmFormat two = one;
  two.g1 = {24, 1};
  const zuru_test::Samples t1 = zuru_test::sine_tones(one, 2000),
                           t2 = zuru_test::sine_tones(two, 500);
  // 2013 bytes are 503 periods of 4 bytes and one byte more, so periods straddle packet borders
  // and losing a packet also harms a period begun in its neighbour.
  auto packs = zuru_test::lpcm_packs(one, zuru_test::pack_lpcm(one, t1), 2013);
  const auto more = zuru_test::lpcm_packs(two, zuru_test::pack_lpcm(two, t2), 2013);
  packs.insert(packs.end(), more.begin(), more.end());
  // The offset skips the 14-byte pack header, 6 bytes of PES start code and length, 8 bytes of PES
  // flags and time stamp, then the substream number and frame count. 0xFF in the pointer's high
  // byte makes it at least 65280, far beyond the 2013 bytes of audio.
  packs[1][14 + 6 + 8 + 2] = 0xFF; // packet 1: first access unit pointer past the packet
  zurudovoru_audio_out_t *a = nullptr;
  ASSERT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_VOB, ZURUDOVORU_AUDIO_LPCM, &a),
            ZURUDOVORU_OK);
  const Fed f = feed(a, packs);
  EXPECT_EQ(zurudovoru_audio_out_damaged_packets(a), 1u);
  // The damage came earlier in the stream, so the text describes the latest problem and not the
  // first.
  EXPECT_STREQ(zurudovoru_audio_out_problem(a), "the sample format changed");
  // 2013 bytes of 16-bit stereo: the damaged packet's 503 periods and the
  // period it and the next cut.
  EXPECT_EQ(zurudovoru_audio_out_silent_periods(a), 504u);
  EXPECT_EQ(std::count(f.statuses.begin(), f.statuses.end(), ZURUDOVORU_AUDIO_FORMAT_CHANGED), 1);
  EXPECT_EQ(zurudovoru_audio_out_channels(a, 0), 1);
  // The length is the same as for an undamaged stream: 2000 periods of 16-bit stereo at 4 bytes,
  // then 500 of 24-bit mono at 3, or 9500 bytes. Silence takes the place of the lost periods,
  // which keeps later audio at its proper time.
  EXPECT_EQ(f.out[0].size(), 2000u * 4 + 500u * 3);
  // The count includes the silent periods and runs on across the change of format.
  EXPECT_EQ(zurudovoru_audio_out_produced(a), 2500u);
  zurudovoru_audio_out_close(a);

  // 20-bit DVD-Audio is refused, in one sentence.
  LpcmFormat twenty;
  twenty.dvd_audio = true;
  twenty.g1 = {20, 2};
  ASSERT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_AOB, ZURUDOVORU_AUDIO_LPCM, &a),
            ZURUDOVORU_OK);
  const auto p20 = zuru_test::lpcm_payloads(twenty, Bytes(40, 0), 40);
  // Opening succeeds because it is told only the container and the coding. The sample width first
  // shows in a packet, so the refusal comes from the feed.
  EXPECT_EQ(zurudovoru_audio_out_feed(a, p20[0].data(), p20[0].size(), 0, 0),
            ZURUDOVORU_AUDIO_UNSUPPORTED);
  EXPECT_STREQ(zurudovoru_audio_out_problem(a), "20-bit DVD-Audio samples are not supported");
  EXPECT_STREQ(zurudovoru_strerror(ZURUDOVORU_AUDIO_UNSUPPORTED),
               "the audio format is not supported");
  zurudovoru_audio_out_close(a);
}

TEST(AudioOut, RawCodingsAndArguments) {
  EXPECT_EQ(zurudovoru_audio_out_coding_of(ZURUDOVORU_AUDIO_VOB, 0xBD, 0x81), ZURUDOVORU_AUDIO_AC3);
  EXPECT_EQ(zurudovoru_audio_out_coding_of(ZURUDOVORU_AUDIO_AOB, 0xBD, 0xA1), ZURUDOVORU_AUDIO_MLP);
  // An MPEG audio stream is recognised by its stream number alone, so the substream argument is
  // passed as 0.
  EXPECT_EQ(zurudovoru_audio_out_coding_of(ZURUDOVORU_AUDIO_VOB, 0xC1, 0), ZURUDOVORU_AUDIO_MPEG);
  EXPECT_EQ(zurudovoru_audio_out_coding_of(7, 0xBD, 0x81), ZURUDOVORU_AUDIO_UNKNOWN);
  EXPECT_STREQ(zurudovoru_audio_out_coding_name(ZURUDOVORU_AUDIO_DTS), "DTS");
  // Starts as a non-null value that is not a real handle, so the null check after the failed open
  // proves that the function cleared it.
  zurudovoru_audio_out_t *a = reinterpret_cast<zurudovoru_audio_out_t *>(1);
  EXPECT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_AOB, ZURUDOVORU_AUDIO_AC3, &a),
            ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_VOB, ZURUDOVORU_AUDIO_UNKNOWN, &a),
            ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_VOB, ZURUDOVORU_AUDIO_AC3, nullptr),
            ZURUDOVORU_INVALID_ARGUMENT);
  ASSERT_EQ(zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_VOB, ZURUDOVORU_AUDIO_AC3, &a),
            ZURUDOVORU_OK);
  // A four-byte private header (substream 0x80, one frame, pointer 1) comes before the AC-3 sync
  // word 0x0B77. Only the three bytes after the header may come out.
  const Bytes p = {0x80, 0x01, 0x00, 0x01, 0x0B, 0x77, 0x44};
  EXPECT_EQ(zurudovoru_audio_out_feed(a, p.data(), p.size(), 1, 900), ZURUDOVORU_OK);
  size_t n = 0;
  const auto *d = static_cast<const uint8_t *>(zurudovoru_audio_out_data(a, 0, &n));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Bytes(d, d + n), (Bytes{0x0B, 0x77, 0x44}));
  EXPECT_EQ(zurudovoru_audio_out_data(a, 1, &n), nullptr);
  EXPECT_EQ(n, 0u);
  // Raw codings have no described outputs, so the count stays 0 although output 0 has just
  // delivered bytes.
  EXPECT_EQ(zurudovoru_audio_out_outputs(a), 0);
  EXPECT_EQ(zurudovoru_audio_out_feed(a, nullptr, 3, 0, 0), ZURUDOVORU_INVALID_ARGUMENT);
  // 65536 is one more than a 16-bit packet length can state. The array holds only 7 bytes, so the
  // size has to be refused before any data is read.
  EXPECT_EQ(zurudovoru_audio_out_feed(a, p.data(), 65536, 0, 0), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_audio_out_feed(nullptr, p.data(), p.size(), 0, 0),
            ZURUDOVORU_INVALID_ARGUMENT);
  zurudovoru_audio_out_close(a);
  zurudovoru_audio_out_close(nullptr);
}

TEST(AudioOut, EveryAllocationFailureOfAnOpen) {
  zuru_test::sweep_allocation_failures([](uint64_t) {
    zurudovoru_audio_out_t *a = nullptr;
    const int st = zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_VOB, ZURUDOVORU_AUDIO_LPCM, &a);
    // The sweep makes allocations fail in turn, and a failure may surface only as the
    // out-of-memory status. A handle is handed out exactly when the open succeeds.
    EXPECT_TRUE(st == ZURUDOVORU_OK || st == ZURUDOVORU_NO_MEMORY);
    EXPECT_EQ(st == ZURUDOVORU_OK, a != nullptr);
    // Closing is right on both paths, since a failed open leaves null and close accepts null.
    zurudovoru_audio_out_close(a);
  });
}

} // namespace
