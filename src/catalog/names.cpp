// SPDX-License-Identifier: MIT
#include "catalog/names.hpp"

#include "zurudovoru/catalog.h"

namespace zuru::catalog {

// Translates numeric codes from the disc's tables into names, rates, sizes and colours for
// display. The functions share no state and work from their arguments alone; the names are static
// strings that callers must not free. A code outside the known range is either masked to fit a
// table or answered with "reserved", "unknown", null, 0 or -1, depending on the function, so
// callers have to check for the last three.
const char *audio_format_name(uint8_t format) {
  static const char *const names[8] = {"AC-3", "unknown (1)", "MPEG-1", "MPEG-2",
                                       "LPCM", "unknown (5)", "DTS",    "unknown (7)"};
  return names[format & 7];
}

// Adds the stream number to the base of its format: format 4 with n 1 gives 0xA1, and both MPEG
// formats share 0xC0. Formats without a base give -1.
int audio_stream_id(uint8_t format, uint8_t n) {
  // Keeps each format inside its own eight ids; AC-3 ends at 0x87, just below the DTS base 0x88.
  n &= 7;
  switch (format) {
  case 0:
    return 0x80 + n;
  case 2:
  case 3:
    return 0xC0 + n;
  case 4:
    return 0xA0 + n;
  case 6:
    return 0x88 + n;
  default:
    return -1;
  }
}

const char *audio_content_name(uint8_t code) {
  switch (code) {
  case 0:
    return nullptr;
  case 1:
    return "normal";
  case 2:
    return "visually impaired";
  case 3:
    return "director's comments";
  case 4:
    return "alternate director's comments";
  default:
    return "reserved";
  }
}

// Null stands for code 0, which names no content. The gaps in the numbering (4, 8, 10 to 12) come
// out as "reserved", like codes above 15.
const char *subp_content_name(uint8_t code) {
  switch (code) {
  case 0:
    return nullptr;
  case 1:
    return "normal";
  case 2:
    return "large";
  case 3:
    return "children";
  case 5:
    return "closed caption";
  case 6:
    return "closed caption large";
  case 7:
    return "closed caption children";
  case 9:
    return "forced";
  case 13:
    return "director's comments";
  case 14:
    return "director's comments large";
  case 15:
    return "director's comments children";
  default:
    return "reserved";
  }
}

const char *application_mode_name(uint8_t mode) {
  switch (mode) {
  case 0:
    return nullptr;
  case 1:
    return "karaoke";
  case 2:
    return "surround";
  default:
    return "reserved";
  }
}

int audio_sample_rate(uint8_t f) { return f == 0 ? 48000 : f == 1 ? 96000 : 0; }

// The quantization field holds a sample size only for LPCM (format 4); 0 covers the other formats
// and the unassigned code 3.
int audio_bits(const AudioStream &a) {
  if (a.format != 4)
    return 0;
  return a.quantization == 0 ? 16 : a.quantization == 1 ? 20 : a.quantization == 2 ? 24 : 0;
}

// For the MPEG formats the same quantization field is a dynamic range control flag instead. The
// result has three values: 1 on, 0 off, -1 not applicable or not a known code, so it can't be
// tested as a plain bool.
int audio_drc(const AudioStream &a) {
  if (a.format != 2 && a.format != 3)
    return -1;
  return a.quantization == 1 ? 1 : a.quantization == 0 ? 0 : -1;
}

const char *video_standard_name(uint8_t s) { return s == 0 ? "NTSC" : s == 1 ? "PAL" : nullptr; }
const char *video_aspect_name(uint8_t a) { return a == 0 ? "4:3" : a == 3 ? "16:9" : nullptr; }

int video_width(const VideoInfo &v) {
  if (!v.known)
    return 0;
  static const int widths[4] = {720, 704, 352, 352};
  // Sizes 2 and 3 have the same width; only the height tells them apart.
  return widths[v.picture_size & 3];
}

int video_height(const VideoInfo &v) {
  // Unlike the width, the height depends on the standard, so a code other than NTSC or PAL gives
  // 0.
  if (!v.known || v.standard > 1)
    return 0;
  const int lines = v.standard == 0 ? 480 : 576;
  // Only size 3 has half the lines: 240 for NTSC, 288 for PAL.
  return (v.picture_size & 3) == 3 ? lines / 2 : lines;
}

// Display format: 0 pan-scan and letterbox, 1 pan-scan only, 2 letterbox
// only, 3 not specified.
bool video_letterbox_allowed(const VideoInfo &v) {
  return v.known && (v.display_format == 0 || v.display_format == 2);
}
bool video_pan_scan_allowed(const VideoInfo &v) {
  return v.known && (v.display_format == 0 || v.display_format == 1);
}

const char *block_position_name(uint8_t mode) {
  static const char *const names[4] = {"none", "first", "middle", "last"};
  return names[mode & 3];
}

const char *menu_type_name(uint8_t type) {
  switch (type) {
  case 0:
    return nullptr;
  case 2:
    return "title";
  case 3:
    return "root";
  case 4:
    return "sub-picture";
  case 5:
    return "audio";
  case 6:
    return "angle";
  case 7:
    return "part-of-title";
  default:
    return "reserved";
  }
}

const char *set_state_name(SetState state) {
  switch (state) {
  case SetState::ok:
    return "ok";
  case SetState::from_backup:
    return "read from backup";
  case SetState::missing:
    return "missing";
  case SetState::damaged:
    return "damaged";
  }
  // Reached only by a value outside the four enumerators, so that every path returns a string.
  return "damaged";
}

const char *kind_name(int kind) {
  switch (kind) {
  case ZURUDOVORU_KIND_VIDEO:
    return "dvd-video";
  case ZURUDOVORU_KIND_AUDIO:
    return "dvd-audio";
  case ZURUDOVORU_KIND_HYBRID:
    return "hybrid";
  default:
    return nullptr;
  }
}

const char *ats_encoding_name(uint8_t encoding) {
  switch (encoding) {
  case 0x00:
    return "LPCM";
  case 0x01:
    return "MLP";
  case 0x05:
    return "DTS";
  default:
    return "unknown";
  }
}

// The high nibble of the sampling frequency byte: the first channel
// group's rate.
int ats_sample_rate(uint8_t f) {
  // Codes from 8 up are the 44.1 kHz family, those from 0 the 48 kHz one, and each step within a
  // family doubles the rate. 0x81 has high nibble 8 and gives 44100; an unlisted nibble gives 0.
  switch (f >> 4) {
  case 0:
    return 48000;
  case 1:
    return 96000;
  case 2:
    return 192000;
  case 8:
    return 44100;
  case 9:
    return 88200;
  case 10:
    return 176400;
  default:
    return 0;
  }
}

// Channels of each channel assignment code (0: mono ... 20: five channels
// plus low frequency).
int ats_channels(uint8_t a) {
  static const uint8_t counts[21] = {1, 2, 3, 4, 3, 4, 5, 3, 4, 5, 4, 5, 6, 4, 5, 4, 5, 6, 5, 5, 6};
  // The bound is checked before indexing: code 20 gives 6 channels, 21 and above give 0.
  return a < 21 ? counts[a] : 0;
}

// Converts 0x00YYCrCb to 0x00RRGGBB in integers, with coefficients scaled by 256; adding 128
// before the shift by 8 rounds. For 0x00EB8080, y is 219 and both colour differences are 0, so
// each channel is (298 * 219 + 128) >> 8 = 255: white.
uint32_t ycrcb_to_rgb(uint32_t e) {
  const int y = static_cast<int>((e >> 16) & 0xff) - 16;
  // Cr sits above Cb in the entry; swapping the two would exchange the red and blue shifts.
  const int cr = static_cast<int>((e >> 8) & 0xff) - 128;
  const int cb = static_cast<int>(e & 0xff) - 128;
  // Limits the value while it is still signed. A negative or oversized channel would otherwise
  // spill into its neighbours when the three are packed.
  auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  const uint32_t r = clamp((298 * y + 409 * cr + 128) >> 8);
  const uint32_t g = clamp((298 * y - 100 * cb - 208 * cr + 128) >> 8);
  const uint32_t b = clamp((298 * y + 516 * cb + 128) >> 8);
  return (r << 16) | (g << 8) | b;
}

} // namespace zuru::catalog
