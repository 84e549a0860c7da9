// SPDX-License-Identifier: MIT
// The DVD-Audio table dumps, compared whole.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/capture_stdout.hpp"
#include "zurudovoru/dump.h"

namespace {

using zuru_test::capture_stdout;

// Checks the text that four dump functions of dump.h write to standard output for the DVD-Audio
// tables. Each test fills a table in memory, with no disc involved, prints it inside
// capture_stdout and compares the result with a complete expected string, so a changed label,
// digit width, order or space makes it fail. Field values are mostly chosen to differ, which
// exposes two swapped fields. The tests share no state; fmt only builds the repeated parts of the
// expected text for the title set table.
template <typename... A> std::string fmt(const char *format, A... args) {
  // Room for 255 characters and the terminator; snprintf cuts anything longer, so a longer
  // expected piece would need a larger buffer.
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

TEST(AudioPrint, AudioManagerTable) {
  amgi_mat_t m;
  std::memset(&m, 0, sizeof m);
  // A full identifier has no terminator; the field after it must not show.
  std::memcpy(m.amg_identifier, "DVDAUDIO-AMG", 12);
  m.amg_start_sector = 0x1234;
  m.amgi_last_sector = 0x56;
  // The low nibble is the minor number and the bits above it the major: 0x0012 prints as 1.2.
  m.specification_version = 0x0012;
  m.amg_nr_of_volumes = 1;
  m.amg_this_volume_nr = 1;
  m.disc_side = 2;
  m.audio_sv_ifo_pointer = 0xabcdef01;
  m.vmg_nr_of_title_sets = 3;
  // Counts print in decimal and unsigned: 200 would turn negative if read as a signed 8-bit value,
  // as 65535 below would in signed 16 bits.
  m.amg_nr_of_title_sets = 200;
  m.amgi_last_byte = 0x150;
  m.amg_nr_of_zones = 65535;
  m.audio_space_last_sector = 0x7;
  // Filler that has no line in the expected text, so the comparison fails if the dump starts to
  // show this field.
  std::memset(m.unknown3, 'X', sizeof m.unknown3);
  // Sectors and byte addresses are hexadecimal padded to eight digits, except the last line, which
  // pads to two: 0x7 gives 07.
  const std::string expected = "AMG Identifier: DVDAUDIO-AMG\n"
                               "start Sector of AMG: 00001234\n"
                               "Last Sector of AMGI: 00000056\n"
                               "Specification version number: 1.2\n"
                               "AMG Number of Volumes: 1\n"
                               "AMG This Volume: 1\n"
                               "Disc side 2\n"
                               "Audio_SV ifo relative pointer: abcdef01\n"
                               "VMG Number of title sets: 3\n"
                               "AMG Number of title sets: 200\n"
                               "End byte address: 00000150\n"
                               "AMG Number of zones: 65535\n"
                               "Last sector of audio system space: 07\n";
  EXPECT_EQ(capture_stdout([&] { ifoPrint_AMGI_MAT(&m); }), expected);

  // The major number is everything above the low nibble; a short
  // identifier stops at its terminator.
  m.specification_version = 0x0123;
  // The copy takes all 12 bytes, so letters remain behind the zero byte and would show if the dump
  // printed the full width of the field.
  std::memcpy(m.amg_identifier, "AB\0DEFGHIJKL", 12);
  std::string text = capture_stdout([&] { ifoPrint_AMGI_MAT(&m); });
  EXPECT_EQ(text.substr(0, text.find('\n')), "AMG Identifier: AB");
  // 0x0123 splits into 0x12 and 3. The major part prints in hexadecimal, since decimal would give
  // 18.3.
  EXPECT_NE(text.find("\nSpecification version number: 12.3\n"), std::string::npos) << text;
}

// Fields that are printed must all be assigned after the 0xee fill; one left out would appear as
// ee digits in the dump.
TEST(AudioPrint, AudioTitleSetTable) {
  atsi_mat_t m;
  std::memset(&m, 0xee, sizeof m); // reserved and unknown bytes are not shown
  std::memcpy(m.ats_identifier, "DVDAUDIO-ATS", 12);
  m.ats_last_sector = 0x100;
  m.atsi_last_sector = 0x10;
  m.specification_version = 0x0012;
  m.atsi_last_byte = 0x27f;
  // The pointers stand in the order the dump prints the sectors. Numbering them from 1 to 10 ties
  // each label to its own field, and the tenth shows as 0000000a. The loop bound below must follow
  // the length of this list.
  uint32_t *sectors[] = {&m.atsm_vobs,    &m.atst_aobs,     &m.vts_ptt_srpt, &m.ats_pgci_ut,
                         &m.vtsm_pgci_ut, &m.vts_tmapt,     &m.vtsm_c_adt,   &m.vtsm_vobu_admap,
                         &m.vts_c_adt,    &m.vts_vobu_admap};
  for (uint32_t k = 0; k < 10; ++k)
    *sectors[k] = k + 1;
  for (int i = 0; i < 8; ++i) {
    ats_audio_format_t &f = m.audio_formats[i];
    // The record's index serves as its format, so the output also proves the order of the eight
    // records. The other fields repeat in each record but differ from one another.
    f.encoding_format = static_cast<uint8_t>(i);
    f.unknown1 = 0x10;
    f.bitrate = 0x20;
    f.sampling_frequency = 0x30;
    f.nr_of_channels = 0x40;
    f.unknown2 = 0x50;
  }
  for (int i = 0; i < 16; ++i) {
    // The fill steps through twelve coefficients as consecutive bytes, starting at Lf_left and in
    // the order they are printed. The high digit is the table's index and the low digit the
    // coefficient's: table 2, coefficient 5 holds 0x25. The largest value, 15 * 16 + 11 = 251,
    // still fits a byte.
    uint8_t *c = &m.downmix_coefficients[i].Lf_left;
    for (int k = 0; k < 12; ++k)
      c[k] = static_cast<uint8_t>(i * 16 + k);
  }

  std::string expected = "ATS Identifier: DVDAUDIO-ATS\n"
                         "Last Sector of ATS: 00000100\n"
                         "Last Sector of ATSI: 00000010\n"
                         "Specification version number: 1.2\n"
                         "End byte of ATSI_MAT: 0000027f\n"
                         "Start sector of ATSM_VOBS:  00000001\n"
                         "Start sector of ATST_AOBS: 00000002\n"
                         "Start sector of VTS_PTT_SRPT: 00000003\n"
                         "Start sector of ATS_PCGI_UT:    00000004\n"
                         "Start sector of VTSM_PGCI_UT: 00000005\n"
                         "Start sector of VTS_TMAPT:    00000006\n"
                         "Start sector of VTSM_C_ADT:      00000007\n"
                         "Start sector of VTSM_VOBU_ADMAP: 00000008\n"
                         "Start sector of VTS_C_ADT:       00000009\n"
                         "Start sector of VTS_VOBU_ADMAP:  0000000a\n"
                         "ATSI_RECORDS: ";
  for (int i = 0; i < 8; ++i)
    expected += fmt("Encoding Format (0x00 for lcpm, 0x01 for mlp, 0x05 for dts: %02x\n", i) +
                "audio_format uknown: 10\n"
                "audio_format bitrate: 20\n"
                "audio_format sampling frequency: 30\n"
                "audio_format number of channels: 40\n"
                "audio_format unknown: 50\n";
  // The last record already ends its line, so this newline leaves a blank line before the first
  // downmix heading.
  expected += "\n";
  for (int i = 0; i < 16; ++i) {
    const int b = i * 16;
    // Every piece ends with a newline and a space, and that space leads into the next label or
    // heading. After the sixteenth table it stays as the last character of the output.
    expected += "DOWNMIX COEFFICIENTS:\n" + fmt("Lf_left, Lf_right: %02x, %02x\n ", b, b + 1) +
                fmt("Rf_left, Rf_right: %02x, %02x\n ", b + 2, b + 3) +
                fmt("C_left, C_right: %02x, %02x\n ", b + 4, b + 5) +
                fmt("LFE_left, LFE_right: %02x, %02x\n ", b + 6, b + 7) +
                fmt("Ls_left, Ls_right: %02x, %02x\n ", b + 8, b + 9) +
                fmt("Rs_left, Rs_right: %02x, %02x\n ", b + 10, b + 11);
  }
  const std::string text = capture_stdout([&] { ifoPrint_ATSI_MAT(&m); });
  EXPECT_EQ(text, expected);
  // The first label starts a line, each later one follows a single space.
  EXPECT_NE(text.find("\n\nDOWNMIX COEFFICIENTS:\nLf_left, Lf_right: 00, 01\n Rf_left"),
            std::string::npos);
  EXPECT_NE(text.find("Rs_left, Rs_right: 0a, 0b\n DOWNMIX COEFFICIENTS:\nLf_left"),
            std::string::npos);
}

TEST(AudioPrint, TracksInformationTable) {
  // With a count of zero the dump must print the two header lines and leave the null track pointer
  // alone.
  tracks_info_table_t empty{0, 3, nullptr};
  EXPECT_EQ(capture_stdout([&] { ifoPrint_TIF(&empty); }),
            "Number of titles: 0000\nLast byte in table: 0003\n");

  // The third and fourth values, 0xff in the first track, have no line in the expected text. The
  // lengths show that four digits is a minimum width: 0x10 prints as 0010, while 0x12345 keeps its
  // five digits.
  track_info_t tracks[2] = {
      {0x11, 3, 0xff, 0xff, 0x12345, 1, 2, 0x400},
      {0x00, 0, 0, 0, 0x10, 0xab, 0xcd, 0xffffffff},
  };
  tracks_info_table_t two{2, 31, tracks};
  EXPECT_EQ(capture_stdout([&] { ifoPrint_TIF(&two); }),
            "Number of titles: 0002\n"
            "Last byte in table: 001f\n"
            "Type and rank of track 0: 11\n"
            "Number of chapters in title of track 0: 03\n"
            "Length of audio zone pts of track 0: 12345\n"
            "Rank of group, or video titleset number of track 0: 01\n"
            "video Title number, of rank of title in audio track of track 0: 02\n"
            "Title set sector pointer of track 0: 00000400\n"
            "Type and rank of track 1: 00\n"
            "Number of chapters in title of track 1: 00\n"
            "Length of audio zone pts of track 1: 0010\n"
            "Rank of group, or video titleset number of track 1: ab\n"
            "video Title number, of rank of title in audio track of track 1: cd\n"
            "Title set sector pointer of track 1: ffffffff\n");
}

// The tables are linked by plain pointers to local arrays, from the title table to its rows and
// from there to timestamps and sector pointers, so the arrays must outlive the dump call.
TEST(AudioPrint, AudioTitleTable) {
  atsi_track_timestamp_t stamps[2] = {};
  stamps[0].track_nr = 1, stamps[0].start_pts = 0x100, stamps[0].length_pts = 0x200;
  stamps[1].track_nr = 2, stamps[1].start_pts = 0x300, stamps[1].length_pts = 0x400;
  atsi_track_pointer_t pointers0[1] = {};
  pointers0[0].start_sector = 0x50, pointers0[0].length_pts = 0x600;
  atsi_track_pointer_t pointers1[1] = {};
  pointers1[0].start_sector = 0x70, pointers1[0].length_pts = 0x800;

  // Zero initialisation leaves the second title's timestamp pointer null; its track count of 0
  // must keep the dump from following it.
  atsi_title_row_table_t rows[2] = {};
  rows[0].nr_tracks = 2, rows[0].nr_pointer_rows = 1, rows[0].length_pts = 0x1000;
  // Given in decimal here but printed in hexadecimal: 56 becomes 0038, and the second title's 16
  // becomes 0010.
  rows[0].start_sector_pointers_table = 56;
  rows[0].atsi_track_timestamp_rows = stamps;
  rows[0].atsi_track_pointer_rows = pointers0;
  // A title without tracks and one pointer row.
  rows[1].nr_tracks = 0, rows[1].nr_pointer_rows = 1, rows[1].length_pts = 0x2000;
  rows[1].start_sector_pointers_table = 16;
  rows[1].atsi_track_pointer_rows = pointers1;

  atsi_title_entry_t entries[2] = {};
  // The offsets are only expected as printed numbers; the rows themselves hang on
  // title_row_tables.
  entries[0].offset = 0x18;
  entries[1].offset = 0x5c;
  atsi_tt_t tt{};
  tt.nr_of_titles = 2;
  tt.last_byte = 0x7ff;
  tt.title_entries = entries;
  tt.title_row_tables = rows;
  // All entry offsets come first, then each title with its timestamps followed by its sector
  // pointers. "Length PTS of track 0" therefore appears twice for title 0: 0x200 from the
  // timestamp and 0x600 from the pointer row. Indexes in the labels start again at 0 for each
  // title, whereas the track number is the stored value, 01 for track 0.
  EXPECT_EQ(capture_stdout([&] { ifoPrint_TT(&tt); }),
            "Number of titles: 0002\n"
            "Last byte address: 000007ff\n"
            "Offset of record table for entry 0: 00000018\n"
            "Offset of record table for entry 1: 0000005c\n"
            "Number of tracks in title 0: 0002\n"
            "Length PTS of title 0: 00001000\n"
            "Start sector of pointers table 0: 0038\n"
            "Track number in title of track 0: 01\n"
            "Length PTS of track 0: 00000200\n"
            "Start PTS of track 0: 00000100\n"
            "Track number in title of track 1: 02\n"
            "Length PTS of track 1: 00000400\n"
            "Start PTS of track 1: 00000300\n"
            "Track start sector 0: 00000050\n"
            "Length PTS of track 0: 00000600\n"
            "Number of tracks in title 1: 0000\n"
            "Length PTS of title 1: 00002000\n"
            "Start sector of pointers table 1: 0010\n"
            "Track start sector 0: 00000070\n"
            "Length PTS of track 0: 00000800\n");
}

} // namespace
