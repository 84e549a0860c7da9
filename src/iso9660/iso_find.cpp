// SPDX-License-Identifier: MIT
#include "iso9660/iso_find.hpp"

#include <cstring>

#include "base/alloc.hpp"
#include "base/ascii.hpp"
#include "base/cursor.hpp"
#include "blocks/block_cache.hpp"

namespace zuru {

namespace {

constexpr size_t kBlock = DVD_BLOCK_LEN;

// Offsets of the primary volume descriptor.
constexpr size_t kPvdBlockSize = 128;  // logical block size, both-endian 16 bits
constexpr size_t kPvdRootRecord = 156; // the root directory's record, 34 bytes
// Offsets of a directory record.
constexpr size_t kDrEarLength = 1;
constexpr size_t kDrExtent = 2;
constexpr size_t kDrDataLength = 10;
constexpr size_t kDrFlags = 25;
constexpr size_t kDrUnitSize = 26;
constexpr size_t kDrGap = 27;
constexpr size_t kDrNameLength = 32;
constexpr size_t kDrName = 33;
constexpr size_t kDrMinLength = 34; // a record with a name of one character
static_assert(kDrName + 1 == kDrMinLength);

constexpr uint8_t kFlagDirectory = 0x02;
constexpr uint8_t kFlagMoreExtents = 0x80;

// One directory record, decoded.
struct Record {
  uint32_t extent = 0; // absolute block of the data (after the extended attributes)
  uint32_t length = 0; // bytes
  uint8_t flags = 0;
  bool interleaved = false;
  char name[256] = {}; // the identifier without ";version" and trailing dot
};

bool read_block(dvd_disc_t *disc, uint32_t block, uint8_t *out, uint64_t run_end) {
  return DVDMetaReadBlocks(disc, block, 1, out, run_end) == 1;
}

// Decodes the record at `c`'s position (its whole length is in view).
bool decode_record(Cursor c, Record *r) {
  const size_t length = c.u8();
  const uint8_t ear = c.at(kDrEarLength).u8();
  const uint32_t extent = c.at(kDrExtent).le32();
  r->length = c.at(kDrDataLength).le32();
  r->flags = c.at(kDrFlags).u8();
  r->interleaved = c.at(kDrUnitSize).u8() != 0 || c.at(kDrGap).u8() != 0;
  const size_t name_length = c.at(kDrNameLength).u8();
  if (!c.ok() || length < kDrMinLength || kDrName + name_length > length || name_length == 0)
    return false;
  const uint8_t *name = c.at(kDrName).span(name_length);
  if (name == nullptr)
    return false;
  const uint64_t start = uint64_t{extent} + ear;
  if (start > UINT32_MAX)
    return false;
  r->extent = static_cast<uint32_t>(start);
  // "\0" and "\1" (the directory itself and its parent) keep their byte.
  size_t n = name_length;
  if (n > 1 || name[0] > 1) {
    for (size_t i = 0; i < n; ++i)
      if (name[i] == ';') {
        n = i;
        break;
      }
    if (n > 0 && name[n - 1] == '.')
      --n;
  }
  std::memcpy(r->name, name, n);
  r->name[n] = '\0';
  return true;
}

// The root directory's record from the primary volume descriptor.
bool read_root(dvd_disc_t *disc, Record *root) {
  AlignedBlocks work;
  if (!work.allocate(1))
    return false;
  const uint32_t end = kIsoFirstDescriptor + kMaxDescriptors;
  for (uint32_t block = kIsoFirstDescriptor; block < end; ++block) {
    if (!read_block(disc, block, work.data(), end))
      return false;
    Cursor c(work.data(), kBlock);
    const uint8_t type = c.u8();
    if (std::memcmp(work.data() + 1, "CD001", 5) != 0 || type == 255)
      return false;
    if (type != 1)
      continue;
    if (c.at(kPvdBlockSize).le16() != kBlock)
      return false; // every block number below counts 2048-byte blocks
    Record r;
    if (!decode_record(c.sub(kPvdRootRecord, kDrMinLength), &r) ||
        (r.flags & kFlagDirectory) == 0 || r.extent == 0 || r.length == 0)
      return false;
    *root = r;
    return true;
  }
  return false;
}

// The records of a directory being searched for one name, gathering the
// extents of the file once found.
class Search {
public:
  enum Step { more, found, failed };
  Search(const char *name, size_t length, Record *out) : name_(name), length_(length), out_(out) {}

  // The next record of the directory, in order.
  Step take(const Record &r) {
    if (matched_)
      return next_extent(r);
    if (std::strlen(r.name) != length_ || !ascii_equal_n(r.name, name_, length_))
      return more;
    if (r.interleaved)
      return failed;
    *out_ = r;
    matched_ = true;
    return after(r);
  }

private:
  // The next extent of the file being gathered: the same name, and on the
  // image right after the last.
  Step next_extent(const Record &r) {
    if (!ascii_equal(r.name, out_->name) || r.interleaved || r.extent != next_)
      return failed;
    const uint64_t total = uint64_t{out_->length} + r.length;
    if (total > UINT32_MAX)
      return failed;
    out_->length = static_cast<uint32_t>(total);
    return after(r);
  }
  Step after(const Record &r) {
    if ((r.flags & kFlagMoreExtents) == 0)
      return found;
    if (r.length % kBlock != 0)
      return failed; // an extent ending inside a block leaves a gap in the file
    next_ = uint64_t{r.extent} + r.length / kBlock;
    return more;
  }

  const char *name_;
  size_t length_;
  Record *out_;
  bool matched_ = false;
  uint64_t next_ = 0;
};

// Walks the records of one block of a directory (`in_block` bytes of it
// hold records). Returns more to go on with the next block.
Search::Step walk_block(const uint8_t *data, size_t in_block, Search *search) {
  size_t at = 0;
  while (at < in_block) {
    const size_t length = data[at];
    if (length == 0)
      break; // the rest of the block is empty
    Record r;
    if (length < kDrMinLength || at + length > in_block ||
        !decode_record(Cursor(data + at, length), &r))
      return Search::failed; // a damaged directory: nothing in it is trusted
    at += length;
    const Search::Step step = search->take(r);
    if (step != Search::more)
      return step;
  }
  return Search::more;
}

// Looks `name` up in `dir`. On success *found is the entry, with the
// length of all its extents when it has several.
bool search(dvd_disc_t *disc, const Record &dir, const char *name, size_t name_length,
            Record *found) {
  const uint32_t bytes = dir.length < kMaxDirectoryBytes ? dir.length : kMaxDirectoryBytes;
  const uint32_t blocks = static_cast<uint32_t>((uint64_t{bytes} + kBlock - 1) / kBlock);
  const uint64_t run_end = uint64_t{dir.extent} + blocks;
  AlignedBlocks work;
  if (!work.allocate(1))
    return false;
  Search s(name, name_length, found);
  for (uint32_t b = 0; b < blocks; ++b) {
    if (!read_block(disc, dir.extent + b, work.data(), run_end))
      return false;
    const size_t in_block = b + 1 < blocks || bytes % kBlock == 0 ? kBlock : bytes % kBlock;
    const Search::Step step = walk_block(work.data(), in_block, &s);
    if (step != Search::more)
      return step == Search::found;
  }
  return false; // not found, or its last extent is missing
}

} // namespace

bool iso9660_names_udf(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr)
    return false;
  AlignedBlocks work;
  if (!work.allocate(1))
    return false;
  // The descriptors of the recognition sequence, as ECMA-167 names them;
  // anything else ends it.
  static const char *const kKnown[] = {"CD001", "BEA01", "NSR02", "NSR03",
                                       "TEA01", "BOOT2", "CDW02"};
  const uint32_t end = kIsoFirstDescriptor + kMaxDescriptors;
  for (uint32_t block = kIsoFirstDescriptor; block < end; ++block) {
    if (!read_block(disc, block, work.data(), end))
      return false;
    const char *id = reinterpret_cast<const char *>(work.data() + 1);
    bool known = false;
    for (const char *k : kKnown)
      known = known || std::memcmp(id, k, 5) == 0;
    if (!known)
      return false;
    if (std::memcmp(id, "NSR0", 4) == 0)
      return true;
  }
  return false;
}

bool iso9660_present(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr)
    return false;
  Record root;
  return read_root(disc, &root);
}

uint32_t iso9660_find_file(dvd_disc_t *disc, const char *path, uint32_t *size) {
  *size = 0;
  if (disc == nullptr || path == nullptr || disc->device == nullptr ||
      disc->device->input == nullptr)
    return 0;
  Record current;
  if (!read_root(disc, &current))
    return 0;
  int depth = 0;
  const char *p = path;
  while (*p != '\0') {
    while (*p == '/')
      ++p;
    if (*p == '\0')
      break;
    const char *end = std::strchr(p, '/');
    const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    if (++depth > kMaxDepth || n > 255)
      return 0;
    // Every component but the last must be a directory.
    if ((current.flags & kFlagDirectory) == 0)
      return 0;
    Record next;
    if (!search(disc, current, p, n, &next))
      return 0;
    current = next;
    p += n;
  }
  *size = current.length;
  return current.length == 0 ? 0 : current.extent;
}

} // namespace zuru
