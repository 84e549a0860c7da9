// SPDX-License-Identifier: MIT
// ifo_print on whole discs: the bundled sample (image and directory tree)
// and the synthetic DVD-Audio disc. The output must hold what the sample's
// facts say and what the audio disc was built with.
#include <string>

#include <gtest/gtest.h>

#include "support/audio_disc.hpp"
#include "support/capture_log.hpp"
#include "support/capture_stdout.hpp"
#include "support/disc_tree.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/disc.h"
#include "zurudovoru/dump.h"

namespace {

using zuru_test::capture_stdout;
using zuru_test::CaptureLog;
using zuru_test::sample_path;

#define EXPECT_HAS(text, part) EXPECT_NE((text).find(part), std::string::npos) << "no: " << (part)
#define EXPECT_HAS_NOT(text, part)                                                                 \
  EXPECT_EQ((text).find(part), std::string::npos) << "unexpected: " << (part)

class SampleDump : public ::testing::TestWithParam<const char *> {};

TEST_P(SampleDump, ManagerAndTitleSet) {
  CaptureLog log;
  dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), sample_path(GetParam()).c_str());
  ASSERT_NE(disc, nullptr);
  const std::string vmg = capture_stdout([&] { ifo_print(disc, 0); });
  const std::string vts = capture_stdout([&] { ifo_print(disc, 1); });

  // The manager: menu video MPEG-2 PAL 720x576 4:3, one AC-3 2-channel
  // 48 kHz menu audio stream, one title of three chapters in one title set,
  // one title-menu chain, a first-play chain.
  EXPECT_EQ(vmg.rfind("Local ifo_print\nVMG top level\n-------------\n", 0), 0u) << vmg;
  EXPECT_HAS(vmg, "VMG Identifier: DVDVIDEO-VMG\n");
  EXPECT_HAS(vmg, "VMG Number of Title Sets 1\n");
  EXPECT_HAS(vmg, "Video attributes of VMGM_VOBS: mpeg2, pal, 4:3, ");
  EXPECT_HAS(vmg, "720x576, ");
  EXPECT_HAS(vmg, "VMGM Number of Audio attributes: 1\n\tstream 1 status: ac3 ");
  EXPECT_HAS(vmg, " 48kHz 2Ch ");
  EXPECT_HAS(vmg, "\nFirst Play PGC\n--------------\nNumber of Programs: ");
  EXPECT_HAS(vmg, "Number of TitleTrack search pointers: 1\nTitle Track index 1\n"
                  "\tTitle set number (VTS): 1\tVTS_TTN: 1\n\tNumber of PTTs: 3\n");
  EXPECT_HAS(vmg, "Number of Menu Language Units (PGCI_LU):   1\n");
  EXPECT_HAS(vmg, "Menu Type=0x02:Title");
  EXPECT_HAS(vmg, "Number of Video Title Sets:   1\n");
  EXPECT_HAS(vmg, "Number of Audio streams: 1\n\tstream 0 attributes: ac3 en ");
  EXPECT_HAS_NOT(vmg, "VTS top level");

  // The title set: one AC-3 mono 48 kHz stream in English, one English
  // sub-picture stream, a 5-second title at 25 fps in three programs, no
  // menus.
  EXPECT_EQ(vts.rfind("Local ifo_print\nVTS top level\n-------------\n", 0), 0u) << vts;
  EXPECT_HAS(vts, "VTS Identifier: DVDVIDEO-VTS\n");
  EXPECT_HAS(vts, "Video attributes of VTS_VOBS: mpeg2, pal, 4:3, ");
  EXPECT_HAS(vts, "VTS Number of Audio attributes: 1\n\tstream 0 status: ac3 en drc 48kHz 1Ch ");
  EXPECT_HAS(vts, "VTS Number of Subpicture attributes: 1\n\tstream  0 status: type 01 en ");
  EXPECT_HAS(vts, "VTS_PTT_SRPT - Title   1 part   3: ");
  EXPECT_HAS_NOT(vts, "VTS_PTT_SRPT - Title   1 part   4: ");
  EXPECT_HAS(vts, "\nNumber of Program Chains:   1\n");
  EXPECT_HAS(vts, "Number of Programs: 3\n");
  EXPECT_HAS(vts, "Playback time: 00:00:05.00 @ 25.00 fps\n");
  EXPECT_HAS(vts, "Program   3 Entry Cell: ");
  EXPECT_HAS(vts, "No Menu PGCI Unit table present\n");
  // Chapters at 0, 1.2 and 3.0 seconds: cells of 1.2 s (1 s and 5
  // frames), 1.8 s and 2 s; the two clips are two VOBs.
  EXPECT_HAS(vts, "Cell:   1 00:00:01.05 @ 25.00 fps\t");
  EXPECT_HAS(vts, "Cell:   2 00:00:01.20 @ 25.00 fps\t");
  EXPECT_HAS(vts, "Cell:   3 00:00:02.00 @ 25.00 fps\t");
  EXPECT_HAS(vts, "\nCell Address table\n-----------------\nNumber of VOBs in this VOBS: 2\n");
  EXPECT_HAS(vts,
             "\nVideo Title Set VOBU address map\n-----------------\nVOBU     1  First sector: ");
  EXPECT_HAS_NOT(vts, "VMG top level");

  EXPECT_EQ(log.count("Can't open info file"), 0u) << log.dump();
  DVDClose(disc);
}

TEST_P(SampleDump, FileThatCannotBeOpened) {
  CaptureLog log;
  dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), sample_path(GetParam()).c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(capture_stdout([&] { ifo_print(disc, 5); }), "Local ifo_print\n");
  EXPECT_TRUE(log.has("Can't open info file for title 5", DVD_LOGGER_LEVEL_ERROR)) << log.dump();
  DVDClose(disc);
}

INSTANTIATE_TEST_SUITE_P(ImageAndTree, SampleDump, ::testing::Values("sample.iso", "sample"));

// The synthetic DVD-Audio disc, as a directory tree and as a UDF image.
class AudioDiscDump : public ::testing::TestWithParam<bool> {};

TEST_P(AudioDiscDump, ManagerAndTitleSets) {
  const zuru_test::AudioDisc layout = zuru_test::AudioDisc::small();
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  std::string path;
  if (GetParam()) {
    path = tree.dir.write("audio.iso", layout.image());
  } else {
    layout.write_tree(tree);
    path = tree.root();
  }
  CaptureLog log;
  dvd_disc_t *disc = DVDOpenAudio(log.priv(), log.cb(), path.c_str());
  ASSERT_NE(disc, nullptr);

  const std::string amg = capture_stdout([&] { ifo_print(disc, 0); });
  EXPECT_EQ(amg.rfind("Local ifo_print\n\nSimple Audio Manager table\n-----------------\n"
                      "\nAudio Manager table\n-----------------\n"
                      "AMG Identifier: DVDAUDIO-AMG\n",
                      0),
            0u)
      << amg;
  EXPECT_HAS(amg, "AMG Number of title sets: 2\n");
  EXPECT_HAS(amg, "Specification version number: 1.2\n");
  EXPECT_HAS(amg, "\nInfo table first sector\n-----------------\nNumber of titles: 0006\n");
  // Sector 2's list ends at its type-0 entry.
  EXPECT_HAS(amg, "\nInfo table second sector\n-----------------\nNumber of titles: 0002\n");
  const std::string second = amg.substr(amg.find("\nInfo table second sector"));
  EXPECT_HAS(second, "Type and rank of track 1: ");
  EXPECT_HAS_NOT(second, "Type and rank of track 2: ");
  EXPECT_HAS_NOT(amg, "ATSI mat");

  const std::string ats1 = capture_stdout([&] { ifo_print(disc, 1); });
  EXPECT_EQ(ats1.rfind("Local ifo_print\n\nATSI mat\n-----------------\n"
                       "ATS Identifier: DVDAUDIO-ATS\n",
                       0),
            0u)
      << ats1;
  EXPECT_HAS(ats1, "ATSI_RECORDS: Encoding Format (0x00 for lcpm, 0x01 for mlp, 0x05 for dts: ");
  EXPECT_HAS(ats1, "\nATSI mat\n-----------------\nNumber of titles: 0002\n");
  EXPECT_HAS(ats1, "Number of tracks in title 0: 0002\n");
  EXPECT_HAS(ats1, "Number of tracks in title 1: 0001\n");

  const std::string ats2 = capture_stdout([&] { ifo_print(disc, 2); });
  EXPECT_HAS(ats2, "\nATSI mat\n-----------------\nNumber of titles: 0001\n");
  EXPECT_HAS(ats2, "Number of tracks in title 0: 0003\nLength PTS of title 0: ");
  EXPECT_HAS(ats2, "Track number in title of track 2: ");

  EXPECT_EQ(log.count("Can't open info file"), 0u) << log.dump();
  DVDClose(disc);
}

INSTANTIATE_TEST_SUITE_P(TreeAndImage, AudioDiscDump, ::testing::Values(false, true));

} // namespace
