// SPDX-License-Identifier: MIT
// The DVD-Audio fixture as a UDF image, opened from an image file and from
// stream callbacks: the whole road, the image-mode audio rules (the only
// menu, file sizes, AUDIO_TS pre-caching) and identity across modes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ifo_read/audio_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/udf.h"

namespace {

using namespace zuru_audio_test;
using zuru_test::AudioDisc;

enum class Source { image_file, stream };

// The fixture's image, opened as DVD-Audio from a file or from a stream.
struct ImageAudio {
  zuru_test::UdfImage layout;
  zuru_test::TempDir dir;
  zuru_test::MemoryStream stream;
  zuru_test::CaptureLog file_log;
  DiscPtr disc;
  Source source;

  explicit ImageAudio(Source s, const AudioDisc &d = AudioDisc::small()) : source(s) {
    d.add_to(layout);
    stream.image = layout.build();
    stream.block_reads.assign(stream.image.size() / 2048, 0);
  }
  dvd_disc_t *open(bool audio = true) {
    if (source == Source::image_file) {
      const std::string path = dir.write("audio.iso", stream.image);
      disc.reset(audio ? DVDOpenAudio(file_log.priv(), file_log.cb(), path.c_str())
                       : DVDOpen2(file_log.priv(), file_log.cb(), path.c_str()));
    } else {
      disc.reset(audio ? DVDOpenStreamAudio(stream.priv(), stream.log_cb(), stream.cb())
                       : DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
    }
    EXPECT_NE(disc, nullptr);
    return disc.get();
  }
  zuru_test::CaptureLog &log() { return source == Source::stream ? stream.log : file_log; }
  uint32_t entry_block(const std::string &name) const {
    return layout.entry_block("/AUDIO_TS/" + name);
  }
  uint32_t file_block(const std::string &name) const {
    return layout.file_block("/AUDIO_TS/" + name);
  }
};

class AudioImage : public ::testing::TestWithParam<Source> {};

INSTANTIATE_TEST_SUITE_P(FileAndStream, AudioImage,
                         ::testing::Values(Source::image_file, Source::stream),
                         [](const ::testing::TestParamInfo<Source> &p) {
                           return p.param == Source::stream ? "stream" : "image";
                         });

TEST_P(AudioImage, OpensEveryInformationFile) {
  ImageAudio a(GetParam());
  dvd_disc_t *disc = a.open();
  {
    IfoPtr manager(ifoOpen(disc, 0));
    expect_manager(manager.get());
    IfoPtr one(ifoOpen(disc, 1));
    expect_title_set(one.get(), 1);
    IfoPtr two(ifoOpen(disc, 2));
    expect_title_set(two.get(), 2);
    IfoPtr vmgi(ifoOpenVMGI(disc));
    ASSERT_NE(vmgi, nullptr);
    EXPECT_NE(vmgi->amgi_mat, nullptr);
    IfoPtr vtsi(ifoOpenVTSI(disc, 2));
    ASSERT_NE(vtsi, nullptr);
    EXPECT_NE(vtsi->atsi_mat, nullptr);
  }
  EXPECT_TRUE(a.log().lines.empty()) << a.log().dump();
}

// The disc's UDF cache keeps what lookups decode, so it is filled first
// (one open of each file) or switched off: then every allocation left
// after a sweep run would be a leak.
TEST_P(AudioImage, AllocationFailuresInIfoOpenLeaveNothingBehind) {
  ImageAudio a(GetParam());
  dvd_disc_t *disc = a.open();
  for (int title : {0, 1, 2})
    ifoClose(ifoOpen(disc, title));
  for (int title : {0, 1, 2, -1, -2, -3}) {
    SCOPED_TRACE(title);
    if (title < 0) {
      DVDUDFCacheLevel(disc, 0);
      title = -title - 1;
    }
    const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
      ifo_info_t *ifo = ifoOpen(disc, title);
      if (ifo != nullptr) {
        if (title == 0)
          expect_manager(ifo, false);
        else
          expect_title_set(ifo, title);
      }
      ifoClose(ifo);
    });
    EXPECT_GT(made, 5u);
  }
}

TEST_P(AudioImage, TheOnlyMenuAndTitleObjects) {
  ImageAudio a(GetParam());
  dvd_disc_t *disc = a.open();
  std::vector<uint8_t> block(2048);
  // Menu objects of any title are AUDIO_TS.VOB; a title set's number is
  // noted, title 0 is not.
  for (int title : {0, 3}) {
    a.log().clear();
    FilePtr menu(DVDOpenFile(disc, title, DVD_DOMAIN_MENU_VOBS));
    ASSERT_NE(menu, nullptr) << title;
    EXPECT_EQ(DVDFileSize(menu.get()), 2);
    ASSERT_EQ(QuillonBlocks(menu.get(), 1, 1, block.data()), 1);
    EXPECT_EQ(block, zuru_test::pattern_blocks(zuru_test::part_tag(0, 0), 1, 1));
    if (title == 0) {
      EXPECT_TRUE(a.log().lines.empty()) << a.log().dump();
    } else {
      ASSERT_EQ(a.log().lines.size(), 1u) << a.log().dump();
      EXPECT_TRUE(
          a.log().has("Defaulting to the only menu on DVD-Audio discs", DVD_LOGGER_LEVEL_INFO));
    }
  }
  // The AOB parts of a title set read as one run of blocks.
  FilePtr aob(DVDOpenFile(disc, 1, DVD_DOMAIN_TITLE_VOBS));
  ASSERT_NE(aob, nullptr);
  EXPECT_EQ(DVDFileSize(aob.get()), 5);
  ASSERT_EQ(QuillonBlocks(aob.get(), 4, 1, block.data()), 1);
  EXPECT_EQ(block, zuru_test::pattern_blocks(zuru_test::part_tag(1, 2), 1, 1));

  dvd_file_stat_t st;
  ASSERT_EQ(DVDFileStat(disc, 1, DVD_DOMAIN_TITLE_VOBS, &st), 0);
  EXPECT_EQ(st.part_count, 2);
  EXPECT_EQ(st.total_size, 5 * 2048);
  // Sizes of menu objects keep the title number.
  ASSERT_EQ(DVDFileStat(disc, 1, DVD_DOMAIN_MENU_VOBS, &st), 0);
  EXPECT_EQ(st.total_size, 2048);
  EXPECT_EQ(DVDFileStat(disc, 2, DVD_DOMAIN_MENU_VOBS, &st), -1);
  ASSERT_EQ(DVDFileStat(disc, 5, DVD_DOMAIN_SAMG_INFO, &st), 0);
  EXPECT_EQ(st.total_size, 2048);
  EXPECT_EQ(st.part_count, 1);
}

// The simple audio manager is read from the disc, not from a whole-file
// copy: a block that cannot be read makes the manager's open fail.
TEST(AudioImageStream, UnreadableSimpleAudioManager) {
  ImageAudio a(Source::stream);
  a.stream.bad_blocks.insert(a.file_block("AUDIO_PP.IFO"));
  dvd_disc_t *disc = a.open();
  EXPECT_EQ(ifoOpen(disc, 0), nullptr);
  EXPECT_TRUE(a.stream.log.has("Invalid IFO for title 0 (AUDIO_TS.IFO).")) << a.stream.log.dump();
  EXPECT_TRUE(a.stream.log.has("Invalid IFO for title 0 (AUDIO_TS.BUP)."));
  IfoPtr one(ifoOpen(disc, 1));
  expect_title_set(one.get(), 1);
}

// A file entry may record less than the file's tables occupy (a damaged
// copy). Files read from the disc rather than from a whole-file copy (the
// simple audio manager always; an information file of 128 KiB or more)
// still deliver the blocks that follow, and the tables are read whole,
// with the file layer's notice that it ignored the recorded size.
TEST(AudioImageStream, TablesPastTheRecordedSizeAreReadFromTheDisc) {
  using zuru_test::IfoCanvas;
  constexpr size_t kBlock = 2048;
  struct Case {
    const char *label;
    const char *file;
    uint64_t recorded; // the size the file entry gives
    std::function<void(AudioDisc &, IfoCanvas &)> make;
    std::function<void(dvd_disc_t *)> read;
  };
  const std::vector<Case> cases = {
      {"simple audio manager of 50 entries recorded as one block", "AUDIO_PP.IFO", kBlock,
       [](AudioDisc &d, IfoCanvas &f) {
         d.samg.entries.resize(50);
         d.samg.entries[49].value_5 = 0x4950;
         f = d.samg.file(); // 16 + 50 * 52 bytes: two blocks
       },
       [](dvd_disc_t *disc) {
         IfoPtr ifo(ifoOpen(disc, 0));
         ASSERT_NE(ifo, nullptr);
         ASSERT_NE(ifo->samg, nullptr);
         ASSERT_EQ(ifo->samg->nr_of_entries, 50);
         EXPECT_EQ(ifo->samg->entries[49].value_5, 0x4950u);
       }},
      {"tracks information of 9400 entries past 128 KiB", "AUDIO_TS.IFO", 64 * kBlock,
       [](AudioDisc &d, IfoCanvas &f) {
         f = d.amg_ifo();
         f.put_u16(kBlock, 9400); // sector 1: 4 + 9400 * 14 bytes
         f.put_u8(kBlock + 4 + 9399 * 14, 0x77);
         f.resize(kBlock + 4 + 9400 * 14);
       },
       [](dvd_disc_t *disc) {
         IfoPtr ifo(ifoOpenVMGI(disc));
         ASSERT_NE(ifo, nullptr);
         ASSERT_EQ(ifoRead_TIF(ifo.get(), 1), 1);
         ASSERT_EQ(ifo->tracks_info_table_1->nr_of_titles, 9400);
         EXPECT_EQ(ifo->tracks_info_table_1->tracks_info[9399].type_and_rank, 0x77);
       }},
      {"title table of 16400 entries past 128 KiB", "ATS_01_0.IFO", 64 * kBlock,
       [](AudioDisc &d, IfoCanvas &f) {
         const zuru_test::AudioTitle &title = d.title_sets[0].tt.titles[0];
         f = d.title_sets[0].ifo();
         constexpr uint32_t kTitles = 16400;
         const uint32_t record = 8 + 8 * kTitles; // every entry names one record
         f.put_u16(kBlock, kTitles);
         for (uint32_t i = 0; i < kTitles; ++i)
           f.put_u32(kBlock + 8 + 8 * i + 4, record);
         f.put_bytes(kBlock + record, title.bytes());
         f.resize(kBlock + record + title.span());
       },
       [](dvd_disc_t *disc) {
         IfoPtr ifo(ifoOpenVTSI(disc, 1));
         ASSERT_NE(ifo, nullptr);
         ASSERT_EQ(ifoRead_TT(ifo.get()), 1);
         ASSERT_EQ(ifo->atsi_tt->nr_of_titles, 16400);
         EXPECT_EQ(ifo->atsi_tt->title_row_tables[16399].nr_tracks, 2);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    IfoCanvas file;
    c.make(d, file);
    zuru_test::UdfImage layout;
    for (const zuru_test::DiscFile &f : d.files()) {
      zuru_test::UdfNode &node =
          layout.add_file("/AUDIO_TS/" + f.name, f.name == c.file ? file.data : f.bytes);
      if (f.name == c.file)
        node.info_length = static_cast<int64_t>(c.recorded);
    }
    zuru_test::MemoryStream stream;
    stream.image = layout.build();
    // The file's one short allocation descriptor records the short extent.
    zuru_test::UdfImage::put_le32(stream.image,
                                  layout.entry_offset("/AUDIO_TS/" + std::string(c.file)) + 176,
                                  static_cast<uint32_t>(c.recorded));
    DiscPtr disc(DVDOpenStreamAudio(stream.priv(), stream.log_cb(), stream.cb()));
    ASSERT_NE(disc, nullptr);
    uint32_t size = 0;
    ASSERT_NE(UDFFindFile(disc.get(), ("/AUDIO_TS/" + std::string(c.file)).c_str(), &size), 0u);
    ASSERT_EQ(size, c.recorded);
    c.read(disc.get());
    EXPECT_TRUE(stream.log.has("Ignored size of file indicated in UDF.", DVD_LOGGER_LEVEL_INFO))
        << stream.log.dump();
  }
}

// The first lookup in AUDIO_TS reads the file entry of every file there;
// later lookups take them from the cache. A disc not opened as DVD-Audio
// does not pre-cache AUDIO_TS.
TEST(AudioImageStream, AudioTsIsPreCached) {
  for (bool audio : {true, false}) {
    SCOPED_TRACE(audio ? "audio" : "video");
    ImageAudio a(Source::stream);
    dvd_disc_t *disc = a.open(audio);
    uint32_t size = 0;
    ASSERT_EQ(UDFFindFile(disc, "/AUDIO_TS/AUDIO_TS.IFO", &size), a.file_block("AUDIO_TS.IFO"));
    EXPECT_EQ(size, 3u * 2048);
    const uint32_t other = a.entry_block("ATS_02_1.AOB");
    EXPECT_EQ(a.stream.block_reads[other], audio ? 1u : 0u);
    a.stream.reset_counts();
    ASSERT_EQ(UDFFindFile(disc, "/AUDIO_TS/ATS_02_1.AOB", &size), a.file_block("ATS_02_1.AOB"));
    EXPECT_EQ(size, 4u * 2048);
    if (audio) {
      EXPECT_EQ(a.stream.total_block_reads(), 0u);
    } else {
      EXPECT_EQ(a.stream.block_reads[other], 1u);
    }
  }
}

// The identifier is the same for the image and for a copy of its files.
TEST(AudioImageStream, IdentityMatchesTheTree) {
  const AudioDisc d = AudioDisc::small();
  ImageAudio a(Source::stream, d);
  uint8_t from_image[16] = {};
  ASSERT_EQ(DVDDiscID(a.open(), from_image), 0);
  TreeAudio t(d);
  uint8_t from_tree[16] = {};
  ASSERT_EQ(DVDDiscID(t.open(), from_tree), 0);
  EXPECT_EQ(0, std::memcmp(from_image, from_tree, 16));
}

} // namespace
