// SPDX-License-Identifier: MIT
#include <climits>
#include <cstring>

#include "base/alloc.hpp"
#include "blocks/disc_log.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "zurudovoru/disc.h"

namespace zuru::ifo {

namespace {
// Our own source file's name (without the build machine's directories).
const char *base_name(const char *path) {
  const char *slash = std::strrchr(path, '/');
  // The result points into `path`, so nothing is allocated: "src/ifo_read/ifo_cells.cpp" gives
  // "ifo_cells.cpp", and a path without a slash comes back whole.
  return slash != nullptr ? slash + 1 : path;
}
} // namespace

bool seek_to(ifo_info_t *ifo, uint64_t offset) {
  // The range test has to precede the narrowing below: 2147483648 does not fit an int32_t.
  if (ifo == nullptr || ifo->file == nullptr || offset > static_cast<uint64_t>(INT_MAX))
    return false;
  int32_t got = DVDFileSeek(ifo->file, static_cast<int32_t>(offset));
  return got >= 0 && static_cast<uint64_t>(got) == offset;
}

bool seek_force(ifo_info_t *ifo, uint64_t offset, int64_t force_blocks) {
  // `force_blocks` is 64 bits wide because read_vobu_admap may pass sector + 1, which for sector
  // 0xFFFFFFFF is 4294967296; such a count is refused here, not cut down to 0.
  if (ifo == nullptr || ifo->file == nullptr || offset > static_cast<uint64_t>(INT_MAX) ||
      force_blocks > INT_MAX)
    return false;
  int32_t got = DVDFileSeekForce(ifo->file, static_cast<int32_t>(offset),
                                 force_blocks < 0 ? -1 : static_cast<int32_t>(force_blocks));
  return got >= 0 && static_cast<uint64_t>(got) == offset;
}

bool read_bytes(ifo_info_t *ifo, void *buffer, size_t n) {
  if (ifo == nullptr || ifo->file == nullptr || n == 0 || n > static_cast<size_t>(INT_MAX))
    return false;
  int64_t got = QuillonBytes(ifo->file, buffer, static_cast<int64_t>(n));
  // A short count is a failure, so callers decode only buffers that were filled completely.
  return got > 0 && static_cast<uint64_t>(got) == n;
}

uint64_t file_bytes(const ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->file == nullptr)
    return 0;
  int32_t blocks = DVDFileSize(ifo->file);
  // A negative size becomes 0, which leaves read_title with its fixed budget alone. Widening comes
  // before the multiplication, since 2000000 blocks make 4096000000 bytes, too many for an
  // int32_t.
  return blocks < 0 ? 0 : static_cast<uint64_t>(blocks) * DVD_BLOCK_LEN;
}

void report_value(const ifo_info_t *ifo, const char *file, int line, const char *text) {
  log_disc(ifo != nullptr ? ifo->disc : nullptr, DVD_LOGGER_LEVEL_WARN,
           "CHECK_VALUE failed in %s:%i for %s", base_name(file), line, text);
}

void report_zero_bytes(const ifo_info_t *ifo, const char *file, int line, const char *text,
                       const void *bytes, size_t n) {
  // Two lower-case digits per byte, in file order; an empty text when the
  // buffer cannot be had (the message is still logged).
  static const char digits[] = "0123456789abcdef";
  char empty[1] = {'\0'};
  // The bound on n keeps 2 * n + 1 from wrapping; the extra byte holds the terminator.
  char *hex = n < SIZE_MAX / 2 ? static_cast<char *>(mem_alloc(2 * n + 1)) : nullptr;
  if (hex != nullptr) {
    const auto *p = static_cast<const uint8_t *>(bytes);
    for (size_t i = 0; i < n; ++i) {
      // High half first: 0x3c becomes '3', then 'c'.
      hex[2 * i] = digits[p[i] >> 4];
      hex[2 * i + 1] = digits[p[i] & 15];
    }
    hex[2 * n] = '\0';
  }
  log_disc(ifo != nullptr ? ifo->disc : nullptr, DVD_LOGGER_LEVEL_ERROR,
           "Zero check failed in %s:%i for %s : 0x%s", base_name(file), line, text,
           hex != nullptr ? hex : empty);
  // `empty` lives on the stack, so the pointer released is `hex`, not whichever text was printed.
  mem_free(hex);
}

void report_zero_bits(const ifo_info_t *ifo, const char *file, int line, const char *text,
                      uint32_t value) {
  // The value prints as a number without leading zeros: 10 reads 0xa here, but a byte of 10 reads
  // 0x0a in report_zero_bytes.
  log_disc(ifo != nullptr ? ifo->disc : nullptr, DVD_LOGGER_LEVEL_WARN,
           "Zero check failed in %s:%i\n    for %s = 0x%x", base_name(file), line, text, value);
}

} // namespace zuru::ifo
