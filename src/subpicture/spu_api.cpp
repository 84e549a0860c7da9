// SPDX-License-Identifier: MIT
// The C API of the sub-picture demultiplexer (zurudovoru/subpicture.h).
#include <cstring>

#include "base/alloc.hpp"
#include "catalog/model.hpp"
#include "reader/reader.hpp"
#include "subpicture/spu_demux.hpp"
#include "zurudovoru/reader.h"
#include "zurudovoru/subpicture.h"

struct zurudovoru_spu_options_s {
  int angle;
  uint32_t streams;
  int skip_errors;
};

// A unit handle names the demultiplexer's current event.
struct zurudovoru_spu_unit_s {
  const zuru::subpicture::UnitEvent *event;
};

// The unit handle is embedded, so zurudovoru_spu_next allocates nothing and gives the same address
// each time: a handle kept from an earlier call shows the newer event.
struct zurudovoru_spu_s {
  zuru::subpicture::Demux *demux;
  zurudovoru_spu_unit_s unit;
};

namespace {

using zuru::subpicture::UnitEvent;

// Angle 1, stream mask 0, errors not skipped. These are the starting values of new options and
// also what zurudovoru_spu_open uses when it is given none.
constexpr zurudovoru_spu_options_s kDefaults{1, 0, 0};

// Folds a null handle and a handle without an event into one null, so that the accessors below
// need a single test.
const UnitEvent *event_of(const zurudovoru_spu_unit_t *u) {
  return u != nullptr ? u->event : nullptr;
}

static_assert(zuru::spu::kDecoderBuffer == ZURUDOVORU_SPU_DECODER_BUFFER);
// zurudovoru_spu_unit_sequence_commands returns the internal bits untranslated, so a bit that
// differs from its public constant must stop the build.
static_assert(static_cast<int>(zuru::spu::kForcedStart) == ZURUDOVORU_SPU_FORCED_START &&
                  static_cast<int>(zuru::spu::kStart) == ZURUDOVORU_SPU_START &&
                  static_cast<int>(zuru::spu::kStop) == ZURUDOVORU_SPU_STOP &&
                  static_cast<int>(zuru::spu::kColour) == ZURUDOVORU_SPU_SET_COLOUR &&
                  static_cast<int>(zuru::spu::kContrast) == ZURUDOVORU_SPU_SET_CONTRAST &&
                  static_cast<int>(zuru::spu::kArea) == ZURUDOVORU_SPU_SET_AREA &&
                  static_cast<int>(zuru::spu::kPixels) == ZURUDOVORU_SPU_SET_PIXELS &&
                  static_cast<int>(zuru::spu::kChangeColour) == ZURUDOVORU_SPU_CHANGE_COLOUR &&
                  static_cast<int>(zuru::spu::kUnknown) == ZURUDOVORU_SPU_UNKNOWN,
              "the command bits are the public ones");
// Damage codes also leave as plain integers, through zurudovoru_spu_unit_damage, so these numbers
// have to agree as well.
static_assert(static_cast<int>(zuru::subpicture::kTooManySequences) ==
                      static_cast<int>(ZURUDOVORU_SPU_TOO_MANY_SEQUENCES) &&
                  static_cast<int>(zuru::subpicture::kCutShort) ==
                      static_cast<int>(ZURUDOVORU_SPU_CUT_SHORT),
              "the damage codes are the public ones");

// Pixel faults are translated case by case, so their internal numbers are free to change. The
// return after the switch serves a value outside the enumeration.
int pixels_status(zuru::spu::PixelFault f) {
  switch (f) {
  case zuru::spu::PixelFault::none:
    return ZURUDOVORU_SPU_PIXELS_OK;
  case zuru::spu::PixelFault::no_area:
    return ZURUDOVORU_SPU_NO_AREA;
  case zuru::spu::PixelFault::no_pixels:
    return ZURUDOVORU_SPU_NO_PIXELS;
  case zuru::spu::PixelFault::bad_offset:
    return ZURUDOVORU_SPU_BAD_OFFSET;
  case zuru::spu::PixelFault::overrun:
    return ZURUDOVORU_SPU_OVERRUN;
  case zuru::spu::PixelFault::short_data:
    return ZURUDOVORU_SPU_SHORT_DATA;
  case zuru::spu::PixelFault::too_large:
    return ZURUDOVORU_SPU_BUFFER_TOO_SMALL;
  }
  return ZURUDOVORU_SPU_NO_PIXELS;
}

} // namespace

extern "C" {

ZURU_API zurudovoru_spu_options_t *zurudovoru_spu_options_new(void) {
  auto *o = zuru::alloc_zeroed<zurudovoru_spu_options_t>();
  if (o != nullptr)
    *o = kDefaults;
  return o;
}

ZURU_API void zurudovoru_spu_options_free(zurudovoru_spu_options_t *o) { zuru::mem_free(o); }

ZURU_API int zurudovoru_spu_options_set_angle(zurudovoru_spu_options_t *o, int angle) {
  // A refused angle leaves the one set before in place.
  if (o == nullptr || !zuru::reader::valid_angle(angle))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->angle = angle;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_spu_options_set_streams(zurudovoru_spu_options_t *o, uint32_t mask) {
  if (o == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  // The mask is stored unchecked and reaches Demux::create as it is.
  o->streams = mask;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_spu_options_set_skip_errors(zurudovoru_spu_options_t *o, int skip) {
  if (o == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  // Normalised to 0 or 1: both 5 and -1 are stored as 1.
  o->skip_errors = skip != 0;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_spu_open(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, int title,
                                 const zurudovoru_spu_options_t *o, zurudovoru_spu_t **out) {
  // Cleared before the arguments are checked, so that the caller finds null after each failure; it
  // is set again just before the successful return.
  if (out != nullptr)
    *out = nullptr;
  if (disc == nullptr || cat == nullptr || out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (o == nullptr)
    o = &kDefaults;
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  // The range is tested before the cast, because 65537 narrowed to 16 bits would become 1 and open
  // another title. A catalogue without a model ends as no such title.
  const zuru::catalog::Title *t = m != nullptr && title >= 1 && title <= UINT16_MAX
                                      ? zuru::catalog::find_title(*m, static_cast<uint16_t>(title))
                                      : nullptr;
  if (t == nullptr)
    return ZURUDOVORU_NO_SUCH_TITLE;
  zuru::reader::Options ro;
  ro.skip_errors = o->skip_errors != 0;
  // Retries are tied to skipping: two when errors are skipped, none otherwise.
  ro.retries = o->skip_errors != 0 ? 2 : 0;
  auto *h = zuru::alloc_zeroed<zurudovoru_spu_t>();
  if (h == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  // The options' values are passed on and the handle keeps no pointer to them, so the caller may
  // free them after this function returns. On failure the handle alone is released here, and the
  // status goes to the caller unchanged.
  const int st = zuru::subpicture::Demux::create(disc, *t, o->angle, ro, o->streams, &h->demux);
  if (st != ZURUDOVORU_OK) {
    zuru::mem_free(h);
    return st;
  }
  *out = h;
  return ZURUDOVORU_OK;
}

ZURU_API void zurudovoru_spu_close(zurudovoru_spu_t *d) {
  if (d == nullptr)
    return;
  // The demultiplexer goes first, since its pointer is read from the block that is freed next.
  zuru::subpicture::Demux::destroy(d->demux);
  zuru::mem_free(d);
}

ZURU_API int zurudovoru_spu_next(zurudovoru_spu_t *d, const zurudovoru_spu_unit_t **unit) {
  if (unit != nullptr)
    *unit = nullptr;
  // Negated, unlike in zurudovoru_spu_open, because here the result 1 means that a unit was
  // delivered.
  if (d == nullptr || unit == nullptr)
    return -ZURUDOVORU_INVALID_ARGUMENT;
  const UnitEvent *e = nullptr;
  const int r = d->demux->next(&e);
  // With other results *unit stays null, as set above, and the caller has to go by the returned
  // value.
  if (r == 1) {
    d->unit.event = e;
    *unit = &d->unit;
  }
  return r;
}

ZURU_API uint64_t zurudovoru_spu_blocks_read(const zurudovoru_spu_t *d) {
  // A null handle gives 0, here and in the three counters below, which looks the same as a count
  // of zero.
  return d != nullptr ? d->demux->blocks_read() : 0;
}

ZURU_API uint64_t zurudovoru_spu_estimated_blocks(const zurudovoru_spu_t *d) {
  return d != nullptr ? d->demux->estimated_blocks() : 0;
}

ZURU_API uint64_t zurudovoru_spu_orphan_fragments(const zurudovoru_spu_t *d) {
  return d != nullptr ? d->demux->orphans() : 0;
}

ZURU_API uint64_t zurudovoru_spu_skipped_blocks(const zurudovoru_spu_t *d) {
  return d != nullptr ? d->demux->skipped_blocks() : 0;
}

ZURU_API int zurudovoru_spu_unit_stream(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  // The absence is -1 because 0 is a stream number.
  return e != nullptr ? e->stream : -1;
}

ZURU_API int64_t zurudovoru_spu_unit_time(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  // The 0 for a missing event is also a possible time; zurudovoru_spu_unit_has_time is the call
  // that tells whether there is one.
  return e != nullptr ? e->time : 0;
}

ZURU_API int zurudovoru_spu_unit_has_time(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr && e->has_time ? 1 : 0;
}

ZURU_API uint64_t zurudovoru_spu_unit_pts(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr ? e->pts : 0;
}

ZURU_API const uint8_t *zurudovoru_spu_unit_data(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  // This is the event's own pointer, not a copy, so the caller must not free it.
  return e != nullptr ? e->data : nullptr;
}

ZURU_API size_t zurudovoru_spu_unit_size(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr ? e->size : 0;
}

ZURU_API int zurudovoru_spu_unit_damage(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  // A missing event is reported as cut short, so that a null handle does not pass for a sound
  // unit. The text function below relies on this and gives the matching words.
  return e != nullptr ? e->damage : ZURUDOVORU_SPU_CUT_SHORT;
}

ZURU_API const char *zurudovoru_spu_unit_damage_text(const zurudovoru_spu_unit_t *u) {
  return zuru::subpicture::damage_text(zurudovoru_spu_unit_damage(u));
}

ZURU_API int zurudovoru_spu_unit_oversized(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr && e->unit.oversized ? 1 : 0;
}

ZURU_API int zurudovoru_spu_unit_forced(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr && e->unit.forced ? 1 : 0;
}

ZURU_API int64_t zurudovoru_spu_unit_start_delay(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  // -1 also stands for a unit that does not start the display, while 0 is a real delay: a start at
  // the unit's own time.
  return e != nullptr ? e->unit.start_ticks() : -1;
}

ZURU_API int64_t zurudovoru_spu_unit_stop_delay(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr ? e->unit.stop_ticks() : -1;
}

ZURU_API int zurudovoru_spu_unit_sequence_count(const zurudovoru_spu_unit_t *u) {
  const UnitEvent *e = event_of(u);
  return e != nullptr ? e->unit.sequence_count : 0;
}

ZURU_API int64_t zurudovoru_spu_unit_sequence_delay(const zurudovoru_spu_unit_t *u, int i) {
  const UnitEvent *e = event_of(u);
  // The count bounds the index, not the array's size: with two sequences, 0 and 1 pass and 2 gives
  // -1, though the array has room for 64.
  if (e == nullptr || i < 0 || i >= e->unit.sequence_count)
    return -1;
  return int64_t{e->unit.sequences[i].delay} * zuru::spu::kDelayTicks;
}

ZURU_API int zurudovoru_spu_unit_sequence_commands(const zurudovoru_spu_unit_t *u, int i) {
  const UnitEvent *e = event_of(u);
  if (e == nullptr || i < 0 || i >= e->unit.sequence_count)
    return -1;
  // The bits are an unsigned 16-bit value, so they cannot be mistaken for the -1 above.
  return e->unit.sequences[i].commands;
}

ZURU_API int zurudovoru_spu_unit_area(const zurudovoru_spu_unit_t *u, int *x1, int *y1, int *x2,
                                      int *y2) {
  const UnitEvent *e = event_of(u);
  const bool set = e != nullptr && (e->unit.set & zuru::spu::kArea) != 0;
  // Each output may be null on its own, and those given are written even when no area was set. An
  // inverted area still counts as set and returns 1, although the unit's width() or height() is
  // then 0.
  if (x1 != nullptr)
    *x1 = set ? e->unit.x1 : 0;
  if (y1 != nullptr)
    *y1 = set ? e->unit.y1 : 0;
  if (x2 != nullptr)
    *x2 = set ? e->unit.x2 : 0;
  if (y2 != nullptr)
    *y2 = set ? e->unit.y2 : 0;
  return set ? 1 : 0;
}

ZURU_API int zurudovoru_spu_unit_colours(const zurudovoru_spu_unit_t *u, uint8_t colour[4],
                                         uint8_t contrast[4]) {
  const UnitEvent *e = event_of(u);
  // One of the two commands is enough: a unit that sets colours but no contrasts returns 1, and
  // its contrasts are copied as the unit holds them. The commands of a sequence tell which was
  // given.
  const bool set = e != nullptr && (e->unit.set & (zuru::spu::kColour | zuru::spu::kContrast)) != 0;
  if (colour != nullptr) {
    if (set)
      std::memcpy(colour, e->unit.colour, 4);
    else
      std::memset(colour, 0, 4);
  }
  if (contrast != nullptr) {
    if (set)
      std::memcpy(contrast, e->unit.contrast, 4);
    else
      std::memset(contrast, 0, 4);
  }
  return set ? 1 : 0;
}

ZURU_API int zurudovoru_spu_unit_decode(const zurudovoru_spu_unit_t *u, uint8_t *pixels,
                                        size_t capacity) {
  const UnitEvent *e = event_of(u);
  if (e == nullptr || e->data == nullptr)
    return ZURUDOVORU_SPU_NO_PIXELS;
  // With a capacity of 0, an area of even one pixel is too large, so decode_pixels returns before
  // it writes through the null pointer, and the caller gets the buffer-too-small status. A missing
  // area or missing pixel data is tested earlier and is still reported as such.
  if (pixels == nullptr)
    capacity = 0;
  return pixels_status(zuru::spu::decode_pixels(e->data, e->size, e->unit, pixels, capacity));
}

} // extern "C"
