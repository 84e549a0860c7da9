// SPDX-License-Identifier: MIT
// Shared pieces of the reliability tests: the sample disc in every form a
// caller opens it (image file, directory tree, stream over the image held
// in memory), its layout on the image, the dump of a handle's tables, and
// an allocation-failure sweep whose setup is not counted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.hpp"
#include "base/md5.hpp"
#include "files/file_internal.hpp"
#include "ifo_print/print_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "support/alloc_sweep.hpp"
#include "support/capture_log.hpp"
#include "support/handles.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.h"

namespace zuru_rel {

using zuru_test::DiscPtr;
using zuru_test::FilePtr;
using zuru_test::IfoPtr;

// ---- The sample disc as mastered (tests/data/FACTS.md) --------------------
//
// Blocks of sample.iso: the ISO 9660 primary descriptor at 16; the main
// volume descriptor sequence at 32-37 (primary 32, implementation use 33,
// partition 34, logical volume 35, unallocated space 36, terminator 37),
// the reserve one at 48-53; the anchor at 256; the partition from 257: file
// set descriptor 257, its terminator 258, root file entry 259 and directory
// 260, AUDIO_TS 261/262, VIDEO_TS 263/264, then the file entries of
// VIDEO_TS.IFO 265, VIDEO_TS.BUP 266, VIDEO_TS.VOB 267, VTS_01_0.BUP 268,
// VTS_01_0.IFO 269 and VTS_01_1.VOB 270, in the directory's order.
namespace sample {
constexpr uint32_t kIsoPvd = 16;
constexpr uint32_t kUdfPvd = 32, kPartitionDesc = 34, kReservePvd = 48;
constexpr uint32_t kAnchor = 256, kFsd = 257, kRootEntry = 259, kRootDir = 260;
constexpr uint32_t kVideoTsEntry = 263, kVideoTsDir = 264;
constexpr uint32_t kVmgIfoEntry = 265, kVmgBupEntry = 266, kVmgVobEntry = 267;
constexpr uint32_t kVtsBupEntry = 268, kVtsIfoEntry = 269, kVtsVobEntry = 270;
constexpr uint32_t kVmgIfo = 278, kVmgVob = 284, kVmgBup = 306;
constexpr uint32_t kVtsIfo = 312, kVtsVob = 318, kVtsBup = 1014;
constexpr size_t kIfoBytes = 12288;
constexpr const char *kDiscId = "3747869b4ab56124b14044430e6af1b6";
} // namespace sample

inline std::string hex(const unsigned char *b, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

// MD5 of the concatenated files, as the disc identifier is formed.
inline std::string md5_of(const std::vector<std::vector<uint8_t>> &files) {
  zuru::Md5 m;
  zuru::md5_init(&m);
  for (const auto &f : files)
    zuru::md5_update(&m, f.data(), f.size());
  unsigned char out[16];
  zuru::md5_final(&m, out);
  return hex(out, 16);
}

// The sample's image and files, read once per test program (each call
// returns a copy to damage).
inline std::vector<uint8_t> sample_image() {
  static const std::vector<uint8_t> image =
      zuru_test::read_file(zuru_test::sample_path("sample.iso"));
  return image;
}
inline std::vector<uint8_t> sample_file(const std::string &name) {
  static std::map<std::string, std::vector<uint8_t>> files;
  auto it = files.find(name);
  if (it == files.end())
    it =
        files.emplace(name, zuru_test::read_file(zuru_test::sample_path("sample/VIDEO_TS/" + name)))
            .first;
  return it->second;
}

// A copy of the sample's directory tree whose files a test may damage.
struct SampleTree {
  zuru_test::TempDir dir;
  SampleTree() {
    for (const char *name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO",
                             "VTS_01_0.BUP", "VTS_01_1.VOB"})
      dir.write(std::string("VIDEO_TS/") + name, sample_file(name));
    dir.mkdir("AUDIO_TS");
  }
  void put(const std::string &name, const std::vector<uint8_t> &bytes) const {
    dir.write("VIDEO_TS/" + name, bytes);
  }
};

// The dump of the handle's tables, as ifo_print shows them.
inline std::string tables_of(const ifo_info_t *ifo) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  zuru::print::ifo_handle(ifo);
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Runs f with standard output and standard error captured and dropped (the
// dumps of damaged tables are only run for their safety).
template <class F> void quietly(F f) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  f();
  std::fflush(stdout);
  std::fflush(stderr);
  ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
}

// The allocation-failure sweep and its guard (support/alloc_sweep.hpp).
using zuru_test::FailAt;
using zuru_test::sweep;

// Dumps a handle can show when a table of it could not be read (for want
// of memory, or of data): the whole file, the file without one tolerated
// table, or the file with one program chain of a chain table unread (a
// chain that cannot be read is left null and its table kept, with the
// message "Unable to read invalid PCG"). Keyed by what is missing.
struct References {
  std::string full;
  std::map<std::string, std::string> without;
};

// The chain tables of a handle: the title PGCIT and the PGCIT of each menu
// language unit.
inline std::vector<pgcit_t *> chain_tables(ifo_info_t *ifo) {
  std::vector<pgcit_t *> out;
  if (ifo->vts_pgcit != nullptr)
    out.push_back(ifo->vts_pgcit);
  if (ifo->pgci_ut != nullptr)
    for (int u = 0; u < ifo->pgci_ut->nr_of_lus; ++u)
      if (ifo->pgci_ut->lu[u].pgcit != nullptr &&
          std::find(out.begin(), out.end(), ifo->pgci_ut->lu[u].pgcit) == out.end())
        out.push_back(ifo->pgci_ut->lu[u].pgcit);
  return out;
}

inline References references(const std::function<dvd_disc_t *()> &open, int title) {
  References r;
  DiscPtr d(open());
  {
    IfoPtr ifo(ifoOpen(d.get(), title));
    EXPECT_NE(ifo, nullptr);
    if (ifo == nullptr)
      return r;
    r.full = tables_of(ifo.get());
    if (ifo->ifo_format != IFO_FORMAT_VIDEO)
      return r; // the audio formats tolerate no table
  }
  using Free = void (*)(ifo_info_t *);
  // The tables ifoOpen tolerates losing.
  const std::pair<const char *, Free> tolerated[] = {
      {"menu PGCI units", ifoFree_PGCI_UT},  {"parental management", ifoFree_PTL_MAIT},
      {"text data", ifoFree_TXTDT_MGI},      {"menu cell addresses", ifoFree_C_ADT},
      {"menu VOBU map", ifoFree_VOBU_ADMAP}, {"time maps", ifoFree_VTS_TMAPT},
  };
  for (const auto &[name, free_table] : tolerated) {
    IfoPtr ifo(ifoOpen(d.get(), title));
    free_table(ifo.get());
    const std::string without = tables_of(ifo.get());
    if (without != r.full)
      r.without[name] = without;
  }
  // One chain unread: every pointer that shares it is null.
  IfoPtr probe(ifoOpen(d.get(), title));
  const size_t tables = chain_tables(probe.get()).size();
  for (size_t t = 0; t < tables; ++t) {
    for (int i = 0; i < chain_tables(probe.get())[t]->nr_of_pgci_srp; ++i) {
      IfoPtr ifo(ifoOpen(d.get(), title));
      pgcit_t *pgcit = chain_tables(ifo.get())[t];
      pgc_t *chain = pgcit->pgci_srp[i].pgc;
      if (chain == nullptr)
        continue;
      for (int j = 0; j < pgcit->nr_of_pgci_srp; ++j)
        if (pgcit->pgci_srp[j].pgc == chain)
          zuru::free_pgc(&pgcit->pgci_srp[j].pgc);
      r.without["chain " + std::to_string(i) + " of chain table " + std::to_string(t)] =
          tables_of(ifo.get());
    }
  }
  return r;
}

// The first line where two dumps differ, for failure messages.
inline std::string first_difference(const std::string &want, const std::string &got) {
  size_t line = 1, start = 0;
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    if (want[i] != got[i])
      return "line " + std::to_string(line) + ": want \"" +
             want.substr(start, want.find('\n', start) - start) + "\", got \"" +
             got.substr(start, got.find('\n', start) - start) + "\"";
    if (want[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return want.size() == got.size() ? "same" : "one is a prefix of the other";
}

} // namespace zuru_rel
