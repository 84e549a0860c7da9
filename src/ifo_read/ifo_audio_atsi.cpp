// SPDX-License-Identifier: MIT
// Audio title set management table (ATSI_MAT): the first 640 bytes of
// ATS_nn_0.IFO (or its backup). Integers are big-endian; sector numbers
// count 2048-byte blocks from the start of the file.
//
//   offset size field
//   0x000  12   ats_identifier            "DVDAUDIO-ATS"
//   0x00C   4   ats_last_sector           last sector of the audio title set
//   0x010  12   zero_1
//   0x01C   4   atsi_last_sector          last sector of this IFO
//   0x020   2   specification_version     bits 7-4 major, 3-0 minor
//   0x022   4   unknown1
//   0x026  90   zero_2
//   0x080   4   atsi_last_byte            end byte of this table
//   0x084  60   zero_3
//   0x0C0   4   atsm_vobs                 start sectors: menu video objects,
//   0x0C4   4   atst_aobs                   title audio objects,
//   0x0C8   4   vts_ptt_srpt                part-of-title search pointers,
//   0x0CC   4   ats_pgci_ut                 program chain information,
//   0x0D0   4   vtsm_pgci_ut                menu PGCI units,
//   0x0D4   4   vts_tmapt                   time maps,
//   0x0D8   4   vtsm_c_adt                  menu cell addresses,
//   0x0DC   4   vtsm_vobu_admap             menu VOBU map,
//   0x0E0   4   vts_c_adt                   cell addresses,
//   0x0E4   4   vts_vobu_admap              VOBU map
//   0x0E8  24   zero_4
//   0x100 128   audio_formats             8 records of 16 bytes:
//                 0 encoding_format (0x00 LPCM, 0x01 MLP, 0x05 DTS),
//                 1 unknown1, 2 bitrate, 3 sampling_frequency,
//                 4 nr_of_channels, 5 unknown2, 6-15 unknown3
//   0x180 256   downmix_coefficients      16 records of 16 bytes:
//                 0-1 zero_1, then Lf, Rf, C, LFE, Ls, Rs each as a
//                 left and a right share, 14-15 zero_2
//
// Checks only report; the table is kept as read. Checked: the reserved
// bytes of every downmix record (all 16, used or not) and of the table.
// Not checked: the version (audio title sets carry several), the audio
// format records, which are single bytes kept as read, and the start
// sectors, which no reader of an audio title set follows (its title table
// stands at the fixed sector 1).
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_audio_common.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace zuru {

namespace {

constexpr size_t kAtsiMatSize = 640;
constexpr char kAtsIdentifier[] = "DVDAUDIO-ATS";

void decode_audio_format(Cursor &c, ats_audio_format_t *f) {
  f->encoding_format = c.u8();
  f->unknown1 = c.u8();
  f->bitrate = c.u8();
  f->sampling_frequency = c.u8();
  f->nr_of_channels = c.u8();
  f->unknown2 = c.u8();
  c.bytes(f->unknown3, sizeof f->unknown3);
}

void decode_downmix(Cursor &c, downmix_coefficients_t *d) {
  c.bytes(d->zero_1, sizeof d->zero_1);
  d->Lf_left = c.u8();
  d->Lf_right = c.u8();
  d->Rf_left = c.u8();
  d->Rf_right = c.u8();
  d->C_left = c.u8();
  d->C_right = c.u8();
  d->LFE_left = c.u8();
  d->LFE_right = c.u8();
  d->Ls_left = c.u8();
  d->Ls_right = c.u8();
  d->Rs_left = c.u8();
  d->Rs_right = c.u8();
  c.bytes(d->zero_2, sizeof d->zero_2);
}

void decode(Cursor &c, atsi_mat_t *m) {
  c.bytes(m->ats_identifier, sizeof m->ats_identifier);
  m->ats_last_sector = c.be32();
  c.bytes(m->zero_1, sizeof m->zero_1);
  m->atsi_last_sector = c.be32();
  m->specification_version = c.be16();
  c.bytes(m->unknown1, sizeof m->unknown1);
  c.bytes(m->zero_2, sizeof m->zero_2);
  m->atsi_last_byte = c.be32();
  c.bytes(m->zero_3, sizeof m->zero_3);
  m->atsm_vobs = c.be32();
  m->atst_aobs = c.be32();
  m->vts_ptt_srpt = c.be32();
  m->ats_pgci_ut = c.be32();
  m->vtsm_pgci_ut = c.be32();
  m->vts_tmapt = c.be32();
  m->vtsm_c_adt = c.be32();
  m->vtsm_vobu_admap = c.be32();
  m->vts_c_adt = c.be32();
  m->vts_vobu_admap = c.be32();
  c.bytes(m->zero_4, sizeof m->zero_4);
  for (ats_audio_format_t &f : m->audio_formats)
    decode_audio_format(c, &f);
  for (downmix_coefficients_t &d : m->downmix_coefficients)
    decode_downmix(c, &d);
}

// The checks, in their fixed order: every downmix record first, then the
// table's reserved areas. The record index is not part of the texts.
void check(const ifo_info_t *ifo, const atsi_mat_t *atsi_mat) {
  for (const downmix_coefficients_t &d : atsi_mat->downmix_coefficients) {
    CHECK_ZERO_TEXT(ifo, d.zero_1, "atsi_mat->downmix_coefficients[i].zero_1");
    CHECK_ZERO_TEXT(ifo, d.zero_2, "atsi_mat->downmix_coefficients[i].zero_2");
  }
  CHECK_ZERO(ifo, atsi_mat->zero_1);
  CHECK_ZERO(ifo, atsi_mat->zero_2);
  CHECK_ZERO(ifo, atsi_mat->zero_3);
  CHECK_ZERO(ifo, atsi_mat->zero_4);
}

} // namespace

void free_atsi_mat(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  mem_free(ifo->atsi_mat);
  ifo->atsi_mat = nullptr;
}

int ifoRead_ATSI(ifo_info_t *ifo) {
  if (!ifo::audio_handle(ifo))
    return 0;
  free_atsi_mat(ifo);

  auto *atsi_mat = alloc_zeroed<atsi_mat_t>();
  if (atsi_mat == nullptr)
    return 0;
  uint8_t raw[kAtsiMatSize];
  if (!ifo::seek_to(ifo, 0) || !ifo::read_bytes(ifo, raw, sizeof raw) ||
      std::memcmp(raw, kAtsIdentifier, 12) != 0) {
    mem_free(atsi_mat);
    return 0; // not an audio title set
  }
  Cursor c(raw, sizeof raw);
  decode(c, atsi_mat);
  ifo->atsi_mat = atsi_mat;
  check(ifo, atsi_mat);
  return 1;
}

} // namespace zuru
