// SPDX-License-Identifier: MIT
#include "support/ifo_mgr_builder.hpp"

#include <algorithm>

namespace zuru_test {

namespace {

// Grows the buffer with zeros when the field lies past its end and otherwise overwrites in place,
// so the table builders can reserve a field early and fill it in later.
void be16(std::vector<uint8_t> &out, size_t at, uint16_t v) {
  if (out.size() < at + 2)
    out.resize(at + 2, 0);
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void be32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  be16(out, at, static_cast<uint16_t>(v >> 16));
  be16(out, at + 2, static_cast<uint16_t>(v));
}

// Accepts vectors and arrays alike, and leaves bytes outside the copied range as they were.
template <typename Bytes> void put(std::vector<uint8_t> &out, size_t at, const Bytes &b) {
  if (out.size() < at + b.size())
    out.resize(at + b.size(), 0);
  std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

// ---- VTS_TMAPT --------------------------------------------------------------

uint32_t Tmapt::tmap_offset(size_t i) const {
  uint32_t at = 8 + 4 * static_cast<uint32_t>(maps.size());
  for (size_t k = 0; k < i; ++k)
    at += 4 + 4 * static_cast<uint32_t>(maps[k].entries.size());
  return at;
}

std::vector<uint8_t> Tmapt::bytes() const {
  std::vector<uint8_t> out;
  be16(out, 0, nr_of_tmaps.value_or(static_cast<uint16_t>(maps.size())));
  be16(out, 2, zero_1);
  // Holds the place of the last byte field until the length is known, and makes the buffer at
  // least 8 bytes long.
  be32(out, 4, 0);
  for (size_t i = 0; i < maps.size(); ++i) {
    const size_t at = tmap_offset(i);
    be32(out, 8 + 4 * i, static_cast<uint32_t>(at));
    // Never cuts anything off: for the first map it extends past the whole offset list, and later
    // maps begin exactly where the previous one ended.
    out.resize(at + 4, 0);
    out[at] = maps[i].time_unit;
    out[at + 1] = maps[i].zero_1;
    be16(out, at + 2, static_cast<uint16_t>(maps[i].entries.size()));
    for (size_t k = 0; k < maps[i].entries.size(); ++k)
      be32(out, at + 4 + 4 * k, maps[i].entries[k]);
  }
  // Without maps only the header remains and the field is 7.
  be32(out, 4, static_cast<uint32_t>(std::max<size_t>(out.size(), 8) - 1));
  return out;
}

// ---- PTL_MAIT ---------------------------------------------------------------

std::vector<uint16_t> PtlMait::level_words(size_t i) const {
  if (!countries[i].words.empty())
    return countries[i].words;
  const size_t v = size_t{nr_of_vtss} + 1;
  std::vector<uint16_t> w(8 * v);
  for (size_t k = 0; k < w.size(); ++k)
    w[k] = static_cast<uint16_t>((i + 1) << 12 | k);
  return w;
}

// Countries with an explicit start are skipped in the sum, since their words are not part of the
// consecutive layout. The size used must agree with level_words(): with one title set each table
// is 16 words, so two countries start at 24 and 56.
uint16_t PtlMait::start_byte(size_t i) const {
  if (countries[i].start_byte)
    return *countries[i].start_byte;
  size_t at = 8 + 8 * countries.size();
  for (size_t k = 0; k < i; ++k)
    if (!countries[k].start_byte)
      at += 2 *
            (countries[k].words.empty() ? 8 * (size_t{nr_of_vtss} + 1) : countries[k].words.size());
  return static_cast<uint16_t>(at);
}

std::vector<uint8_t> PtlMait::bytes() const {
  std::vector<uint8_t> out(8 + 8 * countries.size(), 0);
  be16(out, 0, nr_of_countries.value_or(static_cast<uint16_t>(countries.size())));
  be16(out, 2, nr_of_vtss);
  for (size_t i = 0; i < countries.size(); ++i) {
    const size_t rec = 8 + 8 * i;
    be16(out, rec, countries[i].country_code);
    be16(out, rec + 2, countries[i].zero_1);
    const uint16_t start = start_byte(i);
    be16(out, rec + 4, start);
    be16(out, rec + 6, countries[i].zero_2);
    const std::vector<uint16_t> w = level_words(i);
    // An explicit start byte may leave a zero-filled gap or overlap other data, since words are
    // written wherever it points.
    for (size_t k = 0; k < w.size(); ++k)
      be16(out, start + 2 * k, w[k]);
  }
  // Uses the length actually written, so it also covers tables moved by an explicit start.
  be32(out, 4, last_byte.value_or(static_cast<uint32_t>(out.size() - 1)));
  return out;
}

// ---- VTS_ATRT ---------------------------------------------------------------

std::vector<uint8_t> VtsAttributes::bytes() const {
  // The buffer has its full length from the start, and last_byte is only stored, so a test that
  // lowers it still gets the whole record.
  std::vector<uint8_t> out(kSize, 0);
  be32(out, 0x000, last_byte);
  be32(out, 0x004, vts_category);
  put(out, 0x008, vtsm_video_attr.bytes());
  out[0x00A] = zero_1;
  out[0x00B] = nr_of_vtsm_audio_streams;
  put(out, 0x00C, vtsm_audio_attr.bytes());
  put(out, 0x014, zero_2);
  put(out, 0x04C, zero_3);
  out[0x05C] = zero_4;
  out[0x05D] = nr_of_vtsm_subp_streams;
  put(out, 0x05E, vtsm_subp_attr.bytes());
  put(out, 0x064, zero_5);
  put(out, 0x106, zero_6);
  put(out, 0x108, vtstt_video_attr.bytes());
  out[0x10A] = zero_7;
  out[0x10B] = nr_of_vtstt_audio_streams;
  for (size_t k = 0; k < 8; ++k)
    put(out, 0x10C + 8 * k, vtstt_audio_attr[k].bytes());
  put(out, 0x14C, zero_8);
  out[0x15D] = nr_of_vtstt_subp_streams;
  // The last of the 32 entries starts at 0x15E + 186 = 536 and fills the record up to byte 541.
  for (size_t k = 0; k < 32; ++k)
    put(out, 0x15E + 6 * k, vtstt_subp_attr[k].bytes());
  return out;
}

// The vts_ fields of the management table become the vtstt_ fields here, while the vtsm_ ones keep
// their names. last_byte and the zero fields stay at their defaults.
VtsAttributes VtsAttributes::of(const VtsiMat &mat) {
  VtsAttributes a;
  a.vts_category = mat.vts_category;
  a.vtsm_video_attr = mat.vtsm_video_attr;
  a.nr_of_vtsm_audio_streams = mat.nr_of_vtsm_audio_streams;
  a.vtsm_audio_attr = mat.vtsm_audio_attr;
  a.nr_of_vtsm_subp_streams = mat.nr_of_vtsm_subp_streams;
  a.vtsm_subp_attr = mat.vtsm_subp_attr;
  a.vtstt_video_attr = mat.vts_video_attr;
  a.nr_of_vtstt_audio_streams = mat.nr_of_vts_audio_streams;
  a.vtstt_audio_attr = mat.vts_audio_attr;
  a.nr_of_vtstt_subp_streams = mat.nr_of_vts_subp_streams;
  a.vtstt_subp_attr = mat.vts_subp_attr;
  return a;
}

// Advances by the declared length, not kSize. Two default records start at 16 and 16 + 542 = 558.
uint32_t VtsAtrt::offset(size_t i) const {
  uint32_t at = 8 + 4 * static_cast<uint32_t>(vts.size());
  for (size_t k = 0; k < i; ++k)
    at += vts[k].last_byte + 1;
  return at;
}

std::vector<uint8_t> VtsAtrt::bytes() const {
  std::vector<uint8_t> out(8 + 4 * vts.size(), 0);
  be16(out, 0, nr_of_vtss.value_or(static_cast<uint16_t>(vts.size())));
  be16(out, 2, zero_1);
  // Ascending order is needed: a record's start must overwrite the tail of a shortened one before
  // it, not the reverse.
  for (size_t i = 0; i < vts.size(); ++i) {
    be32(out, 8 + 4 * i, offset(i));
    put(out, offset(i), vts[i].bytes());
  }
  // Computed from the declared length, as the buffer can be longer. A single record with last_byte
  // 355 starts at 12 and gives 367, though 554 bytes are written.
  const uint32_t end = vts.empty() ? 7 : offset(vts.size() - 1) + vts.back().last_byte;
  be32(out, 4, last_byte.value_or(end));
  return out;
}

// ---- Files ------------------------------------------------------------------

IfoCanvas manager_file(const VtsAtrt &atrt, const std::optional<PtlMait> &ptl,
                       const std::optional<std::vector<uint8_t>> &txtdt) {
  VmgiMat mat;
  // Tables that are not placed must have sector 0, whatever the default management table holds.
  mat.tt_srpt = mat.vmgm_pgci_ut = mat.vmgm_c_adt = mat.vmgm_vobu_admap = 0;
  mat.first_play_pgc = 0;
  mat.vmgm_vobs = 0;
  const std::vector<uint8_t> atrt_bytes = atrt.bytes();
  std::vector<uint8_t> ptl_bytes = ptl ? ptl->bytes() : std::vector<uint8_t>{};
  // Sectors are assigned first because the canvas size and the management table both depend on the
  // total. With all three tables given and the first two one block long, they sit at 1, 2 and 3.
  uint32_t sector = 1;
  mat.vts_atrt = sector;
  sector += static_cast<uint32_t>((atrt_bytes.size() + kBlock - 1) / kBlock);
  if (ptl) {
    mat.ptl_mait = sector;
    sector += static_cast<uint32_t>((ptl_bytes.size() + kBlock - 1) / kBlock);
  }
  if (txtdt) {
    mat.txtdt_mgi = sector;
    // Reserved as one sector whatever the size of the data, so it is meant to fit in one block.
    sector += 1;
  }
  mat.vmgi_last_sector = sector - 1;
  mat.vmg_last_sector = 2 * sector; // the IFO and its backup

  IfoCanvas c(sector);
  mat.write(c);
  c.put_table(mat.vts_atrt, atrt_bytes);
  if (ptl)
    c.put_table(mat.ptl_mait, ptl_bytes);
  if (txtdt)
    c.put_table(mat.txtdt_mgi, *txtdt);
  return c;
}

IfoCanvas title_set_file(const std::optional<Tmapt> &tmapt) {
  VtsiMat mat;
  // This sector and the one passed to put_table below must stay equal, or the field would point
  // away from the table.
  mat.vts_tmapt = tmapt ? 3 : 0;
  IfoCanvas c = vtsi_file(mat);
  if (tmapt)
    c.put_table(3, tmapt->bytes());
  return c;
}

} // namespace zuru_test
