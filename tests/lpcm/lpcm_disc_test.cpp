// SPDX-License-Identifier: MIT
// LPCM on builder discs: the tone discs' title and track blocks, as the
// title reader hands them out, split into packets and unpacked, give back
// the tones exactly; each DVD-Audio track ends where the next begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lpcm/lpcm.hpp"
#include "nav_read/pack_split.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/lpcm_stream.hpp"
#include "support/memory_stream.hpp"
#include "support/title_disc.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

namespace {

using zuru::lpcm::Container;
using zuru_test::LpcmFormat;
using Bytes = std::vector<uint8_t>;

// Every block a reader hands out.
Bytes read_all(zurudovoru_reader_t *r) {
  // Room for 16 blocks of 2048 bytes, the most one call asks for. The count returned is in blocks,
  // so 3 means 6144 bytes to keep. Zero or a negative count ends the loop; a stream cut short then
  // shows in the callers' comparison with the tones.
  Bytes got, buf(16 * 2048);
  for (int32_t n; (n = zurudovoru_reader_read(r, buf.data(), 16)) > 0;)
    got.insert(got.end(), buf.begin(), buf.begin() + n * 2048);
  EXPECT_EQ(zurudovoru_reader_skipped_count(r), 0);
  return got;
}

// What one stream decodes to: out[1] stays empty unless the channel groups go to separate outputs.
struct Unpacked {
  Bytes out[2];
  int outputs = 0;
  int packets = 0;
};

// The LPCM packets of sub-stream 0xA0 of the blocks, unpacked in order.
Unpacked unpack(Container c, const Bytes &blocks) {
  // One unpacker serves all the blocks, because a sample block cut by a packet's end is completed
  // by the next packet's bytes.
  Unpacked u;
  zuru::lpcm::Unpacker up;
  for (size_t at = 0; at + 2048 <= blocks.size(); at += 2048) {
    zuru::nav::PackSplit split;
    // A block that does not split is passed over without failing here; audio missing for that
    // reason would make the output differ from the tones.
    if (!zuru::nav::split_pack(blocks.data() + at, &split))
      continue;
    for (size_t i = 0; i < split.count; ++i) {
      const zuru::nav::PesPacket &p = split.packets[i];
      if (p.stream_id != 0xBD || p.substream != 0xA0)
        continue;
      zuru::lpcm::Header h;
      EXPECT_EQ(zuru::lpcm::parse(c, p.payload, p.payload_size, h), zuru::lpcm::Status::ok);
      // Only the first header sets the format. Later ones are parsed for their status and for
      // audio_at, so the stream must keep one format throughout.
      if (!up.started()) {
        EXPECT_TRUE(up.start(h));
      }
      const size_t n = p.payload_size - h.audio_at;
      // Output can be larger than input: four 20-bit samples take 10 bytes packed and 12 in 24-bit
      // containers. Each output gets the full bound.
      Bytes room[2] = {Bytes(zuru::lpcm::max_output(n)), Bytes(zuru::lpcm::max_output(n))};
      uint8_t *out[2] = {room[0].data(), room[1].data()};
      const size_t periods = up.push(p.payload + h.audio_at, n, out);
      // push counts periods, not bytes, and the size of a period depends on the output: 6 bytes
      // for 24-bit stereo. The rest of the room is left out.
      for (int o = 0; o < up.outputs(); ++o)
        u.out[o].insert(u.out[o].end(), room[o].begin(),
                        room[o].begin() +
                            static_cast<std::ptrdiff_t>(periods * up.period_bytes(o)));
      ++u.packets;
    }
  }
  u.outputs = up.outputs();
  // Nothing may be left waiting, so the blocks read must end on a sample block's edge.
  EXPECT_EQ(up.pending(), 0u);
  return u;
}

TEST(LpcmDiscs, VideoTitleTonesComeBack) {
  // The rooms make packets cut blocks: 1000 bytes hold 83 blocks of 24-bit stereo at 12 bytes and
  // 4 bytes of the next, and 777, being odd, splits a 16-bit mono sample.
  struct Case {
    int bits, channels, rate;
    size_t room;
  } cases[] = {
      {16, 2, 48000, 2013}, {20, 2, 96000, 2013}, {24, 2, 48000, 1000},
      {24, 6, 48000, 2013}, {16, 1, 48000, 777},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.bits) + " bits, " + std::to_string(k.channels) + " channels");
    LpcmFormat fmt;
    fmt.rate = k.rate;
    fmt.g1 = {k.bits, k.channels};
    std::vector<int32_t> tones;
    const zuru_test::TitleDisc t = zuru_test::TitleDisc::tones(fmt, 4800, k.room, &tones);
    // Must outlive the disc, which reads through its callbacks until DVDClose.
    zuru_test::MemoryStream stream(t.image());
    dvd_disc_t *disc = DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
    ASSERT_NE(disc, nullptr);
    zurudovoru_catalog_t *cat = nullptr;
    ASSERT_EQ(zurudovoru_catalog_open(disc, &cat), ZURUDOVORU_OK);
    zurudovoru_reader_t *r = nullptr;
    ASSERT_EQ(zurudovoru_reader_open_title(disc, cat, 1, nullptr, &r), ZURUDOVORU_OK);
    const Unpacked u = unpack(Container::video, read_all(r));
    // Video channels come out in stream order, so the expected order is simply 0, 1, 2 and so on.
    std::vector<int> order;
    for (int c = 0; c < k.channels; ++c)
      order.push_back(c);
    EXPECT_EQ(u.outputs, 1);
    EXPECT_TRUE(u.out[0] == zuru_test::wave_bytes(fmt, tones, order));
    zurudovoru_reader_close(r);
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  }
}

// Each track through the reader gives its own tones, so the tracks joined
// are the title: no period lost or doubled where one track ends.
TEST(LpcmDiscs, AudioTracksJoinWithoutGaps) {
  // order[o] lists the stream channels of output o in output order; an empty order[1] means a
  // single output.
  struct Case {
    const char *what;
    LpcmFormat fmt;
    std::vector<int> order[2];
  };
  auto audio = [](int rate, int b1, int c1, int b2, int c2, int assignment) {
    LpcmFormat s;
    s.dvd_audio = true;
    s.rate = rate;
    s.g1 = {b1, c1};
    s.g2 = {b2, c2};
    s.assignment = assignment;
    return s;
  };
  // In the third case LFE is stream channel 4 but comes third in WAVE order, ahead of Ls and Rs.
  // In the last, groups of 24 and 16 bits cannot share a sample width, hence two outputs.
  const Case cases[] = {
      {"16-bit stereo 44.1 kHz", audio(44100, 16, 2, 16, 0, 1), {{0, 1}, {}}},
      {"24-bit stereo 96 kHz", audio(96000, 24, 2, 16, 0, 1), {{0, 1}, {}}},
      {"16-bit L R Ls Rs LFE", audio(48000, 16, 4, 16, 1, 18), {{0, 1, 4, 2, 3}, {}}},
      {"24 + 16 bits, L R C | Ls Rs", audio(48000, 24, 3, 16, 2, 14), {{0, 1, 2}, {3, 4}}},
  };
  const std::vector<size_t> tracks = {3000, 1202, 4000};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::vector<int32_t>> tones;
    const zuru_test::AudioDisc d =
        zuru_test::AudioDisc::tones(k.fmt, tracks, zuru_test::pack_room(k.fmt) - 3, &tones);
    zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
    d.write_tree(tree);
    dvd_disc_t *disc = DVDOpenAudio(nullptr, nullptr, tree.root().c_str());
    ASSERT_NE(disc, nullptr);
    zurudovoru_catalog_t *cat = nullptr;
    ASSERT_EQ(zurudovoru_catalog_open(disc, &cat), ZURUDOVORU_OK);
    Bytes joined[2], whole[2];
    const int outputs = k.order[1].empty() ? 1 : 2;
    // Tracks count from 1, the tones from 0. Each track gets a new reader and a new unpacker, so
    // no bytes carry over from the track before.
    for (int t = 1; t <= static_cast<int>(tracks.size()); ++t) {
      SCOPED_TRACE("track " + std::to_string(t));
      zurudovoru_reader_t *r = nullptr;
      ASSERT_EQ(zurudovoru_reader_open_track(disc, cat, 1, t, nullptr, &r), ZURUDOVORU_OK);
      const Unpacked u = unpack(Container::audio, read_all(r));
      zurudovoru_reader_close(r);
      EXPECT_EQ(u.outputs, outputs);
      for (int o = 0; o < outputs; ++o) {
        EXPECT_TRUE(u.out[o] ==
                    zuru_test::wave_bytes(k.fmt, tones[static_cast<size_t>(t - 1)], k.order[o]))
            << "output " << o;
        joined[o].insert(joined[o].end(), u.out[o].begin(), u.out[o].end());
      }
    }
    // Samples are interleaved by period, so appending the tracks gives the title's tones: 3000 +
    // 1202 + 4000 = 8202 periods.
    std::vector<int32_t> all;
    for (const auto &t : tones)
      all.insert(all.end(), t.begin(), t.end());
    for (int o = 0; o < outputs; ++o)
      EXPECT_TRUE(joined[o] == zuru_test::wave_bytes(k.fmt, all, k.order[o]));
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
  }
}

} // namespace
