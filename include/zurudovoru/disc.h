/* SPDX-License-Identifier: MIT */
/*
 * Discs, their files and the library's log.
 *
 * A disc is opened from an image file, a drive, a directory tree holding
 * VIDEO_TS (or AUDIO_TS), or a caller-supplied stream of 2048-byte blocks.
 * Its files are opened by kind (domain) and title-set number and read as
 * whole blocks or as bytes.
 *
 * Ownership: every handle returned here belongs to the caller and is
 * released with its matching call (DVDClose, DVDCloseFile). Files and IFO
 * handles must be released before the disc they were opened on.
 *
 * Threads: the library starts no thread and takes no lock of its own except
 * around the default logger. Separate discs may be used on separate threads
 * at the same time, each with its own files and IFO handles. One disc, with
 * everything opened on it (files, IFO handles), is used by one thread at a
 * time: its UDF cache, its device position and its backup flags are not
 * guarded, so a program that shares a disc between threads serialises every
 * call on it. Safe from any thread at any time: the bit reader, navRead_PCI
 * and navRead_DSI on separate records, QuillonLog, the version calls and
 * zurudovoru_set_default_logger. The dumps write to standard output; calls
 * on separate threads are safe but their lines interleave. Loggers and
 * stream callbacks are called on the thread that made the call.
 */
#ifndef ZURUDOVORU_DISC_H
#define ZURUDOVORU_DISC_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The logical block: every block number and block count is in this unit. */
#define DVD_BLOCK_LEN 2048

/* ---- Logging --------------------------------------------------------- */

/*
 * The severity of a message: a plain integer, so that a logger can be handed
 * any value (values outside 0..3 go to standard output in the default sink).
 */
typedef int dvd_log_level_t;
enum {
  DVD_LOGGER_LEVEL_INFO = 0,  /* notes that change nothing for the caller */
  DVD_LOGGER_LEVEL_ERROR = 1, /* the operation fails */
  DVD_LOGGER_LEVEL_WARN = 2,  /* recoverable or data-quality problems */
  DVD_LOGGER_LEVEL_DEBUG = 3  /* for callers' own use; the library never logs it */
};

/*
 * A caller's logger. The library copies log_fn when a disc is opened, so the
 * record itself may be a temporary. The function receives the caller's
 * private pointer, the level, the raw printf-style format and the argument
 * list still to be formatted: no prefix and no newline are added.
 */
typedef struct {
  void (*log_fn)(void *priv, dvd_log_level_t level, const char *format, va_list args);
} dvd_log_cb;

/*
 * Logs one message. With a logger whose log_fn is set, the message goes to
 * it unformatted. Otherwise the default sink writes "zurudovoru: ", the
 * formatted message and a newline: errors (level 1) to standard error, every
 * other level to standard output.
 */
ZURU_API void QuillonLog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level,
                         const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/*
 * Sets the process-wide default logger: the sink for messages that concern
 * no disc (failed checks of navigation packets, the bit reader's and the
 * time printer's reports, QuillonLog with no logger) and for every message
 * of a disc opened without a logger (or with a record whose log_fn is
 * null). As with a disc's logger, log_fn is copied and the record may be a
 * temporary; priv is handed to it unchanged. A null cb, or a cb whose
 * log_fn is null, restores the built-in sink described at QuillonLog.
 *
 * It may be called at any time, from any thread: messages logged after it
 * returns go to the new sink. A message that another thread was delivering
 * while it ran may still reach the previous logger, so keep the previous
 * logger's private data alive until such threads have stopped logging.
 * The logger itself may be called from any thread that uses the library.
 */
ZURU_API void zurudovoru_set_default_logger(void *priv, const dvd_log_cb *cb);

/* ---- Streams --------------------------------------------------------- */

/*
 * Caller callbacks for a disc read from a stream (DVDOpenStream and
 * variants). Both callbacks receive the private pointer given to the open
 * call, which must not be null. The library neither copies nor changes this
 * record: it must stay valid until DVDClose.
 *
 *  seek: position the stream at byte offset pos (always a multiple of
 *        2048). Return 0 on success, any other value on failure.
 *  read: read up to size bytes at the current position into buf and advance
 *        past them. Return the number of bytes read (0 at the end of the
 *        stream; fewer than size is allowed and the library asks again for
 *        the rest) or a negative value on error.
 *
 * A block is only counted as read when all its 2048 bytes arrived.
 */
typedef struct {
  int (*seek)(void *priv, uint64_t pos);
  int (*read)(void *priv, void *buf, int size);
} dvd_stream_cb;

/* ---- Discs ----------------------------------------------------------- */

/* An opened disc: opaque, released with DVDClose. */
typedef struct dvd_disc_s dvd_disc_t;

/* Opens a disc by path: an image file, a drive or a directory tree. */
ZURU_API dvd_disc_t *DVDOpen(const char *path);
/* Opens a disc read from stream callbacks; priv must not be null. */
ZURU_API dvd_disc_t *DVDOpenStream(void *priv, dvd_stream_cb *stream);
/*
 * As DVDOpen, with messages routed to logger (may be null), those of a
 * failing open included: the host's text of a system error arrives as an
 * error message of its own (format "%s").
 */
ZURU_API dvd_disc_t *DVDOpen2(void *priv, const dvd_log_cb *logger, const char *path);
/* As DVDOpenStream, with messages routed to logger (may be null). */
ZURU_API dvd_disc_t *DVDOpenStream2(void *priv, const dvd_log_cb *logger, dvd_stream_cb *stream);
/* Opens a DVD-Audio disc (AUDIO_TS) by path. */
ZURU_API dvd_disc_t *DVDOpenAudio(void *priv, const dvd_log_cb *logger, const char *path);
/* Opens a DVD-Audio disc read from stream callbacks. */
ZURU_API dvd_disc_t *DVDOpenStreamAudio(void *priv, const dvd_log_cb *logger,
                                        dvd_stream_cb *stream);
/*
 * Opens a disc the way a user names it: an image, a drive or a directory
 * tree is read as DVD-Video when it holds the video manager's information
 * file (VIDEO_TS.IFO or .BUP), else as DVD-Audio when it holds the audio
 * manager's (AUDIO_TS.IFO or .BUP), else as DVD-Video when it holds any
 * title set information file. A path naming a regular file ending in .IFO
 * or .BUP (any case) opens the folder that holds it. Messages go to logger
 * (may be null) as those of DVDOpen2 do.
 *
 * Returns a zurudovoru_status_t (catalog.h): ZURUDOVORU_OK with the disc
 * in *out (released with DVDClose); ZURUDOVORU_NO_SUCH_PATH when the path,
 * or the folder of the file it names, cannot be examined, or when it is
 * there but the user may not read it (an image that cannot be opened, a
 * folder or its VIDEO_TS or AUDIO_TS folder that cannot be listed: errno
 * EACCES or EPERM), errno then saying why; ZURUDOVORU_NOT_A_DISC when it cannot be opened as a
 * disc; ZURUDOVORU_NOT_A_DVD when it opens but holds none of those files; ZURUDOVORU_NO_MEMORY;
 * ZURUDOVORU_INVALID_ARGUMENT for a null path or out. *out is null on every failure.
 */
ZURU_API int zurudovoru_open_path(void *priv, const dvd_log_cb *logger, const char *path,
                                  dvd_disc_t **out);
/* 1 when the disc was opened as DVD-Audio (AUDIO_TS), else 0. */
ZURU_API int zurudovoru_disc_is_audio(const dvd_disc_t *disc);
/* 1 when the disc is a directory tree read through the host's files, else 0
 * (an image, a drive or a stream, read block by block). */
ZURU_API int zurudovoru_disc_is_tree(const dvd_disc_t *disc);
/*
 * Tells the library how many bytes a disc opened from a stream holds, as an
 * image file's size tells it for a disc opened by path. Lengths that the
 * disc claims (file sizes, table lengths) beyond what the stream holds from
 * where they start are then refused before they size a buffer, as they are
 * for image files; without it they are bounded by fixed ceilings only.
 * Call it right after the open, before any file is opened. Returns 0, or -1
 * when the disc was not opened from a stream.
 */
ZURU_API int zurudovoru_set_stream_size(dvd_disc_t *disc, uint64_t size);
/* Releases a disc and everything it owns. A null disc is ignored. */
ZURU_API void DVDClose(dvd_disc_t *disc);
/*
 * Switches the disc's cache: level > 0 turns it on and returns 1, level 0
 * turns it off and returns 0, a negative level returns the current setting.
 *
 * With the cache on (the default) a disc keeps what it has read of the
 * disc's structures, so that each block is read from the medium once per
 * disc handle: the decoded UDF descriptors and directories, the blocks of the
 * information files (IFO, BUP) and of the UDF descriptors, read an
 * information file (or its rest) at a time, and for a directory tree the
 * folder listings and the host's information files. Video objects are never
 * kept. The blocks take at most 4 MiB per disc (once full, further blocks
 * are read without being kept), plus the decoded UDF entries and listings
 * (a few KiB on a DVD); all of it is released by DVDClose. Off, the caches
 * are kept but neither consulted nor filled. Results and messages are the
 * same either way; a disc kept open does not see changes made to the medium
 * after its blocks were read.
 */
ZURU_API int DVDUDFCacheLevel(dvd_disc_t *disc, int level);

/* ---- Files ----------------------------------------------------------- */

/* The kind of file, a plain integer (other values are refused). */
typedef int dvd_domain_t;
enum {
  DVD_DOMAIN_INFO = 0,        /* IFO: the manager's for title 0 */
  DVD_DOMAIN_INFO_BACKUP = 1, /* BUP: the backup of that IFO */
  DVD_DOMAIN_MENU_VOBS = 2,   /* menu video objects */
  DVD_DOMAIN_TITLE_VOBS = 3,  /* title video objects, all parts together */
  DVD_DOMAIN_SAMG_INFO = 4    /* DVD-Audio only: AUDIO_PP.IFO */
};

/* An opened file of a disc: opaque, released with DVDCloseFile. */
typedef struct dvd_file_s dvd_file_t;

/* Sizes of a file's parts, filled by DVDFileStat. */
typedef struct {
  int64_t total_size;    /* bytes of all parts together */
  int part_count;        /* parts found, 1 to 9 */
  int64_t part_sizes[9]; /* bytes of each part; the first part_count are set */
} dvd_file_stat_t;

/* Opens a file by title-set number and domain; null when it is not there. */
ZURU_API dvd_file_t *DVDOpenFile(dvd_disc_t *disc, int title, dvd_domain_t domain);
/* Closes a file. A null file is ignored. */
ZURU_API void DVDCloseFile(dvd_file_t *file);
/* Sizes of a file without opening it: 0, or -1 when it cannot be found. */
ZURU_API int DVDFileStat(dvd_disc_t *disc, int title, dvd_domain_t domain, dvd_file_stat_t *stat);

/*
 * Reads block_count whole blocks starting block_offset blocks into the file.
 * data must hold block_count * 2048 bytes. Returns the number of blocks
 * read, 0 when nothing could be read, a negative value on error.
 */
ZURU_API int32_t QuillonBlocks(dvd_file_t *file, int32_t block_offset, int32_t block_count,
                               unsigned char *data);
/* Sets the byte position; returns it, or -1 when it lies past the end. */
ZURU_API int32_t DVDFileSeek(dvd_file_t *file, int32_t offset);
/*
 * As DVDFileSeek, but on an image the file's size may be raised to reach the
 * offset (to force_size blocks when force_size >= 0). Offset 0 is refused.
 */
ZURU_API int32_t DVDFileSeekForce(dvd_file_t *file, int32_t offset, int32_t force_size);
/*
 * Reads count bytes at the byte position and advances it. Returns count on
 * success, -1 for a null buffer or a negative count, 0 or a negative value
 * when the read failed (the position is then unchanged).
 */
ZURU_API int64_t QuillonBytes(dvd_file_t *file, void *data, int64_t count);
/* The file's size in blocks, or -1 for a null file. */
ZURU_API int32_t DVDFileSize(dvd_file_t *file);

/* ---- Disc identity and volume names ----------------------------------- */

/*
 * The disc's 16-byte identifier: the MD5 digest of the manager's IFO and of
 * up to nine title-set IFOs. Returns 0 on success, -1 on failure.
 */
ZURU_API int DVDDiscID(dvd_disc_t *disc, unsigned char *discid);
/*
 * Volume identifier (zero-terminated, cut at the first blank) and volume set
 * identifier (128 bytes, not terminated) of the ISO 9660 primary volume
 * descriptor. Either buffer may be null. Image discs only.
 */
ZURU_API int DVDISOVolumeInfo(dvd_disc_t *disc, char *volid, unsigned int volid_size,
                              unsigned char *volsetid, unsigned int volsetid_size);
/* The same names from the UDF primary volume descriptor. Image discs only. */
ZURU_API int DVDUDFVolumeInfo(dvd_disc_t *disc, char *volid, unsigned int volid_size,
                              unsigned char *volsetid, unsigned int volsetid_size);

/* ---- File systems ---------------------------------------------------- */

/*
 * The file system the disc's files are found through: "udf" for an image
 * with a UDF file system (a DVD image bearing ISO 9660 as well included:
 * UDF is then the source), "iso9660" for an image with an ISO 9660 file
 * system and no UDF one (the files are then found through its directory
 * records, without case and version), "directory" for a disc opened on a
 * directory tree, null for an image with neither or a null disc. The
 * string is static. Decided at the first lookup, for the disc's life.
 */
ZURU_API const char *zurudovoru_file_system(dvd_disc_t *disc);
/*
 * UDFFindFile through whichever file system the image has: the absolute
 * first block of `path` ("/VIDEO_TS/VTS_01_1.VOB") and its size in bytes
 * in *size (may be null). 0 when it is not found, is empty, or the disc
 * is a directory tree.
 */
ZURU_API uint32_t zurudovoru_find_file(dvd_disc_t *disc, const char *path, uint32_t *size);

/* ---- Rescue maps ----------------------------------------------------- */

/*
 * A disc rescued with GNU ddrescue comes with its mapfile: which bytes of
 * the image were read ('+') and which were not (non-tried '?', failed '*',
 * '/' and '-'). Laid over the disc, the map makes every block it does not
 * hold as read count as one failed read, without asking the medium: reads
 * reaching such a block stop before it, as a drive failing there does, and
 * the title reader asks the medium for it only as often as its retries
 * allow (none with 0 retries). The disc keeps the blocks in a bounded
 * record, with those the title reader gave up on itself.
 *
 * A map is parsed from the mapfile's text (the caller reads the file;
 * statuses are those of catalog.h):
 * ZURUDOVORU_OK and *out (release it with zurudovoru_block_map_free), or
 * ZURUDOVORU_INVALID_ARGUMENT for a text that breaks the format, with the
 * 1-based line at fault in *line and a static phrase saying why in *reason
 * ("overlaps the line before"); either may be null. Lines that overlap or
 * leave gaps, bad statuses and numbers, lines of more than 1024 characters
 * and maps of more than 2^20 lines are refused. Block lines of the same
 * status in a row are joined.
 */
typedef struct zurudovoru_block_map_s zurudovoru_block_map_t;
ZURU_API int zurudovoru_block_map_parse(const char *text, size_t size, zurudovoru_block_map_t **out,
                                        int *line, const char **reason);
ZURU_API void zurudovoru_block_map_free(zurudovoru_block_map_t *map);
/* The map's blocks: byte position, size and status character. */
ZURU_API int zurudovoru_block_map_count(const zurudovoru_block_map_t *map);
ZURU_API int zurudovoru_block_map_entry(const zurudovoru_block_map_t *map, int i, uint64_t *pos,
                                        uint64_t *size, char *status);
/*
 * Lays `map` over an image disc (null: none), replacing any map laid
 * before and what the title reader recorded. The map is copied. A map with
 * a line past the end of the disc is refused with ZURUDOVORU_INVALID_ARGUMENT
 * and that line in *line (may be null); ZURUDOVORU_INVALID_ARGUMENT also for
 * a directory-tree disc; ZURUDOVORU_NO_MEMORY when the record cannot hold
 * the map (it then holds none).
 */
ZURU_API int zurudovoru_set_block_map(dvd_disc_t *disc, const zurudovoru_block_map_t *map,
                                      int *line);
/* How many of the image's blocks [first, first + count) the disc holds as
 * unreadable: not read by the map, or given up by a title reader. */
ZURU_API uint64_t zurudovoru_unreadable_blocks(dvd_disc_t *disc, uint64_t first, uint64_t count);
/* The unreadable blocks as ranges in block order: range i's first and last
 * block, and *tried 1 when the medium was asked for them and failed on this
 * disc handle (0: only the map says so). A status. */
ZURU_API int zurudovoru_unreadable_range_count(dvd_disc_t *disc);
ZURU_API int zurudovoru_unreadable_range(dvd_disc_t *disc, int i, uint64_t *first, uint64_t *last,
                                         int *tried);

#ifdef __cplusplus
}
#endif

#endif
