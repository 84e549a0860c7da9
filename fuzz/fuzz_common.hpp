// Shared pieces of the fuzz targets: a disc served from the input bytes
// through the stream callbacks, and silencing of the dumps and log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zurudovoru/zurudovoru.h"

namespace zuru_fuzz {

// The bytes of a disc served through the stream callbacks. When `wrap` is
// set the image is circular: a position past the end continues at the
// start (the size is then a whole number of blocks, see fuzz_image.cpp),
// up to a disc of kWrapEnd bytes, so that a file the disc claims to be
// gigabytes long cannot really be read whole.
constexpr uint64_t kWrapEnd = uint64_t{16} << 20;

struct Bytes {
  const uint8_t *data;
  size_t size;
  size_t pos;
  bool wrap = false;
  uint64_t vpos = 0; // position on the circular disc
};

inline int seek_cb(void *priv, uint64_t pos) {
  auto *b = static_cast<Bytes *>(priv);
  if (b->wrap) {
    if (pos > kWrapEnd)
      return -1;
    b->vpos = pos;
    b->pos = static_cast<size_t>(pos % b->size);
    return 0;
  }
  if (pos > b->size)
    return -1;
  b->pos = static_cast<size_t>(pos);
  return 0;
}

inline int read_cb(void *priv, void *buf, int size) {
  auto *b = static_cast<Bytes *>(priv);
  if (size < 0)
    return -1;
  if (b->wrap) {
    auto *out = static_cast<uint8_t *>(buf);
    uint64_t want = static_cast<uint64_t>(size);
    if (want > kWrapEnd - b->vpos)
      want = kWrapEnd - b->vpos;
    b->vpos += want;
    size = static_cast<int>(want);
    size_t left = static_cast<size_t>(want);
    while (left > 0) {
      size_t n = b->size - b->pos;
      if (n > left)
        n = left;
      std::memcpy(out, b->data + b->pos, n);
      out += n;
      left -= n;
      b->pos = (b->pos + n) % b->size;
    }
    return size;
  }
  size_t n = b->size - b->pos;
  if (n > static_cast<size_t>(size))
    n = static_cast<size_t>(size);
  std::memcpy(buf, b->data + b->pos, n);
  b->pos += n;
  return static_cast<int>(n);
}

// Every table reader of the API, called on a handle the way an application
// may: on a handle from ifoOpenVMGI / ifoOpenVTSI to fill it, or again on
// one that ifoOpen filled (a table read twice is released before it is read
// again). Readers of the other format fail and change nothing.
inline void read_every_table(ifo_info_t *ifo) {
  for (int pass = 0; pass < 2; ++pass) {
    ifoRead_FP_PGC(ifo);
    ifoRead_TT_SRPT(ifo);
    ifoRead_PGCI_UT(ifo);
    ifoRead_PTL_MAIT(ifo);
    ifoRead_VTS_ATRT(ifo);
    ifoRead_TXTDT_MGI(ifo);
    ifoRead_C_ADT(ifo);
    ifoRead_VOBU_ADMAP(ifo);
    ifoRead_VTS_PTT_SRPT(ifo);
    ifoRead_PGCIT(ifo);
    ifoRead_VTS_TMAPT(ifo);
    ifoRead_TITLE_C_ADT(ifo);
    ifoRead_TITLE_VOBU_ADMAP(ifo);
    ifoRead_TIF(ifo, 1);
    ifoRead_TIF(ifo, 2);
    ifoRead_TT(ifo);
  }
}

inline void quiet_log(void *, dvd_log_level_t, const char *, va_list) {}
inline const dvd_log_cb kQuiet = {quiet_log};

// The dumps print to standard output, some checks to the default sink and
// the time printer's digit reports to the C standard error stream: send
// them to /dev/null once, so that a run measures decoding, not a terminal
// or a log file. File descriptor 2 stays open: the sanitizers' and
// libFuzzer's own reports still reach it.
inline void silence_output() {
  static bool done = false;
  if (!done) {
    done = true;
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
      std::perror("freopen");
    if (FILE *null_err = std::fopen("/dev/null", "w"))
      stderr = null_err;
  }
}

} // namespace zuru_fuzz
