// SPDX-License-Identifier: MIT
// A small JSON writer (RFC 8259) over the library's allocation point:
// indented by two spaces, strings escaped, disc text taken as Latin-1 and
// written as UTF-8. Besides the characters JSON requires escaped, DEL and
// the C1 controls (U+007F-U+009F) are escaped too, so that no control
// character of a disc reaches a terminal that shows the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zuru::catalog {

class JsonWriter {
public:
  JsonWriter() = default;
  JsonWriter(const JsonWriter &) = delete;
  JsonWriter &operator=(const JsonWriter &) = delete;
  ~JsonWriter();

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // A member name (plain ASCII); the member's value follows, written on
  // the writer this returns: w.key("index").number(i). Inline, so that
  // the length of a literal name is known where it is written.
  JsonWriter &key(const char *name) {
    before_value();
    put('"');
    put(name);
    put("\": ", 3);
    after_key_ = true;
    return *this;
  }

  void string(const char *latin1, size_t length);
  void string(const char *latin1); // null writes null
  void number(int64_t v);
  void number(uint64_t v);
  void number(int v) { number(static_cast<int64_t>(v)); }
  void number(unsigned v) { number(static_cast<uint64_t>(v)); }
  // A number when it is known, else null: the one form of every member
  // whose value the disc may not give (never 0 in its place).
  template <typename T> void number_or_null(bool known, T v) {
    if (known)
      number(v);
    else
      null();
  }
  // A number given as its JSON text (e.g. "29.97").
  void raw_number(const char *text);
  void null();
  void boolean(bool v);

  // The document, terminated, owned by the caller (mem_free); null when
  // memory ran out at any point.
  char *finish();

private:
  // Appends bytes. Inline with the room check first: a document of a
  // large disc is millions of short pieces (a quote, a comma, a key).
  void put(const char *s, size_t n) {
    if (len_ + n + 1 <= cap_) {
      std::memcpy(buf_ + len_, s, n);
      len_ += n;
    } else {
      put_grown(s, n);
    }
  }
  void put(const char *s) { put(s, std::strlen(s)); }
  void put(char c) {
    if (len_ + 2 <= cap_)
      buf_[len_++] = c;
    else
      put_grown(&c, 1);
  }
  void put_grown(const char *s, size_t n);
  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (depth_ != 0)
      separate();
  }
  void separate(); // the comma and line break before a value in a container
  void newline_indent(int depth);

  char *buf_ = nullptr;
  size_t len_ = 0, cap_ = 0;
  bool failed_ = false;
  int depth_ = 0;
  bool first_[64] = {};
  bool after_key_ = false;
};

} // namespace zuru::catalog
