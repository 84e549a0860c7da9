// SPDX-License-Identifier: MIT
// The DVD-Audio tracks information tables (sectors 1 and 2 of the audio
// manager) and the audio title table of a title set.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ifo_read/audio_fixture.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using namespace zuru_audio_test;
using zuru_test::AudioDisc;
using zuru_test::AudioTitle;
using zuru_test::TrackInfo;

// The audio manager of `d`, opened for its management table only.
struct Manager {
  TreeAudio t;
  IfoPtr ifo;
  explicit Manager(const AudioDisc &d) : t(d) {
    ifo.reset(ifoOpenVMGI(t.open()));
    EXPECT_NE(ifo, nullptr) << t.log.dump();
    t.log.clear();
  }
};

// Audio title set `title` of `d`, opened for its management table only.
struct TitleSet {
  TreeAudio t;
  IfoPtr ifo;
  TitleSet(const AudioDisc &d, int title) : t(d) {
    ifo.reset(ifoOpenVTSI(t.open(), title));
    EXPECT_NE(ifo, nullptr) << t.log.dump();
    t.log.clear();
  }
};

TrackInfo entry(uint8_t type_and_rank, uint8_t zero_1 = 0) {
  TrackInfo e;
  e.type_and_rank = type_and_rank;
  e.zero_1 = zero_1;
  return e;
}

// ---- Tracks information ---------------------------------------------------

TEST(TracksInfo, ReadsBothSectorsOfTheFixture) {
  const AudioDisc d = AudioDisc::small();
  Manager m(d);
  ASSERT_EQ(ifoRead_TIF(m.ifo.get(), 1), 1);
  ASSERT_EQ(ifoRead_TIF(m.ifo.get(), 2), 1);
  EXPECT_TRUE(m.t.log.lines.empty()) << m.t.log.dump();

  const tracks_info_table_t *one = m.ifo->tracks_info_table_1;
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->nr_of_titles, 6);
  EXPECT_EQ(one->last_byte_in_table, 3 + 6 * 14);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TrackInfo &w = d.tif1.tracks_info[static_cast<size_t>(i)];
    const track_info_t &g = one->tracks_info[i];
    EXPECT_EQ(g.type_and_rank, w.type_and_rank);
    EXPECT_EQ(g.nr_chapters, w.nr_chapters);
    EXPECT_EQ(g.audio_zone_length_pts, w.audio_zone_length_pts);
    EXPECT_EQ(g.group_or_vts_nr, w.group_or_vts_nr);
    EXPECT_EQ(g.title_nr, w.title_nr);
    EXPECT_EQ(g.title_set_sector, w.title_set_sector);
  }
  EXPECT_EQ(one->tracks_info[5].group_or_vts_nr, 2);
  EXPECT_EQ(one->tracks_info[5].title_set_sector, 3u);

  // Sector 2 ends at its type-0 entry; the entry after it (whose reserved
  // byte is set) is never looked at.
  const tracks_info_table_t *two = m.ifo->tracks_info_table_2;
  ASSERT_NE(two, nullptr);
  ASSERT_EQ(two->nr_of_titles, 2);
  EXPECT_EQ(two->tracks_info[0].type_and_rank, 1);
  EXPECT_EQ(two->tracks_info[1].type_and_rank, 4);
  EXPECT_EQ(two->tracks_info[1].group_or_vts_nr, 2);
}

TEST(TracksInfo, ConvertsBigEndianFields) {
  AudioDisc d = AudioDisc::small();
  TrackInfo e = entry(0x81);
  e.nr_chapters = 0x07;
  e.unknown1 = 0x99;
  e.audio_zone_length_pts = 0x01020304;
  e.group_or_vts_nr = 0x0a;
  e.title_nr = 0x0b;
  e.title_set_sector = 0xa1b2c3d4;
  d.tif1.tracks_info = {e};
  Manager m(d);
  ASSERT_EQ(ifoRead_TIF(m.ifo.get(), 1), 1);
  const track_info_t &g = m.ifo->tracks_info_table_1->tracks_info[0];
  EXPECT_EQ(g.type_and_rank, 0x81);
  EXPECT_EQ(g.nr_chapters, 0x07);
  EXPECT_EQ(g.unknown1, 0x99);
  EXPECT_EQ(g.audio_zone_length_pts, 0x01020304u);
  EXPECT_EQ(g.group_or_vts_nr, 0x0a);
  EXPECT_EQ(g.title_nr, 0x0b);
  EXPECT_EQ(g.title_set_sector, 0xa1b2c3d4u);
}

TEST(TracksInfo, OtherSectorNumbersAreRefusedWithoutReading) {
  Manager m(AudioDisc::small());
  ASSERT_EQ(ifoRead_TIF(m.ifo.get(), 1), 1);
  tracks_info_table_t *held = m.ifo->tracks_info_table_1;
  for (int sector : {0, 3, -1, 1 << 30}) {
    EXPECT_EQ(ifoRead_TIF(m.ifo.get(), sector), 0) << sector;
    EXPECT_EQ(m.ifo->tracks_info_table_1, held); // untouched
    EXPECT_EQ(m.ifo->tracks_info_table_2, nullptr);
  }
  EXPECT_EQ(ifoRead_TIF(nullptr, 1), 0);
  EXPECT_TRUE(m.t.log.lines.empty()) << m.t.log.dump();
}

struct TifCase {
  const char *label;
  int sector;
  std::vector<TrackInfo> entries;
  int last_byte;  // -1: consistent
  int read;       // expected result
  int kept;       // entries kept (when read)
  Texts expected; // check messages
};

TEST(TracksInfo, EndOfListCountsAndChecks) {
  const std::vector<TifCase> cases = {
      // Sector 2 ends at the first type-0 entry: neither it nor any entry
      // after it is converted or checked.
      {"sector 2: 01 02 00 03",
       2,
       {entry(1), entry(2), entry(0, 0xaa), entry(3, 0xbb)},
       -1,
       1,
       2,
       {}},
      // An end at the very first entry leaves an empty table, no array.
      {"sector 2: 00 first", 2, {entry(0), entry(5)}, -1, 1, 0, {}},
      {"sector 2: no end", 2, {entry(7), entry(8)}, -1, 1, 2, {}},
      // Sector 1 has no end marker.
      {"sector 1 keeps a type-0 entry", 1, {entry(1), entry(0), entry(2)}, -1, 1, 3, {}},
      {"sector 1: 3 entries, last byte 45", 1, {entry(1), entry(2), entry(3)}, 45, 1, 3, {}},
      {"sector 1: 3 entries, last byte 46",
       1,
       {entry(1), entry(2), entry(3)},
       46,
       1,
       3,
       {"(TRACKS_INFO_TABLE_SIZE + tracks_info_table->nr_of_titles * TRACK_INFO_SIZE - 1) == "
        "tracks_info_table->last_byte_in_table"}},
      // Sector 2 never compares its last byte.
      {"sector 2: last byte ignored", 2, {entry(1)}, 1000, 1, 1, {}},
      {"reserved byte",
       1,
       {entry(1), entry(2, 0x5a)},
       -1,
       1,
       2,
       {"tracks_info_table->tracks_info[i].zero_1 : 0x5a"}},
      {"reserved byte before the end",
       2,
       {entry(1, 0x01), entry(0, 0x02)},
       -1,
       1,
       1,
       {"tracks_info_table->tracks_info[i].zero_1 : 0x01"}},
      // No entries: the entry read is a read of nothing, which fails.
      {"sector 1: 0 entries", 1, {}, -1, 0, 0, {}},
      {"sector 2: 0 entries", 2, {}, -1, 0, 0, {}},
  };
  for (const TifCase &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    zuru_test::TracksInfoTable &table = c.sector == 1 ? d.tif1 : d.tif2;
    table.tracks_info = c.entries;
    table.last_byte_in_table = c.last_byte;
    Manager m(d);
    ASSERT_EQ(ifoRead_TIF(m.ifo.get(), c.sector), c.read);
    tracks_info_table_t *got =
        c.sector == 1 ? m.ifo->tracks_info_table_1 : m.ifo->tracks_info_table_2;
    EXPECT_EQ(check_texts(m.t.log, "ifo_audio_tif.cpp"), c.expected);
    if (c.read == 0) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->nr_of_titles, c.kept);
    if (c.kept == 0) {
      EXPECT_EQ(got->tracks_info, nullptr);
    }
    for (int i = 0; i < c.kept; ++i)
      EXPECT_EQ(got->tracks_info[i].type_and_rank, c.entries[static_cast<size_t>(i)].type_and_rank);
  }
}

// A count is never trusted beyond the bytes the file holds.
TEST(TracksInfo, CountsBeyondTheFileFail) {
  for (int sector : {1, 2}) {
    for (int count : {293, 0x7fff, 0xffff}) { // 4 + 293 * 14 > 4096 from sector 1
      SCOPED_TRACE(std::to_string(sector) + ": " + std::to_string(count));
      AudioDisc d = AudioDisc::small();
      (sector == 1 ? d.tif1 : d.tif2).nr_of_titles = count;
      Manager m(d);
      EXPECT_EQ(ifoRead_TIF(m.ifo.get(), sector), 0);
      EXPECT_EQ(m.ifo->tracks_info_table_1, nullptr);
      EXPECT_EQ(m.ifo->tracks_info_table_2, nullptr);
      EXPECT_TRUE(m.t.log.lines.empty()) << m.t.log.dump();
    }
  }
  // Cut inside sector 2's entries: the manager file holds 2 whole blocks
  // and part of the third.
  AudioDisc d = AudioDisc::small();
  TreeAudio t(d);
  std::vector<uint8_t> amg = d.amg_ifo().data;
  amg.resize(2 * 2048 + 20);
  t.tree.add("AUDIO_TS.IFO", amg);
  IfoPtr ifo(ifoOpenVMGI(t.open()));
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifoRead_TIF(ifo.get(), 1), 1);
  EXPECT_EQ(ifoRead_TIF(ifo.get(), 2), 0);
  EXPECT_EQ(ifo->tracks_info_table_2, nullptr);
}

// ---- Audio title table ----------------------------------------------------

TEST(AudioTitleTable, ReadsTitlesTracksAndPointers) {
  const AudioDisc d = AudioDisc::small();
  for (int set : {1, 2}) {
    SCOPED_TRACE(set);
    const zuru_test::AudioTitleTable &want = d.title_sets[static_cast<size_t>(set - 1)].tt;
    TitleSet s(d, set);
    ASSERT_EQ(ifoRead_TT(s.ifo.get()), 1);
    EXPECT_TRUE(s.t.log.lines.empty()) << s.t.log.dump();
    const atsi_tt_t *tt = s.ifo->atsi_tt;
    ASSERT_NE(tt, nullptr);
    ASSERT_EQ(tt->nr_of_titles, want.titles.size());
    EXPECT_EQ(0, std::memcmp(tt->unknown1, want.unknown1.data(), 2));
    const std::vector<uint32_t> offsets = want.record_offsets();
    uint32_t last = 0;
    for (size_t i = 0; i < want.titles.size(); ++i)
      last =
          std::max<uint32_t>(last, offsets[i] + static_cast<uint32_t>(want.titles[i].span()) - 1);
    EXPECT_EQ(tt->last_byte, last);
    for (size_t i = 0; i < want.titles.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(tt->title_entries[i].offset, offsets[i]);
      EXPECT_EQ(tt->title_entries[i].unknown1[3], 0xf4);
      const AudioTitle &w = want.titles[i];
      const atsi_title_row_table_t &g = tt->title_row_tables[i];
      EXPECT_EQ(g.unknown1, 0xe1);
      EXPECT_EQ(g.unknown2, 0xe2);
      ASSERT_EQ(g.nr_tracks, w.tracks.size());
      ASSERT_EQ(g.nr_pointer_rows, w.pointers.size());
      EXPECT_EQ(g.length_pts, w.length_pts);
      EXPECT_EQ(g.unknown3[3], 0xe4);
      EXPECT_EQ(g.start_sector_pointers_table, 16 + 20 * w.tracks.size());
      EXPECT_EQ(g.unknown4[1], 0xe6);
      for (size_t j = 0; j < w.tracks.size(); ++j) {
        EXPECT_EQ(g.atsi_track_timestamp_rows[j].unknown1[0], 0xc0);
        EXPECT_EQ(g.atsi_track_timestamp_rows[j].track_nr, w.tracks[j].track_nr);
        EXPECT_EQ(g.atsi_track_timestamp_rows[j].start_pts, w.tracks[j].start_pts);
        EXPECT_EQ(g.atsi_track_timestamp_rows[j].length_pts, w.tracks[j].length_pts);
      }
      for (size_t j = 0; j < w.pointers.size(); ++j) {
        EXPECT_EQ(g.atsi_track_pointer_rows[j].unknown1[3], 0xd3);
        EXPECT_EQ(g.atsi_track_pointer_rows[j].start_sector, w.pointers[j].start_sector);
        EXPECT_EQ(g.atsi_track_pointer_rows[j].length_pts, w.pointers[j].length_pts);
      }
    }
    // Read again: the old table is replaced; free twice is harmless.
    ASSERT_EQ(ifoRead_TT(s.ifo.get()), 1);
    ifoFree_TT(s.ifo.get());
    EXPECT_EQ(s.ifo->atsi_tt, nullptr);
    ifoFree_TT(s.ifo.get());
  }
  ifoFree_TT(nullptr);
  EXPECT_EQ(ifoRead_TT(nullptr), 0);
}

TEST(AudioTitleTable, PointerRowsStandWhereTheFieldSays) {
  AudioDisc d = AudioDisc::small();
  AudioTitle &title = d.title_sets[0].tt.titles[0]; // 2 tracks: 16 + 40 = 56
  title.start_sector_pointers_table = 60;
  title.pointers[0].start_sector = 0x600;
  TitleSet s(d, 1);
  ASSERT_EQ(ifoRead_TT(s.ifo.get()), 1);
  EXPECT_EQ(check_texts(s.t.log, "ifo_audio_tt.cpp"),
            (Texts{"index->start_sector_pointers_table == ( ATSI_TITLE_ROW_TABLE_SIZE + "
                   "index->nr_tracks * ATSI_TRACK_TIMESTAMP_SIZE )"}));
  const atsi_title_row_table_t &g = s.ifo->atsi_tt->title_row_tables[0];
  EXPECT_EQ(g.start_sector_pointers_table, 60);
  EXPECT_EQ(g.atsi_track_pointer_rows[0].start_sector, 0x600u);
  EXPECT_EQ(g.atsi_track_pointer_rows[1].start_sector, 2u);
}

TEST(AudioTitleTable, ChecksTimestampRowsInOrder) {
  AudioDisc d = AudioDisc::small();
  d.title_sets[0].tt.titles[0].tracks[1].zero = {0, 0, 0, 0, 0, 1};
  d.title_sets[0].tt.titles[1].tracks[0].zero = {0x80, 0, 0, 0, 0, 0};
  d.title_sets[0].tt.titles[1].start_sector_pointers_table = 40; // 16 + 20: off by 4
  TitleSet s(d, 1);
  ASSERT_EQ(ifoRead_TT(s.ifo.get()), 1);
  const std::string value = "index->start_sector_pointers_table == ( ATSI_TITLE_ROW_TABLE_SIZE + "
                            "index->nr_tracks * ATSI_TRACK_TIMESTAMP_SIZE )";
  EXPECT_EQ(check_texts(s.t.log, "ifo_audio_tt.cpp"),
            (Texts{"index->atsi_track_timestamp_rows[j].zero : 0x000000000001",
                   "index->atsi_track_timestamp_rows[j].zero : 0x800000000000", value}));
}

struct TtCase {
  const char *label;
  std::function<void(zuru_test::AudioTitleTable &)> damage;
};

// Everything that makes the table unreadable gives 0 and a null member;
// the rows read for earlier titles are released with it (the leak check
// of the sanitizer build sees any that are not).
TEST(AudioTitleTable, FailuresReleaseEverything) {
  const std::vector<TtCase> cases = {
      {"no titles", [](auto &tt) { tt.nr_of_titles = 0; }},
      {"a title of no tracks", [](auto &tt) { tt.titles[1].nr_tracks = 0; }},
      {"a title of no pointer rows", [](auto &tt) { tt.titles[1].nr_pointer_rows = 0; }},
      {"second title's pointer rows past the end",
       [](auto &tt) {
         tt.titles[1].pointer_rows_at = 36; // where they belong
         tt.titles[1].start_sector_pointers_table = 0xfff0;
       }},
      {"second title's record past the end",
       [](auto &tt) {
         tt.entry_offsets = {tt.record_offsets()[0], 0x10000};
       }},
      // 2048 + the offset passes what a 32-bit position holds: no wrap.
      {"offset at the top of 32 bits",
       [](auto &tt) {
         tt.entry_offsets = {tt.record_offsets()[0], 0xfffffff8};
       }},
      {"offset wrapping a 32-bit sum",
       [](auto &tt) {
         tt.entry_offsets = {0xfffff800, tt.record_offsets()[1]};
       }},
      {"more titles than the file holds", [](auto &tt) { tt.nr_of_titles = 0xffff; }},
      {"track rows running past the end", [](auto &tt) { tt.titles[1].nr_tracks = 255; }},
      {"pointer rows running past the end", [](auto &tt) { tt.titles[1].nr_pointer_rows = 255; }},
  };
  for (const TtCase &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    c.damage(d.title_sets[0].tt);
    TitleSet s(d, 1);
    EXPECT_EQ(ifoRead_TT(s.ifo.get()), 0);
    EXPECT_EQ(s.ifo->atsi_tt, nullptr);
    EXPECT_TRUE(s.t.log.lines.empty()) << s.t.log.dump();
  }
}

// Entries may name one record again and again; each is read whole, but the
// records held for one table stop at 64 MiB (here far more than the file),
// so that a small file cannot ask for hundreds of megabytes.
TEST(AudioTitleTable, RecordsNamedOverAndOverAreBounded) {
  struct Case {
    const char *label;
    uint32_t titles;
    size_t rows; // timestamp and pointer rows of the one record
    int result;
  };
  const Case cases[] = {
      {"three titles naming one record", 3, 2, 1},
      // 8208 copies of a record of 8176 bytes fit in 64 MiB; the next does not.
      {"8300 titles naming one record of 255 rows each", 8300, 255, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    AudioTitle title;
    for (size_t j = 0; j < c.rows; ++j) {
      title.tracks.push_back({});
      title.tracks.back().track_nr = static_cast<uint8_t>(j + 1);
      title.pointers.push_back({});
      title.pointers.back().start_sector = static_cast<uint32_t>(0x100 + j);
    }
    zuru_test::IfoCanvas file = d.title_sets[0].ifo();
    const uint32_t record = 8 + 8 * c.titles; // after the entries
    file.put_u16(2048, static_cast<uint16_t>(c.titles));
    for (uint32_t i = 0; i < c.titles; ++i)
      file.put_u32(2048 + 8 + 8 * i + 4, record);
    file.put_bytes(2048 + record, title.bytes());
    TreeAudio t(d);
    t.tree.add("ATS_01_0.IFO", file.data);
    IfoPtr ifo(ifoOpenVTSI(t.open(), 1));
    ASSERT_NE(ifo, nullptr) << t.log.dump();
    t.log.clear();
    const int64_t live = zuru::testing::live_allocations();
    ASSERT_EQ(ifoRead_TT(ifo.get()), c.result);
    EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
    if (c.result == 0) {
      EXPECT_EQ(ifo->atsi_tt, nullptr);
      EXPECT_EQ(zuru::testing::live_allocations(), live);
      continue;
    }
    ASSERT_EQ(ifo->atsi_tt->nr_of_titles, c.titles);
    for (uint32_t i = 0; i < c.titles; ++i) {
      const atsi_title_row_table_t &g = ifo->atsi_tt->title_row_tables[i];
      ASSERT_EQ(g.nr_tracks, c.rows);
      EXPECT_EQ(g.atsi_track_timestamp_rows[c.rows - 1].track_nr, c.rows);
      EXPECT_EQ(g.atsi_track_pointer_rows[c.rows - 1].start_sector, 0x100 + c.rows - 1);
    }
  }
}

// ---- Shared ---------------------------------------------------------------

// Each allocation of the two readers can fail: the member is then null and
// nothing stays allocated; a shrink of sector 2's entries that cannot be
// had keeps the larger block.
TEST(AudioTracks, AllocationFailuresLeaveNothingBehind) {
  Manager m(AudioDisc::small());
  for (int sector : {1, 2}) {
    const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
      const int ok = ifoRead_TIF(m.ifo.get(), sector);
      tracks_info_table_t *got =
          sector == 1 ? m.ifo->tracks_info_table_1 : m.ifo->tracks_info_table_2;
      EXPECT_EQ(ok != 0, got != nullptr);
      if (got != nullptr) {
        EXPECT_EQ(got->nr_of_titles, sector == 1 ? 6 : 2);
      }
      zuru::free_tracks_info_table_1(m.ifo.get());
      zuru::free_tracks_info_table_2(m.ifo.get());
    });
    EXPECT_GE(made, 3u);
  }
  TitleSet s(AudioDisc::small(), 1);
  const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
    const int ok = ifoRead_TT(s.ifo.get());
    EXPECT_EQ(ok != 0, s.ifo->atsi_tt != nullptr);
    ifoFree_TT(s.ifo.get());
  });
  EXPECT_GE(made, 7u); // table, entries, row records, two rows per title
}

// The audio readers never take a DVD-Video file's bytes for their tables,
// and the video table members stay untouched.
TEST(AudioTracks, RefuseVideoHandles) {
  zuru_test::TempDir dir;
  zuru_test::write_info(dir, 0, zuru_test::InfoPair(zuru_test::vmgi_file()));
  zuru_test::write_info(dir, 1, zuru_test::InfoPair(zuru_test::vtsi_file()));
  zuru_test::CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), dir.path().c_str()));
  ASSERT_NE(disc, nullptr);
  for (int title : {0, 1}) {
    IfoPtr ifo(title == 0 ? ifoOpenVMGI(disc.get()) : ifoOpenVTSI(disc.get(), 1));
    ASSERT_NE(ifo, nullptr) << log.dump();
    ASSERT_EQ(ifo->ifo_format, IFO_FORMAT_VIDEO);
    EXPECT_EQ(ifoRead_TIF(ifo.get(), 1), 0);
    EXPECT_EQ(ifoRead_TIF(ifo.get(), 2), 0);
    EXPECT_EQ(ifoRead_TT(ifo.get()), 0);
    EXPECT_EQ(zuru::ifoRead_AMGI(ifo.get()), 0);
    EXPECT_EQ(zuru::ifoRead_ATSI(ifo.get()), 0);
    EXPECT_EQ(zuru::ifoRead_SAMG(ifo.get()), 0);
    EXPECT_EQ(ifo->tracks_info_table_1, nullptr);
    EXPECT_EQ(ifo->tracks_info_table_2, nullptr);
    EXPECT_EQ(ifo->atsi_tt, nullptr);
    EXPECT_EQ(ifo->samg, nullptr);
    EXPECT_TRUE(title == 0 ? ifo->vmgi_mat != nullptr : ifo->vtsi_mat != nullptr);
  }
}

} // namespace
