// SPDX-License-Identifier: MIT
// The bit reader: packed big-endian bit fields, most significant bit first.
//
// The state has no bounds: the caller guarantees that the buffer holds every
// bit it asks for, and a sequence of reads totalling B bits touches exactly
// the first ceil(B / 8) bytes. Decoders of untrusted data hand it a buffer
// they have sized (a fixed 2048-byte packet, a local copy of a record).
#include "zurudovoru/bitreader.h"

#include <cstdio>
#include <cstdlib>

#include "base/log.hpp"

extern "C" {

ZURU_API int quillon_getbits_init(bit_reader_t *state, const uint8_t *start) {
  if (state == nullptr || start == nullptr)
    return 0;
  state->data = start;
  state->byte_pos = 0;
  state->bit_pos = 0;
  return 1;
}

ZURU_API uint32_t quillon_getbits(bit_reader_t *state, uint32_t number_of_bits) {
  if (number_of_bits > 32) {
    // A broken contract: the line goes to the program's default logger when
    // it set one, else to standard output as it always has; then the
    // process ends.
    if (!zuru::log_to_default_logger(DVD_LOGGER_LEVEL_ERROR, "Number of bits > 32 in getbits")) {
      std::fputs("Number of bits > 32 in getbits\n", stdout);
      std::fflush(stdout); // the process ends abnormally next: keep the line
    }
    std::abort();
  }
  uint32_t n = number_of_bits;
  uint32_t result = 0;
  if (n == 0)
    return 0;
  if (state->bit_pos != 0) {
    // The unread bits of the current byte, moved to its top.
    uint32_t byte = static_cast<uint8_t>(state->data[state->byte_pos] << state->bit_pos);
    uint32_t left = 8u - static_cast<uint32_t>(state->bit_pos);
    if (n <= left) {
      result = byte >> (8 - n);
      state->bit_pos += static_cast<int32_t>(n);
      if (state->bit_pos == 8) {
        state->bit_pos = 0;
        state->byte_pos++;
      }
      return result;
    }
    result = byte >> state->bit_pos;
    n -= left;
    state->byte_pos++;
    state->bit_pos = 0;
  }
  while (n >= 8) {
    // n < 32 here whenever result is non-empty, so the shift keeps all bits.
    result =
        static_cast<uint32_t>((static_cast<uint64_t>(result) << 8) | state->data[state->byte_pos]);
    state->byte_pos++;
    n -= 8;
  }
  if (n > 0) {
    result =
        static_cast<uint32_t>((static_cast<uint64_t>(result) << n) |
                              (static_cast<uint32_t>(state->data[state->byte_pos]) >> (8 - n)));
    state->bit_pos = static_cast<int32_t>(n);
  }
  return result;
}

} // extern "C"
