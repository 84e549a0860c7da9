// SPDX-License-Identifier: MIT
// Video title set management table (VTSI_MAT): the first 984 bytes of
// VTS_nn_0.IFO (or its backup). Integers are big-endian; sector numbers
// count 2048-byte blocks from the start of the file.
//
//   offset size field
//   0x000  12   vts_identifier            "DVDVIDEO-VTS"
//   0x00C   4   vts_last_sector           last sector of the title set
//   0x010  12   zero_1
//   0x01C   4   vtsi_last_sector          last sector of this IFO
//   0x020   1   zero_2
//   0x021   1   specification_version
//   0x022   4   vts_category
//   0x026   2   zero_3
//   0x028   2   zero_4
//   0x02A   1   zero_5
//   0x02B  19   zero_6
//   0x03E   2   zero_7
//   0x040  32   zero_8
//   0x060   8   zero_9
//   0x068  24   zero_10
//   0x080   4   vtsi_last_byte            last byte of this table
//   0x084   4   zero_11
//   0x088  56   zero_12
//   0x0C0   4   vtsm_vobs                 start sectors: menu VOBs,
//   0x0C4   4   vtstt_vobs                  title VOBs,
//   0x0C8   4   vts_ptt_srpt                part-of-title pointers,
//   0x0CC   4   vts_pgcit                   title PGCI table,
//   0x0D0   4   vtsm_pgci_ut                menu PGCI units,
//   0x0D4   4   vts_tmapt                   time maps,
//   0x0D8   4   vtsm_c_adt                  menu cell addresses,
//   0x0DC   4   vtsm_vobu_admap             menu VOBU map,
//   0x0E0   4   vts_c_adt                   title cell addresses,
//   0x0E4   4   vts_vobu_admap              title VOBU map
//   0x0E8  24   zero_13
//   0x100   2   vtsm_video_attr
//   0x102   1   zero_14
//   0x103   1   nr_of_vtsm_audio_streams  0 or 1
//   0x104   8   vtsm_audio_attr
//   0x10C  56   zero_15
//   0x144  17   zero_16
//   0x155   1   nr_of_vtsm_subp_streams   0 or 1
//   0x156   6   vtsm_subp_attr
//   0x15C 162   zero_17
//   0x1FE   2   zero_18
//   0x200   2   vts_video_attr
//   0x202   1   zero_19
//   0x203   1   nr_of_vts_audio_streams   0 to 8
//   0x204  64   vts_audio_attr            8 records of 8 bytes
//   0x244  17   zero_20
//   0x255   1   nr_of_vts_subp_streams    0 to 32
//   0x256 192   vts_subp_attr             32 records of 6 bytes
//   0x316   2   zero_21
//   0x318 192   vts_mu_audio_attr         8 records of 24 bytes
//
// Checks only report; the table is kept as read, stream counts included
// (an out-of-range count only stops the checks of the unused records). Not
// checked: the version, the category word, the attribute records of the
// streams in use, and the multichannel flags.
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_attributes.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace zuru {

namespace {

constexpr size_t kVtsiMatSize = 984;
constexpr char kVtsIdentifier[] = "DVDVIDEO-VTS";
constexpr size_t kIdentifierSize = 12;
constexpr size_t kAudioAttrOffset = 0x204;
constexpr size_t kSubpCountOffset = 0x255;
constexpr size_t kSubpAttrOffset = 0x256;
constexpr size_t kMuAudioAttrOffset = 0x318;
// The title audio records and zero_20 run up to the sub-picture count,
// the sub-picture records and zero_21 up to the multichannel records,
// which end the table.
static_assert(kAudioAttrOffset + 8 * ifo::kAudioAttrSize + 17 == kSubpCountOffset);
static_assert(kSubpCountOffset + 1 == kSubpAttrOffset);
static_assert(kSubpAttrOffset + 32 * ifo::kSubpAttrSize + 2 == kMuAudioAttrOffset);
static_assert(kMuAudioAttrOffset + 8 * ifo::kMuAudioAttrSize == kVtsiMatSize);
static_assert(sizeof kVtsIdentifier == kIdentifierSize + 1);

void decode(Cursor &c, vtsi_mat_t *m) {
  c.bytes(m->vts_identifier, sizeof m->vts_identifier);
  m->vts_last_sector = c.be32();
  c.bytes(m->zero_1, sizeof m->zero_1);
  m->vtsi_last_sector = c.be32();
  m->zero_2 = c.u8();
  m->specification_version = c.u8();
  m->vts_category = c.be32();
  c.bytes(m->zero_3, sizeof m->zero_3);
  c.bytes(m->zero_4, sizeof m->zero_4);
  m->zero_5 = c.u8();
  c.bytes(m->zero_6, sizeof m->zero_6);
  c.bytes(m->zero_7, sizeof m->zero_7);
  c.bytes(m->zero_8, sizeof m->zero_8);
  c.bytes(m->zero_9, sizeof m->zero_9);
  c.bytes(m->zero_10, sizeof m->zero_10);
  m->vtsi_last_byte = c.be32();
  c.bytes(m->zero_11, sizeof m->zero_11);
  c.bytes(m->zero_12, sizeof m->zero_12);
  m->vtsm_vobs = c.be32();
  m->vtstt_vobs = c.be32();
  m->vts_ptt_srpt = c.be32();
  m->vts_pgcit = c.be32();
  m->vtsm_pgci_ut = c.be32();
  m->vts_tmapt = c.be32();
  m->vtsm_c_adt = c.be32();
  m->vtsm_vobu_admap = c.be32();
  m->vts_c_adt = c.be32();
  m->vts_vobu_admap = c.be32();
  c.bytes(m->zero_13, sizeof m->zero_13);
  m->vtsm_video_attr = ifo::read_video_attr(c);
  m->zero_14 = c.u8();
  m->nr_of_vtsm_audio_streams = c.u8();
  m->vtsm_audio_attr = ifo::read_audio_attr(c);
  c.bytes(m->zero_15, sizeof m->zero_15);
  c.bytes(m->zero_16, sizeof m->zero_16);
  m->nr_of_vtsm_subp_streams = c.u8();
  m->vtsm_subp_attr = ifo::read_subp_attr(c);
  c.bytes(m->zero_17, sizeof m->zero_17);
  c.bytes(m->zero_18, sizeof m->zero_18);
  m->vts_video_attr = ifo::read_video_attr(c);
  m->zero_19 = c.u8();
  m->nr_of_vts_audio_streams = c.u8();
  for (auto &a : m->vts_audio_attr)
    a = ifo::read_audio_attr(c);
  c.bytes(m->zero_20, sizeof m->zero_20);
  m->nr_of_vts_subp_streams = c.u8();
  for (auto &s : m->vts_subp_attr)
    s = ifo::read_subp_attr(c);
  c.bytes(m->zero_21, sizeof m->zero_21);
  // The multichannel records are decoded one by one with their checks.
}

// The checks, in their fixed order. Arithmetic is unsigned 32-bit, as the
// fields are; the condition texts are the messages. `raw` is the table as
// read: unused stream records are shown in file order.
void check(const ifo_info_t *ifo, vtsi_mat_t *vtsi_mat, const Cursor &raw) {
  constexpr size_t kAudio = ifo::kAudioAttrSize, kSubp = ifo::kSubpAttrSize;
  CHECK_ZERO(ifo, vtsi_mat->zero_1);
  CHECK_ZERO(ifo, vtsi_mat->zero_2);
  CHECK_ZERO(ifo, vtsi_mat->zero_3);
  CHECK_ZERO(ifo, vtsi_mat->zero_4);
  CHECK_ZERO(ifo, vtsi_mat->zero_5);
  CHECK_ZERO(ifo, vtsi_mat->zero_6);
  CHECK_ZERO(ifo, vtsi_mat->zero_7);
  CHECK_ZERO(ifo, vtsi_mat->zero_8);
  CHECK_ZERO(ifo, vtsi_mat->zero_9);
  CHECK_ZERO(ifo, vtsi_mat->zero_10);
  CHECK_ZERO(ifo, vtsi_mat->zero_11);
  CHECK_ZERO(ifo, vtsi_mat->zero_12);
  CHECK_ZERO(ifo, vtsi_mat->zero_13);
  CHECK_ZERO(ifo, vtsi_mat->zero_14);
  CHECK_ZERO(ifo, vtsi_mat->zero_15);
  CHECK_ZERO(ifo, vtsi_mat->zero_16);
  CHECK_ZERO(ifo, vtsi_mat->zero_17);
  CHECK_ZERO(ifo, vtsi_mat->zero_18);
  CHECK_ZERO(ifo, vtsi_mat->zero_19);
  CHECK_ZERO(ifo, vtsi_mat->zero_20);
  CHECK_ZERO(ifo, vtsi_mat->zero_21);

  CHECK_VALUE(ifo, vtsi_mat->vtsi_last_sector*2 <= vtsi_mat->vts_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vtsi_last_byte/DVD_BLOCK_LEN <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vtsm_vobs == 0 || (vtsi_mat->vtsm_vobs > vtsi_mat->vtsi_last_sector && vtsi_mat->vtsm_vobs < vtsi_mat->vts_last_sector));
  CHECK_VALUE(ifo, vtsi_mat->vtstt_vobs == 0 || (vtsi_mat->vtstt_vobs > vtsi_mat->vtsi_last_sector && vtsi_mat->vtstt_vobs < vtsi_mat->vts_last_sector));
  CHECK_VALUE(ifo, vtsi_mat->vts_ptt_srpt <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vts_pgcit <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vtsm_pgci_ut <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vts_tmapt <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vtsm_c_adt <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vtsm_vobu_admap <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vts_c_adt <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->vts_vobu_admap <= vtsi_mat->vtsi_last_sector);
  CHECK_VALUE(ifo, vtsi_mat->nr_of_vtsm_audio_streams <= 1);
  CHECK_VALUE(ifo, vtsi_mat->nr_of_vtsm_subp_streams <= 1);
  CHECK_VALUE(ifo, vtsi_mat->nr_of_vts_audio_streams <= 8);

  // Audio records past the stream count are unused and must be all zero.
  // With a count beyond 8 nothing is known to be unused.
  if (vtsi_mat->nr_of_vts_audio_streams <= 8)
    for (size_t i = vtsi_mat->nr_of_vts_audio_streams; i < 8; ++i) {
      const uint8_t *audio = raw.at(kAudioAttrOffset + i * kAudio).span(kAudio);
      CHECK_ZERO_BYTES(ifo, audio, kAudio, "vtsi_mat->vts_audio_attr[i]");
    }

  CHECK_VALUE(ifo, vtsi_mat->nr_of_vts_subp_streams <= 32);
  if (vtsi_mat->nr_of_vts_subp_streams <= 32)
    for (size_t i = vtsi_mat->nr_of_vts_subp_streams; i < 32; ++i) {
      const uint8_t *subp = raw.at(kSubpAttrOffset + i * kSubp).span(kSubp);
      CHECK_ZERO_BYTES(ifo, subp, kSubp, "vtsi_mat->vts_subp_attr[i]");
    }

  // Every multichannel record, whatever the stream count.
  for (size_t i = 0; i < 8; ++i) {
    mu_audio_attr_t &mu = vtsi_mat->vts_mu_audio_attr[i];
    Cursor record = raw.at(kMuAudioAttrOffset + i * ifo::kMuAudioAttrSize);
    mu = ifo::read_mu_audio_attr(record);
    CHECK_ZERO_BITS(ifo, mu.zero1, "vtsi_mat->vts_mu_audio_attr[i].zero1");
    CHECK_ZERO_BITS(ifo, mu.zero2, "vtsi_mat->vts_mu_audio_attr[i].zero2");
    CHECK_ZERO_BITS(ifo, mu.zero3, "vtsi_mat->vts_mu_audio_attr[i].zero3");
    CHECK_ZERO_BITS(ifo, mu.zero4, "vtsi_mat->vts_mu_audio_attr[i].zero4");
    CHECK_ZERO_BITS(ifo, mu.zero5, "vtsi_mat->vts_mu_audio_attr[i].zero5");
    CHECK_ZERO_TEXT(ifo, mu.zero6, "vtsi_mat->vts_mu_audio_attr[i].zero6");
  }
}

} // namespace

void free_vtsi_mat(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  mem_free(ifo->vtsi_mat);
  ifo->vtsi_mat = nullptr;
}

int ifoRead_VTSI(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return 0;
  // A table read before is replaced, never leaked.
  free_vtsi_mat(ifo);

  uint8_t raw[kVtsiMatSize];
  if (!ifo::seek_to(ifo, 0) || !ifo::read_bytes(ifo, raw, sizeof raw) ||
      std::memcmp(raw, kVtsIdentifier, kIdentifierSize) != 0)
    return 0; // not a video title set: the next identifying reader gets its turn

  auto *vtsi_mat = alloc_zeroed<vtsi_mat_t>();
  if (vtsi_mat == nullptr)
    return 0;
  Cursor c(raw, sizeof raw);
  decode(c, vtsi_mat);
  ifo->vtsi_mat = vtsi_mat;
  check(ifo, vtsi_mat, Cursor(raw, sizeof raw));
  return 1;
}

} // namespace zuru
