// The records behind the opaque disc and file handles of disc.h.
#pragma once

#include <cstdint>

#include "disc/input.hpp"
#include "zurudovoru/disc.h"

namespace zuru {
struct udf_cache_t; // owned by the UDF reader
}

// The per-disc device record.
struct dvd_device_t {
  int is_image;                  // 1: image file, drive or stream; 0: directory tree
  zuru::dvd_input_t *input;      // image mode: the opened image; null in path mode
  char *root_path;               // path mode: the tree's root as given; null in image mode
  int udf_cache_level;           // 1 caching on (the default), 0 off
  zuru::udf_cache_t *udf_cache;  // null until the UDF reader first stores something
};

struct dvd_disc_s {
  dvd_device_t *device;  // never null in a returned handle
  int is_audio;          // opened as DVD-Audio: "AUDIO" names and rules
  void *log_private;     // the caller's private pointer, handed to the logger
  dvd_log_cb logger;     // copy of the caller's logger (log_fn null: default sink)
  // One bit per title 0..127: its IFO proved bad and its backup good, so
  // later opens try the backup first. Titles outside 0..127 have no flag.
  uint8_t ifo_backup_first[16];
};

struct dvd_file_s {
  dvd_disc_t *disc;                   // not owned; must outlive the file
  uint32_t start_block;               // image mode: absolute first block; 0 in path mode
  int32_t position;                   // byte position of QuillonBytes
  int32_t part_blocks[9];             // path mode: blocks of each part (empty: 0)
  zuru::dvd_input_t *part_inputs[9];  // path mode: opened parts (empty: null), owned
  int32_t size_blocks;                // blocks of all parts together
  uint8_t *cache;                     // image mode: whole-file copy of a small IFO/BUP, or null
};

namespace zuru {

// Image-mode block read (block × 2048 from the image start). Returns the
// number of blocks read, or a negative/short result on failure.
int DVDDeviceReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer);

// Opens the image-mode device record for an image, a drive or a stream.
dvd_device_t *DVDOpenDevice(dvd_disc_t *disc, const char *path, dvd_stream_cb *stream);

// The ifo_backup_first flags; titles outside 0..127 read as clear.
bool backup_first(const dvd_disc_t *disc, int title);
void set_backup_first(dvd_disc_t *disc, int title);

// Releases the UDF cache of a device record (defined by the UDF reader).
void UDFCacheFree(udf_cache_t *cache);

} // namespace zuru
