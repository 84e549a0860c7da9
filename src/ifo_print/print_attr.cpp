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

bool ascii_letter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

  switch (attr->mpeg_version) {
  case 0:
    std::printf("mpeg1, ");
    break;
  case 1:
    std::printf("mpeg2, ");
    break;
  default:
    std::printf("(please send a bug report), ");
    break;
  }

  switch (attr->video_format) {
  case 0:
    std::printf("ntsc, ");
    break;
  case 1:
    std::printf("pal, ");
    break;
  default:
    std::printf("(please send a bug report), ");
    break;
  }

  switch (attr->display_aspect_ratio) {
  case 0:
    std::printf("4:3, ");
    break;
  case 3:
    std::printf("16:9, ");
    break;
  default:
    std::printf("(please send a bug report), ");
    break;
  }

  switch (attr->display_format) {
  case 0:
    std::printf("pan&scan+letterboxed, ");
    break;
  case 1:
    std::printf("only pan&scan, ");
    break;
  case 2:
    std::printf("only letterboxed, ");
    break;
  default:
    std::printf("not specified, ");
    break;
  }

  if (attr->ntsc_cc_1 || attr->ntsc_cc_2) {
    std::printf("NTSC CC ");
    if (attr->ntsc_cc_1)
      std::printf("1, ");
    if (attr->ntsc_cc_2)
      std::printf("2, ");
  }

  // NTSC has 480 lines, everything else is taken as 576.
  const int height = attr->video_format == 0 ? 480 : 576;
  switch (attr->picture_size) {
  case 0:
    std::printf("720x%d, ", height);
    break;
  case 1:
    std::printf("704x%d, ", height);
    break;
  case 2:
    std::printf("352x%d, ", height);
    break;
  default:
    std::printf("352x%d, ", height / 2);
    break;
  }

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
    switch (q) {
    case 0:
      std::printf("no drc ");
      break;
    case 1:
      std::printf("drc ");
      break;
    default:
      std::printf("(please send a bug report) mpeg reserved quant/drc  (%d)", q);
      break;
    }
    break;
  case 4:
    std::printf("lpcm ");
    switch (q) {
    case 0:
      std::printf("16bit ");
      break;
    case 1:
      std::printf("20bit ");
      break;
    case 2:
      std::printf("24bit ");
      break;
    default:
      std::printf("(please send a bug report) lpcm reserved quant/drc  (%d)", q);
      break;
    }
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

  switch (attr->application_mode) {
  case 0:
    break;
  case 1:
    std::printf("karaoke mode ");
    break;
  case 2:
    std::printf("surround sound mode ");
    break;
  default:
    std::printf("%s", kBug);
    break;
  }

  switch (q) {
  case 0:
    std::printf("16bit ");
    break;
  case 1:
    std::printf("20bit ");
    break;
  case 2:
    std::printf("24bit ");
    break;
  default:
    std::printf("drc ");
    break;
  }

  switch (attr->sample_frequency) {
  case 0:
    std::printf("48kHz ");
    break;
  case 1:
    std::printf("??kHz ");
    break;
  default:
    std::printf("sample_frequency %i (please send a bug report) ",
                static_cast<int>(attr->sample_frequency));
    break;
  }

  std::printf("%dCh ", static_cast<int>(attr->channels) + 1);

  switch (attr->code_extension) {
  case 0:
    std::printf("Not specified ");
    break;
  case 1:
    std::printf("Normal Caption ");
    break;
  case 2:
    std::printf("Audio for visually impaired ");
    break;
  case 3:
    std::printf("Director's comments 1 ");
    break;
  case 4:
    std::printf("Director's comments 2 ");
    break;
  default:
    std::printf("%s", kBug);
    break;
  }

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
  switch (attr->code_extension) {
  case 0:
    std::printf("Not specified ");
    break;
  case 1:
    std::printf("Caption with normal size character ");
    break;
  case 2:
    std::printf("Caption with bigger size character ");
    break;
  case 3:
    std::printf("Caption for children ");
    break;
  case 4:
  case 8:
  case 10:
  case 11:
  case 12:
    std::printf("reserved ");
    break;
  case 5:
    std::printf("Closed Caption with normal size character ");
    break;
  case 6:
    std::printf("Closed Caption with bigger size character ");
    break;
  case 7:
    std::printf("Closed Caption for children ");
    break;
  case 9:
    std::printf("Forced Caption");
    break;
  case 13:
    std::printf("Director's comments with normal size character ");
    break;
  case 14:
    std::printf("Director's comments with bigger size character ");
    break;
  case 15:
    std::printf("Director's comments for children ");
    break;
  default:
    std::printf("%s", kBug);
    break;
  }
}

} // namespace zuru::print
