/* SPDX-License-Identifier: MIT */
/*
 * Most-significant-bit-first reader of packed big-endian bit fields.
 */
#ifndef ZURUDOVORU_BITREADER_H
#define ZURUDOVORU_BITREADER_H

#include <stdint.h>

#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The reader's state, in caller storage: set up by quillon_getbits_init. */
typedef struct {
  const uint8_t *data; /* first byte of the record, not owned */
  uint32_t byte_pos;   /* byte holding the next unread bit */
  int32_t bit_pos;     /* bits of data[byte_pos] already consumed, 0 to 7 */
} bit_reader_t;

/* Starts a reader at start. Returns 0 (and changes nothing) on null input. */
ZURU_API int quillon_getbits_init(bit_reader_t *state, const uint8_t *start);

/*
 * Returns the next number_of_bits bits (0 to 32), right-aligned, and
 * advances. The caller guarantees the buffer holds them; more than 32 bits
 * ends the process.
 */
ZURU_API uint32_t quillon_getbits(bit_reader_t *state, uint32_t number_of_bits);

#ifdef __cplusplus
}
#endif

#endif
