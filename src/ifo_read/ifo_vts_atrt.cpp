// SPDX-License-Identifier: MIT
// Title set attribute table (VTS_ATRT) of the video manager IFO, at sector
// vmgi_mat->vts_atrt. Integers are big-endian; offsets are bytes from the
// start of the table.
//
//   header (VTS_ATRT_SIZE), followed directly by the offset list
//   offset size            field
//   0       2              nr_of_vtss
//   2       2              zero_1
//   4       4              last_byte          offset of the table's last byte
//   8       4*nr_of_vtss   vts_atrt_offsets   offset of each title set's record
//
//   title set record, VTS_ATTRIBUTES_SIZE (542) bytes read for each
//   0x000   4   last_byte                   offset of the record's last byte
//   0x004   4   vts_category
//   0x008   2   vtsm_video_attr
//   0x00A   1   zero_1
//   0x00B   1   nr_of_vtsm_audio_streams    0 or 1
//   0x00C   8   vtsm_audio_attr
//   0x014  56   zero_2
//   0x04C  16   zero_3
//   0x05C   1   zero_4
//   0x05D   1   nr_of_vtsm_subp_streams     0 or 1
//   0x05E   6   vtsm_subp_attr
//   0x064 162   zero_5
//   0x106   2   zero_6
//   0x108   2   vtstt_video_attr
//   0x10A   1   zero_7
//   0x10B   1   nr_of_vtstt_audio_streams   0 to 8
//   0x10C  64   vtstt_audio_attr            8 records of 8 bytes
//   0x14C  17   zero_8                      reserved, not checked
//   0x15D   1   nr_of_vtstt_subp_streams    0 to 32
//   0x15E 192   vtstt_subp_attr             32 records of 6 bytes
//
// A record may end early (VTS_ATTRIBUTES_MIN_SIZE = 356 bytes, after the
// first title sub-picture record); its last_byte says how many sub-picture
// records it codes, and only those beyond the stream count are checked to
// be zero. All 542 bytes are read whatever last_byte says, into a buffer of
// that size, and decoded field by field into the in-memory record, whose
// own size and padding are the compiler's business.
//
// Not checked: zero_8, the category word, the attribute records' contents
// (the title set's own VTSI_MAT is the authority), and whether the records
// overlap. The unused audio and sub-picture records are checked on their
// bytes as they stand in the file.
#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "files/file_query.hpp"
#include "ifo_read/ifo_attributes.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "ifo_read/ifo_table.hpp"

namespace {

constexpr size_t kTitleAudioAt = 0x10C;
constexpr size_t kAudioRecordSize = 8;
constexpr size_t kTitleSubpCountAt = 0x15D;
constexpr size_t kTitleSubpAt = 0x15E;
constexpr size_t kSubpRecordSize = 6;
// The title audio records, zero_8 and the sub-picture count fill the
// bytes up to the sub-picture records, which end the record; a record cut
// short ends after its first sub-picture record.
static_assert(kTitleAudioAt + 8 * kAudioRecordSize + 17 == kTitleSubpCountAt);
static_assert(kTitleSubpCountAt + 1 == kTitleSubpAt);
static_assert(kTitleSubpAt + 32 * kSubpRecordSize == VTS_ATTRIBUTES_SIZE);
static_assert(kTitleSubpAt + kSubpRecordSize == VTS_ATTRIBUTES_MIN_SIZE);

// The bytes of one attribute record of the raw title set record, in file
// order, taken through a cursor over the whole record.
const uint8_t *record_at(const uint8_t *raw, size_t offset, size_t n) {
  zuru::Cursor c = zuru::Cursor(raw, VTS_ATTRIBUTES_SIZE).at(offset);
  return c.span(n);
}

void decode(zuru::Cursor &c, vts_attributes_t *a) {
  a->last_byte = c.be32();
  a->vts_category = c.be32();
  a->vtsm_video_attr = zuru::ifo::read_video_attr(c);
  a->zero_1 = c.u8();
  a->nr_of_vtsm_audio_streams = c.u8();
  a->vtsm_audio_attr = zuru::ifo::read_audio_attr(c);
  c.bytes(a->zero_2, sizeof a->zero_2);
  c.bytes(a->zero_3, sizeof a->zero_3);
  a->zero_4 = c.u8();
  a->nr_of_vtsm_subp_streams = c.u8();
  a->vtsm_subp_attr = zuru::ifo::read_subp_attr(c);
  c.bytes(a->zero_5, sizeof a->zero_5);
  c.bytes(a->zero_6, sizeof a->zero_6);
  a->vtstt_video_attr = zuru::ifo::read_video_attr(c);
  a->zero_7 = c.u8();
  a->nr_of_vtstt_audio_streams = c.u8();
  for (auto &audio : a->vtstt_audio_attr)
    audio = zuru::ifo::read_audio_attr(c);
  c.bytes(a->zero_8, sizeof a->zero_8);
  a->nr_of_vtstt_subp_streams = c.u8();
  for (auto &subp : a->vtstt_subp_attr)
    subp = zuru::ifo::read_subp_attr(c);
}

// The record's checks, in their fixed order. `raw` is the record as read.
void check(ifo_info_t *ifo, const vts_attributes_t *vts_attributes, const uint8_t *raw) {
  CHECK_ZERO(ifo, vts_attributes->zero_1);
  CHECK_ZERO(ifo, vts_attributes->zero_2);
  CHECK_ZERO(ifo, vts_attributes->zero_3);
  CHECK_ZERO(ifo, vts_attributes->zero_4);
  CHECK_ZERO(ifo, vts_attributes->zero_5);
  CHECK_ZERO(ifo, vts_attributes->zero_6);
  CHECK_ZERO(ifo, vts_attributes->zero_7);
  CHECK_VALUE(ifo, vts_attributes->nr_of_vtsm_audio_streams <= 1);
  CHECK_VALUE(ifo, vts_attributes->nr_of_vtsm_subp_streams <= 1);
  CHECK_VALUE(ifo, vts_attributes->nr_of_vtstt_audio_streams <= 8);
  // Audio records beyond the stream count are unused and must be zero.
  for (size_t j = vts_attributes->nr_of_vtstt_audio_streams; j < 8; ++j) {
    const uint8_t *audio = record_at(raw, kTitleAudioAt + kAudioRecordSize * j, kAudioRecordSize);
    CHECK_ZERO_BYTES(ifo, audio, kAudioRecordSize, "vts_attributes->vtstt_audio_attr[i]");
  }
  CHECK_VALUE(ifo, vts_attributes->nr_of_vtstt_subp_streams <= 32);
  CHECK_VALUE(ifo, vts_attributes->last_byte + 1 >= VTS_ATTRIBUTES_MIN_SIZE);
  // The sub-picture records the record codes: those that fit between the
  // minimum size and its last byte, at most 32. A record shorter than the
  // minimum (the difference wrapping) codes all 32.
  uint32_t nr_coded = (vts_attributes->last_byte + 1u - VTS_ATTRIBUTES_MIN_SIZE) / 6u;
  if (nr_coded > 32)
    nr_coded = 32;
  CHECK_VALUE(ifo, vts_attributes->nr_of_vtstt_subp_streams <= nr_coded);
  for (size_t j = vts_attributes->nr_of_vtstt_subp_streams; j < nr_coded; ++j) {
    const uint8_t *subp = record_at(raw, kTitleSubpAt + kSubpRecordSize * j, kSubpRecordSize);
    CHECK_ZERO_BYTES(ifo, subp, kSubpRecordSize, "vts_attributes->vtstt_subp_attr[i]");
  }
}

} // namespace

extern "C" {

ZURU_API int ifoRead_VTS_ATRT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vmgi_mat == nullptr)
    return 0;
  ifoFree_VTS_ATRT(ifo);
  if (ifo->vmgi_mat->vts_atrt == 0)
    return 0; // every manager must have one

  const uint64_t base = static_cast<uint64_t>(ifo->vmgi_mat->vts_atrt) * DVD_BLOCK_LEN;
  zuru::ifo::TableRead<vts_atrt_t> read(ifo, &ifo->vts_atrt, ifoFree_VTS_ATRT);
  if (read.open(base) != zuru::ifo::Opened::ok)
    return 0;
  vts_atrt_t *vts_atrt = read.table();
  const zuru::ifo::TableHeader &header = read.header();
  vts_atrt->nr_of_vtss = header.count;
  vts_atrt->zero_1 = header.zero_1;
  vts_atrt->last_byte = header.last_byte;
  CHECK_ZERO_BYTES(ifo, header.zero_1_bytes, 2, "vts_atrt->zero_1");
  CHECK_VALUE(ifo, vts_atrt->nr_of_vtss != 0);
  CHECK_VALUE(ifo, vts_atrt->nr_of_vtss < 100);
  CHECK_VALUE(ifo, (uint32_t)vts_atrt->nr_of_vtss * (4 + VTS_ATTRIBUTES_MIN_SIZE) + VTS_ATRT_SIZE <
                       vts_atrt->last_byte + 1);

  const size_t nr_of_vtss = vts_atrt->nr_of_vtss;
  uint32_t *data = zuru::alloc_array<uint32_t>(nr_of_vtss);
  if (data == nullptr)
    return 0;
  vts_atrt->vts_atrt_offsets = data;
  // A table without title sets fails here: its read of 0 bytes fails.
  if (!zuru::ifo::read_bytes(ifo, data, nr_of_vtss * sizeof(uint32_t)))
    return 0;
  {
    zuru::Cursor c(reinterpret_cast<const uint8_t *>(data), nr_of_vtss * sizeof(uint32_t));
    for (size_t i = 0; i < nr_of_vtss; ++i) {
      data[i] = c.be32();
      CHECK_VALUE(ifo, data[i] + VTS_ATTRIBUTES_MIN_SIZE < vts_atrt->last_byte + 1);
    }
  }

  // Each title set has a record of its own, of at least the minimum size:
  // more records than the medium can hold from the table on are a damaged
  // count, refused before it sizes the array (the offsets may all name
  // one record, which would make 35 MiB of records out of 256 KiB).
  const uint64_t medium = zuru::file_medium_bytes(ifo->file);
  if (nr_of_vtss * VTS_ATTRIBUTES_MIN_SIZE > (medium > base ? medium - base : 0)) {
    ifoFree_VTS_ATRT(ifo);
    return 0;
  }
  vts_atrt->vts = zuru::alloc_array<vts_attributes_t>(nr_of_vtss);
  if (vts_atrt->vts == nullptr)
    return 0;

  for (size_t i = 0; i < nr_of_vtss; ++i) {
    const uint32_t offset = data[i];
    uint8_t raw[VTS_ATTRIBUTES_SIZE];
    if (!zuru::ifo::seek_to(ifo, base + offset) || !zuru::ifo::read_bytes(ifo, raw, sizeof raw))
      return 0;
    zuru::Cursor c(raw, sizeof raw);
    decode(c, &vts_atrt->vts[i]);
    check(ifo, &vts_atrt->vts[i], raw);
    CHECK_VALUE(ifo, offset + vts_atrt->vts[i].last_byte <= vts_atrt->last_byte + 1);
  }
  return read.succeed();
}

ZURU_API void ifoFree_VTS_ATRT(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vts_atrt == nullptr)
    return;
  zuru::mem_free(ifo->vts_atrt->vts);
  zuru::mem_free(ifo->vts_atrt->vts_atrt_offsets);
  zuru::mem_free(ifo->vts_atrt);
  ifo->vts_atrt = nullptr;
}

} // extern "C"
