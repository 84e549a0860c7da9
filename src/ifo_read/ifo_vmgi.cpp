// SPDX-License-Identifier: MIT
// Video manager management table (VMGI_MAT): the first 510 bytes of
// VIDEO_TS.IFO (or VIDEO_TS.BUP). Integers are big-endian; sector numbers
// count 2048-byte blocks from the start of the file.
//
//   offset size field
//   0x000  12   vmg_identifier            "DVDVIDEO-VMG"
//   0x00C   4   vmg_last_sector           last sector of the manager
//   0x010  12   zero_1
//   0x01C   4   vmgi_last_sector          last sector of this IFO
//   0x020   1   zero_2
//   0x021   1   specification_version
//   0x022   4   vmg_category              bits 16-23: region code byte
//   0x026   2   vmg_nr_of_volumes
//   0x028   2   vmg_this_volume_nr
//   0x02A   1   disc_side
//   0x02B  19   zero_3
//   0x03E   2   vmg_nr_of_title_sets
//   0x040  32   provider_identifier
//   0x060   8   vmg_pos_code
//   0x068  24   zero_4
//   0x080   4   vmgi_last_byte            last byte of this table
//   0x084   4   first_play_pgc            byte offset of the first-play chain
//   0x088  56   zero_5
//   0x0C0   4   vmgm_vobs                 start sectors: menu VOBs,
//   0x0C4   4   tt_srpt                     title search pointers,
//   0x0C8   4   vmgm_pgci_ut                menu PGCI units,
//   0x0CC   4   ptl_mait                    parental management,
//   0x0D0   4   vts_atrt                    title set attributes,
//   0x0D4   4   txtdt_mgi                   text data,
//   0x0D8   4   vmgm_c_adt                  menu cell addresses,
//   0x0DC   4   vmgm_vobu_admap             menu VOBU map
//   0x0E0  32   zero_6
//   0x100   2   vmgm_video_attr
//   0x102   1   zero_7
//   0x103   1   nr_of_vmgm_audio_streams
//   0x104   8   vmgm_audio_attr
//   0x10C  56   zero_8
//   0x144  17   zero_9
//   0x155   1   nr_of_vmgm_subp_streams
//   0x156   6   vmgm_subp_attr
//   0x15C 162   zero_10
//
// Checks only report; the table is kept as read. Not checked: the
// version byte, the category word, the provider text and the
// position code (free for the authoring side), the attribute records'
// contents, and whether the start sectors point at anything sensible
// beyond lying inside the information area: each table's reader does that.
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_attributes.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace zuru {

namespace {

constexpr size_t kVmgiMatSize = 510;
constexpr char kVmgIdentifier[] = "DVDVIDEO-VMG";

void decode(Cursor &c, vmgi_mat_t *m) {
  c.bytes(m->vmg_identifier, sizeof m->vmg_identifier);
  m->vmg_last_sector = c.be32();
  c.bytes(m->zero_1, sizeof m->zero_1);
  m->vmgi_last_sector = c.be32();
  m->zero_2 = c.u8();
  m->specification_version = c.u8();
  m->vmg_category = c.be32();
  m->vmg_nr_of_volumes = c.be16();
  m->vmg_this_volume_nr = c.be16();
  m->disc_side = c.u8();
  c.bytes(m->zero_3, sizeof m->zero_3);
  m->vmg_nr_of_title_sets = c.be16();
  c.bytes(m->provider_identifier, sizeof m->provider_identifier);
  m->vmg_pos_code = c.be64();
  c.bytes(m->zero_4, sizeof m->zero_4);
  m->vmgi_last_byte = c.be32();
  m->first_play_pgc = c.be32();
  c.bytes(m->zero_5, sizeof m->zero_5);
  m->vmgm_vobs = c.be32();
  m->tt_srpt = c.be32();
  m->vmgm_pgci_ut = c.be32();
  m->ptl_mait = c.be32();
  m->vts_atrt = c.be32();
  m->txtdt_mgi = c.be32();
  m->vmgm_c_adt = c.be32();
  m->vmgm_vobu_admap = c.be32();
  c.bytes(m->zero_6, sizeof m->zero_6);
  m->vmgm_video_attr = ifo::read_video_attr(c);
  m->zero_7 = c.u8();
  m->nr_of_vmgm_audio_streams = c.u8();
  m->vmgm_audio_attr = ifo::read_audio_attr(c);
  c.bytes(m->zero_8, sizeof m->zero_8);
  c.bytes(m->zero_9, sizeof m->zero_9);
  m->nr_of_vmgm_subp_streams = c.u8();
  m->vmgm_subp_attr = ifo::read_subp_attr(c);
  c.bytes(m->zero_10, sizeof m->zero_10);
}

// The checks, in their fixed order. All arithmetic is unsigned 32-bit, as
// the fields are; the condition texts are the messages.
void check(const ifo_info_t *ifo, const vmgi_mat_t *vmgi_mat) {
  CHECK_ZERO(ifo, vmgi_mat->zero_1);
  CHECK_ZERO(ifo, vmgi_mat->zero_2);
  CHECK_ZERO(ifo, vmgi_mat->zero_3);
  CHECK_ZERO(ifo, vmgi_mat->zero_4);
  CHECK_ZERO(ifo, vmgi_mat->zero_5);
  CHECK_ZERO(ifo, vmgi_mat->zero_6);
  CHECK_ZERO(ifo, vmgi_mat->zero_7);
  CHECK_ZERO(ifo, vmgi_mat->zero_8);
  CHECK_ZERO(ifo, vmgi_mat->zero_9);
  CHECK_ZERO(ifo, vmgi_mat->zero_10);

  CHECK_VALUE(ifo, vmgi_mat->vmg_last_sector != 0);
  CHECK_VALUE(ifo, vmgi_mat->vmgi_last_sector != 0);
  CHECK_VALUE(ifo, vmgi_mat->vmgi_last_sector * 2 <= vmgi_mat->vmg_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->vmg_nr_of_volumes != 0);
  CHECK_VALUE(ifo, vmgi_mat->vmg_this_volume_nr != 0);
  CHECK_VALUE(ifo, vmgi_mat->vmg_this_volume_nr <= vmgi_mat->vmg_nr_of_volumes);
  CHECK_VALUE(ifo, vmgi_mat->disc_side == 1 || vmgi_mat->disc_side == 2);
  CHECK_VALUE(ifo, vmgi_mat->vmg_nr_of_title_sets != 0);
  CHECK_VALUE(ifo, vmgi_mat->vmgi_last_byte >= 341);
  CHECK_VALUE(ifo, vmgi_mat->vmgi_last_byte / DVD_BLOCK_LEN <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->first_play_pgc < vmgi_mat->vmgi_last_byte);
  CHECK_VALUE(ifo, vmgi_mat->vmgm_vobs == 0 || (vmgi_mat->vmgm_vobs > vmgi_mat->vmgi_last_sector && vmgi_mat->vmgm_vobs < vmgi_mat->vmg_last_sector));
  CHECK_VALUE(ifo, vmgi_mat->tt_srpt <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->vmgm_pgci_ut <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->ptl_mait <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->vts_atrt <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->txtdt_mgi <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->vmgm_c_adt <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->vmgm_vobu_admap <= vmgi_mat->vmgi_last_sector);
  CHECK_VALUE(ifo, vmgi_mat->nr_of_vmgm_audio_streams <= 1);
  CHECK_VALUE(ifo, vmgi_mat->nr_of_vmgm_subp_streams <= 1);
}

} // namespace

void free_vmgi_mat(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  mem_free(ifo->vmgi_mat);
  ifo->vmgi_mat = nullptr;
}

int ifoRead_VMGI(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return 0;
  // A table read before is replaced, never leaked.
  free_vmgi_mat(ifo);

  uint8_t raw[kVmgiMatSize];
  if (!ifo::seek_to(ifo, 0) || !ifo::read_bytes(ifo, raw, sizeof raw) ||
      std::memcmp(raw, kVmgIdentifier, sizeof kVmgIdentifier - 1) != 0)
    return 0; // not a video manager: the next identifying reader gets its turn

  auto *vmgi_mat = alloc_zeroed<vmgi_mat_t>();
  if (vmgi_mat == nullptr)
    return 0;
  Cursor c(raw, sizeof raw);
  decode(c, vmgi_mat);
  ifo->vmgi_mat = vmgi_mat;
  check(ifo, vmgi_mat);
  return 1;
}

} // namespace zuru
