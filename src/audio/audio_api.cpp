// SPDX-License-Identifier: MIT
// The C API of audio extraction (zurudovoru/audio_out.h).
#include "audio/extract.hpp"
#include "base/alloc.hpp"
#include "zurudovoru/audio_out.h"

namespace {

// The largest payload a PES packet holds.
constexpr size_t kMaxPayload = 65535;

} // namespace

// Owns both output buffers, which the next feed overwrites. bytes[] holds what the last accepted
// feed left in each one.
struct zurudovoru_audio_out_s {
  zuru::audio::Extractor x;
  uint8_t *out[2];
  size_t bytes[2];
  const char *problem;
};

namespace {

// The public constants and Coding are cast into each other without a lookup, so their values must
// stay equal.
static_assert(static_cast<int>(zuru::audio::Coding::lpcm) == ZURUDOVORU_AUDIO_LPCM &&
              static_cast<int>(zuru::audio::Coding::ac3) == ZURUDOVORU_AUDIO_AC3 &&
              static_cast<int>(zuru::audio::Coding::dts) == ZURUDOVORU_AUDIO_DTS &&
              static_cast<int>(zuru::audio::Coding::mpeg) == ZURUDOVORU_AUDIO_MPEG &&
              static_cast<int>(zuru::audio::Coding::mlp) == ZURUDOVORU_AUDIO_MLP &&
              static_cast<int>(zuru::audio::Coding::unknown) == ZURUDOVORU_AUDIO_UNKNOWN);

// Any value other than AOB maps to video, so callers check the container first.
zuru::lpcm::Container container_of(int c) {
  return c == ZURUDOVORU_AUDIO_AOB ? zuru::lpcm::Container::audio : zuru::lpcm::Container::video;
}

// Null until the first good LPCM packet gives a format, and for an output out of range; the
// accessors below turn that into 0.
const zuru::lpcm::Layout *layout(const zurudovoru_audio_out_t *a, int output) {
  if (a == nullptr || !a->x.has_format() || output < 0 || output >= a->x.unpacker().outputs())
    return nullptr;
  return &a->x.unpacker().layout(output);
}

} // namespace

extern "C" {

ZURU_API int zurudovoru_audio_out_coding_of(int container, int stream_id, int substream) {
  // The range check comes before the narrowing casts: a stream_id of 0x1BD would otherwise become
  // 0xBD and pass for private stream 1.
  if ((container != ZURUDOVORU_AUDIO_VOB && container != ZURUDOVORU_AUDIO_AOB) || stream_id < 0 ||
      stream_id > 0xFF || substream < 0 || substream > 0xFF)
    return ZURUDOVORU_AUDIO_UNKNOWN;
  return static_cast<int>(zuru::audio::coding_of(
      container_of(container), static_cast<uint8_t>(stream_id), static_cast<uint8_t>(substream)));
}

ZURU_API const char *zurudovoru_audio_out_coding_name(int coding) {
  switch (coding) {
  case ZURUDOVORU_AUDIO_LPCM:
    return "LPCM";
  case ZURUDOVORU_AUDIO_AC3:
    return "AC-3";
  case ZURUDOVORU_AUDIO_DTS:
    return "DTS";
  case ZURUDOVORU_AUDIO_MPEG:
    return "MPEG audio";
  case ZURUDOVORU_AUDIO_MLP:
    return "MLP";
  default:
    return "unknown";
  }
}

ZURU_API int zurudovoru_audio_out_open(int container, int coding, zurudovoru_audio_out_t **out) {
  if (out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  *out = nullptr;
  // AOB takes only LPCM and MLP, VOB everything but MLP. The range test relies on LPCM being the
  // lowest known coding and MLP the highest, with unknown below them.
  if ((container != ZURUDOVORU_AUDIO_VOB && container != ZURUDOVORU_AUDIO_AOB) ||
      coding < ZURUDOVORU_AUDIO_LPCM || coding > ZURUDOVORU_AUDIO_MLP ||
      (container == ZURUDOVORU_AUDIO_AOB && coding != ZURUDOVORU_AUDIO_LPCM &&
       coding != ZURUDOVORU_AUDIO_MLP) ||
      (container == ZURUDOVORU_AUDIO_VOB && coding == ZURUDOVORU_AUDIO_MLP))
    return ZURUDOVORU_INVALID_ARGUMENT;
  // Zeroed memory keeps out[] null until each buffer is allocated, so close can run on a
  // half-built handle.
  auto *a = zuru::alloc_zeroed<zurudovoru_audio_out_t>();
  if (a == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  // Constructed in place before any path that reaches close, which runs the destructor.
  new (&a->x) zuru::audio::Extractor();
  // Must precede room(), which depends on the coding: a raw coding needs 65535 bytes, LPCM
  // whatever max_output gives for that size.
  a->x.start(container_of(container), static_cast<zuru::audio::Coding>(coding));
  // Room for the largest packet's output; the second output only for
  // linear PCM, whose groups may come out apart.
  const size_t room = a->x.room(kMaxPayload);
  const int outputs = coding == ZURUDOVORU_AUDIO_LPCM ? 2 : 1;
  for (int o = 0; o < outputs; ++o) {
    a->out[o] = static_cast<uint8_t *>(zuru::mem_alloc(room));
    if (a->out[o] == nullptr) {
      zurudovoru_audio_out_close(a);
      return ZURUDOVORU_NO_MEMORY;
    }
  }
  a->problem = "no fault";
  *out = a;
  return ZURUDOVORU_OK;
}

ZURU_API void zurudovoru_audio_out_close(zurudovoru_audio_out_t *a) {
  if (a == nullptr)
    return;
  zuru::mem_free(a->out[0]);
  zuru::mem_free(a->out[1]);
  // Matches the placement new in open; the handle's own memory goes last because the buffer
  // pointers are read from it.
  a->x.~Extractor();
  zuru::mem_free(a);
}

ZURU_API int zurudovoru_audio_out_feed(zurudovoru_audio_out_t *a, const void *payload, size_t size,
                                       int has_pts, uint64_t pts) {
  // The buffers were sized for kMaxPayload, so a larger packet could overrun them. A null payload
  // is accepted only with size 0.
  if (a == nullptr || (payload == nullptr && size != 0) || size > kMaxPayload)
    return ZURUDOVORU_INVALID_ARGUMENT;
  // Cleared first so that the early returns below don't leave the previous packet's data on offer.
  a->bytes[0] = a->bytes[1] = 0;
  const bool pcm = a->x.coding() == zuru::audio::Coding::lpcm;
  // The restart waits for the feed after a format change, so the old layout stays readable in
  // between. The caller passes the refused packet again; the totals and the first PTS carry on.
  if (pcm && a->x.last_status() == zuru::lpcm::Status::format_changed)
    a->x.restart();
  size_t produced = 0;
  const zuru::audio::Fed f =
      a->x.feed(static_cast<const uint8_t *>(payload), size, has_pts != 0, pts, a->out, &produced);
  switch (f) {
  case zuru::audio::Fed::format_changed:
    a->problem = zuru::lpcm::status_text(a->x.last_status());
    return ZURUDOVORU_AUDIO_FORMAT_CHANGED;
  case zuru::audio::Fed::unsupported:
    a->problem = zuru::lpcm::status_text(a->x.last_status());
    return ZURUDOVORU_AUDIO_UNSUPPORTED;
  // Not an error for the caller: LPCM may have silence to hand out, so the sizes are still set
  // below and the result is OK.
  case zuru::audio::Fed::damaged:
    a->problem = pcm ? zuru::lpcm::status_text(a->x.last_status())
                     : "the packet's audio header does not fit the packet";
    break;
  case zuru::audio::Fed::ok:
    break;
  }
  // Raw codings count bytes, LPCM counts sample periods. With 4 bytes to a period, 80 periods make
  // 320 bytes. Before a format is known, the sizes stay 0.
  if (!pcm)
    a->bytes[0] = produced;
  else if (a->x.has_format())
    for (int o = 0; o < a->x.unpacker().outputs(); ++o)
      a->bytes[o] = produced * a->x.unpacker().period_bytes(o);
  return ZURUDOVORU_OK;
}

ZURU_API const void *zurudovoru_audio_out_data(const zurudovoru_audio_out_t *a, int output,
                                               size_t *bytes) {
  if (bytes != nullptr)
    *bytes = 0;
  // An output with no bytes gives null too, which covers the second buffer that raw codings never
  // allocate.
  if (a == nullptr || output < 0 || output > 1 || a->bytes[output] == 0)
    return nullptr;
  if (bytes != nullptr)
    *bytes = a->bytes[output];
  return a->out[output];
}

// The text of the latest fault stays through later good packets.
ZURU_API const char *zurudovoru_audio_out_problem(const zurudovoru_audio_out_t *a) {
  return a == nullptr ? "invalid argument" : a->problem;
}

// Stays 0 for the raw codings, which never start the unpacker.
ZURU_API int zurudovoru_audio_out_outputs(const zurudovoru_audio_out_t *a) {
  return a != nullptr && a->x.has_format() ? a->x.unpacker().outputs() : 0;
}

ZURU_API int zurudovoru_audio_out_channels(const zurudovoru_audio_out_t *a, int output) {
  const zuru::lpcm::Layout *l = layout(a, output);
  return l != nullptr ? l->channels : 0;
}

ZURU_API int zurudovoru_audio_out_bits(const zurudovoru_audio_out_t *a, int output) {
  const zuru::lpcm::Layout *l = layout(a, output);
  return l != nullptr ? l->bits : 0;
}

ZURU_API int zurudovoru_audio_out_container_bits(const zurudovoru_audio_out_t *a, int output) {
  const zuru::lpcm::Layout *l = layout(a, output);
  return l != nullptr ? l->container_bits : 0;
}

ZURU_API uint32_t zurudovoru_audio_out_rate(const zurudovoru_audio_out_t *a, int output) {
  const zuru::lpcm::Layout *l = layout(a, output);
  return l != nullptr ? l->rate : 0;
}

ZURU_API uint32_t zurudovoru_audio_out_channel_mask(const zurudovoru_audio_out_t *a, int output) {
  const zuru::lpcm::Layout *l = layout(a, output);
  return l != nullptr ? l->mask : 0;
}

// Sample periods for LPCM, silence included, and bytes for the other codings.
ZURU_API uint64_t zurudovoru_audio_out_produced(const zurudovoru_audio_out_t *a) {
  return a != nullptr ? a->x.produced() : 0;
}

// Packets refused as unsupported are not counted.
ZURU_API uint64_t zurudovoru_audio_out_damaged_packets(const zurudovoru_audio_out_t *a) {
  return a != nullptr ? a->x.damaged_packets() : 0;
}

ZURU_API uint64_t zurudovoru_audio_out_silent_periods(const zurudovoru_audio_out_t *a) {
  return a != nullptr ? a->x.silent_periods() : 0;
}

// Leaves *pts alone while the time is unknown; a null pts just asks whether it is known. For LPCM
// the time is counted back from the access unit: 480 periods at 48000 Hz take off 900 ticks,
// wrapping at 33 bits.
ZURU_API int zurudovoru_audio_out_first_pts(const zurudovoru_audio_out_t *a, uint64_t *pts) {
  return a != nullptr && a->x.first_pts(pts) ? 1 : 0;
}

} // extern "C"
