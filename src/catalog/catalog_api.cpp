// SPDX-License-Identifier: MIT
// The catalogue's C API: the model's records handed out as opaque handles.
#include <new>

#include "catalog/model.hpp"
#include "catalog/names.hpp"
#include "zurudovoru/audio_out.h"
#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

// Exposes the finished catalogue model to C callers as opaque pointers and plain values. Opening a
// catalogue allocates one object, has build_model fill it, and hands it over; from then on the
// accessors read the model and compute little beyond unit conversions and names. A list accessor
// turns an index into a pointer to the record itself, and the accessors for that record cast the
// pointer back to its real type. Handles and record strings therefore point into the catalogue and
// end when it is closed. Null handles are accepted throughout and answered with a fallback value,
// and an index outside its list gives null or 0.
struct zurudovoru_catalog_s {
  // Held by value, so destroying the catalogue object destroys the model too, along with the
  // records that the handles point at.
  zuru::catalog::Model model;
};

namespace zuru::catalog {

// Lets code that sees just the opaque type reach the model inside. The overload below keeps a
// const catalogue const; null gives null in both.
Model *catalog_model(zurudovoru_catalog_t *cat) { return cat != nullptr ? &cat->model : nullptr; }
const Model *catalog_model(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? &cat->model : nullptr;
}

} // namespace zuru::catalog

namespace {

using namespace zuru::catalog;

// The handle types and the records behind them.
const Title *T(const zurudovoru_title_t *p) { return reinterpret_cast<const Title *>(p); }
const Chapter *CH(const zurudovoru_chapter_t *p) { return reinterpret_cast<const Chapter *>(p); }
const PlayCell *CE(const zurudovoru_cell_t *p) { return reinterpret_cast<const PlayCell *>(p); }
const AudioStream *A(const zurudovoru_audio_t *p) {
  return reinterpret_cast<const AudioStream *>(p);
}
const SubpStream *S(const zurudovoru_subpicture_t *p) {
  return reinterpret_cast<const SubpStream *>(p);
}
// Serves both the video and the audio title set lists, whose records share this type and are
// handed out under one handle type.
const TitleSet *TS(const zurudovoru_title_set_t *p) {
  return reinterpret_cast<const TitleSet *>(p);
}
const MenuDomain *MD(const zurudovoru_menu_domain_t *p) {
  return reinterpret_cast<const MenuDomain *>(p);
}
const MenuLanguage *ML(const zurudovoru_menu_language_t *p) {
  return reinterpret_cast<const MenuLanguage *>(p);
}
const Menu *M(const zurudovoru_menu_t *p) { return reinterpret_cast<const Menu *>(p); }
const AudioTitle *AT(const zurudovoru_audio_title_t *p) {
  return reinterpret_cast<const AudioTitle *>(p);
}
const EpisodeRun *EP(const zurudovoru_episodes_t *p) {
  return reinterpret_cast<const EpisodeRun *>(p);
}
// Picks the title's list for a relation code, so that counting and indexing share one mapping. An
// unknown code gives null, which both callers test for. Inside this function the parameter hides
// the function's own name.
const Vec<uint16_t> *relation(const Title *t, int relation) {
  switch (relation) {
  case ZURUDOVORU_RELATION_SAME_AS:
    return &t->same_as;
  case ZURUDOVORU_RELATION_PLAY_ALL_OF:
    return &t->play_all_of;
  case ZURUDOVORU_RELATION_PART_OF:
    return &t->part_of;
  case ZURUDOVORU_RELATION_SUBSET_OF:
    return &t->subset_of;
  default:
    return nullptr;
  }
}
const AudioTrack *AK(const zurudovoru_audio_track_t *p) {
  return reinterpret_cast<const AudioTrack *>(p);
}

// The one place where records become handles. H is named by the caller and R is deduced from the
// list, and the cast accepts any pair, so H must be the type whose cast function above leads back
// to R. The result is the address of the list element, not a copy: it stays good only while the
// list keeps its storage.
template <typename H, typename R> const H *handle(const Vec<R> &v, int i) {
  // Valid indexes run from 0 to size - 1. The negative test comes first, so the conversion to
  // size_t is made on a non-negative number. An empty list refuses every index.
  if (i < 0 || static_cast<size_t>(i) >= v.size())
    return nullptr;
  return reinterpret_cast<const H *>(&v[static_cast<size_t>(i)]);
}

// Sizes are size_t but the API counts in int: anything above 0x7fffffff is held at that value
// instead of turning negative in the conversion.
int count(size_t n) { return n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n); }

// Presentation times tick at 90 kHz, so 90 ticks make a millisecond, and adding 45 first rounds to
// the nearest: 134 ticks give 179 / 90 = 1 ms, 135 give 180 / 90 = 2 ms.
int64_t pts_ms(uint64_t pts) { return static_cast<int64_t>((pts + 45) / 90); }

// Returns the record's own characters without copying them, or null when the record was not marked
// as having a usable language code. The caller must not free the result.
const char *language(const char code[3], bool has) { return has ? code : nullptr; }

} // namespace

extern "C" {

// The texts are string literals: they outlive any catalogue and must not be freed. The result is
// not null even for an unlisted status, so it can be printed directly; a status added to the API
// needs a case here or it reads as unknown.
ZURU_API const char *zurudovoru_strerror(int status) {
  switch (status) {
  case ZURUDOVORU_OK:
    return "success";
  case ZURUDOVORU_NOT_A_DVD:
    return "no DVD-Video or DVD-Audio information files on the disc";
  case ZURUDOVORU_MANAGER_DAMAGED:
    return "the manager's information file and its backup are both damaged";
  case ZURUDOVORU_IO:
    return "the disc could not be read";
  case ZURUDOVORU_NO_MEMORY:
    return "out of memory";
  case ZURUDOVORU_INVALID_ARGUMENT:
    return "invalid argument";
  case ZURUDOVORU_NO_SUCH_PATH:
    return "the path cannot be examined";
  case ZURUDOVORU_NOT_A_DISC:
    return "not a disc image, drive or disc directory that can be read";
  case ZURUDOVORU_NO_SUCH_TITLE:
    return "no such title";
  case ZURUDOVORU_NO_SUCH_ANGLE:
    return "no such angle";
  case ZURUDOVORU_NO_SUCH_CHAPTER:
    return "no such chapter";
  case ZURUDOVORU_NO_SUCH_TRACK:
    return "no such track";
  case ZURUDOVORU_AUDIO_FORMAT_CHANGED:
    return "the audio format changed";
  case ZURUDOVORU_AUDIO_UNSUPPORTED:
    return "the audio format is not supported";
  case ZURUDOVORU_TITLE_SET_MISSING:
    return "the title set's information files are not on the disc";
  case ZURUDOVORU_TITLE_SET_DAMAGED:
    return "the title set's information file and its backup are both damaged";
  case ZURUDOVORU_NO_CELL:
    return "the title's chapters name no cell of its program chains";
  case ZURUDOVORU_CELLS_DAMAGED:
    return "the cell tables place no block of it on the disc";
  default:
    return "unknown status";
  }
}

// On success the caller owns the catalogue and must give it back to zurudovoru_catalog_close. On
// failure nothing is left to free, and *out is null whenever out itself is not.
ZURU_API int zurudovoru_catalog_open(dvd_disc_t *disc, zurudovoru_catalog_t **out) {
  // out is tested before disc so that it can be cleared first: a call with a null disc still
  // leaves the caller's pointer null rather than stale.
  if (out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  *out = nullptr;
  if (disc == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  // Memory comes from the library's own allocator and the object is constructed in it by placement
  // new. Running out is thus reported as a status, and no plain delete may be used on the result.
  void *mem = zuru::mem_alloc(sizeof(zurudovoru_catalog_s));
  if (mem == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  auto *cat = new (mem) zurudovoru_catalog_s();
  const int status = build_model(disc, &cat->model);
  if (status != ZURUDOVORU_OK) {
    // The model may be partly filled when building stops, so it goes through the normal close,
    // which destroys whatever it holds. *out has not been set yet and stays null.
    zurudovoru_catalog_close(cat);
    return status;
  }
  *out = cat;
  return ZURUDOVORU_OK;
}

// Undoes the two steps of opening in reverse: the explicit destructor call releases what the model
// owns, then the block goes back to the allocator it came from. Handles and record strings taken
// from this catalogue must not be used afterwards.
ZURU_API void zurudovoru_catalog_close(zurudovoru_catalog_t *cat) {
  if (cat == nullptr)
    return;
  cat->~zurudovoru_catalog_s();
  zuru::mem_free(cat);
}

ZURU_API int zurudovoru_catalog_kind(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? cat->model.kind : 0;
}
ZURU_API const char *zurudovoru_kind_name(int kind) { return kind_name(kind); }
ZURU_API int zurudovoru_catalog_has_manager(const zurudovoru_catalog_t *cat) {
  return cat != nullptr && cat->model.has_manager;
}
// A null catalogue reads as a missing manager, so this result alone does not tell the two apart.
ZURU_API int zurudovoru_catalog_manager_state(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? static_cast<int>(cat->model.manager_state) : ZURUDOVORU_SET_MISSING;
}
ZURU_API const char *zurudovoru_catalog_disc_id(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? cat->model.disc_id.hex() : nullptr;
}
ZURU_API int zurudovoru_catalog_warning_count(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? count(cat->model.warnings.size()) : 0;
}
// The text belongs to the model and lives as long as the catalogue. It has its own bounds check
// because it returns a string and not a record handle.
ZURU_API const char *zurudovoru_catalog_warning(const zurudovoru_catalog_t *cat, int i) {
  if (cat == nullptr || i < 0 || static_cast<size_t>(i) >= cat->model.warnings.size())
    return nullptr;
  return cat->model.warnings[static_cast<size_t>(i)].c_str();
}

// ---- Title sets

ZURU_API int zurudovoru_catalog_title_set_count(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? count(cat->model.title_sets.size()) : 0;
}
ZURU_API const zurudovoru_title_set_t *zurudovoru_catalog_title_set(const zurudovoru_catalog_t *cat,
                                                                    int i) {
  return cat != nullptr ? handle<zurudovoru_title_set_t>(cat->model.title_sets, i) : nullptr;
}
ZURU_API int zurudovoru_catalog_audio_title_set_count(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? count(cat->model.audio_title_sets.size()) : 0;
}
ZURU_API const zurudovoru_title_set_t *
zurudovoru_catalog_audio_title_set(const zurudovoru_catalog_t *cat, int i) {
  return cat != nullptr ? handle<zurudovoru_title_set_t>(cat->model.audio_title_sets, i) : nullptr;
}
ZURU_API int zurudovoru_title_set_number(const zurudovoru_title_set_t *ts) {
  return ts != nullptr ? TS(ts)->number : 0;
}
// Null gives -1 because 0 is itself a state, as the range accepted by zurudovoru_set_state_name
// shows.
ZURU_API int zurudovoru_title_set_state(const zurudovoru_title_set_t *ts) {
  return ts != nullptr ? static_cast<int>(TS(ts)->state) : -1;
}
// The range is tested while the value is still an int, so that only 0 to 3 are ever converted to
// the enumeration.
ZURU_API const char *zurudovoru_set_state_name(int state) {
  if (state < 0 || state > 3)
    return nullptr;
  return set_state_name(static_cast<SetState>(state));
}
ZURU_API int64_t zurudovoru_title_set_vob_blocks(const zurudovoru_title_set_t *ts) {
  return ts != nullptr ? TS(ts)->vob_blocks : -1;
}
// Null covers three cases: no handle, a record not flagged as audio, and an encoding of 0xff,
// which is not passed on to the name lookup.
ZURU_API const char *zurudovoru_title_set_audio_format(const zurudovoru_title_set_t *ts) {
  if (ts == nullptr || !TS(ts)->audio || TS(ts)->audio_encoding == 0xff)
    return nullptr;
  return ats_encoding_name(TS(ts)->audio_encoding);
}
ZURU_API int zurudovoru_title_set_audio_sample_rate(const zurudovoru_title_set_t *ts) {
  return ts != nullptr ? TS(ts)->audio_sample_rate : 0;
}
ZURU_API int zurudovoru_title_set_audio_channels(const zurudovoru_title_set_t *ts) {
  return ts != nullptr ? TS(ts)->audio_channels : 0;
}

// ---- Titles

ZURU_API int zurudovoru_catalog_title_count(const zurudovoru_catalog_t *cat) {
  return cat != nullptr ? count(cat->model.titles.size()) : 0;
}
// The index is a position in the list, starting at 0. It is not the title's number, which
// zurudovoru_title_number reads from the record.
ZURU_API const zurudovoru_title_t *zurudovoru_catalog_title(const zurudovoru_catalog_t *cat,
                                                            int i) {
  return cat != nullptr ? handle<zurudovoru_title_t>(cat->model.titles, i) : nullptr;
}
ZURU_API int zurudovoru_title_number(const zurudovoru_title_t *t) {
  return t != nullptr ? T(t)->number : 0;
}
ZURU_API int zurudovoru_title_title_set(const zurudovoru_title_t *t) {
  return t != nullptr ? T(t)->title_set : 0;
}
ZURU_API int zurudovoru_title_title_in_set(const zurudovoru_title_t *t) {
  return t != nullptr ? T(t)->title_in_set : 0;
}
ZURU_API int zurudovoru_title_entry_pgc(const zurudovoru_title_t *t) {
  return t != nullptr ? T(t)->entry_pgcn : 0;
}
ZURU_API int zurudovoru_title_angles(const zurudovoru_title_t *t) {
  return t != nullptr ? T(t)->angles : 0;
}
// Frames mean nothing without a rate, so a title whose rate was never set reports 0 here.
ZURU_API uint64_t zurudovoru_title_duration_frames(const zurudovoru_title_t *t) {
  return t != nullptr && T(t)->rate != kRateNone ? T(t)->frames : 0;
}
// Gives the rate as a fraction: 25/1, 30000/1001, or 0/1 when the title has none. The denominator
// is never 0, so a caller may divide by it unchecked. Either pointer may be null if that half is
// not wanted.
ZURU_API void zurudovoru_title_frame_rate(const zurudovoru_title_t *t, uint32_t *num,
                                          uint32_t *den) {
  const uint8_t rate = t != nullptr ? T(t)->rate : kRateNone;
  if (num != nullptr)
    *num = rate == kRatePal ? 25 : rate == kRateNtsc ? 30000 : 0;
  if (den != nullptr)
    *den = rate == kRateNtsc ? 1001 : 1;
}
ZURU_API int64_t zurudovoru_title_duration_ms(const zurudovoru_title_t *t) {
  return t != nullptr ? frames_to_ms(T(t)->frames, T(t)->rate) : -1;
}
ZURU_API uint64_t zurudovoru_title_size_bytes(const zurudovoru_title_t *t) {
  return t != nullptr ? T(t)->size_bytes() : 0;
}

// ---- Chapters

ZURU_API int zurudovoru_title_chapter_count(const zurudovoru_title_t *t) {
  return t != nullptr ? count(T(t)->chapters.size()) : 0;
}
ZURU_API const zurudovoru_chapter_t *zurudovoru_title_chapter(const zurudovoru_title_t *t, int i) {
  return t != nullptr ? handle<zurudovoru_chapter_t>(T(t)->chapters, i) : nullptr;
}
ZURU_API int zurudovoru_chapter_number(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->number : 0;
}
ZURU_API int zurudovoru_chapter_pgc(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->pgcn : 0;
}
ZURU_API int zurudovoru_chapter_program(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->program : 0;
}
// Positions in the title's cell list, as zurudovoru_title_cell takes them, and not cell numbers
// within a chain. If chapter 1 lists cells 1 to 4 of a chain and chapter 2 enters at cell 5,
// chapter 2 has first cell 4 here, while that cell's own number is 5. Null gives -1, since 0 is a
// real position.
ZURU_API int zurudovoru_chapter_first_cell(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->first_entry : -1;
}
ZURU_API int zurudovoru_chapter_last_cell(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->last_entry : -1;
}
ZURU_API uint64_t zurudovoru_chapter_start_frames(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->start_frames : 0;
}
// Counted at the title's rate, to which cells of another rate were converted while the chapter was
// filled. A 250-frame cell at 25 per second inside a 29.97 title adds (250 * 1200 + 500) / 1001 =
// 300 frames.
ZURU_API uint64_t zurudovoru_chapter_duration_frames(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->frames : 0;
}
// A chapter that points at no cell has no place in the title's time.
ZURU_API int64_t zurudovoru_chapter_start_ms(const zurudovoru_chapter_t *c) {
  return c != nullptr && CH(c)->first_entry >= 0 ? frames_to_ms(CH(c)->start_frames, CH(c)->rate)
                                                 : -1;
}
// Follows the same rule as the start time: -1 marks a chapter without cells, which keeps it apart
// from one that has cells lasting 0 ms.
ZURU_API int64_t zurudovoru_chapter_duration_ms(const zurudovoru_chapter_t *c) {
  return c != nullptr && CH(c)->first_entry >= 0 ? frames_to_ms(CH(c)->frames, CH(c)->rate) : -1;
}
// Can be less than the cells' sector spans suggest, because an interleaved angle cell counts angle
// 1's part alone. Where three overlapping cells share a span of 1000 blocks and the address table
// lists no pieces, (1000 + 2) / 3 = 334 are counted.
ZURU_API uint64_t zurudovoru_chapter_blocks(const zurudovoru_chapter_t *c) {
  return c != nullptr ? CH(c)->blocks : 0;
}

// ---- Cells

ZURU_API int zurudovoru_title_cell_count(const zurudovoru_title_t *t) {
  return t != nullptr ? count(T(t)->cells.size()) : 0;
}
ZURU_API const zurudovoru_cell_t *zurudovoru_title_cell(const zurudovoru_title_t *t, int i) {
  return t != nullptr ? handle<zurudovoru_cell_t>(T(t)->cells, i) : nullptr;
}
ZURU_API int zurudovoru_cell_pgc(const zurudovoru_cell_t *c) { return c ? CE(c)->pgcn : 0; }
ZURU_API int zurudovoru_cell_number(const zurudovoru_cell_t *c) { return c ? CE(c)->cell : 0; }
// Sector 0 is a possible answer for a real cell, so the 0 given for null is not an error mark.
ZURU_API uint32_t zurudovoru_cell_first_sector(const zurudovoru_cell_t *c) {
  return c ? CE(c)->first_sector : 0;
}
ZURU_API uint32_t zurudovoru_cell_last_sector(const zurudovoru_cell_t *c) {
  return c ? CE(c)->last_sector : 0;
}
// Counted at the cell's own rate, unlike the chapter and title totals. In a title of mixed rates
// these numbers cannot simply be added up to reach the title's frames.
ZURU_API uint64_t zurudovoru_cell_duration_frames(const zurudovoru_cell_t *c) {
  return c ? CE(c)->frames : 0;
}
ZURU_API int64_t zurudovoru_cell_duration_ms(const zurudovoru_cell_t *c) {
  return c ? frames_to_ms(CE(c)->frames, CE(c)->rate) : -1;
}
ZURU_API int zurudovoru_cell_block_position(const zurudovoru_cell_t *c) {
  return c ? CE(c)->block_mode : 0;
}
ZURU_API int zurudovoru_cell_block_type(const zurudovoru_cell_t *c) {
  return c ? CE(c)->block_type : 0;
}
// Takes the number from zurudovoru_cell_block_position. The range test must come before the
// narrowing cast: 256 cast to a byte would become 0 and be given a name.
ZURU_API const char *zurudovoru_block_position_name(int position) {
  return position >= 0 && position <= 3 ? block_position_name(static_cast<uint8_t>(position))
                                        : nullptr;
}
ZURU_API int zurudovoru_cell_is_angle_1(const zurudovoru_cell_t *c) {
  return c ? CE(c)->angle_1() : 0;
}
ZURU_API int zurudovoru_cell_seamless(const zurudovoru_cell_t *c) {
  return c ? CE(c)->seamless : 0;
}
ZURU_API int zurudovoru_cell_interleaved(const zurudovoru_cell_t *c) {
  return c ? CE(c)->interleaved : 0;
}
ZURU_API int zurudovoru_cell_stc_discontinuity(const zurudovoru_cell_t *c) {
  return c ? CE(c)->stc_discontinuity : 0;
}
ZURU_API int zurudovoru_cell_seamless_angle(const zurudovoru_cell_t *c) {
  return c ? CE(c)->seamless_angle : 0;
}
ZURU_API int zurudovoru_cell_chapter(const zurudovoru_cell_t *c) { return c ? CE(c)->chapter : 0; }

// ---- Video

#define VIDEO(t) (T(t)->video)
// The known flag is set when the title set's attributes are copied. A title whose set lists no
// parts for it returns before that step, and gets null here instead of a name made from unset
// fields.
ZURU_API const char *zurudovoru_title_video_standard(const zurudovoru_title_t *t) {
  return t && VIDEO(t).known ? video_standard_name(VIDEO(t).standard) : nullptr;
}
ZURU_API const char *zurudovoru_title_video_aspect(const zurudovoru_title_t *t) {
  return t && VIDEO(t).known ? video_aspect_name(VIDEO(t).aspect) : nullptr;
}
ZURU_API int zurudovoru_title_video_width(const zurudovoru_title_t *t) {
  return t ? video_width(VIDEO(t)) : 0;
}
ZURU_API int zurudovoru_title_video_height(const zurudovoru_title_t *t) {
  return t ? video_height(VIDEO(t)) : 0;
}
// The stored code is one below the version: 0 means MPEG-1 and 1 means MPEG-2. Larger codes and
// unknown video give 0.
ZURU_API int zurudovoru_title_video_mpeg_version(const zurudovoru_title_t *t) {
  return t && VIDEO(t).known && VIDEO(t).mpeg_version <= 1 ? VIDEO(t).mpeg_version + 1 : 0;
}
ZURU_API int zurudovoru_title_video_letterbox_allowed(const zurudovoru_title_t *t) {
  return t ? video_letterbox_allowed(VIDEO(t)) : 0;
}
ZURU_API int zurudovoru_title_video_pan_scan_allowed(const zurudovoru_title_t *t) {
  return t ? video_pan_scan_allowed(VIDEO(t)) : 0;
}
ZURU_API int zurudovoru_title_video_film_mode(const zurudovoru_title_t *t) {
  return t ? VIDEO(t).film_mode : 0;
}
ZURU_API int zurudovoru_title_video_source_letterboxed(const zurudovoru_title_t *t) {
  return t ? VIDEO(t).letterboxed : 0;
}
ZURU_API int zurudovoru_title_video_line21_field1(const zurudovoru_title_t *t) {
  return t ? VIDEO(t).cc_field1 : 0;
}
ZURU_API int zurudovoru_title_video_line21_field2(const zurudovoru_title_t *t) {
  return t ? VIDEO(t).cc_field2 : 0;
}
#undef VIDEO

// ---- Audio

ZURU_API int zurudovoru_title_audio_count(const zurudovoru_title_t *t) {
  return t ? count(T(t)->audio.size()) : 0;
}
ZURU_API const zurudovoru_audio_t *zurudovoru_title_audio(const zurudovoru_title_t *t, int i) {
  return t ? handle<zurudovoru_audio_t>(T(t)->audio, i) : nullptr;
}
ZURU_API int zurudovoru_audio_index(const zurudovoru_audio_t *a) { return a ? A(a)->index : -1; }
// Built from the format and the stream number the decoder is given, not the position in the list.
// With a control word of 0x8200 the stream is available and its number is 0x82 & 7 = 2, whatever
// its index. An unavailable stream falls back to its index and still gets an id, so test
// zurudovoru_audio_available separately.
ZURU_API int zurudovoru_audio_stream_id(const zurudovoru_audio_t *a) {
  return a ? audio_stream_id(A(a)->format, A(a)->demux_number) : -1;
}
ZURU_API const char *zurudovoru_audio_format(const zurudovoru_audio_t *a) {
  return a ? audio_format_name(A(a)->format) : nullptr;
}
ZURU_API const char *zurudovoru_audio_language(const zurudovoru_audio_t *a) {
  return a ? language(A(a)->language, A(a)->has_language) : nullptr;
}
ZURU_API const char *zurudovoru_audio_content(const zurudovoru_audio_t *a) {
  return a ? audio_content_name(A(a)->code_extension) : nullptr;
}
ZURU_API int zurudovoru_audio_code_extension(const zurudovoru_audio_t *a) {
  return a ? A(a)->code_extension : 0;
}
// Already a count: one was added to the disc's code when the record was filled, so nothing is
// added here.
ZURU_API int zurudovoru_audio_channels(const zurudovoru_audio_t *a) {
  return a ? A(a)->channels : 0;
}
ZURU_API int zurudovoru_audio_sample_rate(const zurudovoru_audio_t *a) {
  return a ? audio_sample_rate(A(a)->sample_frequency) : 0;
}
ZURU_API int zurudovoru_audio_bits(const zurudovoru_audio_t *a) {
  return a ? audio_bits(*A(a)) : 0;
}
ZURU_API int zurudovoru_audio_drc(const zurudovoru_audio_t *a) { return a ? audio_drc(*A(a)) : -1; }
ZURU_API const char *zurudovoru_audio_application_mode(const zurudovoru_audio_t *a) {
  return a ? application_mode_name(A(a)->application_mode) : nullptr;
}
ZURU_API int zurudovoru_audio_available(const zurudovoru_audio_t *a) {
  return a ? A(a)->available : 0;
}

// ---- Sub-pictures

ZURU_API int zurudovoru_title_subpicture_count(const zurudovoru_title_t *t) {
  return t ? count(T(t)->subpictures.size()) : 0;
}
ZURU_API const zurudovoru_subpicture_t *zurudovoru_title_subpicture(const zurudovoru_title_t *t,
                                                                    int i) {
  return t ? handle<zurudovoru_subpicture_t>(T(t)->subpictures, i) : nullptr;
}
ZURU_API int zurudovoru_subpicture_index(const zurudovoru_subpicture_t *s) {
  return s ? S(s)->index : -1;
}
// One sub-picture may use a different stream for each display mode. The ids are five bits wide, so
// results run from 0x20 to 0x3f. A control word of 0x81020304 gives 0x21 for 4:3, 0x22 for wide,
// 0x23 for letterbox and 0x24 for pan-scan. An unavailable stream or an unknown mode gives -1.
ZURU_API int zurudovoru_subpicture_stream_id(const zurudovoru_subpicture_t *s, int mode) {
  if (s == nullptr || !S(s)->available)
    return -1;
  switch (mode) {
  case ZURUDOVORU_SUBP_4_3:
    return 0x20 + S(s)->id_4_3;
  case ZURUDOVORU_SUBP_WIDE:
    return 0x20 + S(s)->id_wide;
  case ZURUDOVORU_SUBP_LETTERBOX:
    return 0x20 + S(s)->id_letterbox;
  case ZURUDOVORU_SUBP_PAN_SCAN:
    return 0x20 + S(s)->id_pan_scan;
  default:
    return -1;
  }
}
ZURU_API const char *zurudovoru_subpicture_language(const zurudovoru_subpicture_t *s) {
  return s ? language(S(s)->language, S(s)->has_language) : nullptr;
}
ZURU_API const char *zurudovoru_subpicture_content(const zurudovoru_subpicture_t *s) {
  return s ? subp_content_name(S(s)->code_extension) : nullptr;
}
ZURU_API int zurudovoru_subpicture_code_extension(const zurudovoru_subpicture_t *s) {
  return s ? S(s)->code_extension : 0;
}
ZURU_API int zurudovoru_subpicture_available(const zurudovoru_subpicture_t *s) {
  return s ? S(s)->available : 0;
}

// ---- Palette

ZURU_API int zurudovoru_title_has_palette(const zurudovoru_title_t *t) {
  return t ? T(t)->has_palette : 0;
}
// Entries run from 0 to 15. The 0 returned for a bad index or a missing palette could also be a
// stored colour, so ask zurudovoru_title_has_palette first.
ZURU_API uint32_t zurudovoru_title_palette_ycrcb(const zurudovoru_title_t *t, int i) {
  return t && T(t)->has_palette && i >= 0 && i < 16 ? T(t)->palette[i].ycrcb : 0;
}
ZURU_API uint32_t zurudovoru_title_palette_rgb(const zurudovoru_title_t *t, int i) {
  return t && T(t)->has_palette && i >= 0 && i < 16 ? T(t)->palette[i].rgb : 0;
}

// ---- Ranking

ZURU_API int zurudovoru_catalog_main_title(const zurudovoru_catalog_t *cat) {
  return cat ? cat->model.main_title : 0;
}
ZURU_API int zurudovoru_catalog_longest_title(const zurudovoru_catalog_t *cat) {
  return cat ? cat->model.longest_title : 0;
}
ZURU_API int zurudovoru_title_rank(const zurudovoru_title_t *t) {
  return t ? static_cast<int>(T(t)->rank) : 0;
}
ZURU_API unsigned zurudovoru_title_rank_reasons(const zurudovoru_title_t *t) {
  return t ? T(t)->rank_reasons : 0;
}
// The text is owned by the title record and is released with the catalogue.
ZURU_API const char *zurudovoru_title_rank_text(const zurudovoru_title_t *t) {
  return t ? T(t)->rank_text.c_str() : nullptr;
}
ZURU_API int zurudovoru_title_rank_related(const zurudovoru_title_t *t) {
  return t ? T(t)->rank_related : 0;
}

// Takes the same codes as the relation helper near the top. A new relation needs a case in both:
// without one there its list counts as empty, without one here it has no name.
ZURU_API const char *zurudovoru_relation_name(int relation) {
  switch (relation) {
  case ZURUDOVORU_RELATION_SAME_AS:
    return "same_as";
  case ZURUDOVORU_RELATION_PLAY_ALL_OF:
    return "play_all_of";
  case ZURUDOVORU_RELATION_PART_OF:
    return "part_of";
  case ZURUDOVORU_RELATION_SUBSET_OF:
    return "subset_of";
  default:
    return nullptr;
  }
}
// The parameter is called rel so that it does not hide the relation helper called in the body. An
// unknown code counts as 0, the same as an empty list.
ZURU_API int zurudovoru_title_relation_count(const zurudovoru_title_t *t, int rel) {
  const Vec<uint16_t> *v = t ? relation(T(t), rel) : nullptr;
  return v ? count(v->size()) : 0;
}
// The list holds 16-bit numbers, so the value itself is returned and no handle is made. A bad code
// or index gives 0.
ZURU_API int zurudovoru_title_relation(const zurudovoru_title_t *t, int rel, int i) {
  const Vec<uint16_t> *v = t ? relation(T(t), rel) : nullptr;
  if (v == nullptr || i < 0 || static_cast<size_t>(i) >= v->size())
    return 0;
  return (*v)[static_cast<size_t>(i)];
}
ZURU_API int zurudovoru_title_episode(const zurudovoru_title_t *t) { return t ? T(t)->episode : 0; }

ZURU_API int zurudovoru_catalog_episodes_count(const zurudovoru_catalog_t *cat) {
  return cat ? count(catalog_model(cat)->episodes.size()) : 0;
}
ZURU_API const zurudovoru_episodes_t *zurudovoru_catalog_episodes(const zurudovoru_catalog_t *cat,
                                                                  int i) {
  return cat ? handle<zurudovoru_episodes_t>(catalog_model(cat)->episodes, i) : nullptr;
}
ZURU_API int zurudovoru_episodes_title_set(const zurudovoru_episodes_t *e) {
  return e ? EP(e)->title_set : 0;
}
ZURU_API int zurudovoru_episodes_title_count(const zurudovoru_episodes_t *e) {
  return e ? count(EP(e)->titles.size()) : 0;
}
// Like the relations, an episode run stores numbers and not records, so this returns the number at
// position i, or 0 when i is outside the run.
ZURU_API int zurudovoru_episodes_title(const zurudovoru_episodes_t *e, int i) {
  if (e == nullptr || i < 0 || static_cast<size_t>(i) >= EP(e)->titles.size())
    return 0;
  return EP(e)->titles[static_cast<size_t>(i)];
}
ZURU_API int zurudovoru_episodes_play_all(const zurudovoru_episodes_t *e) {
  return e ? EP(e)->play_all : 0;
}

// ---- Menus

ZURU_API int zurudovoru_catalog_menu_domain_count(const zurudovoru_catalog_t *cat) {
  return cat ? count(cat->model.menus.size()) : 0;
}
ZURU_API const zurudovoru_menu_domain_t *
zurudovoru_catalog_menu_domain(const zurudovoru_catalog_t *cat, int i) {
  return cat ? handle<zurudovoru_menu_domain_t>(cat->model.menus, i) : nullptr;
}
// Null gives -1 because 0 is a real answer here: it marks the manager's own menus.
ZURU_API int zurudovoru_menu_domain_title_set(const zurudovoru_menu_domain_t *d) {
  return d ? MD(d)->title_set : -1;
}
ZURU_API int zurudovoru_menu_domain_language_count(const zurudovoru_menu_domain_t *d) {
  return d ? count(MD(d)->languages.size()) : 0;
}
ZURU_API const zurudovoru_menu_language_t *
zurudovoru_menu_domain_language(const zurudovoru_menu_domain_t *d, int i) {
  return d ? handle<zurudovoru_menu_language_t>(MD(d)->languages, i) : nullptr;
}
// The integer code is what gets checked, and the two characters split from it are what is
// returned: 0x656e passes as "en". A code that fails the check gives null even though its
// characters are stored.
ZURU_API const char *zurudovoru_menu_language_code(const zurudovoru_menu_language_t *l) {
  if (l == nullptr)
    return nullptr;
  // The code as two characters, kept beside the record's integer.
  return is_language_code(ML(l)->lang_code) ? ML(l)->lang_text : nullptr;
}
ZURU_API int zurudovoru_menu_language_exists(const zurudovoru_menu_language_t *l) {
  return l ? ML(l)->exists : 0;
}
// Counts the menus held in the model. That can be fewer than the disc's table lists, since filling
// stops once the model's entry limit is reached.
ZURU_API int zurudovoru_menu_language_menu_count(const zurudovoru_menu_language_t *l) {
  return l ? count(ML(l)->menus.size()) : 0;
}
ZURU_API const zurudovoru_menu_t *zurudovoru_menu_language_menu(const zurudovoru_menu_language_t *l,
                                                                int i) {
  return l ? handle<zurudovoru_menu_t>(ML(l)->menus, i) : nullptr;
}
// The chain number counts from 1 and menus are stored in table order, so the menu at index i has
// number i + 1.
ZURU_API int zurudovoru_menu_pgc(const zurudovoru_menu_t *m) { return m ? M(m)->pgcn : 0; }
// Non-zero only for a chain flagged as a menu entry. An entry id of 0x83 has the flag 0x80 set and
// gives type 3, while 0x03 gives 0.
ZURU_API int zurudovoru_menu_type(const zurudovoru_menu_t *m) { return m ? M(m)->type : 0; }
ZURU_API const char *zurudovoru_menu_type_name(const zurudovoru_menu_t *m) {
  return m ? menu_type_name(M(m)->type) : nullptr;
}
ZURU_API uint64_t zurudovoru_menu_duration_frames(const zurudovoru_menu_t *m) {
  return m ? M(m)->frames : 0;
}
ZURU_API int64_t zurudovoru_menu_duration_ms(const zurudovoru_menu_t *m) {
  return m ? frames_to_ms(M(m)->frames, M(m)->rate) : -1;
}
// A number only: the cells of menus are counted, not kept as records, so there are no cell handles
// to ask for.
ZURU_API int zurudovoru_menu_cell_count(const zurudovoru_menu_t *m) { return m ? M(m)->cells : 0; }

// ---- DVD-Audio

ZURU_API int zurudovoru_catalog_audio_title_count(const zurudovoru_catalog_t *cat) {
  return cat ? count(cat->model.audio_titles.size()) : 0;
}
ZURU_API const zurudovoru_audio_title_t *
zurudovoru_catalog_audio_title(const zurudovoru_catalog_t *cat, int i) {
  return cat ? handle<zurudovoru_audio_title_t>(cat->model.audio_titles, i) : nullptr;
}
ZURU_API int zurudovoru_audio_title_title_set(const zurudovoru_audio_title_t *t) {
  return t ? AT(t)->title_set : 0;
}
ZURU_API int zurudovoru_audio_title_number(const zurudovoru_audio_title_t *t) {
  return t ? AT(t)->number : 0;
}
// The exact length in 90 kHz ticks. The millisecond version below is rounded, so sums are better
// made from this one.
ZURU_API uint64_t zurudovoru_audio_title_duration_pts(const zurudovoru_audio_title_t *t) {
  return t ? AT(t)->length_pts : 0;
}
ZURU_API int64_t zurudovoru_audio_title_duration_ms(const zurudovoru_audio_title_t *t) {
  return t ? pts_ms(AT(t)->length_pts) : -1;
}
ZURU_API int zurudovoru_audio_title_track_count(const zurudovoru_audio_title_t *t) {
  return t ? count(AT(t)->tracks.size()) : 0;
}
ZURU_API const zurudovoru_audio_track_t *
zurudovoru_audio_title_track(const zurudovoru_audio_title_t *t, int i) {
  return t ? handle<zurudovoru_audio_track_t>(AT(t)->tracks, i) : nullptr;
}
ZURU_API int zurudovoru_audio_track_number(const zurudovoru_audio_track_t *k) {
  return k ? AK(k)->number : 0;
}
ZURU_API uint64_t zurudovoru_audio_track_start_pts(const zurudovoru_audio_track_t *k) {
  return k ? AK(k)->start_pts : 0;
}
ZURU_API uint64_t zurudovoru_audio_track_duration_pts(const zurudovoru_audio_track_t *k) {
  return k ? AK(k)->length_pts : 0;
}
// Start and length are rounded separately, so their sum in milliseconds can differ by one from the
// rounded end: two values of 45 ticks give 1 ms each, but 90 ticks together are also 1 ms.
ZURU_API int64_t zurudovoru_audio_track_start_ms(const zurudovoru_audio_track_t *k) {
  return k ? pts_ms(AK(k)->start_pts) : -1;
}
ZURU_API int64_t zurudovoru_audio_track_duration_ms(const zurudovoru_audio_track_t *k) {
  return k ? pts_ms(AK(k)->length_pts) : -1;
}
// The result is signed and 64 bits wide so that -1 for a null handle stays distinct from sector 0.
ZURU_API int64_t zurudovoru_audio_track_first_sector(const zurudovoru_audio_track_t *k) {
  return k ? AK(k)->first_sector : -1;
}
ZURU_API int64_t zurudovoru_audio_track_last_sector(const zurudovoru_audio_track_t *k) {
  return k ? AK(k)->last_sector : -1;
}

} // extern "C"
