// SPDX-License-Identifier: MIT
#include "support/hostile_disc.hpp"

#include <algorithm>

#include <cstdio>

#include "support/ifo_builder.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/ifo_mgr_builder.hpp"
#include "support/udf_image.hpp"

namespace zuru_test {

namespace {

// ESC ] 0 ; (set the window title) ... BEL, NUL, DEL, CSI as a C1 byte and
// as UTF-8, NEL, a Latin-1 letter, a backslash and ESC [ 2 J (clear).
const std::string kHostile =
    std::string("\x1b]0;owned\x07") + std::string(1, '\0') + "\x7f\x9b\xc2\x9b\x85\xe9\\\x1b[2J";

// Two bytes of the hostile text as a language or country code, the
// first in the high byte; `at` picks which pair.
uint16_t hostile_code(size_t at) {
  // The text has 22 bytes, so there are 11 whole pairs and the modulo wraps without splitting one:
  // `at` 5 reads bytes 10 and 11 (NUL, DEL) and gives 0x007f, while `at` 11 gives the same code as
  // 0.
  const auto hi = static_cast<uint8_t>(kHostile[(2 * at) % kHostile.size()]);
  const auto lo = static_cast<uint8_t>(kHostile[(2 * at + 1) % kHostile.size()]);
  return static_cast<uint16_t>(hi << 8 | lo);
}

// Starts from a valid AC-3 record because that also sets lang_type to 1, marking the language code
// as present; only the code is then replaced.
AudioAttr hostile_audio(size_t at) {
  AudioAttr a = AudioAttr::ac3("en", 2);
  a.lang_code = hostile_code(at);
  return a;
}

SubpAttr hostile_subp(size_t at) {
  SubpAttr s = SubpAttr::lang("en");
  s.lang_code = hostile_code(at);
  return s;
}

// Reads back what put_u32 wrote. The caller must keep at + 3 inside the canvas, as there is no
// bounds check.
uint32_t be32_at(const IfoCanvas &c, size_t at) {
  return uint32_t{c.data[at]} << 24 | uint32_t{c.data[at + 1]} << 16 |
         uint32_t{c.data[at + 2]} << 8 | c.data[at + 3];
}

// A table after the file's last sector; its sector goes in the management
// table's field at `field`, and the last sectors follow.
void append_table(IfoCanvas &c, size_t field, const std::vector<uint8_t> &table) {
  // The new table starts right after the last block, which holds only while the file is a whole
  // number of blocks; a partial block would be rounded away and overwritten.
  const auto sector = static_cast<uint32_t>(c.size() / kBlock);
  c.put_table(sector, table);
  c.resize((c.size() + kBlock - 1) / kBlock * kBlock);
  c.put_u32(field, sector);
  const auto last = static_cast<uint32_t>(c.size() / kBlock) - 1;
  c.put_u32(0x1c, last);
  // Two copies of last + 1 blocks fill sectors 0 to 2 * last + 1, so the set's last sector is
  // raised to lie beyond both. With last = 6 the minimum is 14, and a default of 33 stays as it
  // is.
  if (be32_at(c, 0x0c) < 2 * last + 2)
    c.put_u32(0x0c, 2 * last + 2);
}

// The two language units get neighbouring pairs, so they carry different codes: `at` 2 gives "ow"
// and "ne".
PgciUt hostile_menus(size_t at) {
  PgciUt ut;
  ut.lu = {PgciLu{}, PgciLu{}};
  ut.lu[0].lang_code = hostile_code(at);
  ut.lu[1].lang_code = hostile_code(at + 1);
  ut.pgcits[0].srp[0].entry_id = 0x83;
  return ut;
}

IfoCanvas manager() {
  ManagerTables m;
  m.mat.provider_identifier = kHostile;
  m.mat.nr_of_vmgm_subp_streams = 1;
  m.mat.vmgm_audio_attr = hostile_audio(0);
  m.mat.vmgm_subp_attr = hostile_subp(1);
  m.menu_pgci_ut = hostile_menus(2);
  // Tables set in `m` must be complete before this call. The attribute and parental tables are
  // added to the finished canvas, since append_table patches their sector fields there.
  IfoCanvas c = m.file();
  VtsAtrt atrt;
  VtsAttributes &a = atrt.vts[0];
  a.nr_of_vtsm_audio_streams = 1;
  a.vtsm_audio_attr = hostile_audio(3);
  a.nr_of_vtsm_subp_streams = 1;
  a.vtsm_subp_attr = hostile_subp(4);
  // The counts cover the full arrays, so every record filled below counts as a used stream.
  a.nr_of_vtstt_audio_streams = 8;
  a.nr_of_vtstt_subp_streams = 32;
  for (size_t i = 0; i < 8; ++i)
    a.vtstt_audio_attr[i] = hostile_audio(5 + i);
  // Thirty-two consecutive values of `at` run through all 11 pairs, so each byte of the text turns
  // up in some sub-picture code.
  for (size_t i = 0; i < 32; ++i)
    a.vtstt_subp_attr[i] = hostile_subp(13 + i);
  // 0xd0 is the vts_atrt field of VmgiMat and 0xcc below is ptl_mait. Each call moves the last
  // sector on, so the second table lands behind the first.
  append_table(c, 0xd0, atrt.bytes());
  PtlMait ptl;
  for (size_t at : {0, 5, 6, 7}) { // ESC ], NUL DEL, CSI, C1 bytes
    PtlCountry country;
    country.country_code = hostile_code(at);
    ptl.countries.push_back(country);
  }
  append_table(c, 0xcc, ptl.bytes());
  return c;
}

IfoCanvas title_set() {
  TitleSetTables t;
  t.mat.nr_of_vtsm_audio_streams = 1;
  t.mat.vtsm_audio_attr = hostile_audio(6);
  t.mat.nr_of_vtsm_subp_streams = 1;
  t.mat.vtsm_subp_attr = hostile_subp(7);
  t.mat.nr_of_vts_audio_streams = 8;
  t.mat.nr_of_vts_subp_streams = 32;
  for (size_t i = 0; i < 8; ++i)
    t.mat.vts_audio_attr[i] = hostile_audio(i);
  for (size_t i = 0; i < 32; ++i)
    t.mat.vts_subp_attr[i] = hostile_subp(i);
  t.menu_pgci_ut = hostile_menus(3);
  return t.file();
}

} // namespace

const std::string &hostile_text() { return kHostile; }

std::vector<uint8_t> hostile_text_image(const std::string &volume_text) {
  // `volume_text` replaces the volume names only; the information files and the directory name
  // keep the hostile text.
  const std::string &names = volume_text.empty() ? kHostile : volume_text;
  UdfImage img;
  img.iso_volume_id = names;
  img.iso_volume_set_id = names + names;
  img.volume_id = names;
  img.volume_set_id = names;
  add_info(img, 0, InfoPair(manager()));
  add_info(img, 1, InfoPair(title_set()));
  img.add_file("/VIDEO_TS/VIDEO_TS.VOB", std::vector<uint8_t>(kBlock, 0));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", std::vector<uint8_t>(4 * kBlock, 0));
  // The text has no slash, so it forms a single path component, and the std::string keeps the
  // embedded NUL.
  img.add_dir("/" + kHostile);
  return img.build();
}

std::vector<uint8_t> wide_udf_names_image() {
  std::vector<uint8_t> image = hostile_text_image("SETNAME");
  // The volume set identifier sits at offset 72 of each primary volume
  // descriptor (main and reserve sequence), written by the builder as an
  // 8-bit d-string of the name.
  const std::string marker = "\x08SETNAME";
  const uint8_t set[] = {16, 0, 'S', 0, 0x9b, 0, 0xe9, 0x04, 0x14};
  for (size_t at = 72; at + 128 <= image.size(); at += kBlock) {
    if (std::string(image.begin() + static_cast<std::ptrdiff_t>(at),
                    image.begin() + static_cast<std::ptrdiff_t>(at + marker.size())) != marker)
      continue;
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at), 128, 0);
    std::copy(std::begin(set), std::end(set), image.begin() + static_cast<std::ptrdiff_t>(at));
    image[at + 127] = sizeof set;
  }
  return image;
}

std::string terminal_control_in(const std::string &text, bool utf8) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Past the end this yields 0, which is no continuation byte, so a sequence cut off by the end
    // of the text counts as bad.
    const auto next = [&](size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    bool bad = (c < 0x20 && c != '\n' && c != '\t') || c == 0x7f;
    // Checked in both modes, so C2 9B is reported at the C2, before the 9B is looked at.
    bad = bad || (c == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f);
    if (!utf8) {
      bad = bad || (c >= 0x80 && c <= 0x9f);
    } else if (c >= 0x80 && !bad) {
      // A whole UTF-8 sequence: a lead byte and its continuation bytes.
      const size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
      for (size_t k = 1; k < len; ++k)
        bad = bad || (next(k) & 0xc0) != 0x80;
      bad = bad || len == 0;
      if (!bad)
        i += len - 1;
    }
    if (bad) {
      char what[96];
      // The excerpt holds at most 40 bytes before the offender. A NUL among them would have ended
      // the scan earlier, so c_str() shows them in full, and the longest message fits the buffer.
      std::snprintf(what, sizeof what, "byte 0x%02x at offset %zu, after \"%s\"", c, i,
                    text.substr(i < 40 ? 0 : i - 40, i < 40 ? i : 40).c_str());
      return what;
    }
  }
  return "";
}

} // namespace zuru_test
