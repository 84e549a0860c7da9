/* SPDX-License-Identifier: MIT */
/*
 * Chapter files: a title's chapters as the text that muxers, players and
 * editors read, made from the catalogue (catalog.h).
 *
 * Formats (zurudovoru_chapters_format_t, by name):
 *
 *   "ogm"         CHAPTER01=00:00:00.000 and CHAPTER01NAME=Chapter 01 lines
 *   "matroska"    Matroska chapter XML: one edition (EditionEntry), one
 *                 ChapterAtom per chapter with ChapterUID, ChapterTimeStart
 *                 and ChapterTimeEnd as HH:MM:SS.nnnnnnnnn and a
 *                 ChapterDisplay (ChapterString, ChapterLanguage "und")
 *   "ffmetadata"  ;FFMETADATA1, then one [CHAPTER] section per chapter:
 *                 TIMEBASE=1/1000, START and END in milliseconds, title=
 *   "csv"         a header line "number,start_ms,end_ms,name", then one
 *                 line per chapter
 *   "json"        {"schema": "zurudovoru-chapters/1", "title": N,
 *                 "chapters": [{"number", "start_ms", "end_ms", "name"}]}
 *   "webvtt"      a WebVTT chapters track: WEBVTT, then one cue per chapter
 *                 (its number, HH:MM:SS.mmm --> HH:MM:SS.mmm, its name)
 *
 * Lines end with a line feed; the text is UTF-8 (plain ASCII for the
 * names the library gives).
 *
 * Times are the catalogue's exact ones. A chapter starts after the cells
 * the title plays before it (with the chosen angle; the cells of an angle
 * block may last differently for each angle) and ends where the next one
 * starts; the last ends with the title. Each boundary is a whole number of
 * frames at the title's rate, converted once, on its own: at 25 frames per
 * second a frame is 40 ms exactly; NTSC time codes count 30 frames a
 * second of a 30000/1001 clock, so frame n is at n * 1001 / 30 ms, written
 * rounded half up to the millisecond (round(n * 1001 / 30)) or to the
 * nanosecond (round(n * 100100000 / 3)). Rounding errors therefore never
 * add up along a title, and in every format the end of chapter k is the
 * start of chapter k + 1, digit for digit. A title without frame rate
 * (no time codes) has all its chapters at 0.
 *
 * Names are "Chapter 01", "Chapter 02", ..., with three digits when the
 * title has 100 chapters or more; the numbers of the ogm keys have the
 * same width. A chapter of no duration (a part that points at no cell, or
 * cells that last no time) is written like any other, except in webvtt,
 * whose cues must end after they start: there it is left out, and since
 * the cues are named by chapter number the gap shows.
 *
 * Text is escaped as each format requires: &, <, >, " and ' in XML; &, <
 * and > in WebVTT; =, ;, #, \ and line breaks with a backslash in
 * ffmetadata; RFC 4180 quotes in CSV around a name holding a comma, a quote
 * or a line break; JSON string escapes.
 *
 * The Matroska UIDs are derived from the disc identifier (when the disc has
 * one), the title number and the chapter number (0 for the edition): the
 * same disc gives the same file every time, and no two UIDs of a file are
 * equal or zero.
 *
 * Threads: the call only reads the catalogue, and follows its rule
 * (catalog.h).
 */
#ifndef ZURUDOVORU_CHAPTERS_H
#define ZURUDOVORU_CHAPTERS_H

#include <stddef.h>

#include "catalog.h"
#include "reader.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
  ZURUDOVORU_CHAPTERS_OGM = 1,
  ZURUDOVORU_CHAPTERS_MATROSKA = 2,
  ZURUDOVORU_CHAPTERS_FFMETADATA = 3,
  ZURUDOVORU_CHAPTERS_CSV = 4,
  ZURUDOVORU_CHAPTERS_JSON = 5,
  ZURUDOVORU_CHAPTERS_WEBVTT = 6
} zurudovoru_chapters_format_t;

/* The format of a name ("ogm", "matroska", "ffmetadata", "csv", "json",
 * "webvtt"; lower case, as listed), or 0 for any other name or null. */
ZURU_API int zurudovoru_chapters_format_from_name(const char *name);
/* The name of a format, or null for a value outside the enum. */
ZURU_API const char *zurudovoru_chapters_format_name(int format);

/* Receives the text: `size` bytes at `data` (not terminated). Returns 0
 * when it took them, anything else to report that it could not. */
typedef int (*zurudovoru_chapters_write_fn)(void *opaque, const char *data, size_t size);

/*
 * Writes the chapters of DVD-Video title `title` (1-based, as the
 * catalogue numbers it) as played with angle `angle` (1 to the title's
 * angles) in `format`. The text is made whole first, then handed to
 * `write` in one call (with size 0 for an ogm text of a title without
 * chapters); when anything fails before, `write` is not called.
 *
 * Returns ZURUDOVORU_OK; ZURUDOVORU_INVALID_ARGUMENT for a null catalogue
 * or writer, or a format outside the enum; ZURUDOVORU_NO_SUCH_TITLE;
 * ZURUDOVORU_NO_SUCH_ANGLE; ZURUDOVORU_NO_MEMORY; ZURUDOVORU_IO when
 * `write` returned nonzero.
 */
ZURU_API int zurudovoru_chapters_write(const zurudovoru_catalog_t *cat, int title, int angle,
                                       int format, zurudovoru_chapters_write_fn write,
                                       void *opaque);

#ifdef __cplusplus
}
#endif

#endif
