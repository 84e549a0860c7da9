// SPDX-License-Identifier: MIT
// Shared pieces of the fuzz targets: a disc served from the input bytes
// through the stream callbacks, a directory-tree disc in a scratch folder,
// and silencing of the dumps and log lines.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zurudovoru/zurudovoru.h"

namespace zuru_fuzz {

// The bytes of a disc served through the stream callbacks, straight from
// the input (no copy). When `wrap` is set the image is circular: the input
// padded with zeros to whole blocks (`size` bytes), and a position past
// that continues at the start, up to a disc of kCircularDisc bytes (see
// fuzz_image.cpp). That is the medium's size the library is told, so that a
// file the disc claims to be gigabytes long is refused as it is on an image
// file.
constexpr uint64_t kCircularDisc = uint64_t{1} << 20;

struct Bytes {
  const uint8_t *data;
  size_t stored; // bytes of `data`
  size_t size;   // bytes of the image: stored, or whole blocks when wrapping
  bool wrap = false;
  uint64_t pos = 0; // position on the disc
  uint64_t disc_size() const { return wrap ? kCircularDisc : size; }
};

inline int seek_cb(void *priv, uint64_t pos) {
  auto *b = static_cast<Bytes *>(priv);
  if (pos > b->disc_size())
    return -1;
  b->pos = pos;
  return 0;
}

inline int read_cb(void *priv, void *buf, int size) {
  auto *b = static_cast<Bytes *>(priv);
  if (size < 0)
    return -1;
  uint64_t want = static_cast<uint64_t>(size);
  if (want > b->disc_size() - b->pos)
    want = b->disc_size() - b->pos;
  auto *out = static_cast<uint8_t *>(buf);
  uint64_t left = want;
  while (left > 0) {
    const size_t at = static_cast<size_t>(b->wrap ? b->pos % b->size : b->pos);
    size_t n = b->size - at;
    if (n > left)
      n = static_cast<size_t>(left);
    // The padding of the last block reads as zeros.
    const size_t real = at >= b->stored ? 0 : (b->stored - at < n ? b->stored - at : n);
    if (real > 0) // an empty input may come without its bytes
      std::memcpy(out, b->data + at, real);
    std::memset(out + real, 0, n - real);
    out += n;
    left -= n;
    b->pos += n;
  }
  return static_cast<int>(want);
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

// A directory-tree disc in a scratch folder, for targets that write the
// input as the disc's files: the folder (with `folders` inside it) is made
// on first use and removed, with every file of `files`, when the process
// exits. One tree per process: each target is a program of its own.
struct ScratchTree {
  const char *tag;            // part of the folder's name
  const char *const *folders; // null-terminated, relative to the tree
  const char *const *files;   // null-terminated, relative to the tree
  std::string dir;
};

inline ScratchTree *&scratch_tree() {
  static ScratchTree *tree = nullptr;
  return tree;
}

// Removes the files a previous input left, so that each input starts from
// an empty disc.
inline void scratch_clear(const ScratchTree &t) {
  for (const char *const *f = t.files; *f != nullptr; ++f)
    ::unlink((t.dir + "/" + *f).c_str());
}

// The tree's folder, made on first use.
inline const std::string &scratch_dir(ScratchTree &t) {
  if (t.dir.empty()) {
    std::string name = std::string("/tmp/zuru-fuzz-") + t.tag + "-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
      std::abort();
    t.dir = name;
    for (const char *const *f = t.folders; *f != nullptr; ++f)
      ::mkdir((t.dir + "/" + *f).c_str(), 0700);
    scratch_tree() = &t;
    std::atexit([] {
      const ScratchTree &tree = *scratch_tree();
      scratch_clear(tree);
      for (const char *const *f = tree.folders; *f != nullptr; ++f)
        ::rmdir((tree.dir + "/" + *f).c_str());
      ::rmdir(tree.dir.c_str());
    });
  }
  return t.dir;
}

// Writes `size` bytes as a whole file (aborts on failure: the fuzzer must
// not go on with a disc other than the input).
inline void write_file(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size)
    std::abort();
  std::fclose(f);
}

} // namespace zuru_fuzz
