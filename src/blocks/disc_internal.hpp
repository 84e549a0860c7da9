// SPDX-License-Identifier: MIT
// The record behind the opaque disc handle of disc.h, with the device
// record and the image-mode block read that the UDF reader and the file
// layer share.
#pragma once

#include <cstdint>

#include "base/log.hpp"
#include "blocks/disc_log.hpp"
#include "blocks/disc_query.hpp"
#include "blocks/input.hpp"
#include "zurudovoru/disc.h"

namespace zuru {
struct udf_cache_t;    // owned by the UDF reader
struct block_cache_t;  // blocks/block_cache.hpp
struct bad_blocks_t;   // blocks/bad_blocks.hpp
struct folder_cache_t; // owned by the file layer (directory trees)
} // namespace zuru

// The per-disc device record.
struct dvd_device_t {
  int is_image;                       // 1: image file, drive or stream; 0: directory tree
  zuru::dvd_input_t *input;           // image mode: the opened image; null in path mode
  char *root_path;                    // path mode: the tree's root as given; null in image mode
  int udf_cache_level;                // 1 caching on (the default), 0 off
  zuru::udf_cache_t *udf_cache;       // null until the UDF reader first stores something
  zuru::block_cache_t *block_cache;   // metadata blocks read; null until the first store
  zuru::folder_cache_t *folder_cache; // path mode: folder listings, host file sources
  zuru::bad_blocks_t *bad_blocks;     // blocks known unreadable; null until the first
  uint8_t file_system;                // image mode: 0 not yet known, else a zuru::FileSystem
};

struct dvd_disc_s {
  dvd_device_t *device; // never null in a returned handle
  int is_audio;         // opened as DVD-Audio: "AUDIO" names and rules
  void *log_private;    // the caller's private pointer, handed to the logger
  dvd_log_cb logger;    // copy of the caller's logger (log_fn null: default sink)
  // One bit per title 0..127: its IFO proved bad and its backup good, so
  // later opens try the backup first. Titles outside 0..127 have no flag.
  uint8_t ifo_backup_first[16];
};

namespace zuru {

// The file system an image's files are found through.
enum class FileSystem : uint8_t { unknown = 0, udf = 1, iso9660 = 2, none = 3 };

// Image-mode block read (block × 2048 from the image start). Returns the
// number of blocks read, or a negative/short result on failure. A read
// that reaches a block the disc knows to be unreadable (blocks/bad_blocks.hpp)
// stops before it without asking the medium for it: the blocks before it
// are read and counted, and a read starting on it fails with -1.
int DVDDeviceReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer);
// The same read asking the medium whatever the record says: a retry.
int DVDDeviceReadBlocksDirect(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer);

// The bytes an image holds from block `block` on: what a file starting
// there can hold at most. UINT64_MAX when the image's size is not known
// (a drive or a stream that gave none), 0 past its end or in path mode.
uint64_t image_bytes_from(const dvd_disc_t *disc, uint32_t block);

// Opens the image-mode device record for an image, a drive or a stream.
dvd_device_t *DVDOpenDevice(dvd_disc_t *disc, const char *path, dvd_stream_cb *stream);

} // namespace zuru
