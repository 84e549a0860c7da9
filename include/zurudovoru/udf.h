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
 * (with *filesize 0) when the file is not found or the UDF structures cannot
 * be read.
 */
ZURU_API uint32_t UDFFindFile(dvd_disc_t *disc, const char *filename,
                              uint32_t *filesize);

/*
 * Decodes the volume identifier of the UDF primary volume descriptor into
 * volid (zero-terminated, at most volid_size bytes including the zero).
 * Returns the identifier's length byte (0 to 31), or 0 when the descriptor
 * cannot be found.
 */
ZURU_API int UDFGetVolumeIdentifier(dvd_disc_t *disc, char *volid,
                                    unsigned int volid_size);

/*
 * Copies the undecoded 128-byte volume set identifier (at most
 * volsetid_size bytes). Returns 128, or 0 when the descriptor cannot be
 * found.
 */
ZURU_API int UDFGetVolumeSetIdentifier(dvd_disc_t *disc, uint8_t *volsetid,
                                       unsigned int volsetid_size);

#ifdef __cplusplus
}
#endif

#endif
