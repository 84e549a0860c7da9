// SPDX-License-Identifier: MIT
// One-line texts of the stream attribute records (video, audio and
// sub-picture), as the IFO dump shows them after a label.
//
// video_attr_t (2 bytes): mpeg_version 2 bits, video_format 2,
//   display_aspect_ratio 2, display_format 2, ntsc_cc_1 1, ntsc_cc_2 1,
//   unknown1 1, unknown2 1, picture_size 2, letterboxed 1, film_mode 1.
// audio_attr_t (8 bytes): audio_format 3, multichannel_extension 1,
//   lang_type 2, application_mode 2, quantization 2, sample_frequency 2,
//   unknown1 1, channels 3, lang_code 16, code_extension 8, unknown2 8,
//   unknown3 8, then five bits of byte 7 that are never shown.
// subp_attr_t (6 bytes): unknown1 3, unknown2 3, type 2, unknown3 8,
//   lang_code 16, code_extension 8, unknown4 8.
//
// A record whose shown fields are all zero is an unused stream slot and
// prints "-- Unspecified --". Values outside the known ranges are printed
// with a bug-report marker; nothing is rejected.
#include <cstdio>
#include <cstring>

#include "base/text.hpp"
#include "ifo_print/print_internal.hpp"

namespace zuru::print {

namespace {

constexpr const char *kBug = "(please send a bug report) ";
constexpr const char *kBugComma = "(please send a bug report), ";

bool ascii_letter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Prints the name of code `v` from a table (a null entry has none), or
// `other` for a code without a name.
template <size_t N> void choice(const char *const (&names)[N], unsigned v, const char *other) {
  std::fputs(v < N && names[v] != nullptr ? names[v] : other, stdout);
}

// The fields' names by code, as the dump shows them.
const char *const kMpegVersion[] = {"mpeg1, ", "mpeg2, "};
const char *const kVideoFormat[] = {"ntsc, ", "pal, "};
const char *const kAspect[] = {"4:3, ", nullptr, nullptr, "16:9, "};
const char *const kDisplayFormat[] = {"pan&scan+letterboxed, ", "only pan&scan, ",
                                      "only letterboxed, "};
const int kPictureWidth[] = {720, 704, 352, 352}; // 3: half the lines too
const char *const kQuantization[] = {"16bit ", "20bit ", "24bit "};
const char *const kMpegDrc[] = {"no drc ", "drc "};
const char *const kApplicationMode[] = {"", "karaoke mode ", "surround sound mode "};
const char *const kSampleFrequency[] = {"48kHz ", "??kHz "};
const char *const kAudioExtension[] = {"Not specified ", "Normal Caption ",
                                       "Audio for visually impaired ", "Director's comments 1 ",
                                       "Director's comments 2 "};
const char *const kSubpExtension[] = {"Not specified ",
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
                                      "Director's comments for children "};

} // namespace

void field_text(const void *field, size_t n) {
  print_disc_text(stdout, field, field_length(field, n));
}

void code_text(unsigned code) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  print_disc_text(stdout, bytes, sizeof bytes);
}

void video_attr(const video_attr_t *attr) {
  // unknown2 and picture_size alone do not make a record specified.
  if (attr->mpeg_version == 0 && attr->video_format == 0 && attr->display_aspect_ratio == 0 &&
      attr->display_format == 0 && attr->ntsc_cc_1 == 0 && attr->ntsc_cc_2 == 0 &&
      attr->unknown1 == 0 && attr->letterboxed == 0 && attr->film_mode == 0) {
    std::printf("-- Unspecified --");
    return;
  }

  choice(kMpegVersion, attr->mpeg_version, kBugComma);
  choice(kVideoFormat, attr->video_format, kBugComma);
  choice(kAspect, attr->display_aspect_ratio, kBugComma);
  choice(kDisplayFormat, attr->display_format, "not specified, ");

  if (attr->ntsc_cc_1 || attr->ntsc_cc_2) {
    std::printf("NTSC CC ");
    if (attr->ntsc_cc_1)
      std::printf("1, ");
    if (attr->ntsc_cc_2)
      std::printf("2, ");
  }

  // NTSC has 480 lines, everything else is taken as 576.
  const int height = attr->video_format == 0 ? 480 : 576;
  std::printf("%dx%d, ", kPictureWidth[attr->picture_size & 3],
              attr->picture_size == 3 ? height / 2 : height);

  if (attr->letterboxed)
    std::printf("source letterboxed, ");
  std::printf("%s", attr->film_mode ? "film, " : "video, ");
  std::printf("Unknown1: %x", static_cast<unsigned>(attr->unknown1));
}

void audio_attr(const audio_attr_t *attr) {
  // lang_code, unknown2 and byte 7 alone do not make a record specified.
  if (attr->audio_format == 0 && attr->multichannel_extension == 0 && attr->lang_type == 0 &&
      attr->application_mode == 0 && attr->quantization == 0 && attr->sample_frequency == 0 &&
      attr->unknown1 == 0 && attr->channels == 0 && attr->code_extension == 0 &&
      attr->unknown3 == 0) {
    std::printf("-- Unspecified --");
    return;
  }

  const int q = static_cast<int>(attr->quantization);
  switch (attr->audio_format) {
  case 0:
    std::printf("ac3 ");
    if (q != 3)
      std::printf("(please send a bug report) ac3 quant/drc not 3 (%d)", q);
    break;
  case 2:
  case 3:
    // MPEG-1 audio is shown as its own name followed by the MPEG-2 text.
    if (attr->audio_format == 2)
      std::printf("mpeg1 ");
    std::printf("mpeg2ext ");
    if (q < 2)
      choice(kMpegDrc, static_cast<unsigned>(q), "");
    else
      std::printf("(please send a bug report) mpeg reserved quant/drc  (%d)", q);
    break;
  case 4:
    std::printf("lpcm ");
    if (q < 3)
      choice(kQuantization, static_cast<unsigned>(q), "");
    else
      std::printf("(please send a bug report) lpcm reserved quant/drc  (%d)", q);
    break;
  case 6:
    std::printf("dts ");
    if (q != 3)
      std::printf("(please send a bug report) dts quant/drc not 3 (%d)", q);
    break;
  default:
    std::printf("%s", kBug);
    break;
  }

  if (attr->multichannel_extension)
    std::printf("multichannel_extension ");

  const unsigned lang = attr->lang_code;
  switch (attr->lang_type) {
  case 0:
    // No language: the code should be empty (0, or all ones).
    if (lang != 0 && lang != 0xffff)
      std::printf("Lang_code 0x%x, please send a bug report!", lang);
    break;
  case 1:
    code_text(lang);
    std::printf(" ");
    break;
  default:
    std::printf("%s", kBug);
    break;
  }

  choice(kApplicationMode, attr->application_mode, kBug);
  choice(kQuantization, static_cast<unsigned>(q), "drc ");
  if (attr->sample_frequency < 2)
    choice(kSampleFrequency, attr->sample_frequency, "");
  else
    std::printf("sample_frequency %i (please send a bug report) ",
                static_cast<int>(attr->sample_frequency));

  std::printf("%dCh ", static_cast<int>(attr->channels) + 1);

  choice(kAudioExtension, attr->code_extension, kBug);

  std::printf("Unknown1: %d ", static_cast<int>(attr->unknown1));
  std::printf("Unknown3: %d ", static_cast<int>(attr->unknown3));
}

void subp_attr(const subp_attr_t *attr) {
  // unknown1 and unknown4 alone do not make a record specified.
  if (attr->unknown2 == 0 && attr->type == 0 && attr->unknown3 == 0 && attr->lang_code == 0 &&
      attr->code_extension == 0) {
    std::printf("-- Unspecified --");
    return;
  }

  std::printf("type %02x ", static_cast<unsigned>(attr->type));

  const unsigned hi = attr->lang_code >> 8;
  const unsigned lo = attr->lang_code & 0xff;
  if (ascii_letter(hi) && ascii_letter(lo)) {
    code_text(attr->lang_code);
    std::printf(" ");
  } else {
    std::printf("%02x%02x ", hi, lo);
  }

  std::printf("%d ", static_cast<int>(attr->unknown2));
  std::printf("%d ", static_cast<int>(attr->unknown3));

  // The caption kind.
  choice(kSubpExtension, attr->code_extension, kBug);
}

} // namespace zuru::print
