// SPDX-License-Identifier: MIT
// Shared fixture of the chain, search pointer and cell address table tests:
// a directory-tree disc holding one built information file, opened with its
// management table only, so that a test runs the readers it names and sees
// their messages alone.
#pragma once

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.hpp"
#include "ifo_read/core_fixture.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/memory_stream.hpp"
#include "support/udf_image.hpp"

namespace zuru_chains_test {

using zuru_core_test::IfoPtr;

struct ChainsDisc : zuru_core_test::TreeDisc {
  IfoPtr ifo;

  ifo_info_t *open_file(int title, const zuru_test::IfoCanvas &file) {
    put(title, zuru_test::InfoPair(file));
    open();
    ifo.reset(title == 0 ? ifoOpenVMGI(disc.get()) : ifoOpenVTSI(disc.get(), title));
    EXPECT_NE(ifo, nullptr) << log.dump();
    log.clear();
    return ifo.get();
  }
  ifo_info_t *open(const zuru_test::TitleSetTables &t) { return open_file(1, t.file()); }
  ifo_info_t *open(const zuru_test::ManagerTables &m) { return open_file(0, m.file()); }
  using zuru_core_test::TreeDisc::open;

  // Every logged line, checks reduced to their texts ("text" for a value
  // check, "text : 0xhex" for a zero check) and other lines as
  // "[level] message".
  std::vector<std::string> messages() const {
    static const std::regex value("CHECK_VALUE failed in ifo_[a-z]+\\.cpp:[0-9]+ for (.*)");
    static const std::regex zero("Zero check failed in ifo_[a-z]+\\.cpp:[0-9]+ for (.*)");
    std::vector<std::string> out;
    for (const auto &l : log.lines) {
      std::smatch m;
      if (l.level == DVD_LOGGER_LEVEL_WARN && std::regex_match(l.text, m, value))
        out.push_back(m[1]);
      else if (l.level == DVD_LOGGER_LEVEL_ERROR && std::regex_match(l.text, m, zero))
        out.push_back(m[1]);
      else
        out.push_back(l.shown());
    }
    return out;
  }
};

using Texts = std::vector<std::string>;

// A title set IFO in a UDF image served as a stream, its file entry
// recording a size of `recorded` blocks (some discs record their IFO
// short), opened with its management table only.
struct ShortRecordedImage {
  zuru_test::MemoryStream stream;
  zuru_core_test::DiscPtr disc;
  IfoPtr ifo;

  ShortRecordedImage(const zuru_test::IfoCanvas &file, uint32_t recorded) {
    zuru_test::UdfImage img;
    img.add_file("/VIDEO_TS/VTS_01_0.IFO", file.data);
    stream.image = img.build();
    // The file's size is its allocation descriptor's extent length (the
    // first descriptor, at byte 176 of the file entry).
    zuru_test::UdfImage::put_le32(stream.image, img.entry_offset("/VIDEO_TS/VTS_01_0.IFO") + 176,
                                  recorded * 2048);
    disc.reset(DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
    EXPECT_NE(disc, nullptr) << stream.log.dump();
    if (disc != nullptr)
      ifo.reset(ifoOpenVTSI(disc.get(), 1));
    EXPECT_NE(ifo, nullptr) << stream.log.dump();
    if (ifo != nullptr) {
      EXPECT_EQ(DVDFileSize(ifo->file), static_cast<int32_t>(recorded));
    }
    stream.log.clear();
  }
};

// A big-endian sector field of a built file.
inline uint32_t sector_field(const zuru_test::IfoCanvas &file, size_t at) {
  return uint32_t{file.data[at]} << 24 | uint32_t{file.data[at + 1]} << 16 |
         uint32_t{file.data[at + 2]} << 8 | file.data[at + 3];
}

// A test name from a case label ("a label" -> "a_label").
inline std::string case_name(const char *label) {
  std::string n;
  for (const char *c = label; *c != '\0'; ++c)
    n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return n;
}

// Allocations a call makes (to show that a length the file cannot hold is
// refused before its buffer is asked for).
template <typename F> uint64_t allocations_of(F f) {
  zuru::testing::reset_counts();
  f();
  const uint64_t n = zuru::testing::allocation_count();
  zuru::testing::reset_counts();
  return n;
}

} // namespace zuru_chains_test
