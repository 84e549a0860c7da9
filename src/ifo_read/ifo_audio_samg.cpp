// SPDX-License-Identifier: MIT
// Simple audio manager (SAMG): AUDIO_PP.IFO, the table that players with
// only a stereo audio path read. Integers are big-endian.
//
// Header, 16 bytes at byte 0:
//   offset size field
//   0x00   12   samg_identifier           "DVDAUDIOSAPP"
//   0x0C    2   nr_of_entries             52-byte entries that follow
//   0x0E    2   unknown1                  converted, not interpreted
//
// Entries, directly after the header, 52 bytes each:
//   0       2   zero_1
//   2       2   unknown1
//   4       4   value_1                   converted, not interpreted
//   8       4   value_2                   converted, not interpreted
//   12      4   zero_2
//   16      4   unknown2
//   20     20   zero_3
//   40      4   value_3                   converted, not interpreted
//   44      4   value_4                   converted, not interpreted
//   48      4   value_5                   converted, not interpreted
//
// Checks only report: the reserved areas of each entry. The values are not
// interpreted, so nothing else is checked. A count of 0 entries makes the
// entry read a read of nothing, which fails like any other failed read.
// The count is bounded by what the read delivers, not by the size the file
// system records: this file is read from the disc without a whole-file
// copy, so entries beyond the recorded size are read from the blocks that
// follow (the file's size grows, with the file layer's notice), as for any
// information file whose recorded size is short. Entries the medium cannot
// hold from the file's start are refused before they size a buffer; at
// most 65535 entries of 52 bytes are ever allocated.
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "files/file_query.hpp"
#include "ifo_read/ifo_audio_common.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace zuru {

namespace {

constexpr char kSamgIdentifier[] = "DVDAUDIOSAPP";

void decode_entry(Cursor &c, samg_entry_t *e) {
  c.bytes(e->zero_1, sizeof e->zero_1);
  c.bytes(e->unknown1, sizeof e->unknown1);
  e->value_1 = c.be32();
  e->value_2 = c.be32();
  c.bytes(e->zero_2, sizeof e->zero_2);
  c.bytes(e->unknown2, sizeof e->unknown2);
  c.bytes(e->zero_3, sizeof e->zero_3);
  e->value_3 = c.be32();
  e->value_4 = c.be32();
  e->value_5 = c.be32();
}

void check_entry(const ifo_info_t *ifo, const samg_entry_t *index) {
  CHECK_ZERO(ifo, index->zero_1);
  CHECK_ZERO(ifo, index->zero_2);
  CHECK_ZERO(ifo, index->zero_3);
}

// Reads and decodes the entries of an identified header into samg->entries.
bool read_entries(ifo_info_t *ifo, samg_t *samg) {
  const size_t n = samg->nr_of_entries;
  if (SAMG_HEADER_SIZE + n * SAMG_ENTRY_SIZE > file_medium_bytes(ifo->file))
    return false; // a read that could not deliver them
  samg->entries = alloc_array<samg_entry_t>(n);
  if (samg->entries == nullptr)
    return false;
  // At most 65535 * 52 bytes.
  Owned<uint8_t> raw(static_cast<uint8_t *>(mem_alloc(n == 0 ? 1 : n * SAMG_ENTRY_SIZE)));
  if (!raw || !ifo::read_bytes(ifo, raw.get(), n * SAMG_ENTRY_SIZE))
    return false;
  Cursor c(raw.get(), n * SAMG_ENTRY_SIZE);
  for (size_t i = 0; i < n; ++i) {
    decode_entry(c, &samg->entries[i]);
    check_entry(ifo, &samg->entries[i]);
  }
  return c.ok();
}

} // namespace

void free_samg(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->samg == nullptr)
    return;
  mem_free(ifo->samg->entries);
  mem_free(ifo->samg);
  ifo->samg = nullptr;
}

int ifoRead_SAMG(ifo_info_t *ifo) {
  if (!ifo::audio_handle(ifo))
    return 0;
  free_samg(ifo);

  auto *samg = alloc_zeroed<samg_t>();
  if (samg == nullptr)
    return 0;
  uint8_t header[SAMG_HEADER_SIZE];
  if (!ifo::seek_to(ifo, 0) || !ifo::read_bytes(ifo, header, sizeof header) ||
      std::memcmp(header, kSamgIdentifier, 12) != 0) {
    mem_free(samg);
    return 0;
  }
  Cursor c(header, sizeof header);
  c.bytes(samg->samg_identifier, sizeof samg->samg_identifier);
  samg->nr_of_entries = c.be16();
  samg->unknown1 = c.be16();

  if (!read_entries(ifo, samg)) {
    mem_free(samg->entries);
    mem_free(samg);
    return 0;
  }
  ifo->samg = samg;
  return 1;
}

} // namespace zuru
