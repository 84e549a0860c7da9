/* SPDX-License-Identifier: MIT */
/*
 * The disc catalogue: what a disc holds as its users see it.
 *
 * One call reads every information file of a disc once and builds the
 * whole model: the DVD-Video titles with their chapters, cells, streams
 * and palette; the menus; the DVD-Audio titles with their tracks (of an
 * audio disc, or of the audio side of a hybrid disc); each title set's
 * state; warnings in words; a ranking of the titles that names the main
 * feature and says why. The same model is available as one JSON document.
 *
 * ABI: every record is an opaque handle read through accessor calls, so
 * that fields can be added without breaking a compiled caller. Handles
 * returned by the accessors belong to the catalogue and stay valid until
 * zurudovoru_catalog_close. The catalogue keeps no reference to the disc:
 * the disc may be closed while the catalogue is still in use.
 *
 * Threads: a catalogue does not change once built, and any number of
 * threads may call its accessors and zurudovoru_catalog_json at the same
 * time (the disc identifier, digested on its first request, included).
 * zurudovoru_catalog_close must wait until they have returned. Building
 * one uses its disc, which follows the disc's rule (disc.h).
 *
 * Indices passed to the accessors count from 0; numbers stored in the
 * records (title numbers, chapter numbers, program chain numbers) count
 * from 1, as the disc does. An index out of range gives a null handle;
 * an accessor given a null handle returns 0, -1 or null as it documents.
 *
 * Durations are exact frame counts at the frame rate of the time codes they
 * come from: 25 frames per second (PAL) or 30000/1001 (NTSC, whose time
 * codes count 30 frames per displayed second). Milliseconds follow as
 * round(frames * 1000 / rate) and are computed once from the total, never
 * summed from rounded parts. A duration the disc does not give is -1 in
 * milliseconds and 0 frames at rate 0/1.
 */
#ifndef ZURUDOVORU_CATALOG_H
#define ZURUDOVORU_CATALOG_H

#include <stdint.h>

#include "disc.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status ------------------------------------------------------------ */

typedef enum {
  ZURUDOVORU_OK = 0,
  /* Neither a manager information file (IFO or BUP) nor any title set
   * information file is on the disc. */
  ZURUDOVORU_NOT_A_DVD = 1,
  /* The manager's IFO and its BUP are both present in some form but
   * neither can be read as a manager. */
  ZURUDOVORU_MANAGER_DAMAGED = 2,
  /* The manager's files exist but their blocks cannot be read. */
  ZURUDOVORU_IO = 3,
  /* Memory ran out while the catalogue was built. */
  ZURUDOVORU_NO_MEMORY = 4,
  /* A null disc or output pointer. */
  ZURUDOVORU_INVALID_ARGUMENT = 5,
  /* zurudovoru_open_path: the path cannot be examined (errno says why). */
  ZURUDOVORU_NO_SUCH_PATH = 6,
  /* zurudovoru_open_path: the path is not a disc image, drive or disc
   * directory that can be read. */
  ZURUDOVORU_NOT_A_DISC = 7
} zurudovoru_status_t;

/* A short English sentence for a status of any zurudovoru_ call (the title
 * reader's statuses too); never null ("unknown status" for
 * values outside the enum). */
ZURU_API const char *zurudovoru_strerror(int status);

/* ---- The catalogue ----------------------------------------------------- */

typedef struct zurudovoru_catalog_s zurudovoru_catalog_t;
typedef struct zurudovoru_title_set_s zurudovoru_title_set_t;
typedef struct zurudovoru_title_s zurudovoru_title_t;
typedef struct zurudovoru_chapter_s zurudovoru_chapter_t;
typedef struct zurudovoru_cell_s zurudovoru_cell_t;
typedef struct zurudovoru_audio_s zurudovoru_audio_t;
typedef struct zurudovoru_subpicture_s zurudovoru_subpicture_t;
typedef struct zurudovoru_menu_domain_s zurudovoru_menu_domain_t;
typedef struct zurudovoru_menu_language_s zurudovoru_menu_language_t;
typedef struct zurudovoru_menu_s zurudovoru_menu_t;
typedef struct zurudovoru_audio_title_s zurudovoru_audio_title_t;
typedef struct zurudovoru_audio_track_s zurudovoru_audio_track_t;

/*
 * Builds the catalogue of a disc opened with any of the DVDOpen calls. A
 * disc opened as DVD-Video is also searched for AUDIO_TS and a disc opened
 * as DVD-Audio for VIDEO_TS, so that a hybrid disc gives both sides. On
 * ZURUDOVORU_OK *out receives the catalogue (release it with
 * zurudovoru_catalog_close); on any other status *out is set to null.
 * Damage to a title set is not a failure: the title set records its state
 * and the catalogue a warning. A folder of title set files without their
 * manager gives each set's titles; to catalogue one information file, open
 * the folder that holds it (DVDOpen takes a file for an image).
 */
ZURU_API int zurudovoru_catalog_open(dvd_disc_t *disc, zurudovoru_catalog_t **out);
/* Releases a catalogue and every handle it gave out. Null is ignored. */
ZURU_API void zurudovoru_catalog_close(zurudovoru_catalog_t *cat);

typedef enum {
  ZURUDOVORU_KIND_VIDEO = 1, /* VIDEO_TS only */
  ZURUDOVORU_KIND_AUDIO = 2, /* AUDIO_TS only */
  ZURUDOVORU_KIND_HYBRID = 3 /* both */
} zurudovoru_kind_t;

/* The kind of disc, or 0 for a null catalogue. */
ZURU_API int zurudovoru_catalog_kind(const zurudovoru_catalog_t *cat);
/* "dvd-video", "dvd-audio" or "hybrid"; null for a null catalogue. */
ZURU_API const char *zurudovoru_kind_name(int kind);

/* 1 when a manager (VIDEO_TS.IFO, AUDIO_TS.IFO or a backup) was read; 0
 * for a disc of title set files only, whose titles are those of each title
 * set's part-of-title table, numbered within their set. */
ZURU_API int zurudovoru_catalog_has_manager(const zurudovoru_catalog_t *cat);
/* The state of the manager's information file, as a title set's
 * (zurudovoru_set_state_t): ZURUDOVORU_SET_OK, ZURUDOVORU_SET_FROM_BACKUP
 * when VIDEO_TS.IFO (AUDIO_TS.IFO) is damaged or missing and its BUP was
 * read, ZURUDOVORU_SET_MISSING for a disc of title set files only;
 * ZURUDOVORU_SET_MISSING for a null catalogue. */
ZURU_API int zurudovoru_catalog_manager_state(const zurudovoru_catalog_t *cat);

/* The disc identifier (DVDDiscID) as 32 lower-case hexadecimal digits, or
 * null when it cannot be computed (no manager, or a file it covers cannot
 * be read whole). zurudovoru_catalog_open copies the information files the
 * identifier covers, from what it reads anyway; the digest is computed on
 * the first call (here or in zurudovoru_catalog_json), which reads nothing
 * from the disc and cannot fail, and the copies are released then. The
 * language codes of the accessors below are the disc's two bytes as stored
 * (a zero byte ends them early). */
ZURU_API const char *zurudovoru_catalog_disc_id(const zurudovoru_catalog_t *cat);

/* Warnings in words, e.g. "VTS_02_0.IFO: damaged, read from
 * VTS_02_0.BUP". The texts are UTF-8 and hold no control characters. */
ZURU_API int zurudovoru_catalog_warning_count(const zurudovoru_catalog_t *cat);
ZURU_API const char *zurudovoru_catalog_warning(const zurudovoru_catalog_t *cat, int i);

/* ---- Title sets -------------------------------------------------------- */

typedef enum {
  ZURUDOVORU_SET_OK = 0,          /* the IFO was read */
  ZURUDOVORU_SET_FROM_BACKUP = 1, /* the IFO is damaged or missing; the BUP was read */
  ZURUDOVORU_SET_MISSING = 2,     /* neither file is on the disc */
  ZURUDOVORU_SET_DAMAGED = 3      /* the files are there but neither can be read */
} zurudovoru_set_state_t;

/* Video title sets (VTS_nn), in number order: every set the manager
 * declares or its title search table names, or, without a manager, every
 * set found on the disc. */
ZURU_API int zurudovoru_catalog_title_set_count(const zurudovoru_catalog_t *cat);
ZURU_API const zurudovoru_title_set_t *zurudovoru_catalog_title_set(const zurudovoru_catalog_t *cat,
                                                                    int i);
/* Audio title sets (ATS_nn) of a DVD-Audio or hybrid disc. */
ZURU_API int zurudovoru_catalog_audio_title_set_count(const zurudovoru_catalog_t *cat);
ZURU_API const zurudovoru_title_set_t *
zurudovoru_catalog_audio_title_set(const zurudovoru_catalog_t *cat, int i);

ZURU_API int zurudovoru_title_set_number(const zurudovoru_title_set_t *ts);
ZURU_API int zurudovoru_title_set_state(const zurudovoru_title_set_t *ts);
/* "ok", "read from backup", "missing" or "damaged". */
ZURU_API const char *zurudovoru_set_state_name(int state);
/* Blocks of the title set's title video (or audio) objects, as its
 * management table places them; -1 when unknown. */
ZURU_API int64_t zurudovoru_title_set_vob_blocks(const zurudovoru_title_set_t *ts);
/* Audio title sets: the stream format of the set's first audio format
 * record ("LPCM", "MLP", "DTS" or "unknown (n)"), its sample rate in Hz
 * (0 when not named) and channel count (0 when not named). */
ZURU_API const char *zurudovoru_title_set_audio_format(const zurudovoru_title_set_t *ts);
ZURU_API int zurudovoru_title_set_audio_sample_rate(const zurudovoru_title_set_t *ts);
ZURU_API int zurudovoru_title_set_audio_channels(const zurudovoru_title_set_t *ts);

/* ---- Titles ------------------------------------------------------------ */

/* DVD-Video titles, in title search table order (or, without a manager,
 * title set by title set). */
ZURU_API int zurudovoru_catalog_title_count(const zurudovoru_catalog_t *cat);
ZURU_API const zurudovoru_title_t *zurudovoru_catalog_title(const zurudovoru_catalog_t *cat, int i);

/* Title number (1-based, as the title search table lists it; without a
 * manager, its number within its title set), title set, title within the
 * set, the program chain its first part starts in, and its angles. */
ZURU_API int zurudovoru_title_number(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_title_set(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_title_in_set(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_entry_pgc(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_angles(const zurudovoru_title_t *t);

/* Duration: the sum of the title's cells as played with angle 1. */
ZURU_API uint64_t zurudovoru_title_duration_frames(const zurudovoru_title_t *t);
/* The frame rate as a fraction: 25/1, 30000/1001, or 0/1 when unknown.
 * Either output may be null. */
ZURU_API void zurudovoru_title_frame_rate(const zurudovoru_title_t *t, uint32_t *num,
                                          uint32_t *den);
ZURU_API int64_t zurudovoru_title_duration_ms(const zurudovoru_title_t *t);
/* Bytes of the cells played with angle 1 (blocks * 2048). Of an
 * interleaved angle block only angle 1's units count, as the cell address
 * table lists them: the bytes the title reader hands out for angle 1 (an
 * estimate, the block's share, when the table does not list the units). */
ZURU_API uint64_t zurudovoru_title_size_bytes(const zurudovoru_title_t *t);

/* ---- Chapters ---------------------------------------------------------- */

ZURU_API int zurudovoru_title_chapter_count(const zurudovoru_title_t *t);
ZURU_API const zurudovoru_chapter_t *zurudovoru_title_chapter(const zurudovoru_title_t *t, int i);
ZURU_API int zurudovoru_chapter_number(const zurudovoru_chapter_t *c);
ZURU_API int zurudovoru_chapter_pgc(const zurudovoru_chapter_t *c);
ZURU_API int zurudovoru_chapter_program(const zurudovoru_chapter_t *c);
/* First and last cell of the chapter as indices into the title's cells
 * (zurudovoru_title_cell); -1 for a chapter that points at no cell. */
ZURU_API int zurudovoru_chapter_first_cell(const zurudovoru_chapter_t *c);
ZURU_API int zurudovoru_chapter_last_cell(const zurudovoru_chapter_t *c);
/* Start (the cells of the title before the chapter's entry cell) and
 * duration, in frames at the title's rate, and in milliseconds (-1 for a
 * chapter that points at no cell). */
ZURU_API uint64_t zurudovoru_chapter_start_frames(const zurudovoru_chapter_t *c);
ZURU_API uint64_t zurudovoru_chapter_duration_frames(const zurudovoru_chapter_t *c);
ZURU_API int64_t zurudovoru_chapter_start_ms(const zurudovoru_chapter_t *c);
ZURU_API int64_t zurudovoru_chapter_duration_ms(const zurudovoru_chapter_t *c);
/* Blocks of the chapter's cells as played with angle 1. */
ZURU_API uint64_t zurudovoru_chapter_blocks(const zurudovoru_chapter_t *c);

/* ---- Cells ------------------------------------------------------------- */

/* The title's cells in playback order, every angle's cells included. */
ZURU_API int zurudovoru_title_cell_count(const zurudovoru_title_t *t);
ZURU_API const zurudovoru_cell_t *zurudovoru_title_cell(const zurudovoru_title_t *t, int i);
/* The program chain holding the cell and the cell's number in it. */
ZURU_API int zurudovoru_cell_pgc(const zurudovoru_cell_t *c);
ZURU_API int zurudovoru_cell_number(const zurudovoru_cell_t *c);
/* Sectors in the title set's title video objects. */
ZURU_API uint32_t zurudovoru_cell_first_sector(const zurudovoru_cell_t *c);
ZURU_API uint32_t zurudovoru_cell_last_sector(const zurudovoru_cell_t *c);
ZURU_API uint64_t zurudovoru_cell_duration_frames(const zurudovoru_cell_t *c);
ZURU_API int64_t zurudovoru_cell_duration_ms(const zurudovoru_cell_t *c);

typedef enum {
  ZURUDOVORU_BLOCK_NONE = 0,   /* not in a block */
  ZURUDOVORU_BLOCK_FIRST = 1,  /* first cell of a block */
  ZURUDOVORU_BLOCK_MIDDLE = 2, /* inside a block */
  ZURUDOVORU_BLOCK_LAST = 3    /* last cell of a block */
} zurudovoru_block_position_t;
/* The cell's place in a block and the block's type (0 none, 1 angle
 * block); names: "none", "first", "middle", "last". */
ZURU_API int zurudovoru_cell_block_position(const zurudovoru_cell_t *c);
ZURU_API int zurudovoru_cell_block_type(const zurudovoru_cell_t *c);
ZURU_API const char *zurudovoru_block_position_name(int position);
/* 1 when the cell is played with angle 1 (not in an angle block, or its
 * first cell). */
ZURU_API int zurudovoru_cell_is_angle_1(const zurudovoru_cell_t *c);
/* The seamless-playback flags of the cell's category. */
ZURU_API int zurudovoru_cell_seamless(const zurudovoru_cell_t *c);
ZURU_API int zurudovoru_cell_interleaved(const zurudovoru_cell_t *c);
ZURU_API int zurudovoru_cell_stc_discontinuity(const zurudovoru_cell_t *c);
ZURU_API int zurudovoru_cell_seamless_angle(const zurudovoru_cell_t *c);
/* The chapter (number, 1-based) the cell belongs to. */
ZURU_API int zurudovoru_cell_chapter(const zurudovoru_cell_t *c);

/* ---- Video ------------------------------------------------------------- */

/* The title set's title video attributes. Standard "NTSC" or "PAL";
 * aspect "4:3" or "16:9" (null for other codes); width and height from the
 * picture size and the standard (0 when not given); MPEG version 1 or 2. */
ZURU_API const char *zurudovoru_title_video_standard(const zurudovoru_title_t *t);
ZURU_API const char *zurudovoru_title_video_aspect(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_video_width(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_video_height(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_video_mpeg_version(const zurudovoru_title_t *t);
/* 1 when letterboxed (resp. pan-scan) display of 16:9 material is
 * permitted, from the display format. */
ZURU_API int zurudovoru_title_video_letterbox_allowed(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_video_pan_scan_allowed(const zurudovoru_title_t *t);
/* 1 film, 0 camera (video) mode. */
ZURU_API int zurudovoru_title_video_film_mode(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_video_source_letterboxed(const zurudovoru_title_t *t);
/* Line-21 closed caption data in field 1 and field 2. */
ZURU_API int zurudovoru_title_video_line21_field1(const zurudovoru_title_t *t);
ZURU_API int zurudovoru_title_video_line21_field2(const zurudovoru_title_t *t);

/* ---- Audio streams ----------------------------------------------------- */

ZURU_API int zurudovoru_title_audio_count(const zurudovoru_title_t *t);
ZURU_API const zurudovoru_audio_t *zurudovoru_title_audio(const zurudovoru_title_t *t, int i);
/* The stream's number in the title set (0-7). */
ZURU_API int zurudovoru_audio_index(const zurudovoru_audio_t *a);
/* The MPEG stream id a player demuxes: AC-3 0x80+n, DTS 0x88+n, LPCM
 * 0xA0+n (in private stream 1), MPEG-1/2 audio 0xC0+n, with n the stream
 * number the entry chain's audio control word gives the decoder (the
 * stream's index when the chain marks it unavailable); -1 for formats
 * without one. */
ZURU_API int zurudovoru_audio_stream_id(const zurudovoru_audio_t *a);
/* "AC-3", "MPEG-1", "MPEG-2", "LPCM", "DTS" or "unknown (n)". */
ZURU_API const char *zurudovoru_audio_format(const zurudovoru_audio_t *a);
/* Two-letter language code, or null when the stream names none or its code
 * is not two letters (0xFFFF, control bytes, digits: an unknown language). */
ZURU_API const char *zurudovoru_audio_language(const zurudovoru_audio_t *a);
/* Content from the code extension: "normal", "visually impaired",
 * "director's comments", "alternate director's comments", or null when not
 * specified (code 0) and "reserved" for other codes. */
ZURU_API const char *zurudovoru_audio_content(const zurudovoru_audio_t *a);
ZURU_API int zurudovoru_audio_code_extension(const zurudovoru_audio_t *a);
ZURU_API int zurudovoru_audio_channels(const zurudovoru_audio_t *a);
/* 48000 or 96000; 0 when the code names no rate. */
ZURU_API int zurudovoru_audio_sample_rate(const zurudovoru_audio_t *a);
/* LPCM: 16, 20 or 24 bits; 0 otherwise. */
ZURU_API int zurudovoru_audio_bits(const zurudovoru_audio_t *a);
/* MPEG: 1 with dynamic range control, 0 without; -1 for other formats. */
ZURU_API int zurudovoru_audio_drc(const zurudovoru_audio_t *a);
/* Application mode: null for none, "karaoke", "surround", "reserved". */
ZURU_API const char *zurudovoru_audio_application_mode(const zurudovoru_audio_t *a);
/* 1 when the title's program chain marks the stream available. */
ZURU_API int zurudovoru_audio_available(const zurudovoru_audio_t *a);

/* ---- Sub-picture streams ---------------------------------------------- */

ZURU_API int zurudovoru_title_subpicture_count(const zurudovoru_title_t *t);
ZURU_API const zurudovoru_subpicture_t *zurudovoru_title_subpicture(const zurudovoru_title_t *t,
                                                                    int i);
ZURU_API int zurudovoru_subpicture_index(const zurudovoru_subpicture_t *s);

typedef enum {
  ZURUDOVORU_SUBP_4_3 = 0,       /* the stream shown with 4:3 video */
  ZURUDOVORU_SUBP_WIDE = 1,      /* 16:9 video shown wide */
  ZURUDOVORU_SUBP_LETTERBOX = 2, /* 16:9 video letterboxed */
  ZURUDOVORU_SUBP_PAN_SCAN = 3   /* 16:9 video in pan-scan */
} zurudovoru_subp_mode_t;
/* The stream id (0x20 + n) the program chain's control word gives for a
 * display mode; -1 when the stream is unavailable. With 4:3 video only
 * ZURUDOVORU_SUBP_4_3 applies. */
ZURU_API int zurudovoru_subpicture_stream_id(const zurudovoru_subpicture_t *s, int mode);
ZURU_API const char *zurudovoru_subpicture_language(const zurudovoru_subpicture_t *s);
/* "normal", "large", "children", "closed caption", "closed caption large",
 * "closed caption children", "forced", "director's comments", "director's
 * comments large", "director's comments children"; null when not
 * specified, "reserved" for other codes. */
ZURU_API const char *zurudovoru_subpicture_content(const zurudovoru_subpicture_t *s);
ZURU_API int zurudovoru_subpicture_code_extension(const zurudovoru_subpicture_t *s);
ZURU_API int zurudovoru_subpicture_available(const zurudovoru_subpicture_t *s);

/* ---- Palette ----------------------------------------------------------- */

/* 1 when the title's entry program chain was read (it always holds 16
 * entries). Entry i as stored (0x00YYCrCb) and as 0x00RRGGBB after the
 * BT.601 conversion; 0 for i outside 0..15. */
ZURU_API int zurudovoru_title_has_palette(const zurudovoru_title_t *t);
ZURU_API uint32_t zurudovoru_title_palette_ycrcb(const zurudovoru_title_t *t, int i);
ZURU_API uint32_t zurudovoru_title_palette_rgb(const zurudovoru_title_t *t, int i);

/* ---- Main title ranking ------------------------------------------------ */

/*
 * The ranking applies, in order:
 *   1. exclusion of titles whose cells are a reordering of another title's
 *      (same cells, played out of disc order where the other plays them in
 *      order), or that play a cell more than once;
 *   2. exclusion of titles with implausible cells: a duration that
 *      disagrees with the cell's sectors by an order of magnitude, or
 *      sectors outside the title set's video objects;
 *   3. the longest remaining title; when that is an episode (see below),
 *      the first episode of its run.
 * Titles with no playable cell are never ranked; the play-all title of an
 * episode run is excluded. The main title is the
 * first of the ranking; the catalogue gives it with its reasons.
 */
typedef enum {
  ZURUDOVORU_REASON_LONGEST = 1u << 0,      /* the longest of the titles kept */
  ZURUDOVORU_REASON_REORDERED = 1u << 1,    /* cells of another title out of order */
  ZURUDOVORU_REASON_REPEATED = 1u << 2,     /* plays a cell more than once */
  ZURUDOVORU_REASON_IMPLAUSIBLE = 1u << 3,  /* duration against sectors */
  ZURUDOVORU_REASON_OUTSIDE_VOBS = 1u << 4, /* cell outside the video objects */
  ZURUDOVORU_REASON_EMPTY = 1u << 5,        /* no playable cell */
  ZURUDOVORU_REASON_FIRST_PLAYED = 1u << 6, /* the title the disc plays first */
  ZURUDOVORU_REASON_PLAY_ALL = 1u << 7,     /* plays an episode run's titles in turn */
  ZURUDOVORU_REASON_FIRST_EPISODE = 1u << 8 /* the first episode, placed before a longer one */
} zurudovoru_rank_reason_t;

/* The main title's number, or 0 when no title qualifies. */
ZURU_API int zurudovoru_catalog_main_title(const zurudovoru_catalog_t *cat);
/* The number of the longest title (excluded or not), or 0. */
ZURU_API int zurudovoru_catalog_longest_title(const zurudovoru_catalog_t *cat);
/* Place of the title in the ranking (1 = main title), or 0 when excluded. */
ZURU_API int zurudovoru_title_rank(const zurudovoru_title_t *t);
/* The reasons (zurudovoru_rank_reason_t bits) that placed or excluded the
 * title. */
ZURU_API unsigned zurudovoru_title_rank_reasons(const zurudovoru_title_t *t);
/* The reasons as one sentence, e.g. "excluded: its cells are a reordering
 * of title 3's"; never null for a title. */
ZURU_API const char *zurudovoru_title_rank_text(const zurudovoru_title_t *t);
/* The title a reordering or repetition refers to, or 0. */
ZURU_API int zurudovoru_title_rank_related(const zurudovoru_title_t *t);

/* ---- Relations between titles ----------------------------------------- */

/*
 * How a title's cells relate to those of the other titles of its title set.
 * Cells are compared by their sectors and the angle they play in, never by
 * their durations. Each relation is a list of title numbers:
 *   SAME_AS      titles playing exactly the same cells (ascending);
 *   PLAY_ALL_OF  the two or more titles whose cells, one title after the
 *                other, are this title's cells (in play order; of a group
 *                of identical titles, the lowest-numbered one);
 *   PART_OF      the titles that list this one in their PLAY_ALL_OF;
 *   SUBSET_OF    titles whose cells hold this title's as a strict ordered
 *                subset (a cut leaving scenes out), other than a title this
 *                one is a part of.
 * Title sets of more than 99 titles (more than the format allows) are not
 * compared: their titles have no relations.
 */
typedef enum {
  ZURUDOVORU_RELATION_SAME_AS = 0,
  ZURUDOVORU_RELATION_PLAY_ALL_OF = 1,
  ZURUDOVORU_RELATION_PART_OF = 2,
  ZURUDOVORU_RELATION_SUBSET_OF = 3
} zurudovoru_relation_t;
/* "same_as", "play_all_of", "part_of", "subset_of"; null for other values. */
ZURU_API const char *zurudovoru_relation_name(int relation);
/* The number of titles in the relation (0 for a null title or an unknown
 * relation), and the i-th title's number (0 out of range). */
ZURU_API int zurudovoru_title_relation_count(const zurudovoru_title_t *t, int relation);
ZURU_API int zurudovoru_title_relation(const zurudovoru_title_t *t, int relation, int i);

/*
 * Episodes: a run of two or more titles of one title set, in number order,
 * each at least 80 % as long as the run's longest, none of them a play-all,
 * a duplicate of a lower-numbered title, a subset of another title or
 * excluded by the ranking. A title playing only the episodes of a run is
 * the run's play-all; the ranking excludes it (ZURUDOVORU_REASON_PLAY_ALL).
 */
typedef struct zurudovoru_episodes_s zurudovoru_episodes_t;
ZURU_API int zurudovoru_catalog_episodes_count(const zurudovoru_catalog_t *cat);
ZURU_API const zurudovoru_episodes_t *zurudovoru_catalog_episodes(const zurudovoru_catalog_t *cat,
                                                                  int i);
ZURU_API int zurudovoru_episodes_title_set(const zurudovoru_episodes_t *e);
/* The episodes' title numbers in order. */
ZURU_API int zurudovoru_episodes_title_count(const zurudovoru_episodes_t *e);
ZURU_API int zurudovoru_episodes_title(const zurudovoru_episodes_t *e, int i);
/* The run's play-all title, or 0 when it has none. */
ZURU_API int zurudovoru_episodes_play_all(const zurudovoru_episodes_t *e);
/* The title's place in its run of episodes (1 for the first), 0 when it is
 * no episode. */
ZURU_API int zurudovoru_title_episode(const zurudovoru_title_t *t);

/* ---- Menus ------------------------------------------------------------- */

/* Menu domains: the video manager's (title set 0) and each title set's
 * that has menus. */
ZURU_API int zurudovoru_catalog_menu_domain_count(const zurudovoru_catalog_t *cat);
ZURU_API const zurudovoru_menu_domain_t *
zurudovoru_catalog_menu_domain(const zurudovoru_catalog_t *cat, int i);
ZURU_API int zurudovoru_menu_domain_title_set(const zurudovoru_menu_domain_t *d);
ZURU_API int zurudovoru_menu_domain_language_count(const zurudovoru_menu_domain_t *d);
ZURU_API const zurudovoru_menu_language_t *
zurudovoru_menu_domain_language(const zurudovoru_menu_domain_t *d, int i);
/* Two-letter code of the language unit, or null when not a language. */
ZURU_API const char *zurudovoru_menu_language_code(const zurudovoru_menu_language_t *l);
/* The unit's "menus present" byte: bit 7 root, 6 sub-picture, 5 audio,
 * 4 angle, 3 part-of-title. */
ZURU_API int zurudovoru_menu_language_exists(const zurudovoru_menu_language_t *l);
ZURU_API int zurudovoru_menu_language_menu_count(const zurudovoru_menu_language_t *l);
ZURU_API const zurudovoru_menu_t *zurudovoru_menu_language_menu(const zurudovoru_menu_language_t *l,
                                                                int i);
/* The program chain's number in its unit, menu type code (2 title, 3
 * root, 4 sub-picture, 5 audio, 6 angle, 7 part-of-title; 0 for a chain
 * that is no menu's entry) and its name ("title", "root", "sub-picture",
 * "audio", "angle", "part-of-title", null for none, "reserved"). */
ZURU_API int zurudovoru_menu_pgc(const zurudovoru_menu_t *m);
ZURU_API int zurudovoru_menu_type(const zurudovoru_menu_t *m);
ZURU_API const char *zurudovoru_menu_type_name(const zurudovoru_menu_t *m);
ZURU_API uint64_t zurudovoru_menu_duration_frames(const zurudovoru_menu_t *m);
ZURU_API int64_t zurudovoru_menu_duration_ms(const zurudovoru_menu_t *m);
ZURU_API int zurudovoru_menu_cell_count(const zurudovoru_menu_t *m);

/* ---- DVD-Audio --------------------------------------------------------- */

/* Audio titles, title set by title set. Times are in 90 kHz ticks. */
ZURU_API int zurudovoru_catalog_audio_title_count(const zurudovoru_catalog_t *cat);
ZURU_API const zurudovoru_audio_title_t *
zurudovoru_catalog_audio_title(const zurudovoru_catalog_t *cat, int i);
ZURU_API int zurudovoru_audio_title_title_set(const zurudovoru_audio_title_t *t);
ZURU_API int zurudovoru_audio_title_number(const zurudovoru_audio_title_t *t);
ZURU_API uint64_t zurudovoru_audio_title_duration_pts(const zurudovoru_audio_title_t *t);
ZURU_API int64_t zurudovoru_audio_title_duration_ms(const zurudovoru_audio_title_t *t);
ZURU_API int zurudovoru_audio_title_track_count(const zurudovoru_audio_title_t *t);
ZURU_API const zurudovoru_audio_track_t *
zurudovoru_audio_title_track(const zurudovoru_audio_title_t *t, int i);
ZURU_API int zurudovoru_audio_track_number(const zurudovoru_audio_track_t *k);
ZURU_API uint64_t zurudovoru_audio_track_start_pts(const zurudovoru_audio_track_t *k);
ZURU_API uint64_t zurudovoru_audio_track_duration_pts(const zurudovoru_audio_track_t *k);
ZURU_API int64_t zurudovoru_audio_track_start_ms(const zurudovoru_audio_track_t *k);
ZURU_API int64_t zurudovoru_audio_track_duration_ms(const zurudovoru_audio_track_t *k);
/* First sector of the track in its title set's audio objects, -1 when the
 * title has no pointer for it; last sector (the sector before the next
 * track's first), -1 for the last track or when unknown. */
ZURU_API int64_t zurudovoru_audio_track_first_sector(const zurudovoru_audio_track_t *k);
ZURU_API int64_t zurudovoru_audio_track_last_sector(const zurudovoru_audio_track_t *k);

/* ---- JSON -------------------------------------------------------------- */

/*
 * The whole catalogue as one JSON document (schema "zurudovoru-info/2"),
 * UTF-8, terminated. Disc text is decoded as Latin-1; control characters
 * (U+0000-U+001F, U+007F-U+009F) are escaped. Returns null for a null
 * catalogue or when memory runs out. Release with zurudovoru_json_free.
 */
ZURU_API char *zurudovoru_catalog_json(const zurudovoru_catalog_t *cat);
ZURU_API void zurudovoru_json_free(char *json);

/* ---- Overview ---------------------------------------------------------- */

/*
 * The catalogue in lines of text, as the inspector's `info` shows it after
 * its lines about the path: "disc id: ...", then for a video side the
 * title sets, the titles (a line for each run of episodes, "episode
 * disc: titles 1-4 (play all: 5)", then each title's duration, chapters,
 * angles, size, video, the main title and decoys, its relations to other
 * titles, audio and sub-picture streams) and the menus,
 * for an audio side its audio title sets and titles with their tracks.
 * UTF-8, every line ending in a newline; disc text (language codes) goes
 * through the printable-text rule (zurudovoru_printable_text) and is
 * then written as UTF-8, its bytes taken as Latin-1. Returns null for a
 * null catalogue or when memory runs out. Release with
 * zurudovoru_json_free.
 */
ZURU_API char *zurudovoru_catalog_overview(const zurudovoru_catalog_t *cat);

#ifdef __cplusplus
}
#endif

#endif
