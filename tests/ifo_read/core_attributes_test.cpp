// SPDX-License-Identifier: MIT
// Stream attribute records: layout sizes, the decoders bit by bit, and the
// builder's encoders against the decoders.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ifo_read/ifo_attributes.hpp"
#include "support/ifo_builder.hpp"
#include "zurudovoru/ifo_types.h"

namespace {

using zuru::ifo::read_audio_attr;
using zuru::ifo::read_mu_audio_attr;
using zuru::ifo::read_subp_attr;
using zuru::ifo::read_video_attr;

// The decoded records keep their on-disc sizes: they are part of the API,
// and the management tables embed them.
static_assert(sizeof(video_attr_t) == 2);
static_assert(sizeof(audio_attr_t) == 8);
static_assert(sizeof(subp_attr_t) == 6);
static_assert(sizeof(mu_audio_attr_t) == 24);
static_assert(offsetof(mu_audio_attr_t, zero6) == 5);

// Every field of a record in on-disc order, with the widths of the format.
std::vector<uint32_t> fields(const video_attr_t &a) {
  return {a.mpeg_version,   a.video_format, a.display_aspect_ratio,
          a.display_format, a.ntsc_cc_1,    a.ntsc_cc_2,
          a.unknown1,       a.unknown2,     a.picture_size,
          a.letterboxed,    a.film_mode};
}
std::vector<uint32_t> fields(const audio_attr_t &a) {
  return {a.audio_format, a.multichannel_extension,
          a.lang_type,    a.application_mode,
          a.quantization, a.sample_frequency,
          a.unknown1,     a.channels,
          a.lang_code,    a.code_extension,
          a.unknown2,     a.unknown3,
          a.unknown4,     a.unknown5,
          a.unknown6,     a.unknown7,
          a.unknown8};
}
std::vector<uint32_t> fields(const subp_attr_t &a) {
  return {a.unknown1, a.unknown2, a.type, a.unknown3, a.lang_code, a.code_extension, a.unknown4};
}
std::vector<uint32_t> fields(const mu_audio_attr_t &a) {
  return {a.zero1,  a.flag_1,  a.zero2,   a.flag_2,  a.zero3,  a.flag_3, a.flag_4,
          a.flag_5, a.flag_6,  a.zero4,   a.flag_7,  a.flag_8, a.flag_9, a.flag_10,
          a.zero5,  a.flag_11, a.flag_12, a.flag_13, a.flag_14};
}
const std::vector<unsigned> kVideoWidths = {2, 2, 2, 2, 1, 1, 1, 1, 2, 1, 1};
const std::vector<unsigned> kAudioWidths = {3, 1, 2, 2, 2, 2, 1, 3, 16, 8, 8, 8, 1, 3, 2, 1, 1};
const std::vector<unsigned> kSubpWidths = {3, 3, 2, 8, 16, 8, 8};
const std::vector<unsigned> kMuWidths = {7, 1, 7, 1, 4, 1, 1, 1, 1, 4, 1, 1, 1, 1, 4, 1, 1, 1, 1};

// The field values that a record with only bit `bit` set must decode to.
std::vector<uint32_t> expected_for_bit(const std::vector<unsigned> &widths, size_t bit) {
  std::vector<uint32_t> out(widths.size(), 0);
  size_t start = 0;
  for (size_t f = 0; f < widths.size(); start += widths[f], ++f)
    if (bit >= start && bit < start + widths[f])
      out[f] = 1u << (start + widths[f] - 1 - bit);
  return out;
}

// Walking one bit through each record: every bit lands in exactly its
// field at exactly its weight, so no field is misplaced, swapped or
// mis-sized.
template <typename Decode>
void walk_bits(const char *label, size_t bytes, const std::vector<unsigned> &widths,
               Decode decode) {
  for (size_t bit = 0; bit < bytes * 8; ++bit) {
    std::vector<uint8_t> raw(24, 0);
    raw[bit / 8] = static_cast<uint8_t>(0x80 >> (bit % 8));
    EXPECT_EQ(fields(decode(raw.data())), expected_for_bit(widths, bit)) << label << " bit " << bit;
  }
}

TEST(AttributeDecoders, EachBitLandsInItsField) {
  walk_bits("video", 2, kVideoWidths, [](const uint8_t *r) { return read_video_attr(r); });
  walk_bits("audio", 8, kAudioWidths, [](const uint8_t *r) { return read_audio_attr(r); });
  walk_bits("subp", 6, kSubpWidths, [](const uint8_t *r) { return read_subp_attr(r); });
  walk_bits("mu", 5, kMuWidths, [](const uint8_t *r) { return read_mu_audio_attr(r); });
}

TEST(AttributeDecoders, KnownRecords) {
  const uint8_t video[] = {0x5D, 0x45};
  EXPECT_EQ(fields(read_video_attr(video)),
            (std::vector<uint32_t>{1, 1, 3, 1, 0, 1, 0, 0, 1, 0, 1}));

  const uint8_t audio[] = {0x04, 0xC5, 0x65, 0x6E, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(fields(read_audio_attr(audio)),
            (std::vector<uint32_t>{0, 0, 1, 0, 3, 0, 0, 5, 0x656E, 0, 0, 0, 0, 0, 0, 0, 0}));

  const uint8_t subp[] = {0x04, 0x00, 0x64, 0x65, 0x01, 0x00};
  EXPECT_EQ(fields(read_subp_attr(subp)), (std::vector<uint32_t>{0, 1, 0, 0, 0x6465, 1, 0}));

  // All ones and all zeros: any bit pattern is accepted.
  const uint8_t ones[24] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const uint8_t zeros[24] = {};
  auto a = read_audio_attr(ones);
  EXPECT_EQ(a.lang_code, 0xFFFFu);
  EXPECT_EQ(a.unknown8, 1u);
  EXPECT_EQ(fields(read_audio_attr(zeros)), std::vector<uint32_t>(17, 0));

  // The multichannel record keeps its 19 reserved bytes as they stand.
  uint8_t mu_raw[24] = {0x03};
  for (size_t i = 5; i < 24; ++i)
    mu_raw[i] = static_cast<uint8_t>(i);
  auto mu = read_mu_audio_attr(mu_raw);
  EXPECT_EQ(mu.zero1, 1u);
  EXPECT_EQ(mu.flag_1, 1u);
  for (size_t i = 0; i < 19; ++i)
    EXPECT_EQ(mu.zero6[i], i + 5);
}

TEST(AttributeDecoders, CursorFormAdvancesAndFailsShort) {
  const uint8_t bytes[] = {0x5D, 0x45, 0x04, 0x00, 0x64, 0x65, 0x01, 0x00, 0xAA};
  zuru::Cursor c(bytes, sizeof bytes);
  EXPECT_EQ(read_video_attr(c).display_aspect_ratio, 3u);
  EXPECT_EQ(read_subp_attr(c).lang_code, 0x6465u);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.pos(), 8u);
  // One byte left: the record comes back all zero and the cursor fails.
  EXPECT_EQ(fields(read_video_attr(c)), std::vector<uint32_t>(11, 0));
  EXPECT_FALSE(c.ok());
}

// The builder's encoders are the inverse of the decoders, field by field.
TEST(AttributeBuilder, EncodesWhatTheDecoderReads) {
  zuru_test::VideoAttr v;
  v.display_aspect_ratio = 3, v.ntsc_cc_2 = 1, v.picture_size = 2, v.film_mode = 1;
  auto vb = v.bytes();
  EXPECT_EQ(fields(read_video_attr(vb.data())),
            (std::vector<uint32_t>{1, 1, 3, 3, 0, 1, 0, 0, 2, 0, 1}));

  zuru_test::AudioAttr a = zuru_test::AudioAttr::ac3("en", 6);
  a.unknown5 = 5, a.unknown8 = 1, a.code_extension = 2;
  auto ab = a.bytes();
  EXPECT_EQ(fields(read_audio_attr(ab.data())),
            (std::vector<uint32_t>{0, 0, 1, 0, 3, 0, 0, 5, 0x656E, 2, 0, 0, 0, 5, 0, 0, 1}));

  auto sb = zuru_test::SubpAttr::lang("de").bytes();
  EXPECT_EQ(fields(read_subp_attr(sb.data())), (std::vector<uint32_t>{0, 0, 1, 0, 0x6465, 0, 0}));

  zuru_test::MuAudioAttr m;
  m.zero3 = 9, m.flag_6 = 1, m.flag_14 = 1, m.zero6[18] = 7;
  auto mb = m.bytes();
  auto md = read_mu_audio_attr(mb.data());
  EXPECT_EQ(fields(md),
            (std::vector<uint32_t>{0, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(md.zero6[18], 7);
}

} // namespace
