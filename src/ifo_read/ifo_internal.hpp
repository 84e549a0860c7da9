// SPDX-License-Identifier: MIT
// Shared helpers of the information-file readers: positioned reads with
// 64-bit offset arithmetic, and the reporting of validation checks.
//
// Checks never reject data: a failed value check logs
// "CHECK_VALUE failed in <file>:<line> for <text>" (warning), a non-zero
// reserved byte field "Zero check failed in <file>:<line> for <text> : 0x<hex>"
// (error), a non-zero reserved bit field
// "Zero check failed in <file>:<line>\n    for <text> = 0x<value>" (warning).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zurudovoru/bitreader.h"
#include "zurudovoru/ifo_types.h"

namespace zuru::ifo {

// Seeks the handle's file to a byte offset computed by the caller in 64
// bits (sector * 2048, table base + start byte). Offsets above INT_MAX
// cannot be addressed and fail; so does a seek that lands elsewhere.
bool seek_to(ifo_info_t *ifo, uint64_t offset);
// The same through DVDFileSeekForce with a forced size in blocks (-1: none).
bool seek_force(ifo_info_t *ifo, uint64_t offset, int64_t force_blocks);
// Reads exactly n bytes at the current position; false on a short or failed
// read and for n == 0 (a read of nothing fails, as the readers expect).
bool read_bytes(ifo_info_t *ifo, void *buffer, size_t n);

// The file's size in bytes (its size in blocks * 2048), for refusing
// lengths that the file cannot hold before allocating them.
uint64_t file_bytes(const ifo_info_t *ifo);

void report_value(const ifo_info_t *ifo, const char *file, int line, const char *text);
void report_zero_bytes(const ifo_info_t *ifo, const char *file, int line, const char *text,
                       const void *bytes, size_t n);
void report_zero_bits(const ifo_info_t *ifo, const char *file, int line, const char *text,
                      uint32_t value);

// The bit reader over a local copy of one bit-packed record of at most N
// bytes (an attribute record, a user-operations word, a cell record), so
// that every fetch stays inside the copy whatever the caller asks for.
template <size_t N> class RecordBits {
public:
  RecordBits(const uint8_t *raw, size_t n) {
    std::memcpy(buf_, raw, n < N ? n : N);
    if (quillon_getbits_init(&state_, buf_) == 0)
      std::abort(); // cannot happen: both pointers are ours
  }
  uint32_t take(uint32_t n) { return quillon_getbits(&state_, n); }

private:
  uint8_t buf_[N] = {};
  bit_reader_t state_{};
};

inline bool all_zero(const void *bytes, size_t n) {
  const auto *p = static_cast<const uint8_t *>(bytes);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0)
      return false;
  return true;
}

} // namespace zuru::ifo

// CHECK_VALUE(ifo, cond): the condition's text is its source text, so write
// the condition exactly as the message must read. CHECK_VALUE_TEXT gives the
// text explicitly.
#define CHECK_VALUE(handle, cond) CHECK_VALUE_TEXT(handle, cond, #cond)
#define CHECK_VALUE_TEXT(handle, cond, text)                                                       \
  do {                                                                                             \
    if (!(cond))                                                                                   \
      ::zuru::ifo::report_value((handle), __FILE__, __LINE__, (text));                             \
  } while (0)

// CHECK_ZERO(ifo, field): a reserved byte field (array or integer) that must
// be all zero; its bytes are printed in memory order, which for byte arrays
// is file order.
#define CHECK_ZERO(handle, field) CHECK_ZERO_TEXT(handle, field, #field)
#define CHECK_ZERO_TEXT(handle, field, text)                                                       \
  do {                                                                                             \
    if (!::zuru::ifo::all_zero(&(field), sizeof(field)))                                           \
      ::zuru::ifo::report_zero_bytes((handle), __FILE__, __LINE__, (text), &(field),               \
                                     sizeof(field));                                               \
  } while (0)
// CHECK_ZERO_BYTES(ifo, ptr, n, text): n bytes at ptr, in file order.
#define CHECK_ZERO_BYTES(handle, ptr, n, text)                                                     \
  do {                                                                                             \
    if (!::zuru::ifo::all_zero((ptr), (n)))                                                        \
      ::zuru::ifo::report_zero_bytes((handle), __FILE__, __LINE__, (text), (ptr), (n));            \
  } while (0)
// CHECK_ZERO_BITS(ifo, value, text): a reserved bit field.
#define CHECK_ZERO_BITS(handle, value, text)                                                       \
  do {                                                                                             \
    uint32_t zuru_v_ = static_cast<uint32_t>(value);                                               \
    if (zuru_v_ != 0)                                                                              \
      ::zuru::ifo::report_zero_bits((handle), __FILE__, __LINE__, (text), zuru_v_);                \
  } while (0)
