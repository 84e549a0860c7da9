// SPDX-License-Identifier: MIT
// Record views: an on-disc record read in place, after one bounds check.
//
// A record of fixed layout is described once as a struct of byte arrays
// and big-endian integer fields (Be16, Be32), each one byte aligned, so
// that the struct has no padding and its members stand at the offsets of
// the layout; the struct's definition `static_assert`s its size and the
// offsets its layout table names. view_of<T>(cursor) checks once that the
// cursor holds sizeof(T) more bytes and hands out a pointer to them as a
// T: every field is then read by name, with no offset constant and no
// further check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/cursor.hpp"

namespace zuru {

// A big-endian 16-bit field.
struct Be16 {
  uint8_t bytes[2];
  constexpr uint16_t value() const { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
};

// A big-endian 32-bit field.
struct Be32 {
  uint8_t bytes[4];
  constexpr uint32_t value() const {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  }
};

static_assert(sizeof(Be16) == 2 && alignof(Be16) == 1);
static_assert(sizeof(Be32) == 4 && alignof(Be32) == 1);

// What a record view must be: bytes only, no padding, no alignment.
template <typename T>
constexpr bool kIsRecordView = std::is_standard_layout_v<T> &&std::is_trivially_copyable_v<T> &&
                               alignof(T) == 1;

// The next sizeof(T) bytes of `c` as a T, advancing past them; null (and
// `c` failed) when they are not all there.
template <typename T> const T *view_of(Cursor &c) {
  static_assert(kIsRecordView<T>, "a record view is a struct of bytes and byte-aligned fields");
  return reinterpret_cast<const T *>(c.span(sizeof(T)));
}

// The first sizeof(T) bytes of [data, data + size) as a T, or null.
template <typename T> const T *view_of(const uint8_t *data, size_t size) {
  Cursor c(data, size);
  return view_of<T>(c);
}

} // namespace zuru
