// SPDX-License-Identifier: MIT
#include "files/folder_cache.hpp"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/alloc.hpp"
#include "base/log.hpp"
#include "blocks/block_cache.hpp"
#include "device/system.hpp"
#include "files/file_internal.hpp"

namespace zuru {

namespace {

// One folder: its names as listed, each zero-terminated, one after the
// other; `listed` false when the folder could not be opened for listing.
struct Listing {
  char *dir;
  bool listed;
  char *names;
  size_t names_bytes;
};

// At most a handful of folders are ever searched per disc (the root and
// the two spellings of the disc's folder); more than this are not kept.
constexpr size_t kMaxListings = 16;
// Host files with a source number: the information files and backups of
// 99 title sets, the manager's and the simple audio manager, with room.
constexpr size_t kMaxSources = 512;

} // namespace

struct folder_cache_t {
  Listing listings[kMaxListings];
  size_t listing_count;
  char *sources[kMaxSources]; // full paths; source number = index + 1
  size_t source_count;
};

namespace {

folder_cache_t *cache_of(const dvd_disc_t *disc) {
  if (!block_cache_enabled(disc))
    return nullptr;
  dvd_device_t *dev = disc->device;
  if (dev->folder_cache == nullptr) {
    dev->folder_cache = alloc_zeroed<folder_cache_t>();
    mark_kept(dev->folder_cache);
  }
  return dev->folder_cache;
}

// Lists `dir` into `out`; false when memory runs out or the names are too
// many to keep (nothing is kept then).
bool list_folder(const dvd_disc_t *disc, const char *dir, Listing *out) {
  out->listed = false;
  out->names = nullptr;
  out->names_bytes = 0;
  DIR *listing = system_calls().opendir(dir);
  if (listing == nullptr) {
    // A folder that is not there is the usual case (the disc's folder has
    // two spellings); one that is there but cannot be listed says why the
    // disc's files cannot be found.
    const int err = errno;
    if (err != ENOENT && err != ENOTDIR)
      log_call_error(disc->log_private, &disc->logger, DVD_LOGGER_LEVEL_WARN, "opendir", dir, err);
    return true; // remembered as not listable
  }
  size_t capacity = 0;
  bool ok = true;
  while (const struct dirent *entry = system_calls().readdir(listing)) {
    const size_t n = std::strlen(entry->d_name) + 1;
    if (out->names_bytes + n > kMaxListingBytes) {
      ok = false;
      break;
    }
    if (out->names_bytes + n > capacity) {
      size_t grown = capacity == 0 ? 1024 : capacity * 2;
      while (grown < out->names_bytes + n)
        grown *= 2;
      auto *names = static_cast<char *>(mem_realloc(out->names, grown));
      if (names == nullptr) {
        ok = false;
        break;
      }
      out->names = names;
      capacity = grown;
    }
    std::memcpy(out->names + out->names_bytes, entry->d_name, n);
    out->names_bytes += n;
  }
  system_calls().closedir(listing);
  if (!ok) {
    mem_free(out->names);
    out->names = nullptr;
    return false;
  }
  out->listed = true;
  return true;
}

const Listing *listing_of(const dvd_disc_t *disc, folder_cache_t *cache, const char *dir) {
  for (size_t i = 0; i < cache->listing_count; ++i)
    if (std::strcmp(cache->listings[i].dir, dir) == 0)
      return &cache->listings[i];
  if (cache->listing_count == kMaxListings)
    return nullptr;
  Listing fresh;
  fresh.dir = mem_strdup(dir);
  if (fresh.dir == nullptr)
    return nullptr;
  if (!list_folder(disc, dir, &fresh)) {
    mem_free(fresh.dir);
    return nullptr;
  }
  mark_kept(fresh.dir);
  mark_kept(fresh.names);
  cache->listings[cache->listing_count] = fresh;
  return &cache->listings[cache->listing_count++];
}

} // namespace

int find_in_directory_cached(const dvd_disc_t *disc, const char *dir, const char *name,
                             char *full) {
  folder_cache_t *cache = cache_of(disc);
  const Listing *listing = cache != nullptr ? listing_of(disc, cache, dir) : nullptr;
  if (listing == nullptr)
    return findInDirectory(dir, name, full);
  if (!listing->listed)
    return -2;
  for (size_t at = 0; at < listing->names_bytes;) {
    const char *entry = listing->names + at;
    if (listed_name_matches(entry, name))
      return listed_full_path(dir, entry, full);
    at += std::strlen(entry) + 1;
  }
  return -1;
}

uint32_t host_file_source(const dvd_disc_t *disc, const char *full) {
  folder_cache_t *cache = cache_of(disc);
  if (cache == nullptr)
    return 0;
  for (size_t i = 0; i < cache->source_count; ++i)
    if (std::strcmp(cache->sources[i], full) == 0)
      return static_cast<uint32_t>(i + 1);
  if (cache->source_count == kMaxSources)
    return 0;
  char *copy = mem_strdup(full);
  if (copy == nullptr)
    return 0;
  mark_kept(copy);
  cache->sources[cache->source_count++] = copy;
  return static_cast<uint32_t>(cache->source_count);
}

void folder_cache_free(folder_cache_t *cache) {
  if (cache == nullptr)
    return;
  for (size_t i = 0; i < cache->listing_count; ++i) {
    unmark_kept(cache->listings[i].dir);
    mem_free(cache->listings[i].dir);
    unmark_kept(cache->listings[i].names);
    mem_free(cache->listings[i].names);
  }
  for (size_t i = 0; i < cache->source_count; ++i) {
    unmark_kept(cache->sources[i]);
    mem_free(cache->sources[i]);
  }
  unmark_kept(cache);
  mem_free(cache);
}

} // namespace zuru
