// SPDX-License-Identifier: MIT
// Opening and closing a disc.
//
// A path is classified with stat: block and character devices and regular
// files are images read block by block (image mode); a directory is a tree
// read file by file (path mode); anything else is refused. Streams are
// always image mode. Drive letters (E:, E:\) are rules of hosts that have
// them (files/path_rules.hpp); elsewhere ':' is part of an ordinary name.
#include "blocks/disc_internal.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "base/alloc.hpp"
#include "blocks/bad_blocks.hpp"
#include "blocks/block_cache.hpp"
#include "device/system.hpp"
#include "files/folder_cache.hpp"
#include "files/path_rules.hpp"
#include "udf/udf_internal.hpp"

namespace zuru {

void strip_trailing_backslash(char *path, HostPaths host) {
  size_t n = std::strlen(path);
  if (n > 1 && path[n - 1] == '\\' && (host == HostPaths::plain || path[n - 2] != ':'))
    path[n - 1] = '\0';
}

bool is_drive_root(const char *path) {
  // A letter, ':', then nothing or exactly one separator.
  if (!((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return false;
  if (path[1] != ':')
    return false;
  if (path[2] == '\0')
    return true;
  return (path[2] == '\\' || path[2] == '/') && path[3] == '\0';
}

namespace {

void release_disc(dvd_disc_t *disc) {
  if (disc == nullptr)
    return;
  dvd_device_t *dev = disc->device;
  if (dev != nullptr) {
    if (dev->input != nullptr)
      dvdinput_close(dev->input);
    mem_free(dev->root_path);
    if (dev->udf_cache != nullptr)
      UDFCacheFree(dev->udf_cache);
    block_cache_free(dev->block_cache);
    bad_blocks_free(dev->bad_blocks);
    folder_cache_free(dev->folder_cache);
    mem_free(dev);
  }
  mem_free(disc);
}

// Image mode through the input layer: the disc on success, null (disc
// released) on failure.
dvd_disc_t *open_as_image(dvd_disc_t *disc, const char *path, dvd_stream_cb *stream) {
  disc->device = DVDOpenDevice(disc, path, stream);
  if (disc->device == nullptr) {
    release_disc(disc);
    return nullptr;
  }
  return disc;
}

} // namespace

dvd_disc_t *open_disc(void *priv, const dvd_log_cb *logger, const char *path, dvd_stream_cb *stream,
                      int is_audio, HostPaths host) {
  const bool drive_letters = host == HostPaths::drive_letters;
  auto *disc = alloc_zeroed<dvd_disc_t>();
  if (disc == nullptr)
    return nullptr;
  disc->log_private = priv;
  disc->is_audio = is_audio;
  if (logger != nullptr)
    disc->logger.log_fn = logger->log_fn;

  if (priv != nullptr && stream != nullptr) {
    dvdinput_setup();
    return open_as_image(disc, nullptr, stream);
  }

  char *copy = path != nullptr ? mem_strdup(path) : nullptr;
  if (copy == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Could not open %s", path_or(path, "(stream)"));
    release_disc(disc);
    return nullptr;
  }
  Owned<char> owned_copy(copy);
  dvdinput_setup();
  strip_trailing_backslash(copy, host);

  struct stat st;
  if (system_calls().stat(copy, &st) < 0) {
    // A drive such as E: that stat cannot examine.
    if (drive_letters && std::strchr(copy, ':') != nullptr)
      return open_as_image(disc, copy, nullptr);
    int saved = errno;
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Can't stat %s", copy);
    // The host's text for the error, through the disc's logger like every
    // other message (the built-in sink prints it alone on standard error).
    log_system_error(disc->log_private, &disc->logger, saved);
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Could not open %s", copy);
    release_disc(disc);
    return nullptr;
  }
  if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISREG(st.st_mode))
    return open_as_image(disc, copy, nullptr);
  if (!S_ISDIR(st.st_mode)) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Could not open %s", copy);
    release_disc(disc);
    return nullptr;
  }

  // Path mode. The directory must resolve to an absolute path; the resolved
  // form itself is not kept.
  char resolved[PATH_MAX];
  if (system_calls().realpath(copy, resolved) == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Could not open %s", copy);
    release_disc(disc);
    return nullptr;
  }
  if (drive_letters && is_drive_root(copy)) {
    // A drive root is read as an image when its device opens, else as a tree.
    disc->device = DVDOpenDevice(disc, copy, nullptr);
    if (disc->device != nullptr)
      return disc;
  }
  auto *dev = alloc_zeroed<dvd_device_t>();
  if (dev == nullptr) {
    release_disc(disc);
    return nullptr;
  }
  dev->is_image = 0;
  dev->root_path = owned_copy.release();
  dev->udf_cache_level = 1;
  disc->device = dev;
  return disc;
}

namespace {

dvd_disc_t *DVDOpenDisc(void *priv, const dvd_log_cb *logger, const char *path,
                        dvd_stream_cb *stream, int is_audio) {
  return open_disc(priv, logger, path, stream, is_audio, kHostPaths);
}

} // namespace
} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API dvd_disc_t *DVDOpen(const char *path) {
  return DVDOpenDisc(nullptr, nullptr, path, nullptr, 0);
}

ZURU_API dvd_disc_t *DVDOpenStream(void *priv, dvd_stream_cb *stream) {
  return DVDOpenDisc(priv, nullptr, nullptr, stream, 0);
}

ZURU_API dvd_disc_t *DVDOpen2(void *priv, const dvd_log_cb *logger, const char *path) {
  return DVDOpenDisc(priv, logger, path, nullptr, 0);
}

ZURU_API dvd_disc_t *DVDOpenStream2(void *priv, const dvd_log_cb *logger, dvd_stream_cb *stream) {
  return DVDOpenDisc(priv, logger, nullptr, stream, 0);
}

ZURU_API dvd_disc_t *DVDOpenAudio(void *priv, const dvd_log_cb *logger, const char *path) {
  return DVDOpenDisc(priv, logger, path, nullptr, 1);
}

ZURU_API dvd_disc_t *DVDOpenStreamAudio(void *priv, const dvd_log_cb *logger,
                                        dvd_stream_cb *stream) {
  return DVDOpenDisc(priv, logger, nullptr, stream, 1);
}

ZURU_API void DVDClose(dvd_disc_t *disc) { release_disc(disc); }

ZURU_API int zurudovoru_set_stream_size(dvd_disc_t *disc, uint64_t size) {
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr ||
      size > static_cast<uint64_t>(INT64_MAX))
    return -1;
  return zuru::dvdinput_set_size(disc->device->input, static_cast<int64_t>(size)) ? 0 : -1;
}

ZURU_API int DVDUDFCacheLevel(dvd_disc_t *disc, int level) {
  if (disc == nullptr || disc->device == nullptr)
    return -1; // the contract says non-null; answer rather than crash
  if (level > 0)
    disc->device->udf_cache_level = 1;
  else if (level == 0)
    disc->device->udf_cache_level = 0;
  return disc->device->udf_cache_level;
}

} // extern "C"
