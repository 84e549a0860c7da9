// SPDX-License-Identifier: MIT
// The per-disc metadata block cache.
//
// A drive pays about 100 ms for every seek and a few ms for every read
// command, and the structures a program reads to learn a disc (the UDF
// descriptors and directories, the information files and their backups)
// are read again and again: by every file lookup, by ifoOpen, by the disc
// identifier, by an inspector opening the same file twice. The cache keeps
// those blocks once read, so that each is read from the medium once per
// disc handle, and it reads an information file (or the rest of it) in one
// request where the file is contiguous.
//
// Only metadata goes through it: video object blocks are read straight into
// the caller's buffer and never kept. Memory is bounded by kBlockCacheBytes
// per disc; once that is full, further blocks are read without being kept
// (what a program reads first, it is the most likely to read again). The cache is consulted and
// filled only while the disc's cache level is on (DVDUDFCacheLevel), lives until DVDClose and is
// invisible to callers except in the number of reads reaching the medium: every result and message
// is the one the uncached read gives, because anything other than a complete read falls back to
// exactly that read.
//
// Keys are 64-bit: an image's blocks are keyed by their absolute block
// number (source 0); a host file of a directory-tree disc gets a source
// number of its own from the file layer, its blocks keyed by
// (source << 32) | block within the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blocks/disc_internal.hpp"

namespace zuru {

// Memory a disc's cache may hold at most (the run buffers; the run table
// adds a few dozen bytes per run).
constexpr size_t kBlockCacheBytes = size_t{4} << 20;
// Longest run read ahead in one request (512 KiB): more than any real
// information file holds, small enough that a damaged size cannot make one
// read take more than an eighth of the cache.
constexpr int kMaxReadAheadBlocks = 256;

inline uint64_t block_key(uint32_t source, uint32_t block) {
  return (uint64_t{source} << 32) | block;
}

// True when the disc's cache is switched on (its cache level, and the
// testing hook below).
bool block_cache_enabled(const dvd_disc_t *disc);

// Copies `count` blocks from key `first` on into `out` (unless it is null)
// when the cache holds all of them; false (nothing copied) otherwise.
bool block_cache_lookup(dvd_disc_t *disc, uint64_t first, int count, uint8_t *out);

// Keeps a copy of blocks read from key `first` on: of the `count` given,
// the first stretch the cache does not hold yet, as far as the bound
// allows. Silently keeps nothing when the cache is off, full, or memory
// runs out.
void block_cache_store(dvd_disc_t *disc, uint64_t first, int count, const uint8_t *data);

// Releases a disc's cache (at DVDClose).
void block_cache_free(block_cache_t *cache);

// How many blocks a read may fetch beyond what it was asked for, to be
// kept: kMaxReadAheadBlocks, or less when the cache has less room left (a
// full cache reads nothing ahead, so a damaged disc scattering its reads
// over a huge file costs no more than its reads). 0 while the cache is off
// or a benchmark counts the blocks needed.
int block_read_ahead_room(const dvd_disc_t *disc);

// Image-mode read of metadata blocks through the cache: the result of
// DVDDeviceReadBlocks(disc, block, count, buffer), with the same messages.
// On a miss the request is extended up to `run_end` (exclusive; the end of
// the file or structure the blocks belong to, at most kMaxReadAheadBlocks
// from `block`), so that the rest of the file arrives in the same request.
int DVDMetaReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer,
                      uint64_t run_end);

// Reads the blocks [block, block + count) of an image into the cache ahead
// of their use, silently: a failing read leaves the cache as it was, and the
// later read that needs the blocks meets (and reports) the failure itself.
void DVDMetaPrefetch(dvd_disc_t *disc, uint32_t block, int count);

namespace testing {
// Measurement hook: with read-ahead off, every read that misses asks the
// medium for exactly the blocks requested and no run is read ahead, so that
// a benchmark can count the blocks the library needs. On by default.
void set_block_read_ahead(bool on);
// Test hook: with it off, discs neither consult nor fill the block cache and
// the folder listings (the UDF reader's own cache stays as its level says),
// so that a test can compare a disc read through them with the same disc
// read as before they existed. On by default.
void set_metadata_cache(bool on);
} // namespace testing

} // namespace zuru
