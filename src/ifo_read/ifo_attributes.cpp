// SPDX-License-Identifier: MIT
// Stream attribute records, bit-packed, most significant bit first. Bits
// are numbered 7 (most significant) to 0 within each byte.
//
// Video, 2 bytes:
//   byte 0  7-6 mpeg_version  5-4 video_format  3-2 display_aspect_ratio
//           1-0 display_format
//   byte 1  7 ntsc_cc_1  6 ntsc_cc_2  5 unknown1  4 unknown2
//           3-2 picture_size  1 letterboxed  0 film_mode
// Audio, 8 bytes:
//   byte 0  7-5 audio_format  4 multichannel_extension  3-2 lang_type
//           1-0 application_mode
//   byte 1  7-6 quantization  5-4 sample_frequency  3 unknown1  2-0 channels
//   byte 2-3 lang_code (first letter in byte 2)  byte 4 code_extension
//   byte 5 unknown2  byte 6 unknown3
//   byte 7  7 unknown4  6-4 unknown5  3-2 unknown6  1 unknown7  0 unknown8
// Sub-picture, 6 bytes:
//   byte 0  7-5 unknown1  4-2 unknown2  1-0 type
//   byte 1 unknown3  byte 2-3 lang_code  byte 4 code_extension  byte 5 unknown4
// Multichannel extension, 24 bytes:
//   byte 0  7-1 zero1  0 flag_1        byte 1  7-1 zero2  0 flag_2
//   byte 2  7-4 zero3  3-0 flag_3..6   byte 3  7-4 zero4  3-0 flag_7..10
//   byte 4  7-4 zero5  3-0 flag_11..14 bytes 5-23 zero6 (reserved)
//
// Nothing is checked here: the tables holding the records check their
// reserved parts and their unused records.
#include "ifo_read/ifo_attributes.hpp"

#include <cstdlib>
#include <cstring>

#include "ifo_read/ifo_internal.hpp"
#include "zurudovoru/bitreader.h"

namespace zuru::ifo {

static_assert(sizeof(video_attr_t) == kVideoAttrSize, "video_attr_t keeps its disc size");
static_assert(sizeof(audio_attr_t) == kAudioAttrSize, "audio_attr_t keeps its disc size");
static_assert(sizeof(subp_attr_t) == kSubpAttrSize, "subp_attr_t keeps its disc size");
static_assert(sizeof(mu_audio_attr_t) == kMuAudioAttrSize, "mu_audio_attr_t keeps its disc size");

namespace {

// A bit reader over a local copy of one record (at most the largest).
using Bits = RecordBits<kMuAudioAttrSize>;

} // namespace

video_attr_t read_video_attr(const uint8_t *raw) {
  Bits b(raw, kVideoAttrSize);
  video_attr_t a{};
  a.mpeg_version = b.take(2) & 0x3;
  a.video_format = b.take(2) & 0x3;
  a.display_aspect_ratio = b.take(2) & 0x3;
  a.display_format = b.take(2) & 0x3;
  a.ntsc_cc_1 = b.take(1) & 0x1;
  a.ntsc_cc_2 = b.take(1) & 0x1;
  a.unknown1 = b.take(1) & 0x1;
  a.unknown2 = b.take(1) & 0x1;
  a.picture_size = b.take(2) & 0x3;
  a.letterboxed = b.take(1) & 0x1;
  a.film_mode = b.take(1) & 0x1;
  return a;
}

audio_attr_t read_audio_attr(const uint8_t *raw) {
  Bits b(raw, kAudioAttrSize);
  audio_attr_t a{};
  a.audio_format = b.take(3) & 0x7;
  a.multichannel_extension = b.take(1) & 0x1;
  a.lang_type = b.take(2) & 0x3;
  a.application_mode = b.take(2) & 0x3;
  a.quantization = b.take(2) & 0x3;
  a.sample_frequency = b.take(2) & 0x3;
  a.unknown1 = b.take(1) & 0x1;
  a.channels = b.take(3) & 0x7;
  a.lang_code = b.take(16) & 0xFFFF;
  a.code_extension = b.take(8) & 0xFF;
  a.unknown2 = b.take(8) & 0xFF;
  a.unknown3 = b.take(8) & 0xFF;
  a.unknown4 = b.take(1) & 0x1;
  a.unknown5 = b.take(3) & 0x7;
  a.unknown6 = b.take(2) & 0x3;
  a.unknown7 = b.take(1) & 0x1;
  a.unknown8 = b.take(1) & 0x1;
  return a;
}

subp_attr_t read_subp_attr(const uint8_t *raw) {
  Bits b(raw, kSubpAttrSize);
  subp_attr_t a{};
  a.unknown1 = b.take(3) & 0x7;
  a.unknown2 = b.take(3) & 0x7;
  a.type = b.take(2) & 0x3;
  a.unknown3 = b.take(8) & 0xFF;
  a.lang_code = b.take(16) & 0xFFFF;
  a.code_extension = b.take(8) & 0xFF;
  a.unknown4 = b.take(8) & 0xFF;
  return a;
}

mu_audio_attr_t read_mu_audio_attr(const uint8_t *raw) {
  Bits b(raw, kMuAudioAttrSize);
  mu_audio_attr_t a{};
  a.zero1 = b.take(7) & 0x7F;
  a.flag_1 = b.take(1) & 0x1;
  a.zero2 = b.take(7) & 0x7F;
  a.flag_2 = b.take(1) & 0x1;
  a.zero3 = b.take(4) & 0xF;
  a.flag_3 = b.take(1) & 0x1;
  a.flag_4 = b.take(1) & 0x1;
  a.flag_5 = b.take(1) & 0x1;
  a.flag_6 = b.take(1) & 0x1;
  a.zero4 = b.take(4) & 0xF;
  a.flag_7 = b.take(1) & 0x1;
  a.flag_8 = b.take(1) & 0x1;
  a.flag_9 = b.take(1) & 0x1;
  a.flag_10 = b.take(1) & 0x1;
  a.zero5 = b.take(4) & 0xF;
  a.flag_11 = b.take(1) & 0x1;
  a.flag_12 = b.take(1) & 0x1;
  a.flag_13 = b.take(1) & 0x1;
  a.flag_14 = b.take(1) & 0x1;
  // The 19 reserved bytes are kept as they stand.
  static_assert(5 + sizeof a.zero6 == kMuAudioAttrSize, "zero6 ends the record");
  Cursor(raw, kMuAudioAttrSize).at(5).bytes(a.zero6, sizeof a.zero6);
  return a;
}

namespace {
template <size_t N, typename Decode> auto from_cursor(Cursor &c, Decode decode) {
  uint8_t raw[N];
  c.bytes(raw, N); // zeroed when the cursor runs out
  return decode(static_cast<const uint8_t *>(raw));
}
} // namespace

video_attr_t read_video_attr(Cursor &c) {
  return from_cursor<kVideoAttrSize>(c, [](const uint8_t *r) { return read_video_attr(r); });
}
audio_attr_t read_audio_attr(Cursor &c) {
  return from_cursor<kAudioAttrSize>(c, [](const uint8_t *r) { return read_audio_attr(r); });
}
subp_attr_t read_subp_attr(Cursor &c) {
  return from_cursor<kSubpAttrSize>(c, [](const uint8_t *r) { return read_subp_attr(r); });
}
mu_audio_attr_t read_mu_audio_attr(Cursor &c) {
  return from_cursor<kMuAudioAttrSize>(c, [](const uint8_t *r) { return read_mu_audio_attr(r); });
}

} // namespace zuru::ifo
