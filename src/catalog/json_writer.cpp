// SPDX-License-Identifier: MIT
#include "catalog/json_writer.hpp"

#include <cstdio>
#include <cstring>

#include "base/alloc.hpp"

namespace zuru::catalog {

// Builds an indented JSON text in one growing buffer. Callers open containers, write keys and
// values, then take the text with finish. Every key or value first goes through before_value,
// which writes the comma and line break unless a key came just before it, so begin and end calls
// must pair up for depth_ and first_ to match the nesting. A failed allocation is remembered and
// reported only by finish.
JsonWriter::~JsonWriter() { mem_free(buf_); }

// A failed writer has cap_ 0 (see below), so every put comes here and
// appends nothing.
void JsonWriter::put_grown(const char *s, size_t n) {
  if (failed_)
    return;
  // The spare byte matches the inline room checks. With cap_ 4096, len_ 4090 and n 10, 4101 bytes
  // are needed, so want doubles to 8192.
  if (len_ + n + 1 > cap_) {
    size_t want = cap_ < 4096 ? 4096 : cap_;
    while (want < len_ + n + 1)
      want *= 2;
    char *grown = static_cast<char *>(mem_realloc(buf_, want));
    if (grown == nullptr) {
      // buf_ still points at the old block, which stays with the writer until the destructor.
      failed_ = true;
      cap_ = 0; // no inline put finds room again
      return;
    }
    buf_ = grown;
    cap_ = want;
  }
  std::memcpy(buf_ + len_, s, n);
  len_ += n;
}

void JsonWriter::newline_indent(int depth) {
  static const char line[] = "\n                                                                ";
  size_t n = 1 + 2 * static_cast<size_t>(depth);
  if (n > sizeof line - 1)
    n = sizeof line - 1;
  put(line, n);
}

void JsonWriter::separate() {
  if (!first_[depth_ & 63])
    put(',');
  first_[depth_ & 63] = false;
  newline_indent(depth_);
}

void JsonWriter::begin_object() {
  before_value();
  put('{');
  ++depth_;
  first_[depth_ & 63] = true;
}

void JsonWriter::end_object() {
  // Read before depth_ drops to the parent's slot. An empty object closes on the same line, as {}.
  const bool empty = first_[depth_ & 63];
  --depth_;
  if (!empty)
    newline_indent(depth_);
  put('}');
}

void JsonWriter::begin_array() {
  before_value();
  put('[');
  ++depth_;
  first_[depth_ & 63] = true;
}

void JsonWriter::end_array() {
  const bool empty = first_[depth_ & 63];
  --depth_;
  if (!empty)
    newline_indent(depth_);
  put(']');
}

void JsonWriter::string(const char *s, size_t n) {
  before_value();
  put('"');
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char esc[8];
    if (c == '"' || c == '\\') {
      esc[0] = '\\';
      esc[1] = static_cast<char>(c);
      put(esc, 2);
    } else if (c == '\n') {
      put("\\n");
    } else if (c == '\t') {
      put("\\t");
    } else if (c == '\r') {
      put("\\r");
    } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      put(esc, 6);
    } else if (c >= 0xa0) {
      // Latin-1 codes equal Unicode code points, so 0xE9 becomes the two bytes 0xC3 0xA9.
      esc[0] = static_cast<char>(0xc0 | (c >> 6));
      esc[1] = static_cast<char>(0x80 | (c & 0x3f));
      put(esc, 2);
    } else {
      put(static_cast<char>(c));
    }
  }
  put('"');
}

void JsonWriter::string(const char *s) {
  if (s == nullptr)
    null();
  else
    string(s, std::strlen(s));
}

void JsonWriter::number(int64_t v) {
  if (v >= 0) {
    number(static_cast<uint64_t>(v));
    return;
  }
  char text[24];
  // Formatted without negating, so INT64_MIN works too: 20 characters and the terminator fit.
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  raw_number(text);
}

void JsonWriter::number(uint64_t v) {
  char text[24];
  char *p = text + sizeof text;
  *--p = '\0';
  // Digits come lowest first, hence the filling from the end; the do-while gives zero its one
  // digit.
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  raw_number(p);
}

void JsonWriter::raw_number(const char *text) {
  before_value();
  put(text);
}

void JsonWriter::null() {
  before_value();
  put("null");
}

void JsonWriter::boolean(bool v) {
  before_value();
  put(v ? "true" : "false");
}

char *JsonWriter::finish() {
  put('\n');
  put("", 1);
  if (failed_)
    return nullptr;
  // Ownership moves to the caller; clearing buf_ keeps the destructor from freeing the text.
  char *out = buf_;
  buf_ = nullptr;
  len_ = cap_ = 0;
  return out;
}

} // namespace zuru::catalog
