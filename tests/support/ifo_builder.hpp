// SPDX-License-Identifier: MIT
// Information files (IFO/BUP) written field by field, big-endian, for the
// table readers' tests.
//
// An IfoCanvas is the file: zero blocks that grow as fields are written at
// byte offsets or tables are placed at sectors. The management tables are
// records with one member per on-disc field (reserved areas included, so a
// test can damage one by name); their defaults mirror the bundled sample
// disc, a real authored disc, and pass every check. Later tables add their
// own writers on top of IfoCanvas::put_table.
//
// An InfoPair holds the IFO and its backup (identical until one is
// damaged); write_info drops them into a directory tree, add_info into a
// UDF image (support/udf_image.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace zuru_test {

constexpr size_t kBlock = 2048;

class IfoCanvas {
public:
  // A file of `blocks` zero blocks.
  explicit IfoCanvas(size_t blocks = 1) : data(blocks * kBlock, 0) {}

  // Big-endian integers, bytes and unterminated text at a byte offset. A
  // write past the end grows the file by whole blocks.
  IfoCanvas &put_u8(size_t offset, uint8_t v);
  IfoCanvas &put_u16(size_t offset, uint16_t v);
  IfoCanvas &put_u32(size_t offset, uint32_t v);
  IfoCanvas &put_u64(size_t offset, uint64_t v);
  IfoCanvas &put_bytes(size_t offset, const uint8_t *bytes, size_t n);
  IfoCanvas &put_bytes(size_t offset, const std::vector<uint8_t> &bytes) {
    return put_bytes(offset, bytes.data(), bytes.size());
  }
  template <size_t N> IfoCanvas &put_bytes(size_t offset, const std::array<uint8_t, N> &bytes) {
    return put_bytes(offset, bytes.data(), N);
  }
  // `text` cut or zero-padded to `width` bytes (width 0: its own length).
  IfoCanvas &put_text(size_t offset, const std::string &text, size_t width = 0);
  // A table at the start of sector `sector` (blocks from the file start).
  IfoCanvas &put_table(uint32_t sector, const std::vector<uint8_t> &table) {
    return put_bytes(size_t{sector} * kBlock, table);
  }
  // Cuts or extends the file to exactly n bytes (a short or partial file).
  IfoCanvas &resize(size_t n) {
    data.resize(n, 0);
    return *this;
  }
  size_t size() const { return data.size(); }

  std::vector<uint8_t> data;

private:
  void reserve(size_t end);
};

// ---- Stream attribute records (bit-packed, most significant bit first) ---

struct VideoAttr {
  unsigned mpeg_version = 1;         // MPEG-2
  unsigned video_format = 1;         // PAL
  unsigned display_aspect_ratio = 0; // 4:3
  unsigned display_format = 3;       // not specified
  unsigned ntsc_cc_1 = 0, ntsc_cc_2 = 0, unknown1 = 0, unknown2 = 0;
  unsigned picture_size = 0; // 720 wide
  unsigned letterboxed = 0, film_mode = 0;
  std::array<uint8_t, 2> bytes() const;
};

// All fields zero by default: an unused record. ac3() gives a used one.
struct AudioAttr {
  unsigned audio_format = 0, multichannel_extension = 0, lang_type = 0, application_mode = 0;
  unsigned quantization = 0, sample_frequency = 0, unknown1 = 0, channels = 0;
  uint16_t lang_code = 0;
  uint8_t code_extension = 0, unknown2 = 0, unknown3 = 0;
  unsigned unknown4 = 0, unknown5 = 0, unknown6 = 0, unknown7 = 0, unknown8 = 0;
  std::array<uint8_t, 8> bytes() const;
  // AC-3, 48 kHz, `channels` channels, language `lang` ("" for none).
  static AudioAttr ac3(const std::string &lang = "en", unsigned channels = 1);
};

struct SubpAttr {
  unsigned unknown1 = 0, unknown2 = 0, type = 0;
  uint8_t unknown3 = 0;
  uint16_t lang_code = 0;
  uint8_t code_extension = 0, unknown4 = 0;
  std::array<uint8_t, 6> bytes() const;
  // A language sub-picture stream ("en": type 1, lang_code 'e' 'n').
  static SubpAttr lang(const std::string &lang = "en");
};

struct MuAudioAttr {
  unsigned zero1 = 0, flag_1 = 0, zero2 = 0, flag_2 = 0;
  unsigned zero3 = 0, flag_3 = 0, flag_4 = 0, flag_5 = 0, flag_6 = 0;
  unsigned zero4 = 0, flag_7 = 0, flag_8 = 0, flag_9 = 0, flag_10 = 0;
  unsigned zero5 = 0, flag_11 = 0, flag_12 = 0, flag_13 = 0, flag_14 = 0;
  std::array<uint8_t, 19> zero6{};
  std::array<uint8_t, 24> bytes() const;
};

// Two letters as a 16-bit language code, the first in the high byte.
uint16_t lang_code(const std::string &two_letters);

// ---- Management tables ------------------------------------------------

// VMGI_MAT, 510 bytes at byte 0 of VIDEO_TS.IFO.
struct VmgiMat {
  std::string vmg_identifier = "DVDVIDEO-VMG";
  uint32_t vmg_last_sector = 33;
  std::array<uint8_t, 12> zero_1{};
  uint32_t vmgi_last_sector = 5;
  uint8_t zero_2 = 0;
  uint8_t specification_version = 0x11;
  uint32_t vmg_category = 0;
  uint16_t vmg_nr_of_volumes = 1;
  uint16_t vmg_this_volume_nr = 1;
  uint8_t disc_side = 1;
  std::array<uint8_t, 19> zero_3{};
  uint16_t vmg_nr_of_title_sets = 1;
  std::string provider_identifier = "zuru test builder";
  uint64_t vmg_pos_code = 0;
  std::array<uint8_t, 24> zero_4{};
  uint32_t vmgi_last_byte = 0x4fb;
  uint32_t first_play_pgc = 0x400;
  std::array<uint8_t, 56> zero_5{};
  uint32_t vmgm_vobs = 6;
  uint32_t tt_srpt = 1;
  uint32_t vmgm_pgci_ut = 2;
  uint32_t ptl_mait = 0;
  uint32_t vts_atrt = 3;
  uint32_t txtdt_mgi = 0;
  uint32_t vmgm_c_adt = 4;
  uint32_t vmgm_vobu_admap = 5;
  std::array<uint8_t, 32> zero_6{};
  VideoAttr vmgm_video_attr;
  uint8_t zero_7 = 0;
  uint8_t nr_of_vmgm_audio_streams = 1;
  AudioAttr vmgm_audio_attr = AudioAttr::ac3("", 2);
  std::array<uint8_t, 56> zero_8{};
  std::array<uint8_t, 17> zero_9{};
  uint8_t nr_of_vmgm_subp_streams = 0;
  SubpAttr vmgm_subp_attr;
  std::array<uint8_t, 162> zero_10{};

  static constexpr size_t kSize = 510;
  // Writes the table at byte 0.
  void write(IfoCanvas &c) const;
};

// VTSI_MAT, 984 bytes at byte 0 of VTS_nn_0.IFO.
struct VtsiMat {
  std::string vts_identifier = "DVDVIDEO-VTS";
  uint32_t vts_last_sector = 707;
  std::array<uint8_t, 12> zero_1{};
  uint32_t vtsi_last_sector = 5;
  uint8_t zero_2 = 0;
  uint8_t specification_version = 0x11;
  uint32_t vts_category = 0;
  std::array<uint8_t, 2> zero_3{};
  std::array<uint8_t, 2> zero_4{};
  uint8_t zero_5 = 0;
  std::array<uint8_t, 19> zero_6{};
  std::array<uint8_t, 2> zero_7{};
  std::array<uint8_t, 32> zero_8{};
  std::array<uint8_t, 8> zero_9{};
  std::array<uint8_t, 24> zero_10{};
  uint32_t vtsi_last_byte = 0x7ff;
  std::array<uint8_t, 4> zero_11{};
  std::array<uint8_t, 56> zero_12{};
  uint32_t vtsm_vobs = 0;
  uint32_t vtstt_vobs = 6;
  uint32_t vts_ptt_srpt = 1;
  uint32_t vts_pgcit = 2;
  uint32_t vtsm_pgci_ut = 0;
  uint32_t vts_tmapt = 3;
  uint32_t vtsm_c_adt = 0;
  uint32_t vtsm_vobu_admap = 0;
  uint32_t vts_c_adt = 4;
  uint32_t vts_vobu_admap = 5;
  std::array<uint8_t, 24> zero_13{};
  VideoAttr vtsm_video_attr = menu_video();
  uint8_t zero_14 = 0;
  uint8_t nr_of_vtsm_audio_streams = 0;
  AudioAttr vtsm_audio_attr;
  std::array<uint8_t, 56> zero_15{};
  std::array<uint8_t, 17> zero_16{};
  uint8_t nr_of_vtsm_subp_streams = 0;
  SubpAttr vtsm_subp_attr;
  std::array<uint8_t, 162> zero_17{};
  std::array<uint8_t, 2> zero_18{};
  VideoAttr vts_video_attr;
  uint8_t zero_19 = 0;
  uint8_t nr_of_vts_audio_streams = 1;
  std::array<AudioAttr, 8> vts_audio_attr{AudioAttr::ac3("en", 1)};
  std::array<uint8_t, 17> zero_20{};
  uint8_t nr_of_vts_subp_streams = 1;
  std::array<SubpAttr, 32> vts_subp_attr{SubpAttr::lang("en")};
  std::array<uint8_t, 2> zero_21{};
  std::array<MuAudioAttr, 8> vts_mu_audio_attr{};

  static constexpr size_t kSize = 984;
  void write(IfoCanvas &c) const;
  // A title set without menus declares no menu video at all.
  static VideoAttr menu_video() {
    VideoAttr v;
    v.mpeg_version = v.video_format = v.display_format = 0;
    return v;
  }
};

// A whole information file with only its management table: as many blocks
// as the table's last sector says (at least one).
IfoCanvas vmgi_file(const VmgiMat &mat = {});
IfoCanvas vtsi_file(const VtsiMat &mat = {});

// ---- Copies on disc ---------------------------------------------------

// An information file and its backup, identical until one is damaged.
// An empty vector leaves that copy off the disc.
struct InfoPair {
  std::vector<uint8_t> ifo, bup;
  explicit InfoPair(const IfoCanvas &c) : ifo(c.data), bup(c.data) {}
  InfoPair(std::vector<uint8_t> i, std::vector<uint8_t> b) : ifo(std::move(i)), bup(std::move(b)) {}
};

// Spoils the identifier at the start of the file, so that no reader takes
// it for any table.
void damage(std::vector<uint8_t> &file);

// "VIDEO_TS.IFO", "VTS_03_0.BUP", "AUDIO_TS.IFO", "ATS_01_0.IFO".
std::string info_file_name(int title, bool backup, bool audio = false);

// Writes the pair as <dir>/VIDEO_TS/<names> (AUDIO_TS on DVD-Audio).
void write_info(const TempDir &dir, int title, const InfoPair &pair, bool audio = false);

class UdfImage;
// Adds the pair to a UDF image as /VIDEO_TS/<names> (/AUDIO_TS on DVD-Audio).
void add_info(UdfImage &image, int title, const InfoPair &pair, bool audio = false);

} // namespace zuru_test
