// SPDX-License-Identifier: MIT
// The C API of the title reader (zurudovoru/reader.h).
#include <new>

#include "base/alloc.hpp"
#include "catalog/model.hpp"
#include "reader/catalog_plan.hpp"
#include "reader/reader.hpp"
#include "zurudovoru/reader.h"

// Option values gathered before a reader is opened. Angle and chapters go into planning a title,
// while the other four fields are copied into the Reader's own Options. The open calls take the
// struct as const and the reader keeps no pointer to it, so changing or freeing it later does not
// affect an open reader.
struct zurudovoru_reader_options_s {
  int angle;
  int first_chapter, last_chapter;
  int skip_errors;
  int retries;
  int nav_packs;
  int one_run;
};

// Owns the Reader. A handle is handed out only once its reader exists, so the functions below test
// the handle for null but not this pointer.
struct zurudovoru_reader_s {
  zuru::reader::Reader *reader;
};

namespace {

// read() returns minus one of these internal values and the C function passes it on untranslated,
// so the numbers must agree.
static_assert(zuru::reader::kIo == ZURUDOVORU_IO &&
                  zuru::reader::kNoMemory == ZURUDOVORU_NO_MEMORY &&
                  zuru::reader::kInvalid == ZURUDOVORU_INVALID_ARGUMENT,
              "the reader's statuses are the public ones");
// The retries setter checks against the internal limit while callers see the public one.
static_assert(zuru::reader::kMaxRetries == ZURUDOVORU_READER_MAX_RETRIES);

// Positional, so the values follow the field order of the struct: angle 1, chapters 0-0 (every
// one), the rest off. A field inserted or moved there must be matched here.
constexpr zurudovoru_reader_options_s kDefaults{1, 0, 0, 0, 0, 0, 0};

// Shared last step of the three open calls. `out` is written only on success; the callers have
// already set it to null, which is what a failure leaves behind.
int open_plan(dvd_disc_t *disc, zuru::reader::Plan &&plan, const zurudovoru_reader_options_t *o,
              zurudovoru_reader_t **out) {
  zuru::reader::Options ro;
  ro.skip_errors = o->skip_errors != 0;
  ro.retries = o->retries;
  ro.nav_packs = o->nav_packs != 0;
  ro.one_run = o->one_run != 0;
  auto *h = zuru::alloc_zeroed<zurudovoru_reader_t>();
  if (h == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  // The cast does the work of std::move: create() may take over the plan's contents, so the plan
  // is not to be used afterwards. Null here means memory ran out, hence the status below.
  h->reader = zuru::reader::Reader::create(disc, static_cast<zuru::reader::Plan &&>(plan), ro);
  if (h->reader == nullptr) {
    zuru::mem_free(h);
    return ZURUDOVORU_NO_MEMORY;
  }
  *out = h;
  return ZURUDOVORU_OK;
}

} // namespace

extern "C" {

ZURU_API zurudovoru_reader_options_t *zurudovoru_reader_options_new(void) {
  auto *o = zuru::alloc_zeroed<zurudovoru_reader_options_t>();
  // Zeroed memory alone would not do: angle 0 is outside the accepted 1 to 9.
  if (o != nullptr)
    *o = kDefaults;
  return o;
}

ZURU_API void zurudovoru_reader_options_free(zurudovoru_reader_options_t *o) { zuru::mem_free(o); }

ZURU_API int zurudovoru_reader_options_set_angle(zurudovoru_reader_options_t *o, int angle) {
  if (o == nullptr || !zuru::reader::valid_angle(angle))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->angle = angle;
  return ZURUDOVORU_OK;
}

// The pair is checked as a whole before either field changes, so a refused call keeps the earlier
// range. 3-3 selects one chapter; 0-5 (only one end zero) and 5-3 (reversed) are refused.
ZURU_API int zurudovoru_reader_options_set_chapters(zurudovoru_reader_options_t *o, int first,
                                                    int last) {
  if (o == nullptr || !zuru::reader::valid_chapters(first, last))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->first_chapter = first;
  o->last_chapter = last;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_reader_options_set_skip_errors(zurudovoru_reader_options_t *o, int skip) {
  if (o == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->skip_errors = skip != 0;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_reader_options_set_retries(zurudovoru_reader_options_t *o, int retries) {
  if (o == nullptr || !zuru::reader::valid_retries(retries))
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->retries = retries;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_reader_options_set_nav_packs(zurudovoru_reader_options_t *o, int on) {
  if (o == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->nav_packs = on != 0;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_reader_options_set_one_run(zurudovoru_reader_options_t *o, int on) {
  if (o == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  o->one_run = on != 0;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_reader_open_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                          int title, const zurudovoru_reader_options_t *o,
                                          zurudovoru_reader_t **out) {
  // Cleared before any check, so that every failing return below leaves the caller with a null
  // handle.
  if (out != nullptr)
    *out = nullptr;
  if (disc == nullptr || cat == nullptr || out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (o == nullptr)
    o = &kDefaults;
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  // The range is tested before narrowing to 16 bits; otherwise title 65537 would turn into title
  // 1.
  const zuru::catalog::Title *t = m != nullptr && title >= 1 && title <= UINT16_MAX
                                      ? zuru::catalog::find_title(*m, static_cast<uint16_t>(title))
                                      : nullptr;
  if (t == nullptr)
    return ZURUDOVORU_NO_SUCH_TITLE;
  // The state of the title's set is settled before planning, and a status other than OK goes to
  // the caller as it is.
  if (const int set = zuru::reader::title_set_status(*m, *t); set != ZURUDOVORU_OK)
    return set;
  zuru::reader::Plan plan;
  int st = zuru::reader::plan_title(*t, o->angle, o->first_chapter, o->last_chapter, &plan);
  if (st != ZURUDOVORU_OK)
    return st;
  return open_plan(disc, static_cast<zuru::reader::Plan &&>(plan), o, out);
}

// Opens one track of an audio title. Angle and chapters in the options have no effect here, since
// only open_plan() reads them and it takes just the other four.
ZURU_API int zurudovoru_reader_open_track(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                          int audio_title, int track,
                                          const zurudovoru_reader_options_t *o,
                                          zurudovoru_reader_t **out) {
  if (out != nullptr)
    *out = nullptr;
  if (disc == nullptr || cat == nullptr || out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (o == nullptr)
    o = &kDefaults;
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  // Audio titles count from 1 here but from 0 in the planner. Refusing values below 1 keeps the
  // subtraction below from wrapping to a huge size_t.
  if (m == nullptr || audio_title < 1)
    return ZURUDOVORU_NO_SUCH_TITLE;
  zuru::reader::Plan plan;
  int st = zuru::reader::plan_track(*m, static_cast<size_t>(audio_title - 1), track, &plan);
  if (st != ZURUDOVORU_OK)
    return st;
  return open_plan(disc, static_cast<zuru::reader::Plan &&>(plan), o, out);
}

// Like opening a track, but the plan covers the audio title without a track choice; angle and
// chapters are again ignored.
ZURU_API int zurudovoru_reader_open_audio_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                                int audio_title,
                                                const zurudovoru_reader_options_t *o,
                                                zurudovoru_reader_t **out) {
  if (out != nullptr)
    *out = nullptr;
  if (disc == nullptr || cat == nullptr || out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (o == nullptr)
    o = &kDefaults;
  const zuru::catalog::Model *m = zuru::catalog::catalog_model(cat);
  if (m == nullptr || audio_title < 1)
    return ZURUDOVORU_NO_SUCH_TITLE;
  zuru::reader::Plan plan;
  int st = zuru::reader::plan_audio_title(*m, static_cast<size_t>(audio_title - 1), &plan);
  if (st != ZURUDOVORU_OK)
    return st;
  return open_plan(disc, static_cast<zuru::reader::Plan &&>(plan), o, out);
}

ZURU_API void zurudovoru_reader_close(zurudovoru_reader_t *r) {
  if (r == nullptr)
    return;
  // The reader goes first, because its pointer is lost once the handle is freed.
  zuru::reader::Reader::destroy(r->reader);
  zuru::mem_free(r);
}

// Errors come back negative to stay apart from block counts: a null handle gives -5, in the same
// form as read()'s own failures.
ZURU_API int32_t zurudovoru_reader_read(zurudovoru_reader_t *r, void *buffer, int32_t max_blocks) {
  if (r == nullptr)
    return -ZURUDOVORU_INVALID_ARGUMENT;
  return r->reader->read(static_cast<uint8_t *>(buffer), max_blocks);
}

ZURU_API uint64_t zurudovoru_reader_blocks_read(const zurudovoru_reader_t *r) {
  return r != nullptr ? r->reader->blocks_read() : 0;
}

ZURU_API uint64_t zurudovoru_reader_estimated_blocks(const zurudovoru_reader_t *r) {
  return r != nullptr ? r->reader->estimated_blocks() : 0;
}

// A null handle gives -1, the same value as a reader on which no read has failed.
ZURU_API int64_t zurudovoru_reader_error_block(const zurudovoru_reader_t *r) {
  return r != nullptr ? r->reader->error_block() : -1;
}

ZURU_API int zurudovoru_reader_error_title_set(const zurudovoru_reader_t *r) {
  return r != nullptr ? r->reader->error_title_set() : 0;
}

// Each output pointer may be null. If a read returned 10 blocks and this gives first 500, count 4,
// the last 4 blocks in the buffer are 500 to 503.
ZURU_API int zurudovoru_reader_last_run(const zurudovoru_reader_t *r, int *title_set,
                                        uint32_t *first, uint32_t *count) {
  // Stands in for a null handle, so the outputs are still set, to zeros, although the call returns
  // an error.
  const zuru::reader::Run none;
  const zuru::reader::Run &run = r != nullptr ? r->reader->last_run() : none;
  if (title_set != nullptr)
    *title_set = run.title_set;
  if (first != nullptr)
    *first = run.first;
  if (count != nullptr)
    *count = run.count;
  return r != nullptr ? ZURUDOVORU_OK : ZURUDOVORU_INVALID_ARGUMENT;
}

ZURU_API int zurudovoru_reader_skipped_count(const zurudovoru_reader_t *r) {
  if (r == nullptr)
    return 0;
  size_t n = r->reader->skipped_count();
  // Clamped, as a size_t count may not fit the int returned.
  return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// Index `i` counts from 0, and both ends are inclusive: 100 to 103 is four blocks. On a bad index
// the outputs are left untouched, unlike those of the last-run call.
ZURU_API int zurudovoru_reader_skipped_range(const zurudovoru_reader_t *r, int i, int *title_set,
                                             uint32_t *first, uint32_t *last) {
  if (r == nullptr || i < 0 || static_cast<size_t>(i) >= r->reader->skipped_count())
    return ZURUDOVORU_INVALID_ARGUMENT;
  const zuru::reader::SkippedRange &s = r->reader->skipped(static_cast<size_t>(i));
  if (title_set != nullptr)
    *title_set = s.title_set;
  if (first != nullptr)
    *first = s.first;
  if (last != nullptr)
    *last = s.last;
  return ZURUDOVORU_OK;
}

ZURU_API uint64_t zurudovoru_reader_skipped_blocks(const zurudovoru_reader_t *r) {
  return r != nullptr ? r->reader->skipped_blocks() : 0;
}

} // extern "C"
