// SPDX-License-Identifier: MIT
// Path mode's part of the per-disc cache: the listings of the folders that
// file lookups search, and the source numbers under which the blocks of
// the host's information files are kept in the block cache.
//
// Every open of a file of a directory tree searches up to three folders
// (the root, VIDEO_TS/, video_ts/) entry by entry; a disc of 99 title sets
// listed them hundreds of times. Each folder is listed once per disc handle
// while the cache level is on; its names are kept in the order the host
// listed them, so a lookup finds the entry the listing itself would give.
// A folder that could not be listed is remembered as such. Listings of more
// than kMaxListingBytes of names are not kept (the search then lists the
// folder each time, as with the cache off).
#pragma once

#include <cstddef>
#include <cstdint>

#include "blocks/disc_internal.hpp"

namespace zuru {

constexpr size_t kMaxListingBytes = size_t{1} << 20;

// findInDirectory (file_internal.hpp) through the disc's listings: the same
// result and full path.
int find_in_directory_cached(const dvd_disc_t *disc, const char *dir, const char *name, char *full);

// The block-cache source number (1 and up) of the host file at `full`, the
// same for every open of that path; 0 when the cache is off or full.
uint32_t host_file_source(const dvd_disc_t *disc, const char *full);

// Releases a disc's folder cache (at DVDClose).
void folder_cache_free(folder_cache_t *cache);

} // namespace zuru
