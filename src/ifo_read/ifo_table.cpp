// SPDX-License-Identifier: MIT
#include "ifo_read/ifo_table.hpp"

#include "files/file_query.hpp"

namespace zuru::ifo {

// Every table that opens with the common header says so in its size.
static_assert(TT_SRPT_SIZE == table_header::kSize && VTS_PTT_SRPT_SIZE == table_header::kSize &&
              VTS_TMAPT_SIZE == table_header::kSize && PTL_MAIT_SIZE == table_header::kSize &&
              VTS_ATRT_SIZE == table_header::kSize && PGCIT_SIZE == table_header::kSize &&
              PGCI_UT_SIZE == table_header::kSize && C_ADT_SIZE == table_header::kSize);

bool fits_in_file(const ifo_info_t *ifo, uint64_t start, uint64_t length) {
  const uint64_t end = start + length;
  if (end > static_cast<uint64_t>(INT32_MAX))
    return false;
  // What the medium holds from the file's start bounds every table, inside
  // the recorded size too: that size is the disc's own claim (a file entry
  // may record megabytes on a small image), and a length the medium cannot
  // deliver must not size a buffer.
  if (ifo == nullptr || end > file_medium_bytes(ifo->file))
    return false;
  if (end <= file_bytes(ifo))
    return true;
  return file_reads_past_size(ifo->file) && length <= kTableCeiling;
}

bool read_table_header(ifo_info_t *ifo, TableHeader &h) {
  uint8_t raw[table_header::kSize];
  if (!read_bytes(ifo, raw, sizeof raw))
    return false;
  const Cursor c(raw, sizeof raw);
  h.count = c.at(table_header::kCount).be16();
  c.at(table_header::kZero1).bytes(h.zero_1_bytes, sizeof h.zero_1_bytes);
  h.zero_1 = static_cast<uint16_t>(h.zero_1_bytes[0] << 8 | h.zero_1_bytes[1]);
  h.last_byte = c.at(table_header::kLastByte).be32();
  return true;
}

} // namespace zuru::ifo
