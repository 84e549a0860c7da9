// SPDX-License-Identifier: MIT
// The device-access layer: the only code that touches the operating system's
// file calls or the caller's stream callbacks. It opens a target (an image
// file, a block device, a regular file of a directory tree, or a stream),
// seeks to a 2048-byte block, reads whole blocks and closes. Its host calls
// go through the table of device/system.hpp.
#pragma once

#include <cstdint>

#include "zurudovoru/disc.h"

namespace zuru {

struct Device;

// Opens a file or block device read-only; null on failure (errno kept).
// `failed_call`, when given, receives the host call that failed ("open",
// "fstat"), or null when the target is of the wrong kind or memory ran out.
Device *device_open_path(const char *path, const char **failed_call = nullptr);
// Wraps caller stream callbacks; null when priv, stream or a callback is
// missing, or on allocation failure.
Device *device_open_stream(void *priv, dvd_stream_cb *stream);
// Positions the device at `block`. Returns block, or -1 on error.
int device_seek(Device *dev, int block);
// Reads up to `blocks` whole blocks from the current position. Returns the
// number of whole blocks read (a partial last block is not counted), or -1
// on error when nothing was read.
int device_read(Device *dev, void *buffer, int blocks);
// The bytes the medium holds, or -1 when it is not known: a regular file's
// size and a block device's length, taken at open; a stream's only once
// its caller gave it (device_set_size); never for a character device.
// Lengths read from the disc are bounded by it before they size a buffer.
int64_t device_size(const Device *dev);
// Records a stream's size; false for a device that is not a stream, or a
// negative size.
bool device_set_size(Device *dev, int64_t size);
// Positions the device at `block` and reads up to `blocks` whole blocks
// from there: device_seek then device_read, made for a file as a single
// pread. *positioned receives what device_seek would return (block, or -1,
// in which case nothing is read and -1 is returned); otherwise the result
// is device_read's.
int device_read_at(Device *dev, int block, void *buffer, int blocks, int *positioned);
// Closes and releases; returns 0, or -1 when the close failed.
int device_close(Device *dev);

} // namespace zuru
