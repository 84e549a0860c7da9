// SPDX-License-Identifier: MIT
// The UDF reader's records and internal steps (file lookup in udf_find.cpp,
// the per-disc cache and the volume names in udf_cache.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "blocks/disc_internal.hpp"

namespace zuru {

// A decoded allocation descriptor.
struct udf_extent_t {
  uint32_t location;  // block, relative to the partition start
  uint32_t length;    // bytes: the low 30 bits of the extent length
  uint8_t flags;      // the top 2 bits of the extent length
  uint16_t partition; // partition reference number
};

// The anchor's two volume descriptor sequence extents.
struct udf_anchor_t {
  uint32_t main_location, main_length;       // block, bytes
  uint32_t reserve_location, reserve_length; // block, bytes
};

// The partition in use (number 0).
struct udf_partition_t {
  int valid;
  uint16_t flags;
  uint16_t number;
  uint8_t contents[32]; // kept as read, not interpreted
  uint32_t start;       // absolute block of the partition's first block
  uint32_t length;      // blocks
};

// The volume's names as the primary volume descriptor holds them.
struct udf_volume_ids_t {
  uint8_t volume_identifier[32];      // d-string at offset 24
  uint8_t volume_set_identifier[128]; // d-string at offset 72
};

// A directory's contents by its absolute first block. `data` (inside
// `allocation`, aligned to 2048) is null when the read delivered nothing;
// `bytes` is how much of it was read, so that a walk through a cached copy
// never passes it whatever length a later file entry claims.
struct udf_directory_entry_t {
  uint32_t block;
  uint8_t *data;
  void *allocation;
  size_t bytes;
};

// A decoded file entry, by the absolute block its ICB points at.
struct udf_file_entry_t {
  uint32_t block;
  udf_extent_t extent;
  uint8_t file_type;
};

struct udf_cache_t {
  int anchor_valid;
  udf_anchor_t anchor;
  int volume_ids_valid;
  udf_volume_ids_t volume_ids;
  int partition_valid;
  udf_partition_t partition;
  int root_valid;
  udf_extent_t root;
  // Set when a whole search found no partition or no root directory:
  // the image cannot grow one, so later lookups fail without the search
  // (which a hostile sequence or partition length makes as long as the
  // image). A read error or a failed allocation is not remembered.
  int root_missing;
  int directory_count;
  udf_directory_entry_t *directories;
  int file_entry_count;
  udf_file_entry_t *file_entries;
};

// The kinds of cached item. Directories and file entries are indexed by
// block; the others have one slot each (index ignored).
enum udf_cache_kind_t {
  PartitionCache,
  RootICBCache,
  DirectoryCache,
  FileEntryCache,
  AnchorCache,
  VolumeIdsCache,
};

// Whether a whole search found no root directory on this disc (see
// udf_cache_t::root_missing); remembering it needs the cache on.
bool UDFCacheRootMissing(dvd_disc_t *disc);
void UDFCacheMarkRootMissing(dvd_disc_t *disc);

// Releases a disc's UDF cache (at DVDClose).
void UDFCacheFree(udf_cache_t *cache);

// Item types by kind: udf_partition_t, udf_extent_t, udf_directory_entry_t,
// udf_file_entry_t, udf_anchor_t, udf_volume_ids_t.
//
// Lookup copies a cached item into *out and returns 1, or returns 0 (cache
// level 0, no cache, nothing stored). A directory's copy stays owned by the
// cache.
int UDFCacheLookup(dvd_disc_t *disc, udf_cache_kind_t kind, uint32_t index, void *out);
// Stores or replaces an item. Returns true when the cache holds it; for a
// directory that means the cache now owns its `allocation` (replacing an
// entry releases the old copy). On false the caller still owns it.
bool UDFCacheStore(dvd_disc_t *disc, udf_cache_kind_t kind, uint32_t index, const void *item);

// Reads `count` blocks into `buffer` (2048-aligned, count × 2048 bytes),
// asking again for the rest after a short read. Returns count, or the
// first result of 0 (nothing delivered) or below (failure).
int UDFReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer);

// Decodes an OSTA compressed unicode name of `length` bytes (compression
// identifier first) into `out`, zero-terminated and never more than
// `out_size` bytes. Returns 0 when a 16-bit character of the name had a
// non-zero high byte (its low byte is still written where there is room),
// else 1.
int UDFDecodeDString(const uint8_t *data, size_t length, char *out, size_t out_size);

// A d-string field of n bytes as UTF-8 text into out; see
// zurudovoru_udf_dstring (udf_dstring.cpp) for the rule. Returns the length
// of the whole text.
size_t dstring_to_utf8(char *out, size_t out_size, const uint8_t *field, size_t n);

// The lookup steps; each returns 1 on success and 0 on failure.
int UDFReadAnchor(dvd_disc_t *disc, udf_anchor_t *anchor);
int UDFLocatePartition(dvd_disc_t *disc, udf_partition_t *partition);
int UDFReadFileEntry(dvd_disc_t *disc, const udf_extent_t &icb, const udf_partition_t &partition,
                     uint8_t *file_type, udf_extent_t *extent);
int UDFSearchDirectory(dvd_disc_t *disc, const udf_extent_t &directory, const char *name,
                       const udf_partition_t &partition, bool precache, udf_extent_t *icb);
int UDFReadVolumeIds(dvd_disc_t *disc, udf_volume_ids_t *ids);

// Last block of a volume descriptor sequence of `length` bytes from
// `first`: (length - 1) / 2048 in 32 bits, as the format's extents count,
// added in 64 bits so that a scan near block 2^32 cannot wrap round.
inline uint64_t sequence_last_block(uint32_t first, uint32_t length) {
  return uint64_t{first} + static_cast<uint32_t>(length - 1u) / 2048u;
}

// Directories above this size are refused before anything is allocated or
// read: a lookup reads the whole directory into memory, and the length comes
// from the disc. A VIDEO_TS or AUDIO_TS directory is a few blocks (under
// 1300 entries of about 50 bytes); 16 MiB still holds the root of a disc
// with a couple of hundred thousand files, while a damaged length (up to
// 4 GiB from a file entry's information length) costs nothing.
constexpr uint64_t kMaxDirectoryBytes = uint64_t{16} << 20;

} // namespace zuru
