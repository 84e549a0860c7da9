/* SPDX-License-Identifier: MIT */
/*
 * The UDF file system of a disc image: file lookup and volume names.
 */
#ifndef ZURUDOVORU_UDF_H
#define ZURUDOVORU_UDF_H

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

#ifdef __cplusplus
}
#endif

#endif
