// SPDX-License-Identifier: MIT
// The time text and the one-line attribute texts, compared whole.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ifo_print/print_internal.hpp"
#include "support/capture_stdout.hpp"
#include "zurudovoru/dump.h"

namespace {

using zuru_test::capture_both;
using zuru_test::capture_stdout;

// One time with what it must leave on each stream. The condition is the source text of the digit
// check that fails, so rewording that check in the printer means changing it here too.
struct TimeCase {
  dtime_t time;
  const char *text;
  const char *failed_condition; // reported on stderr, or null
};

// A bad digit is reported on stderr and does not stop the printing, so both streams are captured
// for every case.
TEST(PrintTime, TextRateAndDigitReports) {
  // The digits are packed two to a byte and printed as hex. The last byte also holds the rate:
  // 0x67 is 01 100111 in binary, rate code 1 (25 fps) and frame 27; 0xC5 is rate code 3 (29.97
  // fps) and frame 05. Rate code 0 gives "no fps" only when the whole time is zero, so one second
  // with a zero frame byte asks for a report. In 0xFB the frame is 3b, whose low digit is over 9.
  const TimeCase cases[] = {
      {{0x01, 0x23, 0x45, 0x67}, "01:23:45.27 @ 25.00 fps", nullptr},
      {{0x01, 0x23, 0x45, 0xC5}, "01:23:45.05 @ 29.97 fps", nullptr},
      {{0x00, 0x00, 0x00, 0x00}, "00:00:00.00 @ no fps", nullptr},
      {{0x00, 0x00, 0x01, 0x00}, "00:00:01.00 @ (please send a bug report) fps", nullptr},
      // Rate code 2 names no rate; the frame byte is not zero, so not "no".
      {{0x00, 0x00, 0x00, 0x80}, "00:00:00.00 @ (please send a bug report) fps", nullptr},
      {{0x00, 0x75, 0x00, 0x40},
       "00:75:00.00 @ 25.00 fps",
       "(dtime->minute>>4) < 0x7 && (dtime->minute&0xf) < 0xa"},
      {{0xA0, 0x00, 0x00, 0x40},
       "a0:00:00.00 @ 25.00 fps",
       "(dtime->hour>>4) < 0xa && (dtime->hour&0xf) < 0xa"},
      {{0x00, 0x00, 0x6A, 0x40},
       "00:00:6a.00 @ 25.00 fps",
       "(dtime->second>>4) < 0x7 && (dtime->second&0xf) < 0xa"},
      {{0x00, 0x00, 0x00, 0xFB}, "00:00:00.3b @ 29.97 fps", "(dtime->frame_u&0xf) < 0xa"},
  };
  for (const auto &c : cases) {
    auto got = capture_both([&] { quillon_print_time(&c.time); });
    // Checked for the bad times as well: they are still printed in full, with the offending digit
    // shown in hex, as in "a0:00:00.00".
    EXPECT_EQ(got.out, c.text);
    if (c.failed_condition == nullptr) {
      EXPECT_EQ(got.err, "") << c.text;
    } else {
      // The condition is searched for, not compared with the whole line, because the report also
      // carries the source path that is checked next.
      EXPECT_NE(got.err.find(c.failed_condition), std::string::npos) << got.err;
      EXPECT_NE(got.err.find("../src/ifo_print"), std::string::npos) << got.err;
      // Exactly one condition failed.
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    }
  }
}

// A case starts from a zeroed attribute, and its function sets only the members that matter. The
// template lets the video, audio and subpicture tests share this form.
template <typename T> struct AttrCase {
  std::function<void(T &)> set;
  std::string text;
};

// An attribute whose counted members are all zero is called unspecified as a whole; one counted
// member is enough to bring out the full line, with the zero members given their own names.
TEST(PrintAttributes, Video) {
  const std::vector<AttrCase<video_attr_t>> cases = {
      {[](video_attr_t &) {}, "-- Unspecified --"},
      // unknown2 and picture_size do not count.
      {[](video_attr_t &a) { a.unknown2 = 1, a.picture_size = 3; }, "-- Unspecified --"},
      // The bytes 0x5D 0x45.
      {[](video_attr_t &a) {
         // The first four members are two-bit codes: 1, 1, 3, 1 is 01 01 11 01 in binary, the byte
         // 0x5D.
         a.mpeg_version = 1, a.video_format = 1, a.display_aspect_ratio = 3, a.display_format = 1,
         a.ntsc_cc_2 = 1, a.picture_size = 1, a.film_mode = 1;
       },
       "mpeg2, pal, 16:9, only pan&scan, NTSC CC 2, 704x576, film, Unknown1: 0"},
      {[](video_attr_t &a) { a.video_format = 1, a.picture_size = 3; },
       "mpeg1, pal, 4:3, pan&scan+letterboxed, 352x288, video, Unknown1: 0"},
      {[](video_attr_t &a) { a.film_mode = 1; },
       "mpeg1, ntsc, 4:3, pan&scan+letterboxed, 720x480, film, Unknown1: 0"},
      {[](video_attr_t &a) { a.letterboxed = 1, a.picture_size = 3, a.display_format = 2; },
       "mpeg1, ntsc, 4:3, only letterboxed, 352x240, source letterboxed, video, Unknown1: 0"},
      {[](video_attr_t &a) {
         // The picture size text depends on the video format too. Code 3 is 352x240 for format 0
         // and 352x288 for format 1; here the unnamed format 2 with size code 2 gets the 576-line
         // text. Both caption flags together are merged into "NTSC CC 1, 2".
         a.mpeg_version = 2, a.video_format = 2, a.display_aspect_ratio = 1, a.display_format = 3,
         a.ntsc_cc_1 = 1, a.ntsc_cc_2 = 1, a.unknown1 = 1, a.picture_size = 2;
       },
       "(please send a bug report), (please send a bug report), (please send a bug report), "
       "not specified, NTSC CC 1, 2, 352x576, video, Unknown1: 1"},
  };
  for (const auto &c : cases) {
    // A fresh zeroed attribute for each case, so nothing set by an earlier one remains.
    video_attr_t a{};
    c.set(a);
    EXPECT_EQ(capture_stdout([&] { zuru::print::video_attr(&a); }), c.text);
  }
}

// Quantization shows up twice in a line: first in words that depend on the audio format, then as a
// general text that does not. For lpcm with code 2 that gives "24bit 24bit ".
TEST(PrintAttributes, Audio) {
  // The ending shared by the cases that leave the later members at zero. The channel count is
  // stored less one, so 0 prints as "1Ch".
  const std::string tail = "48kHz 1Ch Not specified Unknown1: 0 Unknown3: 0 ";
  const std::vector<AttrCase<audio_attr_t>> cases = {
      {[](audio_attr_t &) {}, "-- Unspecified --"},
      // lang_code, unknown2 and byte 7 do not count.
      {[](audio_attr_t &a) { a.lang_code = 0x656e, a.unknown2 = 9, a.unknown5 = 7; },
       "-- Unspecified --"},
      // The bytes 04 C5 65 6E 00 00 00 00.
      {[](audio_attr_t &a) {
         // Channel value 5 prints as "6Ch", and language type 1 lets the code 0x656e appear as
         // "en". Quantization 3 is the one value ac3 accepts without a complaint; the next case
         // leaves it at 0 and gets one.
         a.lang_type = 1, a.quantization = 3, a.channels = 5, a.lang_code = 0x656e;
       },
       "ac3 en drc 48kHz 6Ch Not specified Unknown1: 0 Unknown3: 0 "},
      {[](audio_attr_t &a) { a.channels = 1; },
       "ac3 (please send a bug report) ac3 quant/drc not 3 (0)16bit 48kHz 2Ch Not specified "
       "Unknown1: 0 Unknown3: 0 "},
      {[](audio_attr_t &a) { a.audio_format = 2, a.quantization = 1; },
       "mpeg1 mpeg2ext drc 20bit " + tail},
      {[](audio_attr_t &a) { a.audio_format = 3; }, "mpeg2ext no drc 16bit " + tail},
      {[](audio_attr_t &a) { a.audio_format = 3, a.quantization = 2; },
       "mpeg2ext (please send a bug report) mpeg reserved quant/drc  (2)24bit " + tail},
      {[](audio_attr_t &a) { a.audio_format = 4, a.quantization = 2; }, "lpcm 24bit 24bit " + tail},
      {[](audio_attr_t &a) { a.audio_format = 4, a.quantization = 3; },
       "lpcm (please send a bug report) lpcm reserved quant/drc  (3)drc " + tail},
      {[](audio_attr_t &a) { a.audio_format = 6, a.quantization = 1; },
       "dts (please send a bug report) dts quant/drc not 3 (1)20bit " + tail},
      {[](audio_attr_t &a) { a.audio_format = 6, a.quantization = 3; }, "dts drc " + tail},
      {[](audio_attr_t &a) {
         // The language type is 0 here, so a code other than 0 or all ones is itself reported, in
         // hex. Format 5 has no name and therefore no quantization words of its own, only the
         // general "16bit".
         a.audio_format = 5, a.multichannel_extension = 1, a.lang_code = 0x1234;
       },
       "(please send a bug report) multichannel_extension Lang_code 0x1234, please send a bug "
       "report!16bit " +
           tail},
      // lang_type 0 with an all-ones code is an empty code.
      {[](audio_attr_t &a) { a.audio_format = 7, a.lang_code = 0xffff; },
       "(please send a bug report) 16bit " + tail},
      {[](audio_attr_t &a) {
         // Values without a name in several members at once: each is reported at its own place in
         // the line and the printing goes on. An unknown sample frequency also shows its number.
         a.audio_format = 1, a.lang_type = 2, a.application_mode = 3, a.sample_frequency = 2,
         a.code_extension = 9, a.unknown1 = 1, a.unknown3 = 7;
       },
       "(please send a bug report) (please send a bug report) (please send a bug report) 16bit "
       "sample_frequency 2 (please send a bug report) 1Ch (please send a bug report) "
       "Unknown1: 1 Unknown3: 7 "},
      {[](audio_attr_t &a) {
         a.audio_format = 4, a.lang_type = 3, a.application_mode = 1, a.sample_frequency = 1,
         a.code_extension = 2;
       },
       "lpcm 16bit (please send a bug report) karaoke mode 16bit ??kHz 1Ch Audio for visually "
       "impaired Unknown1: 0 Unknown3: 0 "},
      {[](audio_attr_t &a) { a.audio_format = 4, a.application_mode = 2, a.code_extension = 1; },
       "lpcm 16bit surround sound mode 16bit 48kHz 1Ch Normal Caption Unknown1: 0 Unknown3: 0 "},
      {[](audio_attr_t &a) { a.audio_format = 4, a.code_extension = 3; },
       "lpcm 16bit 16bit 48kHz 1Ch Director's comments 1 Unknown1: 0 Unknown3: 0 "},
      {[](audio_attr_t &a) { a.audio_format = 4, a.code_extension = 4; },
       "lpcm 16bit 16bit 48kHz 1Ch Director's comments 2 Unknown1: 0 Unknown3: 0 "},
  };
  for (const auto &c : cases) {
    audio_attr_t a{};
    c.set(a);
    EXPECT_EQ(capture_stdout([&] { zuru::print::audio_attr(&a); }), c.text);
  }
}

// The language code prints as two characters only if both are ASCII letters, otherwise as four hex
// digits.
TEST(PrintAttributes, SubPicture) {
  // 0x6531 is 'e' and '1', so it stays in hex, while 0x5A61 prints as "Za". In 0x405b the bytes
  // are '@' and '[', the neighbours of 'A' and 'Z', which tests the limits of the letter range.
  const std::vector<AttrCase<subp_attr_t>> cases = {
      {[](subp_attr_t &) {}, "-- Unspecified --"},
      // unknown1 and unknown4 do not count.
      {[](subp_attr_t &a) { a.unknown1 = 7, a.unknown4 = 0xff; }, "-- Unspecified --"},
      // The bytes 04 00 64 65 01 00.
      {[](subp_attr_t &a) { a.unknown2 = 1, a.lang_code = 0x6465, a.code_extension = 1; },
       "type 00 de 1 0 Caption with normal size character "},
      {[](subp_attr_t &a) { a.type = 1; }, "type 01 0000 0 0 Not specified "},
      {[](subp_attr_t &a) { a.lang_code = 0x6531, a.unknown3 = 200; },
       "type 00 6531 0 200 Not specified "},
      {[](subp_attr_t &a) { a.lang_code = 0x5A61; }, "type 00 Za 0 0 Not specified "},
      {[](subp_attr_t &a) { a.lang_code = 0x405b; }, "type 00 405b 0 0 Not specified "},
      {[](subp_attr_t &a) { a.lang_code = 0x656e, a.code_extension = 9; },
       "type 00 en 0 0 Forced Caption"},
  };
  for (const auto &c : cases) {
    subp_attr_t a{};
    c.set(a);
    EXPECT_EQ(capture_stdout([&] { zuru::print::subp_attr(&a); }), c.text);
  }

  // Every caption kind.
  const char *kinds[] = {"Not specified ",
                         "Caption with normal size character ",
                         "Caption with bigger size character ",
                         "Caption for children ",
                         "reserved ",
                         "Closed Caption with normal size character ",
                         "Closed Caption with bigger size character ",
                         "Closed Caption for children ",
                         "reserved ",
                         "Forced Caption",
                         "reserved ",
                         "reserved ",
                         "reserved ",
                         "Director's comments with normal size character ",
                         "Director's comments with bigger size character ",
                         "Director's comments for children ",
                         "(please send a bug report) "};
  // The counter is wider than a byte, so the loop can pass 255 and end.
  for (unsigned code = 0; code <= 255; ++code) {
    subp_attr_t a{};
    // Keeps the attribute from being all zero. Without it code 0 would print "-- Unspecified --"
    // and never reach the caption text.
    a.type = 1;
    a.code_extension = code;
    // Codes from 16 up share the last entry: code 15 uses its own text, while 16 and 255 both use
    // index 16, the request for a bug report.
    const std::string kind = kinds[code < 16 ? code : 16];
    // Compared whole, so the missing space after "Forced Caption", code 9, counts as well.
    EXPECT_EQ(capture_stdout([&] { zuru::print::subp_attr(&a); }), "type 01 0000 0 0 " + kind)
        << code;
  }
}

} // namespace
