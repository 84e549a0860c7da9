// SPDX-License-Identifier: MIT
// ASCII case folding for names on a disc. Names in UDF and ISO 9660 file
// systems and in a disc's folders are ASCII; the host's locale must not
// change what matches, so the standard library's locale-aware folding is
// not used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru {

constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares at most n characters ignoring ASCII case; a terminator in both
// ends the comparison as equal.
constexpr bool ascii_equal_n(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
    if (a[i] == '\0')
      return true;
  }
  return true;
}

constexpr bool ascii_equal(const char *a, const char *b) { return ascii_equal_n(a, b, SIZE_MAX); }

static_assert(ascii_equal("VIDEO_TS", "video_ts") && !ascii_equal("VTS_01_0", "VTS_01_1"));
static_assert(ascii_equal_n("/VIDEO_TS/x", "/video_ts/y", 10) && !ascii_equal("[", "{"));

} // namespace zuru
