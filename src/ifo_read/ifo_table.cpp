#include "ifo_read/ifo_table.hpp"

#include "files/file_query.hpp"

namespace zuru::ifo {

bool fits_in_file(const ifo_info_t *ifo, uint64_t start, uint64_t length) {
  const uint64_t end = start + length;
  if (end > static_cast<uint64_t>(INT32_MAX))
    return false;
  if (end <= file_bytes(ifo))
    return true;
  return file_reads_past_size(ifo->file) && length <= kTableCeiling;
}

bool read_table_header(ifo_info_t *ifo, TableHeader &h) {
  uint8_t raw[table_header::kSize];
  if (!read_bytes(ifo, raw, sizeof raw))
    return false;
  Cursor c(raw, sizeof raw);
  h.count = c.be16();
  c.bytes(h.zero_1_bytes, sizeof h.zero_1_bytes);
  h.zero_1 = static_cast<uint16_t>(h.zero_1_bytes[0] << 8 | h.zero_1_bytes[1]);
  h.last_byte = c.be32();
  return c.ok();
}

} // namespace zuru::ifo
