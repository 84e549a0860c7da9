/* SPDX-License-Identifier: MIT */
/*
 * Sub-picture streams: the subtitle pictures of a title, unit by unit.
 *
 * A title's sub-picture streams (0x20 + n, n = 0 to 31, in private stream
 * 1) carry sub-picture units: one picture each, run-length coded, with
 * display control sequences that start its display (or force it, shown
 * even with subtitles off), stop it, and set its colours, contrasts and
 * area. zurudovoru_spu_next hands out each unit of the chosen streams in
 * playback order, whole (reassembled from the packets it travels in),
 * with its time on the title's timeline and its control sequences read.
 *
 * Times: a unit's time is its first packet's PTS placed on the title's
 * timeline as the stream demultiplexer places it (demux.h): its cell's
 * start in the title, plus its VOBU's elapsed time in the cell, plus the
 * PTS less the VOBU's start time; a cell may start at any PTS, be played
 * twice or out of disc order. All times are ticks of the 90 kHz clock.
 *
 * Damage: a unit whose control sequences are unreadable (a size past its
 * packets, a sequence table out of range, a chain that loops) is handed
 * out with zurudovoru_spu_unit_damage nonzero and its text; so is a unit
 * cut short on the disc (the next unit of its stream started before it
 * was complete, or the title ended), whose data are then absent. Nothing
 * outside a unit's bytes is ever read.
 *
 * The other packets of the title are split only as far as their pack and
 * PES headers (by the stream demultiplexer). Memory stays the same whatever the title's length: a
 * read buffer and one 64 KiB buffer per stream that carries units.
 *
 * Handles are opaque. A demultiplexer uses its disc: close it before the
 * disc. The catalogue may be closed once the open has returned. A unit
 * handle belongs to the demultiplexer and stays valid until the next
 * zurudovoru_spu_next or zurudovoru_spu_close.
 */
#ifndef ZURUDOVORU_SUBPICTURE_H
#define ZURUDOVORU_SUBPICTURE_H

#include <stddef.h>
#include <stdint.h>

#include "catalog.h"
#include "disc.h"
#include "reader.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zurudovoru_spu_options_s zurudovoru_spu_options_t;
typedef struct zurudovoru_spu_s zurudovoru_spu_t;
typedef struct zurudovoru_spu_unit_s zurudovoru_spu_unit_t;

/* ---- Options ----------------------------------------------------------- */

/* Angle 1, every stream, no skipping. Null when memory runs out. */
ZURU_API zurudovoru_spu_options_t *zurudovoru_spu_options_new(void);
ZURU_API void zurudovoru_spu_options_free(zurudovoru_spu_options_t *o);
/* Each returns a status; ZURUDOVORU_INVALID_ARGUMENT leaves the option
 * unchanged. */
ZURU_API int zurudovoru_spu_options_set_angle(zurudovoru_spu_options_t *o, int angle);
/* The streams to hand out: bit n for stream 0x20 + n; 0 for every one. */
ZURU_API int zurudovoru_spu_options_set_streams(zurudovoru_spu_options_t *o, uint32_t mask);
/* Carry on past unreadable blocks (as the title reader does, reader.h). */
ZURU_API int zurudovoru_spu_options_set_skip_errors(zurudovoru_spu_options_t *o, int skip);

/* ---- The demultiplexer ------------------------------------------------- */

/* On ZURUDOVORU_OK *out receives the demultiplexer of title `title`
 * (1-based, as the catalogue numbers it); else *out is null and the
 * status is the title reader's (ZURUDOVORU_NO_SUCH_TITLE, ...). */
ZURU_API int zurudovoru_spu_open(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, int title,
                                 const zurudovoru_spu_options_t *o, zurudovoru_spu_t **out);
ZURU_API void zurudovoru_spu_close(zurudovoru_spu_t *d);

/* The next unit: 1 with *unit set, 0 at the title's end, or minus a status
 * (ZURUDOVORU_IO for an unreadable block without skipping,
 * ZURUDOVORU_NO_MEMORY, ZURUDOVORU_INVALID_ARGUMENT); after an error every
 * later call returns it again. */
ZURU_API int zurudovoru_spu_next(zurudovoru_spu_t *d, const zurudovoru_spu_unit_t **unit);

/* Blocks read so far, and the blocks the title spans (for progress). */
ZURU_API uint64_t zurudovoru_spu_blocks_read(const zurudovoru_spu_t *d);
ZURU_API uint64_t zurudovoru_spu_estimated_blocks(const zurudovoru_spu_t *d);
/* Fragments that continued no unit (dropped), and the ranges the reader
 * left out with skipping on. */
ZURU_API uint64_t zurudovoru_spu_orphan_fragments(const zurudovoru_spu_t *d);
ZURU_API uint64_t zurudovoru_spu_skipped_blocks(const zurudovoru_spu_t *d);

/* ---- Units --------------------------------------------------------------- */

/* The stream number n (the sub-stream is 0x20 + n). */
ZURU_API int zurudovoru_spu_unit_stream(const zurudovoru_spu_unit_t *u);
/* Its time on the title's timeline (ticks of 90 kHz; 0 when unknown), and
 * its PTS as the disc gives it. zurudovoru_spu_unit_has_time is 0 when the
 * timeline cannot place the unit (its first packet has no PTS, or lies
 * before its cell's first navigation pack). */
ZURU_API int64_t zurudovoru_spu_unit_time(const zurudovoru_spu_unit_t *u);
ZURU_API int zurudovoru_spu_unit_has_time(const zurudovoru_spu_unit_t *u);
ZURU_API uint64_t zurudovoru_spu_unit_pts(const zurudovoru_spu_unit_t *u);
/* The unit's bytes (null and 0 for a unit cut short). */
ZURU_API const uint8_t *zurudovoru_spu_unit_data(const zurudovoru_spu_unit_t *u);
ZURU_API size_t zurudovoru_spu_unit_size(const zurudovoru_spu_unit_t *u);

typedef enum {
  ZURUDOVORU_SPU_SOUND = 0,
  ZURUDOVORU_SPU_CUT_SHORT = 1,         /* its stream's next unit began first, or the title ended */
  ZURUDOVORU_SPU_TRUNCATED = 2,         /* fewer bytes than its size field says */
  ZURUDOVORU_SPU_BAD_SIZE = 3,          /* a size field smaller than its header */
  ZURUDOVORU_SPU_CONTROL_OFFSET = 4,    /* the control sequence table lies outside it */
  ZURUDOVORU_SPU_SEQUENCE_PAST_END = 5, /* a control sequence runs past its end */
  ZURUDOVORU_SPU_LOOP = 6,              /* its control sequences loop */
  ZURUDOVORU_SPU_TOO_MANY_SEQUENCES = 7 /* more than 64 control sequences */
} zurudovoru_spu_damage_t;

/* 0 for a sound unit, else a zurudovoru_spu_damage_t; the text is a
 * sentence fragment such as "its control sequences loop" (never null). */
ZURU_API int zurudovoru_spu_unit_damage(const zurudovoru_spu_unit_t *u);
ZURU_API const char *zurudovoru_spu_unit_damage_text(const zurudovoru_spu_unit_t *u);

/* 1 when the unit is larger than 53,220 bytes, the sub-picture decoder
 * buffer of a player: it is read all the same (its size field allows up to
 * 65,535), but a player may fail to show it. */
#define ZURUDOVORU_SPU_DECODER_BUFFER 53220
ZURU_API int zurudovoru_spu_unit_oversized(const zurudovoru_spu_unit_t *u);

/* 1 when a control sequence starts the display as forced. */
ZURU_API int zurudovoru_spu_unit_forced(const zurudovoru_spu_unit_t *u);
/* Delays of the display's start and stop after the unit's time, in 90 kHz
 * ticks; -1 when the unit has none (a unit without a stop is shown until
 * its stream's next unit). */
ZURU_API int64_t zurudovoru_spu_unit_start_delay(const zurudovoru_spu_unit_t *u);
ZURU_API int64_t zurudovoru_spu_unit_stop_delay(const zurudovoru_spu_unit_t *u);

/* Commands of a control sequence, as bits. */
typedef enum {
  ZURUDOVORU_SPU_FORCED_START = 1 << 0,  /* 0x00 */
  ZURUDOVORU_SPU_START = 1 << 1,         /* 0x01 */
  ZURUDOVORU_SPU_STOP = 1 << 2,          /* 0x02 */
  ZURUDOVORU_SPU_SET_COLOUR = 1 << 3,    /* 0x03 */
  ZURUDOVORU_SPU_SET_CONTRAST = 1 << 4,  /* 0x04 */
  ZURUDOVORU_SPU_SET_AREA = 1 << 5,      /* 0x05 */
  ZURUDOVORU_SPU_SET_PIXELS = 1 << 6,    /* 0x06 */
  ZURUDOVORU_SPU_CHANGE_COLOUR = 1 << 7, /* 0x07, skipped by its size */
  ZURUDOVORU_SPU_UNKNOWN = 1 << 8        /* a command of no known meaning ended the sequence */
} zurudovoru_spu_command_t;

/* The control sequences read: their number, and of sequence i its delay
 * (in 90 kHz ticks) and its commands (zurudovoru_spu_command_t bits); -1
 * for i out of range. */
ZURU_API int zurudovoru_spu_unit_sequence_count(const zurudovoru_spu_unit_t *u);
ZURU_API int64_t zurudovoru_spu_unit_sequence_delay(const zurudovoru_spu_unit_t *u, int i);
ZURU_API int zurudovoru_spu_unit_sequence_commands(const zurudovoru_spu_unit_t *u, int i);

/* The display area (inclusive coordinates); 0 when the unit sets none.
 * Any output may be null. */
ZURU_API int zurudovoru_spu_unit_area(const zurudovoru_spu_unit_t *u, int *x1, int *y1, int *x2,
                                      int *y2);
/* The colour-table entries (0-15) and contrasts (0 transparent to 15
 * opaque) of pixel values 0 to 3, each array of 4; 0 when the unit sets
 * neither (the arrays are then zeroed). Either may be null. */
ZURU_API int zurudovoru_spu_unit_colours(const zurudovoru_spu_unit_t *u, uint8_t colour[4],
                                         uint8_t contrast[4]);

typedef enum {
  ZURUDOVORU_SPU_PIXELS_OK = 0,
  ZURUDOVORU_SPU_NO_AREA = 1,    /* no display area, or an inverted one */
  ZURUDOVORU_SPU_NO_PIXELS = 2,  /* no pixel data offsets */
  ZURUDOVORU_SPU_BAD_OFFSET = 3, /* a field's offset lies outside the unit */
  ZURUDOVORU_SPU_OVERRUN = 4,    /* a run passed a line's end (clamped there) */
  ZURUDOVORU_SPU_SHORT_DATA = 5, /* a field ended before its last line (the rest is 0) */
  ZURUDOVORU_SPU_BUFFER_TOO_SMALL = 6
} zurudovoru_spu_pixels_t;

/* Decodes the picture into `pixels`: width × height bytes (the area's),
 * row by row, each the 2-bit pixel value 0-3. Returns a
 * zurudovoru_spu_pixels_t; with OVERRUN and SHORT_DATA the picture is
 * complete all the same. */
ZURU_API int zurudovoru_spu_unit_decode(const zurudovoru_spu_unit_t *u, uint8_t *pixels,
                                        size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
