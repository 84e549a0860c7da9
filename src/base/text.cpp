// SPDX-License-Identifier: MIT
#include "base/text.hpp"

#include <cstring>

#include "zurudovoru/dump.h"

namespace zuru {

// Makes raw bytes printable: a backslash is doubled, bytes 0x20 to 0x7e and from 0xa0 up pass
// unchanged, and the others become a hex escape such as \x1f. The single-byte form needs room for
// five characters with its terminator; the bounded buffer writer and the stream printer both build
// on it. The exported C function replaces null arguments with zero sizes before calling the buffer
// writer.
size_t printable_byte(uint8_t byte, char *out) {
  if (byte == '\\') {
    out[0] = out[1] = '\\';
    out[2] = '\0';
    return 2;
  }
  if ((byte >= 0x20 && byte < 0x7f) || byte >= 0xa0) {
    out[0] = static_cast<char>(byte);
    out[1] = '\0';
    return 1;
  }
  static const char kHex[] = "0123456789abcdef";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHex[byte >> 4];
  out[3] = kHex[byte & 15];
  out[4] = '\0';
  return 4;
}

// Returns the length of the full text without its terminator, even when the output was cut, so a
// result of out_size or more means truncation.
size_t printable_text(char *out, size_t out_size, const void *text, size_t n) {
  const auto *bytes = static_cast<const uint8_t *>(text);
  if (out_size > 0)
    out[0] = '\0';
  size_t total = 0;
  size_t written = 0;
  bool fits = out_size > 0;
  for (size_t i = 0; i < n; ++i) {
    char one[kPrintableMaxPerByte + 1];
    const size_t len = printable_byte(bytes[i], one);
    // Only whole characters: a cut "\x1" would read as other text.
    fits = fits && written + len < out_size;
    // Once one character fails to fit, fits stays false, so a shorter one later cannot slip in
    // after the gap.
    if (fits) {
      std::memcpy(out + written, one, len + 1);
      written += len;
    }
    total += len;
  }
  return total;
}

void print_disc_text(std::FILE *stream, const void *text, size_t n) {
  const auto *bytes = static_cast<const uint8_t *>(text);
  for (size_t i = 0; i < n; ++i) {
    char one[kPrintableMaxPerByte + 1];
    std::fputs((printable_byte(bytes[i], one), one), stream);
  }
}

// A field without a zero byte counts as full and gives n.
size_t field_length(const void *field, size_t n) {
  const void *zero = std::memchr(field, 0, n);
  return zero == nullptr ? n
                         : static_cast<size_t>(static_cast<const uint8_t *>(zero) -
                                               static_cast<const uint8_t *>(field));
}

} // namespace zuru

extern "C" ZURU_API size_t zurudovoru_printable_text(char *out, size_t out_size, const void *text,
                                                     size_t n) {
  if (text == nullptr)
    n = 0;
  if (out == nullptr)
    out_size = 0;
  return zuru::printable_text(out, out_size, text, n);
}
