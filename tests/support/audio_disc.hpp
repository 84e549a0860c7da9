// SPDX-License-Identifier: MIT
// DVD-Audio information files and a whole small DVD-Audio disc, built field
// by field on the IFO builder's canvas.
//
// The tables are records with one member per on-disc field (reserved and
// uninterpreted areas included, so a test can damage one by name). Counts,
// offsets and end bytes default to "derive from the rows" (-1) and can be
// overridden to build inconsistent or hostile tables. Defaults pass every
// check; the uninterpreted fields carry non-zero bytes so that a test can
// see they are kept as read.
//
// AudioDisc::small() is the standard fixture: AUDIO_TS.IFO/BUP (the audio
// manager with both tracks information tables), AUDIO_PP.IFO (the simple
// audio manager), the menu AUDIO_TS.VOB, and two audio title sets with
// titles, tracks and AOB parts, laid out as a directory tree (write_tree)
// or as a UDF image (image).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_tree.hpp"
#include "support/ifo_builder.hpp"
#include "support/udf_image.hpp"

namespace zuru_test {

struct LpcmFormat;

// ---- Audio manager (AUDIO_TS.IFO) ---------------------------------------

// AMGI_MAT, 337 bytes at byte 0.
struct AmgiMat {
  std::string amg_identifier = "DVDAUDIO-AMG";
  uint32_t amg_start_sector = 0;
  std::array<uint8_t, 12> zero_1{};
  uint32_t amgi_last_sector = 2;
  uint16_t specification_version = 0x0012;
  std::array<uint8_t, 4> zero_2{};
  uint16_t amg_nr_of_volumes = 1;
  uint16_t amg_this_volume_nr = 1;
  uint8_t disc_side = 1;
  std::array<uint8_t, 4> zero_3{};
  uint8_t unknown1 = 0x11;
  uint32_t audio_sv_ifo_pointer = 0x00000003;
  std::array<uint8_t, 2> unknown2{0x12, 0x34};
  std::array<uint8_t, 8> zero_4{};
  uint8_t vmg_nr_of_title_sets = 0;
  uint8_t amg_nr_of_title_sets = 2;
  std::array<uint8_t, 40> unknown3{0x33};
  std::array<uint8_t, 24> zero_5{};
  uint32_t amgi_last_byte = 0x150;
  std::array<uint8_t, 4> unknown4{0x44, 0, 0, 0x45};
  std::array<uint8_t, 56> zero_6{};
  std::array<uint8_t, 8> unknown5{0x55};
  std::array<uint8_t, 2> zero_7{};
  uint16_t amg_nr_of_zones = 1;
  std::array<uint8_t, 2> zero_8{};
  std::array<uint8_t, 2> unknown6{0x66, 0x67};
  std::array<uint8_t, 48> zero_9{};
  uint8_t audio_space_last_sector = 0x2a;
  std::array<uint8_t, 79> zero_10{};
  uint8_t unknown7 = 0x77;

  static constexpr size_t kSize = 337;
  void write(IfoCanvas &c) const;
};

// One 14-byte entry of a tracks information table.
struct TrackInfo {
  uint8_t type_and_rank = 1;
  uint8_t nr_chapters = 1;
  uint8_t unknown1 = 0;
  uint8_t zero_1 = 0;
  uint32_t audio_zone_length_pts = 0;
  uint8_t group_or_vts_nr = 1;
  uint8_t title_nr = 1;
  uint32_t title_set_sector = 0;
};

// A tracks information table (sector 1 or 2 of the audio manager).
struct TracksInfoTable {
  std::vector<TrackInfo> tracks_info;
  int nr_of_titles = -1;       // -1: the number of entries
  int last_byte_in_table = -1; // -1: 3 + 14 * entries

  static constexpr size_t kHeaderSize = 4;
  static constexpr size_t kEntrySize = 14;
  // Writes the table at the start of `sector`.
  void write(IfoCanvas &c, uint32_t sector) const;
};

// ---- Simple audio manager (AUDIO_PP.IFO) ----------------------------------

struct SamgEntry {
  std::array<uint8_t, 2> zero_1{};
  std::array<uint8_t, 2> unknown1{0xa1, 0xa2};
  uint32_t value_1 = 0;
  uint32_t value_2 = 0;
  std::array<uint8_t, 4> zero_2{};
  std::array<uint8_t, 4> unknown2{0xb1, 0, 0, 0xb4};
  std::array<uint8_t, 20> zero_3{};
  uint32_t value_3 = 0;
  uint32_t value_4 = 0;
  uint32_t value_5 = 0;
};

struct Samg {
  std::string samg_identifier = "DVDAUDIOSAPP";
  int nr_of_entries = -1; // -1: the number of entries
  uint16_t unknown1 = 0x0102;
  std::vector<SamgEntry> entries;

  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kEntrySize = 52;
  // The whole file, in whole blocks.
  IfoCanvas file() const;
};

// ---- Audio title set (ATS_nn_0.IFO) --------------------------------------

struct AtsAudioFormat {
  uint8_t encoding_format = 0x00; // LPCM
  uint8_t unknown1 = 0;
  uint8_t bitrate = 0;
  uint8_t sampling_frequency = 0;
  uint8_t nr_of_channels = 0;
  uint8_t unknown2 = 0;
  std::array<uint8_t, 10> unknown3{};
};

struct DownmixCoefficients {
  std::array<uint8_t, 2> zero_1{};
  uint8_t Lf_left = 0, Lf_right = 0, Rf_left = 0, Rf_right = 0, C_left = 0, C_right = 0;
  uint8_t LFE_left = 0, LFE_right = 0, Ls_left = 0, Ls_right = 0, Rs_left = 0, Rs_right = 0;
  std::array<uint8_t, 2> zero_2{};
};

// ATSI_MAT, 640 bytes at byte 0.
struct AtsiMat {
  std::string ats_identifier = "DVDAUDIO-ATS";
  uint32_t ats_last_sector = 0;
  std::array<uint8_t, 12> zero_1{};
  uint32_t atsi_last_sector = 0;
  uint16_t specification_version = 0x0012;
  std::array<uint8_t, 4> unknown1{0x01, 0x02, 0x03, 0x04};
  std::array<uint8_t, 90> zero_2{};
  uint32_t atsi_last_byte = 0x27f;
  std::array<uint8_t, 60> zero_3{};
  uint32_t atsm_vobs = 0;
  uint32_t atst_aobs = 0;
  uint32_t vts_ptt_srpt = 0;
  uint32_t ats_pgci_ut = 1;
  uint32_t vtsm_pgci_ut = 0;
  uint32_t vts_tmapt = 0;
  uint32_t vtsm_c_adt = 0;
  uint32_t vtsm_vobu_admap = 0;
  uint32_t vts_c_adt = 0;
  uint32_t vts_vobu_admap = 0;
  std::array<uint8_t, 24> zero_4{};
  std::array<AtsAudioFormat, 8> audio_formats{};
  std::array<DownmixCoefficients, 16> downmix_coefficients{};

  static constexpr size_t kSize = 640;
  void write(IfoCanvas &c) const;
};

struct TrackTimestamp {
  std::array<uint8_t, 4> unknown1{0xc0, 0, 0, 0xc3};
  uint8_t track_nr = 1;
  uint8_t unknown2 = 0;
  uint32_t start_pts = 0;
  uint32_t length_pts = 0;
  std::array<uint8_t, 6> zero{};
};

struct TrackPointer {
  std::array<uint8_t, 4> unknown1{0xd0, 0, 0, 0xd3};
  uint32_t start_sector = 0;
  uint32_t length_pts = 0;
};

// One title's record: a 16-byte fixed part, the timestamp rows, and the
// pointer rows at start_sector_pointers_table from the record's start.
struct AudioTitle {
  uint8_t unknown1 = 0xe1;
  uint8_t unknown2 = 0xe2;
  int nr_tracks = -1;       // -1: the number of timestamp rows
  int nr_pointer_rows = -1; // -1: the number of pointer rows
  uint32_t length_pts = 0;
  std::array<uint8_t, 4> unknown3{0xe3, 0, 0, 0xe4};
  int start_sector_pointers_table = -1; // -1: 16 + 20 * timestamp rows
  int pointer_rows_at = -1;             // where the rows are written; -1: where the field says
  std::array<uint8_t, 2> unknown4{0xe5, 0xe6};
  std::vector<TrackTimestamp> tracks;
  std::vector<TrackPointer> pointers;

  static constexpr size_t kFixedSize = 16;
  static constexpr size_t kTimestampSize = 20;
  static constexpr size_t kPointerSize = 12;
  // Where the pointer rows are written, from the record's start.
  size_t rows_at() const;
  // Bytes the record spans (up to the end of its last row).
  size_t span() const;
  // The record's bytes (span() of them).
  std::vector<uint8_t> bytes() const;
};

// The audio title table, at byte 2048 of the title set IFO. The records
// follow the entries one after another; `entry_offsets` makes the entries
// point elsewhere (the records stay where they are).
struct AudioTitleTable {
  int nr_of_titles = -1; // -1: the number of titles
  std::array<uint8_t, 2> unknown1{0xf1, 0xf2};
  int64_t last_byte = -1; // -1: the table's last byte
  std::array<uint8_t, 4> entry_unknown1{0xf3, 0, 0, 0xf4};
  std::vector<AudioTitle> titles;
  std::vector<uint32_t> entry_offsets; // empty: where the records stand

  static constexpr size_t kStart = 2048;
  static constexpr size_t kHeaderSize = 8;
  static constexpr size_t kEntrySize = 8;
  // Where write() places the records (offsets from the table start).
  std::vector<uint32_t> record_offsets() const;
  void write(IfoCanvas &c) const;
};

struct AudioTitleSet {
  AtsiMat mat;
  AudioTitleTable tt;
  std::vector<int> aob_parts; // blocks of ATS_nn_1.AOB, _2, ...
  // The content of each part (missing or empty: blocks of a pattern);
  // aob_parts must still give its blocks.
  std::vector<std::vector<uint8_t>> aob_bytes;
  int menu_blocks = 0; // blocks of ATS_nn_0.AOB (0: none)

  // The information file; the management table's last sectors are filled
  // from the layout unless set.
  IfoCanvas ifo() const;
};

// ---- The whole disc ---------------------------------------------------

struct DiscFile {
  std::string name; // in AUDIO_TS, e.g. "ATS_01_1.AOB"
  std::vector<uint8_t> bytes;
};

struct AudioDisc {
  AmgiMat amgi;
  TracksInfoTable tif1, tif2;
  std::vector<uint8_t> tif2_trailer; // bytes written after tif2's entries
  Samg samg;
  bool with_samg = true;
  bool with_amg_backup = true;
  int menu_blocks = 2; // AUDIO_TS.VOB (0: none)
  std::vector<AudioTitleSet> title_sets;

  // Two title sets: set 1 with two titles (2 tracks, 1 track), AOB parts of
  // 3 and 2 blocks and a 1-block ATS_01_0.AOB; set 2 with one title of 3
  // tracks and one 4-block AOB part. Sector 1's tracks information lists
  // the 6 tracks, sector 2's lists 2 and ends at a type-0 entry followed by
  // a further entry; AUDIO_PP.IFO has 3 entries.
  static AudioDisc small();
  // One title set of one title whose tracks carry sine tones in LPCM
  // (lpcm_stream.hpp's packing): track k holds track_periods[k] sample periods
  // (whole blocks), its packs following the previous track's, each pack
  // `room` audio bytes (blocks cut at pack ends; a track's last pack
  // shorter). `samples` receives each track's tones.
  static AudioDisc tones(const LpcmFormat &fmt, const std::vector<size_t> &track_periods,
                         size_t room, std::vector<std::vector<int32_t>> *samples = nullptr);

  IfoCanvas amg_ifo() const;
  // Every file of the disc, in the order they are laid out.
  std::vector<DiscFile> files() const;
  // Writes the files into a directory tree (its folder and letter case).
  void write_tree(const DiscTree &tree) const;
  // Adds every file to /AUDIO_TS of a UDF image, in layout order (the AOB
  // parts of a title set end up contiguous); image() builds a plain one.
  void add_to(UdfImage &image) const;
  std::vector<uint8_t> image() const;
};

} // namespace zuru_test
