// Small helpers shared by the file and read tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disc/disc_internal.hpp"
#include "support/capture_log.hpp"

// Defined in C (file_domain_c.c): pass a domain as a C caller may, any int,
// which C++ code cannot form as a dvd_domain_t without undefined behaviour.
extern "C" dvd_file_t *open_with_domain(dvd_disc_t *disc, int title, int domain);
extern "C" int stat_with_domain(dvd_disc_t *disc, int title, int domain, dvd_file_stat_t *stat);

namespace zuru_files_test {

struct DiscCloser {
  void operator()(dvd_disc_t *d) const { DVDClose(d); }
};
struct FileCloser {
  void operator()(dvd_file_t *f) const { DVDCloseFile(f); }
};
using DiscPtr = std::unique_ptr<dvd_disc_t, DiscCloser>;
using FilePtr = std::unique_ptr<dvd_file_t, FileCloser>;

inline DiscPtr open_disc(zuru_test::CaptureLog &log, const std::string &path, bool audio = false) {
  return DiscPtr(audio ? DVDOpenAudio(log.priv(), log.cb(), path.c_str())
                       : DVDOpen2(log.priv(), log.cb(), path.c_str()));
}

// The whole file read with QuillonBlocks (size_blocks blocks), or empty
// when a read comes up short. A read crosses at most one part boundary,
// so the rest is asked for again until the file is in.
inline std::vector<uint8_t> read_all_blocks(dvd_file_t *file) {
  const int32_t blocks = DVDFileSize(file);
  if (blocks < 0)
    return {};
  std::vector<uint8_t> out((static_cast<size_t>(blocks) + 1) * 2048);
  for (int32_t done = 0; done < blocks;) {
    int32_t got = QuillonBlocks(file, done, blocks - done, out.data() + static_cast<size_t>(done) * 2048);
    if (got <= 0)
      return {};
    done += got;
  }
  out.resize(static_cast<size_t>(blocks) * 2048);
  return out;
}

} // namespace zuru_files_test
