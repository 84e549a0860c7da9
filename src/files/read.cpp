// SPDX-License-Identifier: MIT
// Reading an opened file: whole 2048-byte blocks (QuillonBlocks), or bytes
// from a position (DVDFileSeek, DVDFileSeekForce, QuillonBytes).
//
// Image mode reads runs of blocks from the image starting at the file's
// first block; path mode reads the part files, crossing from one part into
// the next when a read spans a boundary (at most two parts per read).
//
// Byte positions are 32-bit: a title set of 2 GiB or more cannot be
// addressed by bytes, only by blocks. Every size and end position below is
// computed in 64 bits, so such a file compares correctly and a read that
// would end beyond 2^31 - 1 bytes fails instead of wrapping the position.
//
// Not checked: that image-mode block reads stay inside the file's recorded
// size. The recorded size of an image file is only a hint (some mastering
// tools write it short), so blocks past it are read like any other, and a
// byte read past it raises the size.
#include <climits>
#include <cstring>

#include "base/alloc.hpp"
#include "blocks/block_cache.hpp"
#include "blocks/disc_internal.hpp"
#include "files/file_internal.hpp"
#include "files/file_query.hpp"

namespace zuru {

namespace {

bool image_mode(const dvd_file_t *file) { return file->disc->device->is_image != 0; }

int64_t size_bytes(const dvd_file_t *file) {
  return static_cast<int64_t>(file->size_blocks) * DVD_BLOCK_LEN;
}

// Image-mode block read at `offset` blocks into the file. A block number
// past the 32-bit range is refused rather than wrapped onto another block.
// Information files go through the disc's block cache, read ahead to the
// end of the file as recorded.
int32_t read_image_blocks(dvd_file_t *file, uint64_t offset, int32_t count, uint8_t *buffer) {
  uint64_t block = static_cast<uint64_t>(file->start_block) + offset;
  if (block > UINT32_MAX)
    return -1;
  if (file->metadata) {
    const uint64_t end = file->read_ahead_done != 0 ? block + static_cast<uint64_t>(count)
                                                    : uint64_t{file->start_block} +
                                                          static_cast<uint64_t>(file->size_blocks);
    file->read_ahead_done = 1;
    return DVDMetaReadBlocks(file->disc, static_cast<uint32_t>(block), count, buffer, end);
  }
  return DVDDeviceReadBlocks(file->disc, static_cast<uint32_t>(block), count, buffer);
}

int32_t read_image_blocks_direct(dvd_file_t *file, uint64_t offset, int32_t count,
                                 uint8_t *buffer) {
  uint64_t block = static_cast<uint64_t>(file->start_block) + offset;
  if (block > UINT32_MAX)
    return -1;
  return DVDDeviceReadBlocksDirect(file->disc, static_cast<uint32_t>(block), count, buffer);
}

// Positions a part's input at `block`; the failure result of a read when
// it lands elsewhere (the seek's negative result, else 0), or 1 on success.
int seek_part(dvd_file_t *file, dvd_input_t *input, int32_t block, bool signed_message) {
  int got = dvdinput_seek(input, block);
  if (got == block)
    return 1;
  if (signed_message)
    log_disc(file->disc, DVD_LOGGER_LEVEL_WARN, "Can't seek to block %d", block);
  else
    log_disc(file->disc, DVD_LOGGER_LEVEL_WARN, "Can't seek to block %u",
             static_cast<unsigned>(block));
  return got < 0 ? got : 0;
}

// A part's input positioned elsewhere than asked: the message, and the
// failure result of the read (the position's negative result, else 0).
__attribute__((noinline, cold)) int32_t seek_failed(dvd_file_t *file, int32_t block,
                                                    int positioned) {
  log_disc(file->disc, DVD_LOGGER_LEVEL_WARN, "Can't seek to block %u",
           static_cast<unsigned>(block));
  return positioned < 0 ? positioned : 0;
}

// Path-mode read of an information file (one part) through the disc's block
// cache. On a miss the rest of the file, up to the read-ahead bound, is
// read in one request; when that does not deliver the request, the request
// is made as the uncached read makes it, so results and messages stay.
int32_t read_host_metadata(dvd_file_t *file, int32_t offset, int32_t count, uint8_t *buffer) {
  dvd_disc_t *disc = file->disc;
  if (file->source == 0 || count <= 0 || offset < 0 || !block_cache_enabled(disc))
    return DVDPartsReadBlocks(file, offset, count, buffer);
  const uint64_t key = block_key(file->source, static_cast<uint32_t>(offset));
  if (block_cache_lookup(disc, key, count, buffer))
    return count;
  dvd_input_t *input = file->part_inputs[0];
  const int32_t part_size = file->part_blocks[0];
  int32_t fill = part_size - offset;
  const int32_t room = file->read_ahead_done != 0 ? 0 : block_read_ahead_room(disc);
  file->read_ahead_done = 1;
  if (fill > count && fill - count > room)
    fill = count + room;
  if (input != nullptr && offset < part_size && count <= part_size - offset && fill > count) {
    AlignedBlocks work;
    if (work.allocate(static_cast<size_t>(fill)) && dvdinput_seek(input, offset) == offset) {
      const int got = dvdinput_read(input, work.data(), fill);
      if (got >= count) {
        std::memcpy(buffer, work.data(), static_cast<size_t>(count) * DVD_BLOCK_LEN);
        block_cache_store(disc, key, got > fill ? fill : got, work.data());
        return count;
      }
    }
  }
  const int32_t got = DVDPartsReadBlocks(file, offset, count, buffer);
  if (got == count)
    block_cache_store(disc, key, count, buffer);
  return got;
}

int32_t read_path_blocks(dvd_file_t *file, int32_t offset, int32_t count, uint8_t *buffer) {
  if (file->metadata)
    return read_host_metadata(file, offset, count, buffer);
  // The common case first, kept short: a read inside the first part, with
  // nothing but the one read of the part below it.
  if (file->part_inputs[0] != nullptr && offset < file->part_blocks[0] &&
      count <= file->part_blocks[0] - offset) {
    int positioned;
    const int got = dvdinput_read_at(file->part_inputs[0], offset, buffer, count, &positioned);
    if (positioned == offset)
      return got;
    return seek_failed(file, offset, positioned);
  }
  return DVDPartsReadBlocks(file, offset, count, buffer);
}

} // namespace

int32_t DVDPartsReadBlocks(dvd_file_t *file, int32_t offset, int32_t count, uint8_t *buffer) {
  // Find the part holding the offset; an empty slot ends the list.
  int part = 0;
  for (;; ++part) {
    if (part == 9 || file->part_blocks[part] == 0 || file->part_inputs[part] == nullptr)
      return 0;
    if (offset < file->part_blocks[part])
      break;
    offset -= file->part_blocks[part];
  }
  dvd_input_t *input = file->part_inputs[part];
  const int32_t part_size = file->part_blocks[part];

  if (static_cast<int64_t>(offset) + count <= part_size) {
    // Within one part, positioning and reading are one operation.
    int positioned = -1;
    const int got = dvdinput_read_at(input, offset, buffer, count, &positioned);
    if (positioned == offset)
      return got;
    return seek_failed(file, offset, positioned);
  }
  int ok = seek_part(file, input, offset, false);
  if (ok != 1)
    return ok;

  // The read spans into the next part: the rest of this one first.
  const int32_t first_count = part_size - offset;
  int first = dvdinput_read(input, buffer, first_count);
  // A short first read returns what it got: going on would report blocks
  // of the next part as if the gap before them had been read.
  if (first < 0 || first != first_count)
    return first;
  if (part == 8 || file->part_inputs[part + 1] == nullptr)
    return first;
  dvd_input_t *next = file->part_inputs[part + 1];
  ok = seek_part(file, next, 0, true);
  if (ok != 1)
    return ok;
  int32_t rest = static_cast<int32_t>(static_cast<int64_t>(offset) + count - part_size);
  int second = dvdinput_read(next, buffer + static_cast<size_t>(first_count) * DVD_BLOCK_LEN, rest);
  if (second < 0)
    return second;
  return first + second;
}

uint64_t file_block_key(const dvd_file_t *file, uint32_t tag, uint32_t offset) {
  if (file == nullptr)
    return UINT64_MAX;
  if (image_mode(file))
    return uint64_t{file->start_block} + offset;
  return (uint64_t{tag} << 32) | offset;
}

int32_t file_read_blocks_direct(dvd_file_t *file, int32_t offset, int32_t count, uint8_t *data) {
  if (file == nullptr || data == nullptr || offset < 0 || count < 0)
    return -1;
  if (image_mode(file) && !file->metadata)
    return read_image_blocks_direct(file, static_cast<uint64_t>(offset), count, data);
  return QuillonBlocks(file, offset, count, data);
}

} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API int32_t QuillonBlocks(dvd_file_t *file, int32_t block_offset, int32_t block_count,
                               unsigned char *data) {
  if (file == nullptr || data == nullptr || block_offset < 0 || block_count < 0)
    return -1;
  if (image_mode(file))
    return read_image_blocks(file, static_cast<uint64_t>(block_offset), block_count, data);
  return read_path_blocks(file, block_offset, block_count, data);
}

ZURU_API int32_t DVDFileSeek(dvd_file_t *file, int32_t offset) {
  if (file == nullptr || offset < 0)
    return -1;
  // The end of the file is a valid position.
  if (offset > size_bytes(file))
    return -1;
  file->position = offset;
  return offset;
}

ZURU_API int32_t DVDFileSeekForce(dvd_file_t *file, int32_t offset, int32_t force_size) {
  if (file == nullptr || offset <= 0)
    return -1;
  if (image_mode(file)) {
    // The recorded size of an image file may be short: grow it to the
    // forced size, or to the blocks that hold `offset` bytes. The copy made
    // at open no longer covers the file, so it goes for good.
    int32_t needed = force_size >= 0 ? force_size : (offset - 1) / DVD_BLOCK_LEN + 1;
    if (needed > file->size_blocks) {
      file->size_blocks = needed;
      mem_free(file->cache);
      file->cache = nullptr;
      log_disc(file->disc, DVD_LOGGER_LEVEL_INFO, "Ignored size of file indicated in UDF.");
    }
  }
  if (offset > size_bytes(file))
    return -1;
  file->position = offset;
  return offset;
}

ZURU_API int64_t QuillonBytes(dvd_file_t *file, void *data, int64_t count) {
  if (file == nullptr || data == nullptr || count < 0)
    return -1;
  if (count == 0)
    return 0;
  // The position after the read must still be a 32-bit position (compared
  // without forming a sum that could itself overflow).
  if (count > static_cast<int64_t>(INT32_MAX) - file->position)
    return 0;
  const int64_t end = static_cast<int64_t>(file->position) + count;

  // Bytes the medium cannot hold cannot be read: refused before the work
  // buffer is sized by them.
  if (static_cast<uint64_t>(end) > file_medium_bytes(file))
    return 0;

  const int32_t first_block = file->position / DVD_BLOCK_LEN;
  const int64_t skip = file->position % DVD_BLOCK_LEN;
  const int64_t span = skip + count;
  const int32_t blocks =
      static_cast<int32_t>(span / DVD_BLOCK_LEN + (span % DVD_BLOCK_LEN ? 1 : 0));

  AlignedBlocks work;
  if (!work.allocate(static_cast<size_t>(blocks))) {
    log_disc(file->disc, DVD_LOGGER_LEVEL_ERROR, "Can't allocate memory for file read");
    return 0;
  }
  int32_t got;
  if (!image_mode(file)) {
    got = read_path_blocks(file, first_block, blocks, work.data());
  } else if (file->cache != nullptr) {
    // The copy holds the file's whole blocks; nothing past them.
    if (static_cast<int64_t>(first_block) + blocks > file->size_blocks) {
      got = 0;
    } else {
      std::memcpy(work.data(), file->cache + static_cast<size_t>(first_block) * DVD_BLOCK_LEN,
                  static_cast<size_t>(blocks) * DVD_BLOCK_LEN);
      got = blocks;
    }
  } else {
    got = read_image_blocks(file, static_cast<uint64_t>(first_block), blocks, work.data());
  }
  if (got != blocks)
    return got < 0 ? got : 0;

  std::memcpy(data, work.data() + skip, static_cast<size_t>(count));
  // Advancing grows an image file's size when the bytes lay past it. A
  // position that cannot be taken (a path-mode file read past its whole
  // blocks) makes the read a failure: success always moves the position.
  const int32_t new_position = static_cast<int32_t>(end);
  if (DVDFileSeekForce(file, new_position, -1) != new_position)
    return 0;
  return count;
}

ZURU_API int32_t DVDFileSize(dvd_file_t *file) {
  if (file == nullptr)
    return -1;
  return file->size_blocks;
}

} // extern "C"
