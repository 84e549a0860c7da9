// SPDX-License-Identifier: MIT
// Shared fixtures of the DVD-Audio table tests: an audio disc in a
// directory tree (or an image), opened as DVD-Audio and logging into a
// capture; handles that close themselves; the check messages of a run.
#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.hpp"
#include "files/file_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "support/audio_disc.hpp"
#include "support/capture_log.hpp"
#include "support/disc_tree.hpp"
#include "support/handles.hpp"
#include "support/memory_stream.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_read.h"

namespace zuru_audio_test {

using zuru_test::DiscPtr;
using zuru_test::FilePtr;
using zuru_test::IfoPtr;

// An AudioDisc written as a directory tree and opened with DVDOpenAudio.
struct TreeAudio {
  zuru_test::DiscTree tree{zuru_test::TreeLayout::upper, true};
  zuru_test::CaptureLog log;
  DiscPtr disc;

  explicit TreeAudio(const zuru_test::AudioDisc &d = zuru_test::AudioDisc::small()) {
    d.write_tree(tree);
  }
  dvd_disc_t *open() {
    disc.reset(DVDOpenAudio(log.priv(), log.cb(), tree.root().c_str()));
    EXPECT_NE(disc, nullptr);
    return disc.get();
  }
};

// A handle on one file of the disc, not yet identified (ifo_format 0), as
// ifoOpen has it before its identifying readers run: for calling a reader
// directly.
inline IfoPtr raw_handle(dvd_disc_t *disc, int title, dvd_domain_t domain) {
  // ifoClose releases the record through the library's allocator.
  auto *ifo = zuru::alloc_zeroed<ifo_info_t>();
  ifo->disc = disc;
  ifo->file = DVDOpenFile(disc, title, domain);
  EXPECT_NE(ifo->file, nullptr);
  return IfoPtr(ifo);
}

// Check messages reduced to their texts (see the core tests): "text" for a
// value check (warning), "text : 0xhex" for a zero check (error); anything
// else is marked unexpected.
inline std::vector<std::string> check_texts(const zuru_test::CaptureLog &log,
                                            const std::string &file) {
  const std::regex value("CHECK_VALUE failed in " + file + ":[0-9]+ for (.*)");
  const std::regex bytes("Zero check failed in " + file + ":[0-9]+ for (.*)");
  std::vector<std::string> out;
  for (const auto &l : log.lines) {
    std::smatch m;
    if ((std::regex_match(l.text, m, value) && l.level == DVD_LOGGER_LEVEL_WARN) ||
        (std::regex_match(l.text, m, bytes) && l.level == DVD_LOGGER_LEVEL_ERROR))
      out.push_back(m[1]);
    else
      out.push_back("unexpected: [" + std::to_string(l.level) + "] " + l.text);
  }
  return out;
}

using Texts = std::vector<std::string>;

// What ifoOpen must deliver for each file of AudioDisc::small().
inline void expect_manager(const ifo_info_t *ifo, bool read_file = true) {
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifo->ifo_format, IFO_FORMAT_AUDIO);
  ASSERT_NE(ifo->amgi_mat, nullptr);
  EXPECT_EQ(ifo->amgi_mat->amg_nr_of_title_sets, 2);
  ASSERT_NE(ifo->tracks_info_table_1, nullptr);
  EXPECT_EQ(ifo->tracks_info_table_1->nr_of_titles, 6);
  ASSERT_NE(ifo->tracks_info_table_2, nullptr);
  EXPECT_EQ(ifo->tracks_info_table_2->nr_of_titles, 2);
  ASSERT_NE(ifo->samg, nullptr);
  EXPECT_EQ(ifo->samg->nr_of_entries, 3);
  EXPECT_EQ(ifo->samg->entries[2].value_5, 0x502u);
  EXPECT_EQ(ifo->atsi_mat, nullptr);
  EXPECT_EQ(ifo->atsi_tt, nullptr);
  EXPECT_EQ(ifo->vmgi_mat, nullptr);
  EXPECT_EQ(ifo->vtsi_mat, nullptr);
  if (!read_file)
    return;
  // The handle's file is now the simple audio manager's.
  char id[12];
  ASSERT_EQ(DVDFileSeek(ifo->file, 0), 0);
  ASSERT_EQ(QuillonBytes(ifo->file, id, sizeof id), 12);
  EXPECT_EQ(std::string(id, 12), "DVDAUDIOSAPP");
}

inline void expect_title_set(const ifo_info_t *ifo, int set) {
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifo->ifo_format, IFO_FORMAT_AUDIO);
  ASSERT_NE(ifo->atsi_mat, nullptr);
  EXPECT_EQ(std::string(ifo->atsi_mat->ats_identifier, 12), "DVDAUDIO-ATS");
  ASSERT_NE(ifo->atsi_tt, nullptr);
  const atsi_tt_t *tt = ifo->atsi_tt;
  ASSERT_EQ(tt->nr_of_titles, set == 1 ? 2 : 1);
  EXPECT_EQ(tt->title_row_tables[0].nr_tracks, set == 1 ? 2 : 3);
  EXPECT_EQ(tt->title_row_tables[tt->nr_of_titles - 1].atsi_track_pointer_rows[0].start_sector,
            set == 1 ? 4u : 0u);
  EXPECT_EQ(ifo->amgi_mat, nullptr);
  EXPECT_EQ(ifo->samg, nullptr);
  EXPECT_EQ(ifo->tracks_info_table_1, nullptr);
  EXPECT_EQ(ifo->vtsi_mat, nullptr);
}

} // namespace zuru_audio_test
