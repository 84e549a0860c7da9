// SPDX-License-Identifier: MIT
// The per-disc UDF cache, and the volume names of the UDF primary volume
// descriptor.
//
// Every lookup walks anchor -> volume descriptor sequence -> file set
// descriptor -> root directory -> directory -> file entry, so a disc keeps
// what it has decoded: one slot each for the anchor, the partition, the
// root ICB and the volume names, and two tables of directory contents and
// file entries, kept in block order.
// The cache is made on the first store and released by DVDClose; with the
// disc's cache level at 0 it is neither consulted nor filled. A table that
// cannot grow is emptied rather than left half-updated.
//
// Primary volume descriptor (tag identifier 1), fields read:
//
//   offset size field
//   0        2  tag identifier
//   24      32  volume identifier: d-string, byte 55 = number of bytes used
//   72     128  volume set identifier: d-string
//
// The descriptor's other fields, its checksum, CRC and tag location are not
// checked.
#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "udf/udf_internal.hpp"
#include "zurudovoru/udf.h"

namespace zuru {

namespace {

constexpr uint16_t kTagPrimaryVolume = 1;
constexpr uint16_t kTagTerminating = 8;
constexpr size_t kVolumeIdAt = 24;
constexpr size_t kVolumeSetIdAt = 72;
constexpr uint8_t kMaxVolumeIdLength = 31; // the length byte itself is the 32nd

udf_cache_t *cache_of(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->udf_cache_level == 0)
    return nullptr;
  return disc->device->udf_cache;
}

void free_directories(udf_cache_t *c) {
  for (int i = 0; i < c->directory_count; ++i)
    mem_free(c->directories[i].allocation);
  mem_free(c->directories);
  c->directories = nullptr;
  c->directory_count = 0;
}

// The position of `block` in a table kept in ascending block order: its
// entry's, or where it would go. A disc of 99 title sets holds some 300
// files, each looked up again by every open of a file, so the tables are
// searched by halving rather than one entry after another.
template <typename Entry> int position(const Entry *table, int count, uint32_t block) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (table[mid].block < block)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Finds the entry for `block`, or grows the table by one in its place.
// Returns null (the table emptied) when it cannot grow.
template <typename Entry>
Entry *slot(Entry *&table, int &count, uint32_t block, udf_cache_t *c, bool directories) {
  const int at = position(table, count, block);
  if (at < count && table[at].block == block)
    return &table[at];
  void *grown = mem_realloc(table, (static_cast<size_t>(count) + 1) * sizeof(Entry));
  if (grown == nullptr) {
    if (directories) {
      free_directories(c);
    } else {
      mem_free(table);
      table = nullptr;
      count = 0;
    }
    return nullptr;
  }
  table = static_cast<Entry *>(grown);
  std::memmove(static_cast<void *>(&table[at + 1]), static_cast<const void *>(&table[at]),
               static_cast<size_t>(count - at) * sizeof(Entry));
  ++count;
  Entry *e = &table[at];
  std::memset(static_cast<void *>(e), 0, sizeof(Entry));
  e->block = block;
  return e;
}

// The entry for `block`, or null.
template <typename Entry> const Entry *find(const Entry *table, int count, uint32_t block) {
  const int at = position(table, count, block);
  return at < count && table[at].block == block ? &table[at] : nullptr;
}

} // namespace

int UDFCacheLookup(dvd_disc_t *disc, udf_cache_kind_t kind, uint32_t index, void *out) {
  udf_cache_t *c = cache_of(disc);
  if (c == nullptr || out == nullptr)
    return 0;
  switch (kind) {
  case PartitionCache:
    if (!c->partition_valid)
      return 0;
    std::memcpy(out, &c->partition, sizeof c->partition);
    return 1;
  case RootICBCache:
    if (!c->root_valid)
      return 0;
    std::memcpy(out, &c->root, sizeof c->root);
    return 1;
  case AnchorCache:
    if (!c->anchor_valid)
      return 0;
    std::memcpy(out, &c->anchor, sizeof c->anchor);
    return 1;
  case VolumeIdsCache:
    if (!c->volume_ids_valid)
      return 0;
    std::memcpy(out, &c->volume_ids, sizeof c->volume_ids);
    return 1;
  case DirectoryCache:
    if (const udf_directory_entry_t *e = find(c->directories, c->directory_count, index)) {
      std::memcpy(out, e, sizeof *e);
      return 1;
    }
    return 0;
  case FileEntryCache:
    if (const udf_file_entry_t *e = find(c->file_entries, c->file_entry_count, index)) {
      std::memcpy(out, e, sizeof *e);
      return 1;
    }
    return 0;
  }
  return 0;
}

namespace {

// The disc's cache, made on the first store; null when caching is off or
// the cache cannot be allocated.
udf_cache_t *cache_to_fill(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->udf_cache_level == 0)
    return nullptr;
  udf_cache_t *c = disc->device->udf_cache;
  if (c == nullptr) {
    c = alloc_zeroed<udf_cache_t>();
    disc->device->udf_cache = c;
  }
  return c;
}

} // namespace

bool UDFCacheRootMissing(dvd_disc_t *disc) {
  const udf_cache_t *c = cache_of(disc);
  return c != nullptr && c->root_missing != 0;
}

void UDFCacheMarkRootMissing(dvd_disc_t *disc) {
  if (udf_cache_t *c = cache_to_fill(disc))
    c->root_missing = 1;
}

bool UDFCacheStore(dvd_disc_t *disc, udf_cache_kind_t kind, uint32_t index, const void *item) {
  if (item == nullptr)
    return false;
  udf_cache_t *c = cache_to_fill(disc);
  if (c == nullptr)
    return false;
  switch (kind) {
  case PartitionCache:
    std::memcpy(&c->partition, item, sizeof c->partition);
    c->partition_valid = 1;
    return true;
  case RootICBCache:
    std::memcpy(&c->root, item, sizeof c->root);
    c->root_valid = 1;
    return true;
  case AnchorCache:
    std::memcpy(&c->anchor, item, sizeof c->anchor);
    c->anchor_valid = 1;
    return true;
  case VolumeIdsCache:
    std::memcpy(&c->volume_ids, item, sizeof c->volume_ids);
    c->volume_ids_valid = 1;
    return true;
  case DirectoryCache: {
    const auto *in = static_cast<const udf_directory_entry_t *>(item);
    udf_directory_entry_t *e = slot(c->directories, c->directory_count, index, c, true);
    if (e == nullptr)
      return false;
    if (e->allocation != in->allocation)
      mem_free(e->allocation);
    e->data = in->data;
    e->allocation = in->allocation;
    e->bytes = in->data != nullptr ? in->bytes : 0;
    return true;
  }
  case FileEntryCache: {
    const auto *in = static_cast<const udf_file_entry_t *>(item);
    udf_file_entry_t *e = slot(c->file_entries, c->file_entry_count, index, c, false);
    if (e == nullptr)
      return false;
    e->extent = in->extent;
    e->file_type = in->file_type;
    return true;
  }
  }
  return false;
}

void UDFCacheFree(udf_cache_t *cache) {
  if (cache == nullptr)
    return;
  free_directories(cache);
  mem_free(cache->file_entries);
  mem_free(cache);
}

int UDFReadVolumeIds(dvd_disc_t *disc, udf_volume_ids_t *ids) {
  if (UDFCacheLookup(disc, VolumeIdsCache, 0, ids))
    return 1;
  udf_anchor_t anchor;
  if (!UDFReadAnchor(disc, &anchor))
    return 0;
  AlignedBlocks work;
  if (!work.allocate(1))
    return 0;
  const uint32_t firsts[2] = {anchor.main_location, anchor.reserve_location};
  const uint32_t lengths[2] = {anchor.main_length, anchor.reserve_length};
  for (int seq = 0; seq < 2; ++seq) {
    const uint64_t last = sequence_last_block(firsts[seq], lengths[seq]);
    for (uint64_t b = firsts[seq]; b <= last && b <= UINT32_MAX; ++b) {
      int got = UDFReadBlocks(disc, static_cast<uint32_t>(b), 1, work.data());
      if (got < 0)
        return 0;
      if (got == 0) // past the end of the image: nothing further to find
        break;
      Cursor block(work.data(), DVD_BLOCK_LEN);
      uint16_t tag = block.le16();
      if (tag == kTagPrimaryVolume) {
        udf_volume_ids_t found;
        block.at(kVolumeIdAt).bytes(found.volume_identifier, sizeof found.volume_identifier);
        block.at(kVolumeSetIdAt)
            .bytes(found.volume_set_identifier, sizeof found.volume_set_identifier);
        UDFCacheStore(disc, VolumeIdsCache, 0, &found);
        *ids = found;
        return 1;
      }
      if (tag == kTagTerminating)
        break;
    }
  }
  return 0;
}

} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API int UDFGetVolumeIdentifier(dvd_disc_t *disc, char *volid, unsigned int volid_size) {
  udf_volume_ids_t ids;
  if (!UDFReadVolumeIds(disc, &ids))
    return 0;
  uint8_t length = ids.volume_identifier[sizeof ids.volume_identifier - 1];
  if (length > kMaxVolumeIdLength)
    length = kMaxVolumeIdLength;
  if (volid != nullptr && volid_size > 0) {
    size_t n = length < volid_size ? length : volid_size;
    // The result is not used: a name with characters above 255 leaves their
    // low bytes in the buffer.
    (void)UDFDecodeDString(ids.volume_identifier, n, volid, volid_size);
  }
  return length;
}

ZURU_API int UDFGetVolumeSetIdentifier(dvd_disc_t *disc, uint8_t *volsetid,
                                       unsigned int volsetid_size) {
  udf_volume_ids_t ids;
  if (!UDFReadVolumeIds(disc, &ids))
    return 0;
  if (volsetid != nullptr) {
    size_t n = volsetid_size < sizeof ids.volume_set_identifier ? volsetid_size
                                                                : sizeof ids.volume_set_identifier;
    std::memcpy(volsetid, ids.volume_set_identifier, n);
  }
  return static_cast<int>(sizeof ids.volume_set_identifier);
}

} // extern "C"
