// SPDX-License-Identifier: MIT
// What the codes of the information tables mean, as the catalogue names
// them (the C accessors and the JSON document share these).
#pragma once

#include <cstdint>

#include "catalog/model.hpp"

namespace zuru::catalog {

// "AC-3", "MPEG-1", "MPEG-2", "LPCM", "DTS" or "unknown (n)".
const char *audio_format_name(uint8_t format);
// The MPEG stream id of audio stream n: private stream 1 substreams 0x80+n
// (AC-3), 0x88+n (DTS), 0xA0+n (LPCM); 0xC0+n for MPEG audio; -1 otherwise.
int audio_stream_id(uint8_t format, uint8_t n);
// Null for code 0 (not specified), "reserved" for codes without a meaning.
const char *audio_content_name(uint8_t code_extension);
const char *subp_content_name(uint8_t code_extension);
// Null for 0 (none).
const char *application_mode_name(uint8_t mode);
int audio_sample_rate(uint8_t sample_frequency); // 0 when not named
int audio_bits(const AudioStream &a);            // LPCM only, else 0
int audio_drc(const AudioStream &a);             // MPEG only, else -1

// Null for an unknown code.
const char *video_standard_name(uint8_t standard);
const char *video_aspect_name(uint8_t aspect);
int video_width(const VideoInfo &v);  // 0 when unknown
int video_height(const VideoInfo &v); // 0 when unknown
bool video_letterbox_allowed(const VideoInfo &v);
bool video_pan_scan_allowed(const VideoInfo &v);

const char *block_position_name(uint8_t mode);
// Null for 0 (not a menu's entry chain), "reserved" for other codes.
const char *menu_type_name(uint8_t type);
const char *set_state_name(SetState state);
const char *kind_name(int kind);

// DVD-Audio: "LPCM", "MLP", "DTS" or "unknown"; rates from the high nibble
// of the sampling frequency byte; channels from the channel assignment.
const char *ats_encoding_name(uint8_t encoding);
int ats_sample_rate(uint8_t sampling_frequency);
int ats_channels(uint8_t assignment);

// 0x00RRGGBB of a 0x00YYCrCb palette entry (BT.601, studio range).
uint32_t ycrcb_to_rgb(uint32_t ycrcb);

} // namespace zuru::catalog
