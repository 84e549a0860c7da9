// SPDX-License-Identifier: MIT
// Audio manager management table (AMGI_MAT): the first 337 bytes of
// AUDIO_TS.IFO (or AUDIO_TS.BUP). Integers are big-endian; sector numbers
// count 2048-byte blocks from the start of the file.
//
//   offset size field
//   0x000  12   amg_identifier            "DVDAUDIO-AMG"
//   0x00C   4   amg_start_sector
//   0x010  12   zero_1
//   0x01C   4   amgi_last_sector          last sector of the manager information
//   0x020   2   specification_version     0x0012: bits 7-4 major, 3-0 minor
//   0x022   4   zero_2
//   0x026   2   amg_nr_of_volumes
//   0x028   2   amg_this_volume_nr
//   0x02A   1   disc_side
//   0x02B   4   zero_3
//   0x02F   1   unknown1
//   0x030   4   audio_sv_ifo_pointer      relative pointer to the Audio_SV IFO
//   0x034   2   unknown2
//   0x036   8   zero_4
//   0x03E   1   vmg_nr_of_title_sets      video title sets
//   0x03F   1   amg_nr_of_title_sets      audio title sets
//   0x040  40   unknown3
//   0x068  24   zero_5
//   0x080   4   amgi_last_byte            end byte address of this table
//   0x084   4   unknown4
//   0x088  56   zero_6
//   0x0C0   8   unknown5
//   0x0C8   2   zero_7
//   0x0CA   2   amg_nr_of_zones
//   0x0CC   2   zero_8
//   0x0CE   2   unknown6
//   0x0D0  48   zero_9
//   0x100   1   audio_space_last_sector   last sector of the audio system space
//   0x101  79   zero_10
//   0x150   1   unknown7
//
// Checks only report; the table is kept as read. Only the reserved areas
// and the version are checked. The fields marked unknown are kept as their
// bytes; the counts, sectors and the Audio_SV pointer are not checked
// against each other or against the file, since nothing here follows them
// (the tracks information tables stand at fixed sectors 1 and 2).
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_audio_common.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace zuru {

namespace {

constexpr size_t kAmgiMatSize = 337;
constexpr char kAmgIdentifier[] = "DVDAUDIO-AMG";

void decode(Cursor &c, amgi_mat_t *m) {
  c.bytes(m->amg_identifier, sizeof m->amg_identifier);
  m->amg_start_sector = c.be32();
  c.bytes(m->zero_1, sizeof m->zero_1);
  m->amgi_last_sector = c.be32();
  m->specification_version = c.be16();
  c.bytes(m->zero_2, sizeof m->zero_2);
  m->amg_nr_of_volumes = c.be16();
  m->amg_this_volume_nr = c.be16();
  m->disc_side = c.u8();
  c.bytes(m->zero_3, sizeof m->zero_3);
  m->unknown1 = c.u8();
  m->audio_sv_ifo_pointer = c.be32();
  c.bytes(m->unknown2, sizeof m->unknown2);
  c.bytes(m->zero_4, sizeof m->zero_4);
  m->vmg_nr_of_title_sets = c.u8();
  m->amg_nr_of_title_sets = c.u8();
  c.bytes(m->unknown3, sizeof m->unknown3);
  c.bytes(m->zero_5, sizeof m->zero_5);
  m->amgi_last_byte = c.be32();
  c.bytes(m->unknown4, sizeof m->unknown4);
  c.bytes(m->zero_6, sizeof m->zero_6);
  c.bytes(m->unknown5, sizeof m->unknown5);
  c.bytes(m->zero_7, sizeof m->zero_7);
  m->amg_nr_of_zones = c.be16();
  c.bytes(m->zero_8, sizeof m->zero_8);
  c.bytes(m->unknown6, sizeof m->unknown6);
  c.bytes(m->zero_9, sizeof m->zero_9);
  m->audio_space_last_sector = c.u8();
  c.bytes(m->zero_10, sizeof m->zero_10);
  m->unknown7 = c.u8();
}

// The checks, in their fixed order; the texts are the messages.
void check(const ifo_info_t *ifo, const amgi_mat_t *amgi_mat) {
  CHECK_ZERO(ifo, amgi_mat->zero_1);
  CHECK_ZERO(ifo, amgi_mat->zero_2);
  CHECK_ZERO(ifo, amgi_mat->zero_3);
  CHECK_ZERO(ifo, amgi_mat->zero_4);
  CHECK_ZERO(ifo, amgi_mat->zero_5);
  CHECK_ZERO(ifo, amgi_mat->zero_6);
  CHECK_ZERO(ifo, amgi_mat->zero_7);
  CHECK_ZERO(ifo, amgi_mat->zero_8);
  CHECK_ZERO(ifo, amgi_mat->zero_9);
  CHECK_ZERO(ifo, amgi_mat->zero_10);

  CHECK_VALUE(ifo, amgi_mat->specification_version == 0x0012);
}

} // namespace

void free_amgi_mat(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  mem_free(ifo->amgi_mat);
  ifo->amgi_mat = nullptr;
}

int ifoRead_AMGI(ifo_info_t *ifo) {
  if (!ifo::audio_handle(ifo))
    return 0;
  // A table read before is replaced, never leaked.
  free_amgi_mat(ifo);

  auto *amgi_mat = alloc_zeroed<amgi_mat_t>();
  if (amgi_mat == nullptr)
    return 0;
  uint8_t raw[kAmgiMatSize];
  if (!ifo::seek_to(ifo, 0) || !ifo::read_bytes(ifo, raw, sizeof raw) ||
      std::memcmp(raw, kAmgIdentifier, 12) != 0) {
    mem_free(amgi_mat);
    return 0; // not an audio manager: the next identifying reader gets its turn
  }
  Cursor c(raw, sizeof raw);
  decode(c, amgi_mat);
  ifo->amgi_mat = amgi_mat;
  check(ifo, amgi_mat);
  return 1;
}

} // namespace zuru
