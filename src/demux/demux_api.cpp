// SPDX-License-Identifier: MIT
// The C API of the demultiplexer (zurudovoru/demux.h).
#include "catalog/model.hpp"
#include "demux/demux.hpp"
#include "reader/catalog_plan.hpp"
#include "reader/reader.hpp"
#include "zurudovoru/demux.h"
#include "zurudovoru/reader.h"

// Lets C callers walk the packets of a title or track through opaque handles and integer status
// codes. An open call checks its arguments, turns the options into the demuxer's own, opens a
// demuxer and wraps it in a handle. Each call to next stores one packet in that handle, and the
// getters read from this stored packet, so they describe the last one handed out. The payload
// pointer leads into the demuxer's buffer and holds only until the following next or close. Error
// and skip queries go past the packet to the demuxer's reader.
struct zurudovoru_demux_options_s {
  int angle;
  int first_chapter, last_chapter;
  int skip_errors;
  int retries;
};

// The handle owns the demuxer: wrap() takes it over and close destroys it.
struct zurudovoru_demux_s {
  zuru::demux::Demuxer *demuxer;
  zuru::demux::Packet packet; // the last handed out
};

namespace {

// Angle 1, chapters 0 and 0 for the whole title, no skipping and no retries. Also used directly
// when an open call gets null options.
constexpr zurudovoru_demux_options_s kDefaults{1, 0, 0, 0, 0};

zuru::reader::Options reader_options(const zurudovoru_demux_options_t &o) {
  zuru::reader::Options ro;
  ro.skip_errors = o.skip_errors != 0;
  ro.retries = o.retries;
  return ro;
}

// Takes over the demuxer of a successful open. A failed status passes through with d untouched, so
// an open that fails must leave nothing to release.
int wrap(int st, zuru::demux::Demuxer *d, zurudovoru_demux_t **out) {
  if (st != ZURUDOVORU_OK)
    return st;
  auto *h = zuru::alloc_zeroed<zurudovoru_demux_t>();
  if (h == nullptr) {
    // No handle will own the demuxer now, so it has to be released here.
    zuru::demux::Demuxer::destroy(d);
    return ZURUDOVORU_NO_MEMORY;
  }
  h->demuxer = d;
  // Zeroed memory is not an empty packet: the cell would read 0, a valid index, instead of -1.
  h->packet = zuru::demux::Packet{};
  *out = h;
  return ZURUDOVORU_OK;
}

// Stands in for the packet of a null handle, so the getters need no null checks of their own: cell
// -1, null payload, no times.
constexpr zuru::demux::Packet kNoPacket{};

const zuru::demux::Packet &packet_of(const zurudovoru_demux_t *d) {
  return d != nullptr ? d->packet : kNoPacket;
}

} // namespace

extern "C" {

ZURU_API zurudovoru_demux_options_t *zurudovoru_demux_options_new(void) {
  auto *o = zuru::alloc_zeroed<zurudovoru_demux_options_t>();
  // Zeroed memory alone would leave the angle at 0, while the default is 1.
  if (o != nullptr)
    *o = kDefaults;
  return o;
}

ZURU_API void zurudovoru_demux_options_free(zurudovoru_demux_options_t *o) { zuru::mem_free(o); }

ZURU_API int zurudovoru_demux_options_set_angle(zurudovoru_demux_options_t *o, int angle) {
  if (o == nullptr || !zuru::reader::valid_angle(angle))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->angle = angle;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_demux_options_set_chapters(zurudovoru_demux_options_t *o, int first,
                                                   int last) {
  // The two chapters are checked as a pair and stored together, so a refused call leaves the
  // earlier range whole.
  if (o == nullptr || !zuru::reader::valid_chapters(first, last))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->first_chapter = first;
  o->last_chapter = last;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_demux_options_set_skip_errors(zurudovoru_demux_options_t *o, int skip) {
  if (o == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->skip_errors = skip != 0;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_demux_options_set_retries(zurudovoru_demux_options_t *o, int retries) {
  if (o == nullptr || !zuru::reader::valid_retries(retries))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->retries = retries;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_demux_open_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                         int title, const zurudovoru_demux_options_t *o,
                                         zurudovoru_demux_t **out) {
  // Cleared before any check, so the caller finds null after every failure, bad arguments
  // included.
  if (out != nullptr)
    *out = nullptr;
  if (disc == nullptr || cat == nullptr || out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (o == nullptr)
    o = &kDefaults;
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  // The range is checked before the cast: 65537 would otherwise wrap to 1 and open title 1.
  const zuru::catalog::Title *t = m != nullptr && title >= 1 && title <= UINT16_MAX
                                      ? zuru::catalog::find_title(*m, static_cast<uint16_t>(title))
                                      : nullptr;
  if (t == nullptr)
    return ZURUDOVORU_NO_SUCH_TITLE;
  if (const int set = zuru::reader::title_set_status(*m, *t); set != ZURUDOVORU_OK)
    return set;
  zuru::demux::OpenOptions oo;
  oo.angle = o->angle;
  oo.first_chapter = o->first_chapter;
  oo.last_chapter = o->last_chapter;
  oo.reader = reader_options(*o);
  zuru::demux::Demuxer *d = nullptr;
  const int st = zuru::demux::Demuxer::open_title(disc, *t, oo, &d);
  return wrap(st, d, out);
}

ZURU_API int zurudovoru_demux_open_track(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                         int audio_title, int track,
                                         const zurudovoru_demux_options_t *o,
                                         zurudovoru_demux_t **out) {
  if (out != nullptr)
    *out = nullptr;
  if (disc == nullptr || cat == nullptr || out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (o == nullptr)
    o = &kDefaults;
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  // Numbers below 1 stop here because the model's index is unsigned: 1 becomes index 0, but 0
  // would become the largest size_t.
  if (m == nullptr || audio_title < 1)
    return ZURUDOVORU_NO_SUCH_TITLE;
  zuru::demux::Demuxer *d = nullptr;
  const int st = zuru::demux::Demuxer::open_track(disc, *m, static_cast<size_t>(audio_title - 1),
                                                  track, reader_options(*o), &d);
  return wrap(st, d, out);
}

ZURU_API void zurudovoru_demux_close(zurudovoru_demux_t *d) {
  if (d == nullptr)
    return;
  // The demuxer goes first, as the handle holds the only pointer to it here. Payload pointers
  // taken earlier end with it.
  zuru::demux::Demuxer::destroy(d->demuxer);
  zuru::mem_free(d);
}

ZURU_API int zurudovoru_demux_select(zurudovoru_demux_t *d, int stream_id, int substream) {
  // A null handle, a full list and a value out of range all give the same status.
  return d != nullptr && d->demuxer->select(stream_id, substream) ? ZURUDOVORU_OK
                                                                  : ZURUDOVORU_INVALID_ARGUMENT;
}

ZURU_API int zurudovoru_demux_select_all(zurudovoru_demux_t *d) {
  if (d == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  d->demuxer->select_all();
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_demux_next(zurudovoru_demux_t *d) {
  // Negative like every error of this call, since 0 means the end and 1 a packet.
  if (d == nullptr)
    return -ZURUDOVORU_INVALID_ARGUMENT;
  const int st = d->demuxer->next(&d->packet);
  // At the end or on an error the old packet is dropped, so the getters cannot return a payload
  // pointer that is no longer valid.
  if (st <= 0)
    d->packet = zuru::demux::Packet{};
  return st;
}

ZURU_API int zurudovoru_demux_stream_id(const zurudovoru_demux_t *d) {
  return packet_of(d).stream_id;
}

ZURU_API int zurudovoru_demux_substream(const zurudovoru_demux_t *d) {
  return packet_of(d).substream;
}

ZURU_API int zurudovoru_demux_scrambling(const zurudovoru_demux_t *d) {
  return packet_of(d).scrambling;
}

ZURU_API const uint8_t *zurudovoru_demux_payload(const zurudovoru_demux_t *d, size_t *size) {
  const zuru::demux::Packet &p = packet_of(d);
  if (size != nullptr)
    *size = p.payload_size;
  return p.payload;
}

// The return value tells whether the packet has a PTS; *pts is written either way, so a 0 there
// proves nothing.
ZURU_API int zurudovoru_demux_pts(const zurudovoru_demux_t *d, uint64_t *pts) {
  const zuru::demux::Packet &p = packet_of(d);
  if (pts != nullptr)
    *pts = p.pts;
  return p.has_pts ? 1 : 0;
}

ZURU_API int zurudovoru_demux_dts(const zurudovoru_demux_t *d, uint64_t *dts) {
  const zuru::demux::Packet &p = packet_of(d);
  if (dts != nullptr)
    *dts = p.dts;
  return p.has_dts ? 1 : 0;
}

ZURU_API int zurudovoru_demux_time(const zurudovoru_demux_t *d, int64_t *ticks) {
  const zuru::demux::Packet &p = packet_of(d);
  if (ticks != nullptr)
    *ticks = p.time;
  return p.has_time ? 1 : 0;
}

ZURU_API int zurudovoru_demux_cell(const zurudovoru_demux_t *d) { return packet_of(d).cell; }

ZURU_API int zurudovoru_demux_block(const zurudovoru_demux_t *d, int *title_set, uint32_t *block) {
  const zuru::demux::Packet &p = packet_of(d);
  if (title_set != nullptr)
    *title_set = p.title_set;
  if (block != nullptr)
    *block = p.block;
  // The outputs are filled even for a null handle, with zeros. A handle without a current packet
  // also gives zeros, but with an OK status.
  return d != nullptr ? ZURUDOVORU_OK : ZURUDOVORU_INVALID_ARGUMENT;
}

ZURU_API int64_t zurudovoru_demux_error_block(const zurudovoru_demux_t *d) {
  return d != nullptr ? d->demuxer->reader().error_block() : -1;
}

ZURU_API int zurudovoru_demux_error_title_set(const zurudovoru_demux_t *d) {
  return d != nullptr ? d->demuxer->reader().error_title_set() : 0;
}

ZURU_API int zurudovoru_demux_skipped_count(const zurudovoru_demux_t *d) {
  if (d == nullptr)
    return 0;
  const size_t n = d->demuxer->reader().skipped_count();
  // Clamped, because a larger count would not fit the int result; the index of skipped_range is an
  // int as well.
  return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

ZURU_API int zurudovoru_demux_skipped_range(const zurudovoru_demux_t *d, int i, int *title_set,
                                            uint32_t *first, uint32_t *last) {
  // The sign is tested before the cast to size_t, and the null test comes first because the count
  // is read through the handle.
  if (d == nullptr || i < 0 || static_cast<size_t>(i) >= d->demuxer->reader().skipped_count())
    return ZURUDOVORU_INVALID_ARGUMENT;
  const zuru::reader::SkippedRange &s = d->demuxer->reader().skipped(static_cast<size_t>(i));
  if (title_set != nullptr)
    *title_set = s.title_set;
  if (first != nullptr)
    *first = s.first;
  if (last != nullptr)
    *last = s.last;
  return ZURUDOVORU_OK;
}

ZURU_API uint64_t zurudovoru_demux_skipped_blocks(const zurudovoru_demux_t *d) {
  return d != nullptr ? d->demuxer->reader().skipped_blocks() : 0;
}

} // extern "C"
