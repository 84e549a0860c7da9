// SPDX-License-Identifier: MIT
// Builders of the manager-side tables and the title set time maps, as the
// bytes of one table (big-endian, offsets from the table's start), to be
// placed with IfoCanvas::put_table. Each builds a valid table by default;
// tests damage single fields afterwards with the canvas's put_* calls at
// the offsets given here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ifo_builder.hpp"

namespace zuru_test {

// ---- Time map table (VTS_TMAPT) -----------------------------------------

struct TimeMap {
  uint8_t time_unit = 1;
  uint8_t zero_1 = 0;
  std::vector<uint32_t> entries; // bit 31 discontinuity, 30-0 sector
};

// Header (8 bytes) and offset list at 8 + 4 * i, then the maps one after
// the other (map i at tmap_offset(i)).
struct Tmapt {
  std::vector<TimeMap> maps;
  uint16_t zero_1 = 0;
  std::optional<uint16_t> nr_of_tmaps; // default: maps.size()
  uint32_t tmap_offset(size_t i) const;
  std::vector<uint8_t> bytes() const;
};

// ---- Parental management table (PTL_MAIT) ---------------------------------

struct PtlCountry {
  uint16_t country_code = 0x7573; // "us"
  uint16_t zero_1 = 0, zero_2 = 0;
  // 8 rows of nr_of_vtss + 1 masks, in disc order (row by row). Empty: a
  // pattern from the country's index, row and column.
  std::vector<uint16_t> words;
  std::optional<uint16_t> start_byte; // default: laid after the previous table
};

// Header (8), country records at 8 + 8 * i, then the level tables.
struct PtlMait {
  uint16_t nr_of_vtss = 1;
  std::vector<PtlCountry> countries;
  std::optional<uint16_t> nr_of_countries; // default: countries.size()
  std::optional<uint32_t> last_byte;       // default: the table's last byte
  // The words of country i as written (pattern or given).
  std::vector<uint16_t> level_words(size_t i) const;
  uint16_t start_byte(size_t i) const;
  std::vector<uint8_t> bytes() const;
};

// ---- Title set attribute table (VTS_ATRT) ---------------------------------

struct VtsAttributes {
  uint32_t last_byte = 541;
  uint32_t vts_category = 0;
  VideoAttr vtsm_video_attr = VtsiMat::menu_video();
  uint8_t zero_1 = 0;
  uint8_t nr_of_vtsm_audio_streams = 0;
  AudioAttr vtsm_audio_attr;
  std::array<uint8_t, 56> zero_2{};
  std::array<uint8_t, 16> zero_3{};
  uint8_t zero_4 = 0;
  uint8_t nr_of_vtsm_subp_streams = 0;
  SubpAttr vtsm_subp_attr;
  std::array<uint8_t, 162> zero_5{};
  std::array<uint8_t, 2> zero_6{};
  VideoAttr vtstt_video_attr;
  uint8_t zero_7 = 0;
  uint8_t nr_of_vtstt_audio_streams = 1;
  std::array<AudioAttr, 8> vtstt_audio_attr{AudioAttr::ac3("en", 1)};
  std::array<uint8_t, 17> zero_8{};
  uint8_t nr_of_vtstt_subp_streams = 1;
  std::array<SubpAttr, 32> vtstt_subp_attr{SubpAttr::lang("en")};

  static constexpr size_t kSize = 542;
  std::vector<uint8_t> bytes() const; // always 542 bytes
  // The record that repeats a title set's own management table.
  static VtsAttributes of(const VtsiMat &mat);
};

// Header (8), offsets at 8 + 4 * i, then the records, each taking
// last_byte + 1 bytes (written whole: a short record's tail is overwritten
// by the next one). last_byte: the offset of the last record's last byte.
struct VtsAtrt {
  std::vector<VtsAttributes> vts{VtsAttributes{}};
  uint16_t zero_1 = 0;
  std::optional<uint16_t> nr_of_vtss;
  std::optional<uint32_t> last_byte;
  uint32_t offset(size_t i) const;
  std::vector<uint8_t> bytes() const;
};

// ---- Files ----------------------------------------------------------------

// A video manager IFO whose tables follow the management table at
// consecutive sectors: the title set attribute table (required), and the
// parental table and text data header when given. Returns the canvas.
IfoCanvas manager_file(const VtsAtrt &atrt = {}, const std::optional<PtlMait> &ptl = {},
                       const std::optional<std::vector<uint8_t>> &txtdt = {});
// A title set IFO with the time map table at its vts_tmapt sector (3), or
// no time maps (sector 0) when none is given.
IfoCanvas title_set_file(const std::optional<Tmapt> &tmapt);

} // namespace zuru_test
