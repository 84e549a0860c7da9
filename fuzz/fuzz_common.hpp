// Shared pieces of the fuzz targets: a disc served from the input bytes
// through the stream callbacks, and silencing of the dumps and log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zurudovoru/zurudovoru.h"

namespace zuru_fuzz {

struct Bytes {
  const uint8_t *data;
  size_t size;
  size_t pos;
};

inline int seek_cb(void *priv, uint64_t pos) {
  auto *b = static_cast<Bytes *>(priv);
  if (pos > b->size)
    return -1;
  b->pos = static_cast<size_t>(pos);
  return 0;
}

inline int read_cb(void *priv, void *buf, int size) {
  auto *b = static_cast<Bytes *>(priv);
  if (size < 0)
    return -1;
  size_t n = b->size - b->pos;
  if (n > static_cast<size_t>(size))
    n = static_cast<size_t>(size);
  std::memcpy(buf, b->data + b->pos, n);
  b->pos += n;
  return static_cast<int>(n);
}

inline void quiet_log(void *, dvd_log_level_t, const char *, va_list) {}
inline const dvd_log_cb kQuiet = {quiet_log};

// The dumps print to standard output and some checks to the default sink:
// send both to /dev/null once, so that a run measures decoding, not a
// terminal.
inline void silence_output() {
  static bool done = false;
  if (!done) {
    done = true;
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
      std::perror("freopen");
  }
}

} // namespace zuru_fuzz
