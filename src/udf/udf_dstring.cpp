// SPDX-License-Identifier: MIT
// UDF d-strings as UTF-8 text.
//
// A d-string is a fixed field of n bytes: a compression identifier (8: one
// byte a character, Latin-1; 16: two bytes a character, high byte first),
// the characters, and in the field's last byte the number of bytes used,
// the compression identifier included. This is the one decoding of such a
// field into text for callers (the inspector, the Python package); the
// lookup's own name matching (UDFDecodeDString) compares bytes and keeps
// its narrower rule.
//
// A length byte past the field is damaged and read as the whole field, as
// UDFGetVolumeIdentifier reads it, so the length byte never becomes a
// character. A field with another compression identifier is not a d-string
// at all; it is still shown rather than dropped: its bytes, Latin-1, as
// mastering tools that write plain text there mean them. In every form
// trailing blanks and zeros are padding, not text.
#include <cstring>

#include "base/text.hpp"
#include "udf/udf_internal.hpp"
#include "zurudovoru/udf.h"

namespace zuru {

namespace {

constexpr uint32_t kReplacement = 0xFFFD; // for half a surrogate pair

// Appends the UTF-8 form of code point `c` while it fits whole.
struct Utf8Out {
  char *out;
  size_t size;
  size_t total = 0;
  bool fits;

  Utf8Out(char *o, size_t s) : out(o), size(s), fits(o != nullptr && s > 0) {
    if (fits)
      out[0] = '\0';
  }

  void put(uint32_t c) {
    char one[4];
    size_t len = 0;
    if (c < 0x80) {
      one[len++] = static_cast<char>(c);
    } else if (c < 0x800) {
      one[len++] = static_cast<char>(0xC0 | (c >> 6));
      one[len++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      one[len++] = static_cast<char>(0xE0 | (c >> 12));
      one[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      one[len++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      one[len++] = static_cast<char>(0xF0 | (c >> 18));
      one[len++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      one[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      one[len++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // Only whole characters, as printable_text: a cut sequence is not text.
    fits = fits && total + len < size;
    if (fits) {
      std::memcpy(out + total, one, len);
      out[total + len] = '\0';
    }
    total += len;
  }
};

// The 16-bit characters of bytes [begin, end), pairs of surrogates joined;
// an odd trailing byte is half a character and ignored.
template <typename Put> void utf16_chars(const uint8_t *p, size_t count, Put put) {
  for (size_t i = 0; i + 1 < count; i += 2) {
    const uint32_t unit = (uint32_t{p[i]} << 8) | p[i + 1];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < count) {
      const uint32_t low = (uint32_t{p[i + 2]} << 8) | p[i + 3];
      if (low >= 0xDC00 && low < 0xE000) {
        put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    put(unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
  }
}

} // namespace

size_t dstring_to_utf8(char *out, size_t out_size, const uint8_t *field, size_t n) {
  Utf8Out text(out, out_size);
  if (field == nullptr || n == 0)
    return 0;
  const uint8_t form = field[0];
  const size_t used = field[n - 1] < n - 1 ? field[n - 1] : n - 1;
  const bool dstring = form == 8 || form == 16;
  // The characters, then the padding dropped: the end is found first so
  // that nothing past it is ever written.
  const uint8_t *chars = dstring ? field + 1 : field;
  size_t count = !dstring ? n : used == 0 ? 0 : used - 1;
  if (dstring && form == 16) {
    count &= ~size_t{1};
    while (count >= 2 && chars[count - 2] == 0 &&
           (chars[count - 1] == ' ' || chars[count - 1] == 0))
      count -= 2;
    utf16_chars(chars, count, [&](uint32_t c) { text.put(c); });
    return text.total;
  }
  while (count > 0 && (chars[count - 1] == ' ' || chars[count - 1] == 0))
    --count;
  for (size_t i = 0; i < count; ++i)
    text.put(chars[i]);
  return text.total;
}

} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API size_t zurudovoru_udf_dstring(char *out, size_t out_size, const void *field, size_t n) {
  return dstring_to_utf8(out, out_size, static_cast<const uint8_t *>(field), n);
}

ZURU_API int64_t zurudovoru_udf_volume_name(dvd_disc_t *disc, int which, char *out,
                                            size_t out_size) {
  if (out != nullptr && out_size > 0)
    out[0] = '\0';
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr ||
      (which != ZURUDOVORU_UDF_VOLUME_ID && which != ZURUDOVORU_UDF_VOLUME_SET_ID))
    return -1;
  udf_volume_ids_t ids;
  if (!UDFReadVolumeIds(disc, &ids))
    return -1;
  const size_t length =
      which == ZURUDOVORU_UDF_VOLUME_ID
          ? dstring_to_utf8(out, out_size, ids.volume_identifier, sizeof ids.volume_identifier)
          : dstring_to_utf8(out, out_size, ids.volume_set_identifier,
                            sizeof ids.volume_set_identifier);
  return static_cast<int64_t>(length);
}

} // extern "C"
