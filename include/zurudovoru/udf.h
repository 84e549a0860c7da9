/* SPDX-License-Identifier: MIT */
/*
 * The UDF file system of a disc image: file lookup and volume names.
 */
#ifndef ZURUDOVORU_UDF_H
#define ZURUDOVORU_UDF_H

#include <stddef.h>
#include <stdint.h>

#include "disc.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Finds a file by its absolute path ('/' separators, e.g.
 * "/VIDEO_TS/VTS_01_0.IFO"). Returns the absolute block of its first block
 * on the image and stores its length in bytes in *filesize, or returns 0
 * when the file is not found or the UDF structures cannot be read.
 *
 * Names compare without regard to the case of letters; empty components
 * are skipped, so "/" (or "") gives the root directory; only the first 2047
 * characters of the path are used. *filesize is set to 0 on entry; a file
 * that exists but has no data returns 0 with its length in *filesize.
 * filesize may be NULL. Image mode only. Everything read is kept in the
 * disc's UDF cache while its cache level (DVDUDFCacheLevel) is on.
 */
ZURU_API uint32_t UDFFindFile(dvd_disc_t *disc, const char *filename, uint32_t *filesize);

/*
 * Decodes the volume identifier of the UDF primary volume descriptor into
 * volid (zero-terminated, at most volid_size bytes including the zero;
 * nothing is written when volid is NULL or volid_size is 0). Returns the
 * identifier's length byte, the number of bytes it uses including its
 * compression identifier (0 to 31), not the number of characters written;
 * 0 when the descriptor cannot be found.
 */
ZURU_API int UDFGetVolumeIdentifier(dvd_disc_t *disc, char *volid, unsigned int volid_size);

/*
 * Copies the undecoded 128-byte volume set identifier (at most
 * volsetid_size bytes, no terminator added): its first byte is the
 * compression identifier (8 or 16), not a character. Returns 128, or 0
 * when the descriptor cannot be found.
 */
ZURU_API int UDFGetVolumeSetIdentifier(dvd_disc_t *disc, uint8_t *volsetid,
                                       unsigned int volsetid_size);

/*
 * A UDF d-string field of n bytes (compression identifier 8 or 16 first,
 * the number of bytes used in the last byte) decoded to UTF-8 into out:
 * 16-bit characters above 255 as themselves, pairs of surrogates joined,
 * half a pair as U+FFFD, an odd last byte ignored. A length byte past the
 * field is read as the whole field. A field with another compression
 * identifier is not a d-string: its bytes are read as Latin-1. Trailing
 * blanks and zeros are dropped; zeros
 * inside stay. out (out_size bytes) is terminated when out_size > 0 and
 * holds only whole characters. Returns the length of the whole text in
 * bytes, without the terminator, whatever out_size is (as
 * zurudovoru_printable_text). The text is the disc's: shown on a terminal
 * it still needs the printable-text rule.
 */
ZURU_API size_t zurudovoru_udf_dstring(char *out, size_t out_size, const void *field, size_t n);

/* The names of the UDF primary volume descriptor. */
enum {
  ZURUDOVORU_UDF_VOLUME_ID = 0,    /* the volume identifier, 32 bytes on disc */
  ZURUDOVORU_UDF_VOLUME_SET_ID = 1 /* the volume set identifier, 128 bytes on disc */
};

/*
 * One name of the UDF primary volume descriptor (which: a
 * ZURUDOVORU_UDF_VOLUME_* value) decoded as zurudovoru_udf_dstring does
 * into out. Returns the length of the whole text, or -1 for an unknown
 * `which`, a disc opened from a directory, or one whose primary volume
 * descriptor cannot be found or read (out then holds "").
 */
ZURU_API int64_t zurudovoru_udf_volume_name(dvd_disc_t *disc, int which, char *out,
                                            size_t out_size);

#ifdef __cplusplus
}
#endif

#endif
