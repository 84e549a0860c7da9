// SPDX-License-Identifier: MIT
// The opening that every table reader of an information file shares.
//
// A table starts at a sector of the file (2048-byte blocks from its start)
// with an 8-byte header: a 16-bit count, a 16-bit field (reserved on every
// table but the parental one, where it counts title sets), and the offset
// of the table's last byte.
//
//   offset size  field
//   0       2    count
//   2       2    zero_1 (or nr_of_vtss)
//   4       4    last_byte
//
// A reader releases the table it had, then
//
//   TableRead<tt_srpt_t> read(ifo, &ifo->tt_srpt, ifoFree_TT_SRPT);
//   switch (read.open(start)) { ... }        // seek, attach, read header
//   const TableHeader &h = read.header();    // its fields, decoded
//   ...                                      // any `return 0` releases
//   return read.succeed();                   // keeps the table
//
// The guard releases the member through the table's own release function
// on every exit but the successful one, so a failure path cannot leak nor
// leave a half-read table behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "ifo_read/ifo_internal.hpp"

namespace zuru::ifo {

// The most bytes that one table's variable parts may hold where the file's
// size cannot bound them: a length read past a file's recorded size, the
// time map entries or parental level tables read again and again for
// offsets that name the same bytes, the chains of one program chain table,
// a VOBU map. Real tables hold a few megabytes at most; a DVD holds fewer
// than 4.2 million sectors, so no VOBU map needs 17 MiB.
inline constexpr uint64_t kTableCeiling = uint64_t{64} << 20;

namespace table_header {
constexpr size_t kCount = 0;
constexpr size_t kZero1 = 2;
constexpr size_t kLastByte = 4;
constexpr size_t kSize = 8;
static_assert(kLastByte + 4 == kSize, "last_byte ends the header");
} // namespace table_header

// True when `length` bytes at byte `start` can be read (and addressed at
// all): a length from a last_byte field must pass this before a buffer of
// that size is asked for. What the medium holds from the file's start
// bounds every table. A file read from an image without a whole-file copy
// is read past its recorded size (which then grows, with the file layer's
// notice), as discs that record their IFO short need; there the recorded
// size cannot bound the length, so the ceiling does as well.
bool fits_in_file(const ifo_info_t *ifo, uint64_t start, uint64_t length);

// The header's fields in host order, and the reserved field's bytes as
// they stand in the file (for its zero check).
struct TableHeader {
  uint16_t count = 0;
  uint16_t zero_1 = 0;
  uint8_t zero_1_bytes[2] = {};
  uint32_t last_byte = 0;
};
// Reads the header at the file's current position; false when the file
// does not deliver its 8 bytes.
bool read_table_header(ifo_info_t *ifo, TableHeader &h);

enum class Opened {
  ok,         // the record is attached and the header read
  failed,     // the seek or the record's allocation failed: nothing attached
  unreadable, // the record is attached but its header could not be read
};

template <typename T> class TableRead {
public:
  using Release = void (*)(ifo_info_t *);
  TableRead(ifo_info_t *ifo, T **member, Release release)
      : ifo_(ifo), member_(member), release_(release) {}
  TableRead(const TableRead &) = delete;
  TableRead &operator=(const TableRead &) = delete;
  ~TableRead() {
    if (!kept_)
      release_(ifo_);
  }

  // Seeks to `start`, attaches a zeroed record to the member and reads the
  // header.
  Opened open(uint64_t start) {
    if (!seek_to(ifo_, start))
      return Opened::failed;
    T *table = alloc_zeroed<T>();
    if (table == nullptr)
      return Opened::failed;
    *member_ = table;
    return read_table_header(ifo_, header_) ? Opened::ok : Opened::unreadable;
  }

  T *table() const { return *member_; }
  const TableHeader &header() const { return header_; }

  // Keeps the table: the guard releases nothing.
  int succeed() {
    kept_ = true;
    return 1;
  }

private:
  ifo_info_t *ifo_;
  T **member_;
  Release release_;
  TableHeader header_;
  bool kept_ = false;
};

} // namespace zuru::ifo
