/* SPDX-License-Identifier: MIT */
/*
 * Audio out: the packets of one audio stream turned into what a sound
 * file holds.
 *
 * Feed the PES packets of one stream, in playback order (as a
 * demultiplexer hands them out), each with its PTS. Linear PCM comes out
 * as little-endian interleaved samples, as a WAVE file holds them: 16-bit
 * samples in 2 bytes, 20- and 24-bit ones in 3 (20-bit values shifted up
 * by 4, the low nibble zero). AC-3, DTS, MPEG audio and MLP come out as
 * their elementary stream's own bytes, from the first frame on.
 *
 * Linear PCM in both containers:
 *
 * - DVD-Video (title objects, sub-streams 0xA0-0xA7): 16, 20 or 24 bits,
 *   48 or 96 kHz, 1 to 8 channels, given out in stream order (the stream
 *   does not name their speakers; one channel is taken as centre, two as
 *   front left and right).
 * - DVD-Audio (audio objects, sub-stream 0xA0): 16 or 24 bits, 44.1 to
 *   192 kHz, 1 to 6 channels in one or two channel groups (the channel
 *   assignment), given out in the order of their WAVE speaker bits (front
 *   left, front right, centre, LFE, back left, back right, back centre;
 *   surround channels Ls and Rs as back left and right, a single surround
 *   as back centre). Two groups of the same width come out together; two
 *   of different widths come out as two outputs, one per group. 20-bit
 *   groups and groups of different rates are not decoded
 *   (ZURUDOVORU_AUDIO_UNSUPPORTED): no public description of their packing
 *   exists. Inside each block the second group's samples come first.
 *
 * A damaged packet (a header that does not parse: a header length or a
 * first access unit pointer past the packet, an invalid code) is replaced
 * by silence of the length of the samples lost, and decoding goes on at
 * the next packet's first access unit. A change of format (width, rate,
 * channels) stops the feed: the caller ends its file, and the next call
 * with the same packet starts the new format.
 *
 * Handles are opaque and read through accessors.
 */
#ifndef ZURUDOVORU_AUDIO_OUT_H
#define ZURUDOVORU_AUDIO_OUT_H

#include <stddef.h>
#include <stdint.h>

#include "catalog.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses of the audio calls beyond those of zurudovoru_status_t. */
enum {
  ZURUDOVORU_AUDIO_FORMAT_CHANGED = 32, /* the packet starts another format; nothing taken */
  ZURUDOVORU_AUDIO_UNSUPPORTED = 33     /* a linear PCM format that is not decoded */
};

/* Where the stream comes from: its numbering of sub-streams differs. */
enum {
  ZURUDOVORU_AUDIO_VOB = 0, /* DVD-Video title or menu objects */
  ZURUDOVORU_AUDIO_AOB = 1  /* DVD-Audio audio objects */
};

/* Codings. */
enum {
  ZURUDOVORU_AUDIO_UNKNOWN = 0,
  ZURUDOVORU_AUDIO_LPCM = 1,
  ZURUDOVORU_AUDIO_AC3 = 2,
  ZURUDOVORU_AUDIO_DTS = 3,
  ZURUDOVORU_AUDIO_MPEG = 4,
  ZURUDOVORU_AUDIO_MLP = 5
};

typedef struct zurudovoru_audio_out_s zurudovoru_audio_out_t;

/* The coding of a packet's stream: its PES stream id and, for private
 * stream 1 (0xBD), the sub-stream id (its payload's first byte). */
ZURU_API int zurudovoru_audio_out_coding_of(int container, int stream_id, int substream);
/* "LPCM", "AC-3", "DTS", "MPEG audio", "MLP", "unknown". */
ZURU_API const char *zurudovoru_audio_out_coding_name(int coding);

/* An extraction of one stream of `coding` (not ZURUDOVORU_AUDIO_UNKNOWN)
 * from `container`. On ZURUDOVORU_OK *out receives it; else *out is null.
 * Release with zurudovoru_audio_out_close. */
ZURU_API int zurudovoru_audio_out_open(int container, int coding, zurudovoru_audio_out_t **out);
ZURU_API void zurudovoru_audio_out_close(zurudovoru_audio_out_t *a);

/*
 * One packet: its payload (private stream 1: from the sub-stream id; of
 * at most 65535 bytes) and PTS (has_pts 0: none). Returns ZURUDOVORU_OK
 * (a damaged packet too: its silence comes out), ZURUDOVORU_AUDIO_FORMAT_CHANGED,
 * ZURUDOVORU_AUDIO_UNSUPPORTED, or ZURUDOVORU_INVALID_ARGUMENT. What it
 * produced stays readable through zurudovoru_audio_out_data until the next
 * call.
 */
ZURU_API int zurudovoru_audio_out_feed(zurudovoru_audio_out_t *a, const void *payload, size_t size,
                                       int has_pts, uint64_t pts);
/* The bytes the last feed produced for output `output` (0, or 1 for the
 * second group of a split DVD-Audio stream); null and 0 when none. */
ZURU_API const void *zurudovoru_audio_out_data(const zurudovoru_audio_out_t *a, int output,
                                               size_t *bytes);
/* What the last failed or damaged packet had wrong, as a sentence
 * fragment ("the first access unit pointer lies past the packet"). */
ZURU_API const char *zurudovoru_audio_out_problem(const zurudovoru_audio_out_t *a);

/* ---- The linear PCM format (0 until the first good packet) ------------- */

/* 1, or 2 when two DVD-Audio groups of different widths come out apart. */
ZURU_API int zurudovoru_audio_out_outputs(const zurudovoru_audio_out_t *a);
ZURU_API int zurudovoru_audio_out_channels(const zurudovoru_audio_out_t *a, int output);
/* Valid bits (16, 20, 24) and the bits of their container (16 or 24). */
ZURU_API int zurudovoru_audio_out_bits(const zurudovoru_audio_out_t *a, int output);
ZURU_API int zurudovoru_audio_out_container_bits(const zurudovoru_audio_out_t *a, int output);
ZURU_API uint32_t zurudovoru_audio_out_rate(const zurudovoru_audio_out_t *a, int output);
/* The WAVE channel mask of the output's channels in their order (0 when
 * their speakers are not known). */
ZURU_API uint32_t zurudovoru_audio_out_channel_mask(const zurudovoru_audio_out_t *a, int output);

/* ---- Counts ------------------------------------------------------------- */

/* Sample periods (linear PCM) or bytes (the others) produced, silence
 * included. */
ZURU_API uint64_t zurudovoru_audio_out_produced(const zurudovoru_audio_out_t *a);
ZURU_API uint64_t zurudovoru_audio_out_damaged_packets(const zurudovoru_audio_out_t *a);
ZURU_API uint64_t zurudovoru_audio_out_silent_periods(const zurudovoru_audio_out_t *a);
/* The PTS (90 kHz) of the first period or byte produced: 1 and *pts set,
 * or 0 while not known. */
ZURU_API int zurudovoru_audio_out_first_pts(const zurudovoru_audio_out_t *a, uint64_t *pts);

#ifdef __cplusplus
}
#endif

#endif
