/* SPDX-License-Identifier: MIT */
/*
 * The stream demultiplexer: the PES packets of a title, or of a DVD-Audio
 * track, in the order a player plays them, each with its time on the
 * title's timeline.
 *
 * Open a demuxer on a title of a catalogue (catalog.h) with an angle and a
 * range of chapters, choose the streams (zurudovoru_demux_select; none
 * chosen: every packet, navigation and padding packets included), then
 * call zurudovoru_demux_next until it returns 0 and read each packet
 * through the accessors. The blocks come from the title reader (reader.h):
 * the same cells in the same order, the same angle choice, the same
 * handling of unreadable blocks.
 *
 * A packet's time on the title's timeline, in 90 kHz ticks: on DVD-Video
 * the start of its cell in the title (the playing times of the cells
 * played before it, so a repeated or reordered cell keeps its place),
 * plus its VOBU's elapsed time in the cell, plus its PTS less the VOBU's
 * start time (vobu_s_ptm of the navigation pack); timestamp jumps between
 * cells and VOBs leave it whole. On DVD-Audio, whose objects carry no
 * navigation packs, the track's start plus the PTS less the first PTS of
 * the track. A packet without PTS, or met before its cell's first
 * navigation pack, has no time.
 *
 * Nothing is allocated per packet; a packet's payload is valid until the
 * next call of zurudovoru_demux_next or zurudovoru_demux_close. Handles are
 * opaque and read through accessors. A demuxer uses its disc: close it
 * before the disc. The catalogue may be closed as soon as the open
 * returned.
 */
#ifndef ZURUDOVORU_DEMUX_H
#define ZURUDOVORU_DEMUX_H

#include <stddef.h>
#include <stdint.h>

#include "catalog.h"
#include "disc.h"
#include "reader.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zurudovoru_demux_options_s zurudovoru_demux_options_t;
typedef struct zurudovoru_demux_s zurudovoru_demux_t;

/* ---- Options ----------------------------------------------------------- */

/* Angle 1, every chapter, no skipping, no retries. Null when memory runs
 * out. Release with zurudovoru_demux_options_free. */
ZURU_API zurudovoru_demux_options_t *zurudovoru_demux_options_new(void);
ZURU_API void zurudovoru_demux_options_free(zurudovoru_demux_options_t *o);
/* As the title reader's options: each returns a status,
 * ZURUDOVORU_INVALID_ARGUMENT for a null handle or a value out of range
 * (the option is then unchanged). */
ZURU_API int zurudovoru_demux_options_set_angle(zurudovoru_demux_options_t *o, int angle);
/* Chapters first to last, 1-based and inclusive; 0 and 0 for all. */
ZURU_API int zurudovoru_demux_options_set_chapters(zurudovoru_demux_options_t *o, int first,
                                                   int last);
ZURU_API int zurudovoru_demux_options_set_skip_errors(zurudovoru_demux_options_t *o, int skip);
/* 0 to ZURUDOVORU_READER_MAX_RETRIES further attempts per unreadable block. */
ZURU_API int zurudovoru_demux_options_set_retries(zurudovoru_demux_options_t *o, int retries);

/* ---- Opening ----------------------------------------------------------- */

/*
 * A demuxer on DVD-Video title `title` (1-based) of `disc`, whose
 * catalogue is `cat`; on audio track `track` (1-based) of the audio title
 * at position `audio_title` (1-based) of a disc opened as DVD-Audio.
 * Options may be null (the defaults). On ZURUDOVORU_OK *out receives the
 * demuxer; on any other status (those of zurudovoru_reader_open_title and
 * zurudovoru_reader_open_track) *out is null.
 */
ZURU_API int zurudovoru_demux_open_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                         int title, const zurudovoru_demux_options_t *o,
                                         zurudovoru_demux_t **out);
ZURU_API int zurudovoru_demux_open_track(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                         int audio_title, int track,
                                         const zurudovoru_demux_options_t *o,
                                         zurudovoru_demux_t **out);
ZURU_API void zurudovoru_demux_close(zurudovoru_demux_t *d);

/* ---- Streams ----------------------------------------------------------- */

/*
 * Adds stream `stream_id` (0xBC to 0xFF: 0xBD private stream 1, 0xC0 to
 * 0xDF MPEG audio, 0xE0 to 0xEF video, ...) to those handed out; of
 * private streams 1 and 2 only sub-stream `substream` (0 to 255; 0x20 to
 * 0x3F sub-pictures, 0x80 AC-3, 0xA0 LPCM, ...), or every sub-stream (-1).
 * Up to 64 choices. A status: ZURUDOVORU_INVALID_ARGUMENT for a null
 * demuxer, a value out of range or a 65th choice.
 */
ZURU_API int zurudovoru_demux_select(zurudovoru_demux_t *d, int stream_id, int substream);
/* Forgets the choices: every packet is handed out again. A status. */
ZURU_API int zurudovoru_demux_select_all(zurudovoru_demux_t *d);

/* ---- Packets ----------------------------------------------------------- */

/*
 * Moves to the next packet of the chosen streams. Returns 1, 0 at the end,
 * or minus a status: ZURUDOVORU_IO for an unreadable block (skipping off),
 * ZURUDOVORU_NO_MEMORY, ZURUDOVORU_INVALID_ARGUMENT. After an error every
 * later call returns it again.
 */
ZURU_API int zurudovoru_demux_next(zurudovoru_demux_t *d);

/* The packet the last zurudovoru_demux_next returning 1 moved to (before
 * any, and for a null demuxer, all zero and null). */
ZURU_API int zurudovoru_demux_stream_id(const zurudovoru_demux_t *d);
/* Private streams 1 and 2: the first payload byte; 0 for other streams. */
ZURU_API int zurudovoru_demux_substream(const zurudovoru_demux_t *d);
/* PES_scrambling_control, 0 to 3 (0: not scrambled). */
ZURU_API int zurudovoru_demux_scrambling(const zurudovoru_demux_t *d);
/* The bytes after the PES header (of private streams from the sub-stream
 * byte on); *size, when not null, receives their number. */
ZURU_API const uint8_t *zurudovoru_demux_payload(const zurudovoru_demux_t *d, size_t *size);
/* 1 and the value (33 bits, 90 kHz, as in the packet) when the packet
 * carries it, else 0. The output may be null. */
ZURU_API int zurudovoru_demux_pts(const zurudovoru_demux_t *d, uint64_t *pts);
ZURU_API int zurudovoru_demux_dts(const zurudovoru_demux_t *d, uint64_t *dts);
/* 1 and the PTS on the title's timeline in 90 kHz ticks when it is known,
 * else 0. The output may be null. */
ZURU_API int zurudovoru_demux_time(const zurudovoru_demux_t *d, int64_t *ticks);
/* The cell the packet was played in, as an index into the title's cells
 * (zurudovoru_title_cell); -1 for audio tracks or when unknown. */
ZURU_API int zurudovoru_demux_cell(const zurudovoru_demux_t *d);
/* Where the packet's block lies: title set and block of its objects. A
 * status; the outputs may be null. */
ZURU_API int zurudovoru_demux_block(const zurudovoru_demux_t *d, int *title_set, uint32_t *block);

/* ---- The reader's account ---------------------------------------------- */

/* As zurudovoru_reader_error_block, _error_title_set, _skipped_count,
 * _skipped_range and _skipped_blocks, for the demuxer's reader. */
ZURU_API int64_t zurudovoru_demux_error_block(const zurudovoru_demux_t *d);
ZURU_API int zurudovoru_demux_error_title_set(const zurudovoru_demux_t *d);
ZURU_API int zurudovoru_demux_skipped_count(const zurudovoru_demux_t *d);
ZURU_API int zurudovoru_demux_skipped_range(const zurudovoru_demux_t *d, int i, int *title_set,
                                            uint32_t *first, uint32_t *last);
ZURU_API uint64_t zurudovoru_demux_skipped_blocks(const zurudovoru_demux_t *d);

#ifdef __cplusplus
}
#endif

#endif
