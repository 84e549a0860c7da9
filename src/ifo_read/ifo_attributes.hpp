// SPDX-License-Identifier: MIT
// Decoders of the bit-packed stream attribute records (video, audio,
// sub-picture and the multichannel extension of a title set audio stream),
// shared by the management tables and the title set attribute table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cursor.hpp"
#include "zurudovoru/ifo_types.h"

namespace zuru::ifo {

// On-disc sizes of the records (the decoded records have the same size).
constexpr size_t kVideoAttrSize = 2;
constexpr size_t kAudioAttrSize = 8;
constexpr size_t kSubpAttrSize = 6;
constexpr size_t kMuAudioAttrSize = 24;

// Each takes the record's bytes as read from the file (at least the
// record's size) and returns the decoded record. They check nothing and
// accept any bit pattern.
video_attr_t read_video_attr(const uint8_t *raw);
audio_attr_t read_audio_attr(const uint8_t *raw);
subp_attr_t read_subp_attr(const uint8_t *raw);
mu_audio_attr_t read_mu_audio_attr(const uint8_t *raw);

// The same, taking the record's bytes from a cursor (which advances past
// them). A cursor that runs out fails and yields an all-zero record.
video_attr_t read_video_attr(Cursor &c);
audio_attr_t read_audio_attr(Cursor &c);
subp_attr_t read_subp_attr(Cursor &c);
mu_audio_attr_t read_mu_audio_attr(Cursor &c);

} // namespace zuru::ifo
