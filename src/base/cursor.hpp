// SPDX-License-Identifier: MIT
// A bounds-checked reader over untrusted disc bytes.
//
// Every decoder of disc data reads through a Cursor. A read that would pass
// the end of the span does not advance, returns 0 (or leaves the output
// zeroed) and puts the cursor in a failed state that later reads keep, so a
// decoder reads a whole record and checks ok() once. IFO tables and
// navigation packets are big-endian (be*), UDF and ISO 9660 descriptors
// little-endian (le*).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zuru {

class Cursor {
public:
  Cursor() = default;
  Cursor(const uint8_t *data, size_t size) : data_(data), size_(data ? size : 0) {}

  // A cursor over [offset, offset + length) of this one's span (cut to what
  // the span holds; failed when offset lies outside it or this cursor has
  // failed, as at() keeps the failed state).
  Cursor sub(size_t offset, size_t length) const {
    if (!ok_ || offset > size_)
      return failed();
    size_t n = size_ - offset;
    return Cursor(data_ + offset, length < n ? length : n);
  }
  // A cursor positioned at `offset` over the same span.
  Cursor at(size_t offset) const {
    Cursor c = *this;
    c.seek(offset);
    return c;
  }

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  const uint8_t *data() const { return data_; }
  // True when n more bytes can be read.
  bool has(size_t n) const { return ok_ && n <= size_ - pos_; }

  void seek(size_t offset) {
    if (offset > size_)
      ok_ = false;
    else if (ok_)
      pos_ = offset;
  }
  void skip(size_t n) {
    if (has(n))
      pos_ += n;
    else
      ok_ = false;
  }

  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t be16() { return static_cast<uint16_t>(take(2)); }
  uint32_t be24() { return static_cast<uint32_t>(take(3)); }
  uint32_t be32() { return static_cast<uint32_t>(take(4)); }
  uint64_t be64() { return take(8); }
  uint16_t le16() { return static_cast<uint16_t>(take_le(2)); }
  uint32_t le32() { return static_cast<uint32_t>(take_le(4)); }
  uint64_t le64() { return take_le(8); }

  // Copies n bytes; on failure the output is zeroed.
  void bytes(void *out, size_t n) {
    if (has(n)) {
      if (n != 0)
        std::memcpy(out, data_ + pos_, n);
      pos_ += n;
    } else {
      ok_ = false;
      if (n != 0)
        std::memset(out, 0, n);
    }
  }
  // A pointer to the next n bytes (advancing past them), or null.
  const uint8_t *span(size_t n) {
    if (!has(n)) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t *p = data_ + pos_;
    pos_ += n;
    return p;
  }

private:
  static Cursor failed() {
    Cursor c;
    c.ok_ = false;
    return c;
  }
  uint64_t take(size_t n) {
    if (!has(n)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
      v = (v << 8) | data_[pos_ + i];
    pos_ += n;
    return v;
  }
  uint64_t take_le(size_t n) {
    if (!has(n)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;)
      v = (v << 8) | data_[pos_ + i];
    pos_ += n;
    return v;
  }

  const uint8_t *data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

} // namespace zuru
