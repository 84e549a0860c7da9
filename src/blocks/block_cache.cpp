// SPDX-License-Identifier: MIT
#include "blocks/block_cache.hpp"

#include <climits>
#include <cstring>

#include "base/alloc.hpp"
#include "blocks/bad_blocks.hpp"

namespace zuru {

namespace {

// One run of consecutive blocks, its copy owned.
struct CachedRun {
  uint64_t first;
  uint64_t count;
  uint64_t capacity; // blocks the copy has room for
  uint8_t *data;
};

// Runs kept at most. Blocks read one after the other join the run they
// follow, so a disc needs a few: one per information file and a handful
// for the file system. The bound keeps a damaged disc's scattered reads
// from making the run table long.
constexpr size_t kMaxRuns = 1024;

} // namespace

// Runs sorted by first key, never overlapping. Runs are only ever added:
// a run once stored stays until DVDClose, and when the cache is full new
// blocks are simply not kept. So every lookup and store costs a binary
// search and at most one insertion, and a disc that reads a great many
// distinct blocks (a damaged one scanning a wrapped-round image) cannot
// make its reads any dearer than a search each. The blocks a program reads
// first (the manager, the title sets it opens, the file system) are the
// ones it reads again.
struct block_cache_t {
  CachedRun *runs;
  size_t count;
  size_t capacity;
  size_t bytes; // bytes allocated for all run copies (their capacities)
};

namespace {

constexpr size_t kBlock = DVD_BLOCK_LEN;

// Only a benchmark turns it off, before opening discs.
bool g_read_ahead = true;
// Only tests turn it off.
bool g_metadata_cache = true;

// Index of the first run whose end lies beyond `key` (the run that holds
// `key`, if any, or the first one after it). Keys past the last run, the
// common case of a disc read front to back, are answered without a search.
size_t first_ending_after(const block_cache_t *c, uint64_t key) {
  if (c->count == 0 || key >= c->runs[c->count - 1].first + c->runs[c->count - 1].count)
    return c->count;
  size_t lo = 0, hi = c->count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (c->runs[mid].first + c->runs[mid].count <= key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Appends `blocks` blocks to `run`, its copy grown by doubling while the
// bound leaves room (the room counted is the copy's whole size, so the
// bound holds for what is allocated). Nothing is kept when memory runs out.
void extend_run(block_cache_t *c, CachedRun *run, const uint8_t *src, uint64_t blocks) {
  const uint64_t need = run->count + blocks;
  if (need > run->capacity) {
    const uint64_t spare = (kBlockCacheBytes - c->bytes) / kBlock + (run->capacity - run->count);
    uint64_t grown =
        run->capacity * 2 < run->count + spare ? run->capacity * 2 : run->count + spare;
    if (grown < need)
      grown = need;
    auto *data =
        static_cast<uint8_t *>(mem_realloc(run->data, static_cast<size_t>(grown) * kBlock));
    if (data == nullptr)
      return;
    run->data = data; // still the one kept block
    c->bytes += static_cast<size_t>(grown - run->capacity) * kBlock;
    run->capacity = grown;
  }
  std::memcpy(run->data + static_cast<size_t>(run->count) * kBlock, src,
              static_cast<size_t>(blocks) * kBlock);
  run->count = need;
}

// Adds a run of its own at index `at`, within the table's bound.
void insert_run(block_cache_t *c, size_t at, uint64_t first, const uint8_t *src, uint64_t blocks) {
  if (c->count == kMaxRuns)
    return;
  if (c->count == c->capacity) {
    size_t grown = c->capacity == 0 ? 16 : c->capacity * 2;
    auto *runs = static_cast<CachedRun *>(mem_realloc(c->runs, grown * sizeof(CachedRun)));
    if (runs == nullptr)
      return;
    if (c->runs == nullptr)
      mark_kept(runs);
    c->runs = runs;
    c->capacity = grown;
  }
  const size_t bytes = static_cast<size_t>(blocks) * kBlock;
  auto *copy = static_cast<uint8_t *>(mem_alloc(bytes));
  if (copy == nullptr)
    return;
  std::memcpy(copy, src, bytes);
  mark_kept(copy);
  std::memmove(c->runs + at + 1, c->runs + at, (c->count - at) * sizeof(CachedRun));
  c->runs[at] = {first, blocks, blocks, copy};
  ++c->count;
  c->bytes += bytes;
}

} // namespace

bool block_cache_enabled(const dvd_disc_t *disc) {
  return g_metadata_cache && disc != nullptr && disc->device != nullptr &&
         disc->device->udf_cache_level != 0;
}

bool block_cache_lookup(dvd_disc_t *disc, uint64_t first, int count, uint8_t *out) {
  if (!block_cache_enabled(disc) || count <= 0)
    return false;
  const block_cache_t *c = disc->device->block_cache;
  if (c == nullptr || c->count == 0 || first < c->runs[0].first)
    return false;
  // The blocks may lie in consecutive runs that touch; each is checked
  // before anything is copied.
  const uint64_t end = first + static_cast<uint64_t>(count);
  const size_t i0 = first_ending_after(c, first);
  uint64_t at = first;
  size_t i = i0;
  for (; at < end; ++i) {
    if (i == c->count || c->runs[i].first > at)
      return false;
    at = c->runs[i].first + c->runs[i].count;
  }
  if (out == nullptr)
    return true;
  for (i = i0, at = first; at < end; ++i) {
    const CachedRun &run = c->runs[i];
    const uint64_t run_end = run.first + run.count;
    const uint64_t upto = run_end < end ? run_end : end;
    std::memcpy(out + static_cast<size_t>(at - first) * kBlock,
                run.data + static_cast<size_t>(at - run.first) * kBlock,
                static_cast<size_t>(upto - at) * kBlock);
    at = upto;
  }
  return true;
}

int block_read_ahead_room(const dvd_disc_t *disc) {
  if (!g_read_ahead || !block_cache_enabled(disc))
    return 0;
  const block_cache_t *c = disc->device->block_cache;
  const size_t room = (kBlockCacheBytes - (c != nullptr ? c->bytes : 0)) / kBlock;
  return room < size_t{kMaxReadAheadBlocks} ? static_cast<int>(room) : kMaxReadAheadBlocks;
}

void block_cache_store(dvd_disc_t *disc, uint64_t first, int count, const uint8_t *data) {
  if (!block_cache_enabled(disc) || count <= 0)
    return;
  dvd_device_t *dev = disc->device;
  if (dev->block_cache == nullptr) {
    dev->block_cache = alloc_zeroed<block_cache_t>();
    if (dev->block_cache == nullptr)
      return;
    mark_kept(dev->block_cache);
  }
  block_cache_t *c = dev->block_cache;
  if (c->bytes + kBlock > kBlockCacheBytes)
    return; // full

  // Keep the first stretch of the blocks that no run holds yet, as far as
  // the bound allows.
  const uint64_t end = first + static_cast<uint64_t>(count);
  size_t at = first_ending_after(c, first);
  uint64_t from = first;
  while (at < c->count && c->runs[at].first <= from) {
    from = c->runs[at].first + c->runs[at].count;
    ++at;
  }
  if (from >= end)
    return;
  uint64_t upto = at < c->count && c->runs[at].first < end ? c->runs[at].first : end;
  const uint64_t room = (kBlockCacheBytes - c->bytes) / kBlock;
  if (upto - from > room)
    upto = from + room;
  if (upto == from)
    return;
  const uint64_t blocks = upto - from;
  const uint8_t *src = data + static_cast<size_t>(from - first) * kBlock;
  // Blocks that follow a run directly are added to it.
  if (at > 0 && c->runs[at - 1].first + c->runs[at - 1].count == from)
    extend_run(c, &c->runs[at - 1], src, blocks);
  else
    insert_run(c, at, from, src, blocks);
}

void block_cache_free(block_cache_t *cache) {
  if (cache == nullptr)
    return;
  for (size_t i = 0; i < cache->count; ++i) {
    unmark_kept(cache->runs[i].data);
    mem_free(cache->runs[i].data);
  }
  unmark_kept(cache->runs);
  mem_free(cache->runs);
  unmark_kept(cache);
  mem_free(cache);
}

namespace {

// Reads `count` blocks from `block` on without a message: the number read,
// or 0 when the seek or the read failed.
int quiet_read(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer) {
  if (block > static_cast<uint32_t>(INT_MAX))
    return 0;
  dvd_input_t *input = disc->device->input;
  if (dvdinput_seek(input, static_cast<int>(block)) != static_cast<int>(block))
    return 0;
  int got = dvdinput_read(input, buffer, count);
  return got < 0 ? 0 : got > count ? count : got;
}

bool image_cache_usable(const dvd_disc_t *disc) {
  return block_cache_enabled(disc) && disc->device->input != nullptr;
}

} // namespace

int DVDMetaReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer,
                      uint64_t run_end) {
  if (!image_cache_usable(disc) || count <= 0 || buffer == nullptr)
    return DVDDeviceReadBlocks(disc, block, count, buffer);
  const uint64_t key = block_key(0, block);
  if (block_cache_lookup(disc, key, count, buffer))
    return count;

  // Read ahead to the end of the run, within bounds; the image's blocks are
  // addressed by int.
  uint64_t end = uint64_t{block} + static_cast<uint64_t>(count);
  if (run_end > end) {
    const uint64_t ahead = uint64_t{block} + static_cast<uint64_t>(block_read_ahead_room(disc));
    if (ahead > end)
      end = run_end < ahead ? run_end : ahead;
  }
  if (end > uint64_t{INT_MAX} + 1)
    end = uint64_t{INT_MAX} + 1;
  // Blocks known unreadable are not asked for: a request that reaches one
  // is made as the uncached read makes it (which stops before it), and the
  // read-ahead stops short of one.
  BadState state;
  const uint64_t bad = bad_blocks_find(disc, block, end - block, &state);
  if (bad < uint64_t{block} + static_cast<uint64_t>(count))
    return DVDDeviceReadBlocks(disc, block, count, buffer);
  if (bad < end)
    end = bad;
  const int fill = end > block ? static_cast<int>(end - block) : 0;
  if (fill > count) {
    AlignedBlocks work;
    if (work.allocate(static_cast<size_t>(fill))) {
      const int got = quiet_read(disc, block, fill, work.data());
      if (got >= count) {
        std::memcpy(buffer, work.data(), static_cast<size_t>(count) * kBlock);
        block_cache_store(disc, key, got, work.data());
        return count;
      }
    }
  }
  // Not extended, or the longer read did not deliver the request: the
  // request itself, as the uncached read makes it.
  const int got = DVDDeviceReadBlocks(disc, block, count, buffer);
  if (got == count)
    block_cache_store(disc, key, count, buffer);
  return got;
}

void DVDMetaPrefetch(dvd_disc_t *disc, uint32_t block, int count) {
  if (!image_cache_usable(disc) || count <= 0)
    return;
  const int room = block_read_ahead_room(disc);
  if (count > room)
    count = room;
  if (count <= 0)
    return;
  if (block_cache_lookup(disc, block_key(0, block), count, nullptr))
    return;
  BadState state;
  const uint64_t bad = bad_blocks_find(disc, block, static_cast<uint64_t>(count), &state);
  if (bad != UINT64_MAX)
    count = static_cast<int>(bad - block);
  if (count <= 0)
    return;
  AlignedBlocks work;
  if (!work.allocate(static_cast<size_t>(count)))
    return;
  const int got = quiet_read(disc, block, count, work.data());
  if (got > 0)
    block_cache_store(disc, block_key(0, block), got, work.data());
}

namespace testing {
void set_block_read_ahead(bool on) { g_read_ahead = on; }
void set_metadata_cache(bool on) { g_metadata_cache = on; }
} // namespace testing

} // namespace zuru
