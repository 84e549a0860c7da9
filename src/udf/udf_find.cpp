// SPDX-License-Identifier: MIT
// File lookup in the UDF file system of a DVD image.
//
// A path is followed from the anchor at block 256 to the volume descriptor
// sequence (partition number 0), the file set descriptor at the start of
// the partition, the root directory's file entry, and then one directory
// of file identifier descriptors per component. A DVD file is one
// contiguous extent, so the answer is the file's first absolute block and
// its length in bytes. All integers are little-endian; offsets are from the
// start of each descriptor.
//
//   descriptor tag (every descriptor)
//   0        2  tag identifier: 2 anchor, 5 partition, 6 logical volume,
//               8 terminating, 256 file set, 257 file identifier,
//               261 file entry
//
//   anchor volume descriptor pointer (block 256)
//   16       4  main sequence length (bytes)     20  4  its first block
//   24       4  reserve sequence length (bytes)  28  4  its first block
//
//   partition descriptor          logical volume descriptor
//   20       2  flags             212      4  logical block size
//   22       2  number
//   24      32  contents (kept)
//   188      4  starting location (absolute block)
//   192      4  length (blocks)
//
//   file set descriptor
//   400     16  root directory ICB (long allocation descriptor)
//
//   file entry
//   27       1  file type (byte 11 of the ICB tag): 4 directory
//   34       2  ICB flags; bits 0-2 allocation descriptor type
//   56       8  information length (only the low 32 bits are used)
//   168      4  L_EA, length of extended attributes
//   172      4  L_AD, length of allocation descriptors
//   176+L_EA     allocation descriptors: short (8 bytes: length, location),
//                long (16: length, location, partition u16),
//                extended (20: length, location at 12, partition at 16)
//                An extent length's low 30 bits are bytes, its top 2 flags.
//
//   file identifier descriptor (38 + L_IU + L_FI bytes, padded to 4)
//   18       1  characteristics (not used)
//   19       1  L_FI
//   20      16  ICB of the named file (long allocation descriptor)
//   36       2  L_IU
//   38+L_IU      the name, OSTA compressed unicode
//
// Only tag identifiers are examined: checksums, CRCs and tag locations are
// not verified, nor file characteristics (deleted or hidden entries are
// found like any other), nor whether a path component is a directory.
// Descriptors are cut at what was read: a file identifier descriptor or an
// allocation descriptor that does not lie whole inside the data ends the
// walk, and scans driven by disc lengths count in 64 bits and stop at the
// image's end.
#include <cstring>

#include "base/alloc.hpp"
#include "base/ascii.hpp"
#include "base/cursor.hpp"
#include "blocks/block_cache.hpp"
#include "udf/udf_internal.hpp"
#include "zurudovoru/udf.h"

namespace zuru {

namespace {

constexpr uint32_t kAnchorBlock = 256;
constexpr uint16_t kTagAnchor = 2;
constexpr uint16_t kTagPartition = 5;
constexpr uint16_t kTagLogicalVolume = 6;
constexpr uint16_t kTagTerminating = 8;
constexpr uint16_t kTagFileSet = 256;
constexpr uint16_t kTagFileIdentifier = 257;
constexpr uint16_t kTagFileEntry = 261;

constexpr uint8_t kFileTypeDirectory = 4;

// Byte offsets of the fields we read, from the start of each descriptor
// (ECMA-167; every descriptor starts with its 16-byte tag).
namespace anchor_at {                 // anchor volume descriptor pointer (3/10.2)
constexpr size_t kMainExtent = 16;    // length, location
constexpr size_t kReserveExtent = 24; // length, location
static_assert(kMainExtent + 8 == kReserveExtent);
} // namespace anchor_at

namespace partition_at { // partition descriptor (3/10.5)
constexpr size_t kFlags = 20;
constexpr size_t kNumber = 22;
constexpr size_t kContents = 24; // entity identifier, 32 bytes
constexpr size_t kStart = 188;
constexpr size_t kLength = 192;
static_assert(kNumber + 2 == kContents && kStart + 4 == kLength);
} // namespace partition_at

namespace volume_at { // logical volume descriptor (3/10.6)
constexpr size_t kLogicalBlockSize = 212;
} // namespace volume_at

namespace fsd_at {               // file set descriptor (4/14.1)
constexpr size_t kRootIcb = 400; // long_ad of the root directory
} // namespace fsd_at

namespace fid_at {                    // file identifier descriptor (4/14.4)
constexpr size_t kNameLength = 19;    // L_FI
constexpr size_t kIcb = 20;           // long_ad, 16 bytes
constexpr size_t kImplUseLength = 36; // L_IU
constexpr size_t kFixed = 38;         // implementation use, then the name
static_assert(kIcb + 16 == kImplUseLength && kImplUseLength + 2 == kFixed);
} // namespace fid_at

namespace entry_at {             // file entry (4/14.9)
constexpr size_t kFileType = 27; // in the ICB tag at 16
constexpr size_t kIcbFlags = 34; // allocation descriptor type in bits 2-0
constexpr size_t kInformationLength = 56;
constexpr size_t kExtendedAttrLength = 168; // L_EA
constexpr size_t kAllocDescLength = 172;    // L_AD
constexpr size_t kFixed = 176;              // extended attributes, then descriptors
static_assert(kExtendedAttrLength + 4 == kAllocDescLength && kAllocDescLength + 4 == kFixed);
} // namespace entry_at

constexpr size_t kFileEntryFixed = entry_at::kFixed;
constexpr size_t kFidFixed = fid_at::kFixed;
constexpr size_t kMaxPath = 2047;
// L_FI is one byte: at most 254 characters after the compression id.
constexpr size_t kNameBuffer = 256;

constexpr uint32_t kExtentLengthMask = 0x3FFFFFFF;

// Reads one block; the result as UDFReadBlocks gives it. A block at or
// past the end of a medium whose size is known delivers nothing, as the
// end of an image file does, without asking the input: a stream told its
// size would otherwise fail a seek past its end, and a failed read cannot
// end a scan as the end of the disc does.
int read_block(dvd_disc_t *disc, uint64_t block, uint8_t *buffer) {
  if (block > UINT32_MAX)
    return 0; // no such block on any image: nothing delivered
  if (disc->device != nullptr && disc->device->input != nullptr &&
      image_bytes_from(disc, static_cast<uint32_t>(block)) < DVD_BLOCK_LEN)
    return 0;
  return UDFReadBlocks(disc, static_cast<uint32_t>(block), 1, buffer);
}

// A mastering tool writes the file set descriptor, its terminating
// descriptor and the root directory's file entry one after the other, and
// often a directory's identifiers and its files' entries likewise, so the
// next block a lookup needs may lie one block past the last one it read. On
// a drive, skipping that block costs a seek; reading it costs a fraction of
// a millisecond. So when the gap is kMaxGapBlocks, the gap and the block are
// read into the cache in one request, silently: the lookup's own read of
// the block then decides every result and message as before. A wider gap
// (a sibling directory's entry and identifiers, two blocks) is left: on a
// small disc whose reader never visits it that would add more than a tenth
// to the bytes read. With the cache off, full, or read-ahead off, nothing
// changes.
constexpr uint64_t kMaxGapBlocks = 1;

void read_across_gap(dvd_disc_t *disc, uint64_t from, uint64_t block) {
  if (block <= from || block - from > kMaxGapBlocks || block > UINT32_MAX)
    return;
  if (block_cache_lookup(disc, block_key(0, static_cast<uint32_t>(block)), 1, nullptr))
    return;
  DVDMetaPrefetch(disc, static_cast<uint32_t>(from), static_cast<int>(block - from + 1));
}

// Last block of an ICB extent of `length` bytes from `first`: an ICB of
// length 0 still has its first block examined (rather than the (0 - 1) /
// 2048 blocks after it that 32-bit arithmetic would give).
uint64_t icb_last_block(uint64_t first, uint32_t length) {
  return first + (length == 0 ? 0 : (length - 1) / DVD_BLOCK_LEN);
}

udf_extent_t long_ad(Cursor c) {
  udf_extent_t e;
  uint32_t word = c.le32();
  e.length = word & kExtentLengthMask;
  e.flags = static_cast<uint8_t>(word >> 30);
  e.location = c.le32();
  e.partition = c.le16();
  return e;
}

// A decoded file identifier descriptor.
struct Fid {
  udf_extent_t icb;
  char name[kNameBuffer];
  size_t size; // bytes to the next descriptor
};

// The file identifier descriptor at `offset` of `data`, of which `limit`
// bytes were read. The directory's length only says where descriptors may
// start (the callers check that); one starting inside the directory is
// decoded whole even when its name runs past that length, as long as it
// lies inside the data read. Returns false at a foreign tag or when the
// descriptor does not lie whole inside the data: a header or name running
// past it ends the walk like a foreign tag.
bool read_fid(const uint8_t *data, size_t limit, size_t offset, Fid *fid) {
  if (offset >= limit)
    return false;
  Cursor c = Cursor(data, limit).sub(offset, limit - offset);
  if (!c.has(kFidFixed) || c.le16() != kTagFileIdentifier)
    return false;
  const uint8_t l_fi = c.at(fid_at::kNameLength).u8();
  fid->icb = long_ad(c.at(fid_at::kIcb));
  const uint16_t l_iu = c.at(fid_at::kImplUseLength).le16();
  const size_t body = kFidFixed + l_iu + l_fi;
  Cursor name = c.at(kFidFixed + size_t{l_iu});
  const uint8_t *bytes = name.span(l_fi);
  if (!name.ok())
    return false;
  // A name in 16-bit characters above 255 counts as no name.
  if (!UDFDecodeDString(bytes, l_fi, fid->name, sizeof fid->name))
    fid->name[0] = '\0';
  fid->size = (body + 3) / 4 * 4;
  return true;
}

// Cache level 0: the walk through a two-block window.
int search_window(dvd_disc_t *disc, const udf_extent_t &directory, const char *name,
                  const udf_partition_t &partition, udf_extent_t *icb) {
  AlignedBlocks window;
  if (!window.allocate(2))
    return 0;
  uint64_t block = uint64_t{partition.start} + directory.location;
  if (block + 1 > UINT32_MAX ||
      UDFReadBlocks(disc, static_cast<uint32_t>(block), 2, window.data()) != 2)
    return 0;
  size_t offset = 0;
  uint64_t remaining = directory.length;
  Fid fid;
  for (;;) {
    if (offset >= remaining)
      return 0;
    if (!read_fid(window.data(), size_t{2} * DVD_BLOCK_LEN, offset, &fid))
      return 0;
    if (ascii_equal(fid.name, name)) {
      *icb = fid.icb;
      return 1;
    }
    offset += fid.size;
    // The next descriptor starts beyond the directory: done, before the
    // remaining length could be taken below zero.
    if (offset >= remaining)
      return 0;
    if (offset > DVD_BLOCK_LEN) {
      // A descriptor lies whole in the window, so the offset is at most
      // 4096 and one block on brings it back into the first block.
      ++block;
      if (block + 1 > UINT32_MAX ||
          UDFReadBlocks(disc, static_cast<uint32_t>(block), 2, window.data()) != 2)
        return 0;
      offset -= DVD_BLOCK_LEN;
      remaining -= DVD_BLOCK_LEN;
    }
  }
}

// Before the pre-caching walk reads the file entry of every descriptor of a
// directory, the entries that lie in runs of consecutive blocks (as a
// mastering tool writes them, one after the other) are read a run at a
// time: one request instead of one per file. Only blocks the walk is about
// to read are asked for, and the walk's own reads still decide every result.
void prefetch_file_entries(dvd_disc_t *disc, const udf_directory_entry_t &dir, uint32_t length,
                           const udf_partition_t &partition) {
  uint64_t run_first = 0, run_count = 0;
  Fid fid;
  for (size_t offset = 0; offset < length && read_fid(dir.data, dir.bytes, offset, &fid);
       offset += fid.size) {
    const uint64_t entry = uint64_t{partition.start} + fid.icb.location;
    if (entry > UINT32_MAX)
      continue;
    if (run_count != 0 && entry == run_first + run_count && run_count < kMaxReadAheadBlocks) {
      ++run_count;
      continue;
    }
    if (run_count > 1)
      DVDMetaPrefetch(disc, static_cast<uint32_t>(run_first), static_cast<int>(run_count));
    run_first = entry;
    run_count = 1;
  }
  if (run_count > 1)
    DVDMetaPrefetch(disc, static_cast<uint32_t>(run_first), static_cast<int>(run_count));
}

} // namespace

int UDFReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer) {
  int done = 0;
  while (done < count) {
    uint64_t at = uint64_t{block} + static_cast<uint64_t>(done);
    if (at > UINT32_MAX)
      return -1;
    int got = DVDMetaReadBlocks(disc, static_cast<uint32_t>(at), count - done,
                                buffer + static_cast<size_t>(done) * DVD_BLOCK_LEN,
                                at + static_cast<uint64_t>(count - done));
    if (got <= 0)
      return got;
    // An input claiming more than it was asked for delivered the rest.
    done += got < count - done ? got : count - done;
  }
  return count;
}

int UDFDecodeDString(const uint8_t *data, size_t length, char *out, size_t out_size) {
  // No room at all: nothing is written, not even the terminator.
  const bool room = out != nullptr && out_size != 0;
  size_t written = 0;
  int result = 1;
  // Length 0 has no compression identifier to read; length 1 has no
  // characters.
  if (length >= 2 && data != nullptr) {
    const uint8_t form = data[0];
    if (form == 8) {
      for (size_t i = 1; room && i < length && written + 1 < out_size; ++i)
        out[written++] = static_cast<char>(data[i]);
    } else if (form == 16) {
      // High byte first; an odd trailing byte is half a character: ignored.
      // Every character counts for the result, also those past the room in
      // `out`: a name is either all below 256 or it is not.
      for (size_t i = 1; i + 1 < length; i += 2) {
        if (data[i] != 0)
          result = 0;
        if (room && written + 1 < out_size)
          out[written++] = static_cast<char>(data[i + 1]);
      }
    }
  }
  if (room)
    out[written] = '\0';
  return result;
}

int UDFReadAnchor(dvd_disc_t *disc, udf_anchor_t *anchor) {
  if (UDFCacheLookup(disc, AnchorCache, 0, anchor))
    return 1;
  AlignedBlocks work;
  if (!work.allocate(1))
    return 0;
  if (UDFReadBlocks(disc, kAnchorBlock, 1, work.data()) != 1)
    return 0;
  Cursor c(work.data(), DVD_BLOCK_LEN);
  if (c.le16() != kTagAnchor)
    return 0;
  udf_anchor_t a;
  c.seek(anchor_at::kMainExtent);
  a.main_length = c.le32();
  a.main_location = c.le32();
  a.reserve_length = c.le32();
  a.reserve_location = c.le32();
  UDFCacheStore(disc, AnchorCache, 0, &a);
  *anchor = a;
  return 1;
}

namespace {

// How a search of the disc ended: found, searched to its end without
// finding (remembered, see udf_cache_t::root_missing), or cut short by a
// read or an allocation that failed (tried again next time).
enum class Search { found, missing, failed };

Search locate_partition(dvd_disc_t *disc, udf_partition_t *partition) {
  udf_anchor_t anchor;
  if (!UDFReadAnchor(disc, &anchor))
    return Search::failed; // one block, read again cheaply
  AlignedBlocks work;
  if (!work.allocate(1))
    return Search::failed;
  udf_partition_t part;
  std::memset(&part, 0, sizeof part);
  bool volume_valid = false;
  const uint32_t firsts[2] = {anchor.main_location, anchor.reserve_location};
  const uint32_t lengths[2] = {anchor.main_length, anchor.reserve_length};
  for (int pass = 0; pass < 2 && !(part.valid && volume_valid); ++pass) {
    const uint64_t last = sequence_last_block(firsts[pass], lengths[pass]);
    for (uint64_t b = firsts[pass]; b <= last; ++b) {
      int got = read_block(disc, b, work.data());
      if (got < 0)
        return Search::failed;
      if (got == 0) // past the end of the image
        break;
      Cursor c(work.data(), DVD_BLOCK_LEN);
      const uint16_t tag = c.le16();
      if (tag == kTagPartition && !part.valid) {
        part.flags = c.at(partition_at::kFlags).le16();
        part.number = c.at(partition_at::kNumber).le16();
        c.at(partition_at::kContents).bytes(part.contents, sizeof part.contents);
        part.start = c.at(partition_at::kStart).le32();
        part.length = c.at(partition_at::kLength).le32();
        part.valid = part.number == 0;
      } else if (tag == kTagLogicalVolume && !volume_valid) {
        volume_valid = c.at(volume_at::kLogicalBlockSize).le32() == DVD_BLOCK_LEN;
      }
      if (tag == kTagTerminating || (part.valid && volume_valid))
        break;
    }
  }
  *partition = part;
  return part.valid ? Search::found : Search::missing;
}

} // namespace

int UDFLocatePartition(dvd_disc_t *disc, udf_partition_t *partition) {
  return locate_partition(disc, partition) == Search::found ? 1 : 0;
}

namespace {

// One allocation descriptor: kind 0 short (its partition the file
// entry's), 1 long, 2 extended.
udf_extent_t decode_ad(Cursor ad, unsigned kind, uint16_t partition_number) {
  const uint32_t word = ad.le32();
  udf_extent_t e;
  e.length = word & kExtentLengthMask;
  e.flags = static_cast<uint8_t>(word >> 30);
  if (kind == 0) {
    e.location = ad.le32();
    e.partition = partition_number;
    return e;
  }
  if (kind == 2)
    ad.skip(8); // recorded length, information length
  e.location = ad.le32();
  e.partition = ad.le16();
  return e;
}

// The file's extent from the allocation descriptors of its file entry
// `fe` (L_EA and L_AD as read, `ad_type` from the ICB flags); `extent`
// holds the information length and is left as it is without descriptors.
void read_allocation_descriptors(const Cursor &fe, unsigned ad_type, uint64_t l_ea, uint64_t l_ad,
                                 uint16_t partition_number, udf_extent_t *extent) {
  // In 64 bits: L_EA near 2^32 must not wrap round into the block.
  if (kFileEntryFixed + l_ea + l_ad > DVD_BLOCK_LEN)
    return;
  const size_t start = kFileEntryFixed + static_cast<size_t>(l_ea);
  Cursor ads = fe.sub(start, static_cast<size_t>(l_ad));
  size_t ad_size = 0;
  unsigned kind = ad_type;
  if (ad_type == 3) {
    // Exactly one descriptor, its kind told by L_AD alone.
    kind = l_ad == 8 ? 0 : l_ad == 16 ? 1 : l_ad == 20 ? 2 : 4;
  }
  ad_size = kind == 0 ? 8 : kind == 1 ? 16 : kind == 2 ? 20 : 0;
  // Only descriptors that lie whole inside L_AD are decoded.
  for (size_t at = 0; ad_size != 0 && at + ad_size <= ads.size(); at += ad_size) {
    const udf_extent_t e = decode_ad(ads.at(at), kind, partition_number);
    // Of short descriptors the first with a location wins, of the others
    // the last one.
    if (kind != 0 || extent->location == 0)
      *extent = e;
    if (ad_type == 3)
      break;
  }
}

} // namespace

int UDFReadFileEntry(dvd_disc_t *disc, const udf_extent_t &icb, const udf_partition_t &partition,
                     uint8_t *file_type, udf_extent_t *extent) {
  const uint64_t entry = uint64_t{partition.start} + icb.location;
  if (entry > UINT32_MAX)
    return 0;
  udf_file_entry_t cached;
  if (UDFCacheLookup(disc, FileEntryCache, static_cast<uint32_t>(entry), &cached)) {
    *file_type = cached.file_type;
    *extent = cached.extent;
    return 1;
  }
  AlignedBlocks work;
  if (!work.allocate(1))
    return 0;
  const uint64_t last = icb_last_block(entry, icb.length);
  bool found = false;
  for (uint64_t b = entry; b <= last && !found; ++b) {
    int got = read_block(disc, b, work.data());
    if (got <= 0) // failed, or past the end of the image
      return 0;
    found = Cursor(work.data(), DVD_BLOCK_LEN).le16() == kTagFileEntry;
  }
  if (!found)
    return 0;

  Cursor fe(work.data(), DVD_BLOCK_LEN);
  udf_file_entry_t result;
  result.block = static_cast<uint32_t>(entry);
  result.file_type = fe.at(entry_at::kFileType).u8();
  const unsigned ad_type = fe.at(entry_at::kIcbFlags).le16() & 7u;
  result.extent.location = 0;
  result.extent.length = static_cast<uint32_t>(fe.at(entry_at::kInformationLength).le64());
  result.extent.flags = 0;
  result.extent.partition = partition.number;
  const uint64_t l_ea = fe.at(entry_at::kExtendedAttrLength).le32();
  const uint64_t l_ad = fe.at(entry_at::kAllocDescLength).le32();

  read_allocation_descriptors(fe, ad_type, l_ea, l_ad, partition.number, &result.extent);

  UDFCacheStore(disc, FileEntryCache, result.block, &result);
  *file_type = result.file_type;
  *extent = result.extent;
  return 1;
}

namespace {

// Reads the directory of `length` bytes at `block` into a copy that the
// cache keeps (or, when it cannot, that *own then holds for the caller to
// release). False when nothing could be read.
bool read_directory(dvd_disc_t *disc, uint32_t block, uint32_t length, udf_directory_entry_t *dir,
                    void **own) {
  // A directory longer than the image holds from its start on cannot be
  // read: its length is damaged, and must not size the copy.
  if (length > image_bytes_from(disc, block))
    return false;
  // One block more than needed when the length is a multiple of 2048.
  const size_t blocks = static_cast<size_t>(length) / DVD_BLOCK_LEN + 1;
  if (uint64_t{block} + blocks - 1 > UINT32_MAX)
    return false;
  // The copy outlives this call in the cache, so it is allocated here
  // rather than in a scoped work buffer: one block more, used from its
  // first 2048-aligned address.
  void *allocation = mem_alloc((blocks + 1) * DVD_BLOCK_LEN);
  if (allocation == nullptr)
    return false;
  uint8_t *data = align_up(allocation, DVD_BLOCK_LEN);
  const int got = UDFReadBlocks(disc, block, static_cast<int>(blocks), data);
  if (got <= 0) {
    mem_free(allocation);
    if (got == 0) {
      // Remembered, so that later lookups through it fail without reading.
      udf_directory_entry_t nothing = {block, nullptr, nullptr, 0};
      UDFCacheStore(disc, DirectoryCache, block, &nothing);
    }
    return false;
  }
  *dir = {block, data, allocation, blocks * DVD_BLOCK_LEN};
  if (!UDFCacheStore(disc, DirectoryCache, block, dir))
    *own = allocation;
  return true;
}

} // namespace

int UDFSearchDirectory(dvd_disc_t *disc, const udf_extent_t &directory, const char *name,
                       const udf_partition_t &partition, bool precache, udf_extent_t *icb) {
  if (directory.length > kMaxDirectoryBytes)
    return 0;
  if (disc->device->udf_cache_level == 0)
    return search_window(disc, directory, name, partition, icb);

  const uint64_t first = uint64_t{partition.start} + directory.location;
  if (first > UINT32_MAX)
    return 0;
  const uint32_t block = static_cast<uint32_t>(first);

  udf_directory_entry_t dir;
  void *own = nullptr; // a copy the cache did not take, released on return
  bool fresh = false;
  if (UDFCacheLookup(disc, DirectoryCache, block, &dir)) {
    if (dir.data == nullptr)
      return 0; // its read delivered nothing before
  } else {
    if (!read_directory(disc, block, directory.length, &dir, &own))
      return 0;
    fresh = true;
  }
  Owned<void> release(own);

  if (directory.length == 0)
    return 0;
  const bool visit_all = precache && fresh;
  if (visit_all)
    prefetch_file_entries(disc, dir, directory.length, partition);
  bool matched = false;
  Fid fid;
  for (size_t offset = 0; offset < directory.length && read_fid(dir.data, dir.bytes, offset, &fid);
       offset += fid.size) {
    if (ascii_equal(fid.name, name)) {
      *icb = fid.icb;
      if (!visit_all)
        return 1;
      matched = true;
    }
    if (visit_all) {
      uint8_t type;
      udf_extent_t ignored;
      if (!UDFReadFileEntry(disc, fid.icb, partition, &type, &ignored))
        return 0;
    }
  }
  return matched ? 1 : 0;
}

namespace {

// The partition, then the file set descriptor in it and the root
// directory's ICB it names; what is found is cached.
Search find_root(dvd_disc_t *disc, udf_partition_t *partition, udf_extent_t *root) {
  const Search located = locate_partition(disc, partition);
  if (located != Search::found)
    return located;
  UDFCacheStore(disc, PartitionCache, 0, partition);
  AlignedBlocks work;
  if (!work.allocate(1))
    return Search::failed;
  const uint64_t last =
      uint64_t{partition->start} + (partition->length == 0 ? 0 : partition->length - 1);
  bool found = false;
  uint64_t after = partition->start; // the block after the last one read
  for (uint64_t b = partition->start; b <= last && !found; ++b) {
    const int got = read_block(disc, b, work.data());
    if (got < 0)
      return Search::failed;
    if (got == 0) // past the end of the image
      return Search::missing;
    const uint16_t tag = Cursor(work.data(), DVD_BLOCK_LEN).le16();
    if (tag == kTagTerminating)
      return Search::missing;
    found = tag == kTagFileSet;
    after = b + 1;
  }
  if (!found)
    return Search::missing;
  *root = long_ad(Cursor(work.data(), DVD_BLOCK_LEN).at(fsd_at::kRootIcb));
  if (root->partition != 0)
    return Search::missing;
  read_across_gap(disc, after, uint64_t{partition->start} + root->location);
  UDFCacheStore(disc, RootICBCache, 0, root);
  return Search::found;
}

// The partition and the root directory's ICB, from the caches or found
// anew; a disc searched whole without them fails at once from then on.
bool locate_root(dvd_disc_t *disc, udf_partition_t *partition, udf_extent_t *root) {
  if (UDFCacheLookup(disc, PartitionCache, 0, partition) &&
      UDFCacheLookup(disc, RootICBCache, 0, root))
    return true;
  if (UDFCacheRootMissing(disc))
    return false;
  const Search found = find_root(disc, partition, root);
  if (found == Search::missing)
    UDFCacheMarkRootMissing(disc);
  return found == Search::found;
}

} // namespace

} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API uint32_t UDFFindFile(dvd_disc_t *disc, const char *filename, uint32_t *filesize) {
  if (filesize != nullptr)
    *filesize = 0;
  if (disc == nullptr || disc->device == nullptr || filename == nullptr)
    return 0;
  char path[kMaxPath + 1];
  const size_t n = strnlen(filename, kMaxPath);
  std::memcpy(path, filename, n);
  path[n] = '\0';

  udf_partition_t partition;
  udf_extent_t root;
  if (!locate_root(disc, &partition, &root))
    return 0;

  uint8_t type = 0;
  udf_extent_t extent;
  if (!UDFReadFileEntry(disc, root, partition, &type, &extent) || type != kFileTypeDirectory)
    return 0;

  const char *domain = disc->is_audio ? "AUDIO_TS" : "VIDEO_TS";
  bool precache = false;
  for (char *save = nullptr, *token = strtok_r(path, "/", &save); token != nullptr;
       token = strtok_r(nullptr, "/", &save)) {
    udf_extent_t icb;
    if (!UDFSearchDirectory(disc, extent, token, partition, precache, &icb))
      return 0;
    const uint64_t directory_end = uint64_t{partition.start} + extent.location +
                                   (uint64_t{extent.length} + DVD_BLOCK_LEN - 1) / DVD_BLOCK_LEN;
    read_across_gap(disc, directory_end, uint64_t{partition.start} + icb.location);
    if (!UDFReadFileEntry(disc, icb, partition, &type, &extent))
      return 0;
    if (std::strcmp(token, domain) == 0)
      precache = true;
  }

  if (extent.partition != 0)
    return 0;
  if (filesize != nullptr)
    *filesize = extent.length;
  if (extent.location == 0)
    return 0;
  const uint64_t block = uint64_t{partition.start} + extent.location;
  return block > UINT32_MAX ? 0 : static_cast<uint32_t>(block);
}

} // extern "C"
