/* SPDX-License-Identifier: MIT */
/*
 * The title reader: the blocks of a title, or of a DVD-Audio track, in the
 * order a player plays them.
 *
 * Open a reader on a title of a catalogue (catalog.h) with an angle and a
 * range of chapters, then call zurudovoru_reader_read until it returns 0.
 * A title plays its program chains' cells in chain order, which need not
 * be disc order, across every chain its chapters name. Of an angle block
 * only the chosen angle's cell is read; in an interleaved block, where the
 * angles' cells are cut into interleaved units standing one after the
 * other, only the units of that angle are read, found through the
 * navigation pack of each VOBU as a player finds them. The output is the
 * angle's VOBUs and nothing else.
 *
 * A block that cannot be read stops the reader: the read returns the
 * blocks before it, then minus ZURUDOVORU_IO, and
 * zurudovoru_reader_error_block names it. With skipping on, the block is
 * tried again as many times as the retries allow, then the reader carries
 * on at the next VOBU it can read (from the title set's VOBU map, else the
 * next navigation pack; on DVD-Audio at the next block) and records the
 * range it left out.
 *
 * An unreadable block costs the drive 1 + retries requests in all, counting
 * the longer read that met it: a read of a run that fails is one attempt
 * at each of its blocks that then fails alone. Once given up, the block is
 * recorded on the disc handle, and every later reader of that disc that
 * meets it (a cell played twice, a title sharing it) fails or skips it at
 * once, without asking the drive again. A block that a rescue map
 * (zurudovoru_set_block_map) does not hold as read counts as one failed
 * attempt already: the retries alone ask the drive for it.
 *
 * Reads go straight into the caller's buffer, many blocks per call where
 * the order allows; nothing is allocated per block. Block numbers count
 * 2048-byte blocks from the start of a title set's objects (VTS_nn_1.VOB,
 * or ATS_nn_1.AOB, and the parts after it).
 *
 * Handles are opaque and read through accessors. A reader uses its disc:
 * close the reader before the disc. The catalogue may be closed as soon as
 * the open returned.
 */
#ifndef ZURUDOVORU_READER_H
#define ZURUDOVORU_READER_H

#include <stdint.h>

#include "catalog.h"
#include "disc.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses of the reader beyond those of zurudovoru_status_t. */
enum {
  ZURUDOVORU_NO_SUCH_TITLE = 16,   /* the catalogue has no such title or audio title */
  ZURUDOVORU_NO_SUCH_ANGLE = 17,   /* the title has fewer angles */
  ZURUDOVORU_NO_SUCH_CHAPTER = 18, /* the title has fewer chapters, or first > last */
  ZURUDOVORU_NO_SUCH_TRACK = 19,   /* the audio title has fewer tracks */
  /* The title exists but cannot be read: */
  ZURUDOVORU_TITLE_SET_MISSING = 20, /* its title set's information files are not on the disc */
  ZURUDOVORU_TITLE_SET_DAMAGED = 21, /* its title set's IFO and BUP are both damaged */
  ZURUDOVORU_NO_CELL = 22,           /* its chapters (those asked for) name no cell */
  ZURUDOVORU_CELLS_DAMAGED = 23      /* its cells (or the track's) place no block to read */
};

/* Largest number of further attempts at an unreadable block. */
#define ZURUDOVORU_READER_MAX_RETRIES 16

typedef struct zurudovoru_reader_options_s zurudovoru_reader_options_t;
typedef struct zurudovoru_reader_s zurudovoru_reader_t;

/* ---- Options ----------------------------------------------------------- */

/* Angle 1, every chapter, no skipping, no retries. Null when memory runs
 * out. Release with zurudovoru_reader_options_free. */
ZURU_API zurudovoru_reader_options_t *zurudovoru_reader_options_new(void);
ZURU_API void zurudovoru_reader_options_free(zurudovoru_reader_options_t *o);
/* Each returns a status: ZURUDOVORU_INVALID_ARGUMENT for a null handle or
 * a value out of range (the option is then unchanged). */
ZURU_API int zurudovoru_reader_options_set_angle(zurudovoru_reader_options_t *o, int angle);
/* Chapters first to last, 1-based and inclusive; 0 and 0 for all. */
ZURU_API int zurudovoru_reader_options_set_chapters(zurudovoru_reader_options_t *o, int first,
                                                    int last);
ZURU_API int zurudovoru_reader_options_set_skip_errors(zurudovoru_reader_options_t *o, int skip);
/* 0 to ZURUDOVORU_READER_MAX_RETRIES further attempts per unreadable block. */
ZURU_API int zurudovoru_reader_options_set_retries(zurudovoru_reader_options_t *o, int retries);
/*
 * Navigation packs only (`on` nonzero; off by default). The reader then
 * hands out the first block of each VOBU, its navigation pack, in the
 * order and with the angle choice of a full read, and reads nothing else:
 * the pack's DSI gives the VOBU's last block (relative to the pack, and
 * never past the cell's last sector or, in an interleaved block, the
 * unit's), and the next VOBU's pack is read straight after it.
 *
 * An unreadable pack is handled as in a full read: the reader stops, or
 * with skipping goes on at the next VOBU (from the VOBU map, else the next
 * navigation pack it finds) and records the range left out. A block that
 * is not a navigation pack where a VOBU should start is handed out as it
 * stands (the caller sees it is none); the reader goes on at the next
 * VOBU of the VOBU map, else at the next block. So does it after a pack
 * that gives no end (0). No block is read twice (retries apart).
 *
 * zurudovoru_reader_blocks_read then counts the packs handed out, while
 * zurudovoru_reader_estimated_blocks still counts the blocks the title
 * spans. An audio track has no navigation packs: its reader hands out
 * nothing. Read one block per call, and zurudovoru_reader_last_run tells
 * where each pack lies.
 */
ZURU_API int zurudovoru_reader_options_set_nav_packs(zurudovoru_reader_options_t *o, int on);
/*
 * One run per read (`on` nonzero; off by default): a read stops where the
 * next block would not follow the last one it hands out on the disc, so
 * that zurudovoru_reader_last_run places every block of every read (for a
 * rescue map of what was read). It may then return fewer blocks than fit.
 */
ZURU_API int zurudovoru_reader_options_set_one_run(zurudovoru_reader_options_t *o, int on);

/* ---- Scrambled titles -------------------------------------------------- */

/*
 * Whether title `t` (of a catalogue of `disc`) is scrambled: 1 when a PES
 * packet of its sampled packs carries non-zero scrambling-control bits, 0
 * when none does, -1 when no pack could be read (the objects are missing,
 * unreadable, or hold no packs). The sample is the first VOBU of each of
 * the title's first 8 cells: its navigation pack and the 8 blocks after
 * it, at most 72 blocks in 8 requests. This library does not descramble: a caller that
 * can may hand descrambled blocks to the library through the stream
 * interface (DVDOpenStream2).
 */
ZURU_API int zurudovoru_title_scrambled(dvd_disc_t *disc, const zurudovoru_title_t *t);

/* ---- Opening ----------------------------------------------------------- */

/*
 * A reader on DVD-Video title `title` (1-based, as the catalogue numbers
 * it) of `disc`, whose catalogue is `cat`. Options may be null (the
 * defaults). On ZURUDOVORU_OK *out receives the reader; on any other
 * status *out is null. A title the catalogue lists but that cannot be
 * read fails here, never as an empty read: ZURUDOVORU_TITLE_SET_MISSING or
 * ZURUDOVORU_TITLE_SET_DAMAGED when its title set's information file could
 * not be read, ZURUDOVORU_NO_CELL when the chapters asked for (every
 * chapter by default) enter no cell of the title set's program chains,
 * ZURUDOVORU_CELLS_DAMAGED when every cell they name ends before it starts.
 * zurudovoru_strerror says each in words.
 */
ZURU_API int zurudovoru_reader_open_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                          int title, const zurudovoru_reader_options_t *o,
                                          zurudovoru_reader_t **out);
/*
 * A reader on track `track` (1-based) of the audio title at position
 * `audio_title` (1-based) of the catalogue's audio titles. The disc must
 * have been opened as DVD-Audio (DVDOpenAudio). Angles and chapters are
 * ignored. ZURUDOVORU_CELLS_DAMAGED when the tables do not say where the
 * track lies.
 */
ZURU_API int zurudovoru_reader_open_track(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                          int audio_title, int track,
                                          const zurudovoru_reader_options_t *o,
                                          zurudovoru_reader_t **out);
/*
 * A reader on every track of the audio title at position `audio_title`
 * (1-based) of the catalogue's audio titles, one after another, as
 * zurudovoru_reader_open_track reads each. A track whose place the disc
 * does not give is left out.
 */
ZURU_API int zurudovoru_reader_open_audio_title(dvd_disc_t *disc, const zurudovoru_catalog_t *cat,
                                                int audio_title,
                                                const zurudovoru_reader_options_t *o,
                                                zurudovoru_reader_t **out);
ZURU_API void zurudovoru_reader_close(zurudovoru_reader_t *r);

/* ---- Reading ----------------------------------------------------------- */

/*
 * Reads up to max_blocks blocks into buffer (max_blocks * 2048 bytes).
 * Returns the number read, 0 at the end, or minus a status: ZURUDOVORU_IO
 * for an unreadable block (skipping off), ZURUDOVORU_NO_MEMORY,
 * ZURUDOVORU_INVALID_ARGUMENT. After an error every later call returns it
 * again.
 */
ZURU_API int32_t zurudovoru_reader_read(zurudovoru_reader_t *r, void *buffer, int32_t max_blocks);

/* Blocks handed out so far. */
ZURU_API uint64_t zurudovoru_reader_blocks_read(const zurudovoru_reader_t *r);
/* Blocks the reader expects to hand out: exact outside interleaved blocks,
 * an estimate inside them (the cell's share of the block). For progress. */
ZURU_API uint64_t zurudovoru_reader_estimated_blocks(const zurudovoru_reader_t *r);
/* The unreadable block that stopped the reader and its title set; -1 and
 * 0 while none did. */
ZURU_API int64_t zurudovoru_reader_error_block(const zurudovoru_reader_t *r);
ZURU_API int zurudovoru_reader_error_title_set(const zurudovoru_reader_t *r);

/*
 * Where the blocks last handed out lie. Of the blocks that the last read
 * handing out any returned, the last `*count` are the longest stretch at
 * its end that stands one after the other on the disc: blocks `*first` to
 * `*first + *count - 1` of title set `*title_set`'s objects. A read of one
 * block, or a read in nav-packs mode of one pack, is thus placed exactly;
 * so is a longer read in one run (count equal to what the read returned).
 * Before any block was handed out all three are 0. Any output may be
 * null. Returns ZURUDOVORU_OK, or ZURUDOVORU_INVALID_ARGUMENT for a null
 * reader (the outputs are then 0).
 */
ZURU_API int zurudovoru_reader_last_run(const zurudovoru_reader_t *r, int *title_set,
                                        uint32_t *first, uint32_t *count);

/* Ranges left out because they could not be read (skipping on), in the
 * order met; adjacent ones are merged. */
ZURU_API int zurudovoru_reader_skipped_count(const zurudovoru_reader_t *r);
/* Range i: its title set and first and last block. A status. */
ZURU_API int zurudovoru_reader_skipped_range(const zurudovoru_reader_t *r, int i, int *title_set,
                                             uint32_t *first, uint32_t *last);
ZURU_API uint64_t zurudovoru_reader_skipped_blocks(const zurudovoru_reader_t *r);

#ifdef __cplusplus
}
#endif

#endif
