// SPDX-License-Identifier: MIT
// The disc record's own services, below the file system: the image-mode
// device record and block read, the backup-first flags of the information
// files, and logging on behalf of a disc.
#include "blocks/disc_internal.hpp"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <new>

#include "base/alloc.hpp"
#include "blocks/bad_blocks.hpp"

namespace zuru {

bool disc_is_audio(const dvd_disc_t *disc) { return disc != nullptr && disc->is_audio != 0; }

bool disc_has_device(const dvd_disc_t *disc) { return disc != nullptr && disc->device != nullptr; }

bool disc_reads_blocks(const dvd_disc_t *disc) {
  return disc_has_device(disc) && disc->device->input != nullptr;
}

DiscSide::DiscSide(const dvd_disc_t *disc, bool audio) {
  static_assert(sizeof(dvd_disc_s) <= sizeof record_, "DiscSide::record_ holds a disc record");
  static_assert(alignof(dvd_disc_s) <= 8, "DiscSide::record_ is aligned for a disc record");
  dvd_disc_s *side = new (record_) dvd_disc_s{};
  if (disc != nullptr)
    *side = *disc; // the same device, caches and logger; the flags as they stand
  side->is_audio = audio ? 1 : 0;
}

dvd_disc_t *DiscSide::side() { return std::launder(reinterpret_cast<dvd_disc_s *>(record_)); }

bool backup_first(const dvd_disc_t *disc, int title) {
  if (disc == nullptr || title < 0 || title > 127)
    return false;
  return (disc->ifo_backup_first[title >> 3] >> (title & 7)) & 1;
}

void set_backup_first(dvd_disc_t *disc, int title) {
  if (disc == nullptr || title < 0 || title > 127)
    return;
  disc->ifo_backup_first[title >> 3] =
      static_cast<uint8_t>(disc->ifo_backup_first[title >> 3] | (1u << (title & 7)));
}

dvd_device_t *DVDOpenDevice(dvd_disc_t *disc, const char *path, dvd_stream_cb *stream) {
  dvd_input_t *input = dvdinput_open(disc->log_private, &disc->logger, path, stream);
  if (input == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Can't open %s for reading", path_or(path, "(stream)"));
    return nullptr;
  }
  auto *dev = alloc_zeroed<dvd_device_t>();
  if (dev == nullptr) {
    dvdinput_close(input);
    return nullptr;
  }
  dev->is_image = 1;
  dev->input = input;
  dev->udf_cache_level = 1;
  return dev;
}

int DVDDeviceReadBlocks(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer) {
  if (count > 0 && disc != nullptr && disc->device != nullptr && disc->device->bad_blocks) {
    BadState state;
    const uint64_t bad = bad_blocks_find(disc, block, static_cast<uint64_t>(count), &state);
    if (bad == block)
      return -1;
    if (bad != UINT64_MAX) {
      // The blocks before the unreadable one, as a drive failing there gives.
      const int before = static_cast<int>(bad - block);
      const int got = DVDDeviceReadBlocksDirect(disc, block, before, buffer);
      return got < 0 ? got : got > before ? before : got;
    }
  }
  return DVDDeviceReadBlocksDirect(disc, block, count, buffer);
}

int DVDDeviceReadBlocksDirect(dvd_disc_t *disc, uint32_t block, int count, uint8_t *buffer) {
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Fatal error in block read.");
    return -1;
  }
  // Block numbers beyond INT_MAX (4 TiB) cannot be on any DVD image; the
  // input layer positions by int, so refuse them rather than wrap.
  int want = block > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(block);
  int got = -1;
  int read = want < 0 ? -1 : dvdinput_read_at(disc->device->input, want, buffer, count, &got);
  if (want < 0 || got != want) {
    log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Can't seek to block %u", block);
    return got == want ? -1 : got;
  }
  return read;
}

uint64_t image_bytes_from(const dvd_disc_t *disc, uint32_t block) {
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr)
    return 0;
  const int64_t size = dvdinput_size(disc->device->input);
  if (size < 0)
    return UINT64_MAX;
  const uint64_t start = uint64_t{block} * DVD_BLOCK_LEN;
  return start >= static_cast<uint64_t>(size) ? 0 : static_cast<uint64_t>(size) - start;
}

void log_disc(const dvd_disc_t *disc, dvd_log_level_t level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  if (disc != nullptr)
    vlog(disc->log_private, &disc->logger, level, format, args);
  else
    vlog(nullptr, nullptr, level, format, args);
  va_end(args);
}

} // namespace zuru
