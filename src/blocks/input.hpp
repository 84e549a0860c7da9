// SPDX-License-Identifier: MIT
// The block input layer: one opened image, drive, stream or host file.
// Every use goes through the process-wide operation table, which
// dvdinput_setup fills (always with the same four operations).
#pragma once

#include "zurudovoru/disc.h"

namespace zuru {

struct Device;

struct dvd_input_t {
  Device *device;           // never null in a returned record
  void *log_private;        // the disc's private pointer for the logger
  const dvd_log_cb *logger; // the disc's logger record, not owned
};

struct dvd_input_ops_t {
  dvd_input_t *(*open)(void *log_private, const dvd_log_cb *logger, const char *target,
                       dvd_stream_cb *stream);
  int (*close)(dvd_input_t *input);
  int (*seek)(dvd_input_t *input, int block);
  int (*read)(dvd_input_t *input, void *buffer, int blocks);
  // seek then read in one operation (one system call for a file); see
  // dvdinput_read_at.
  int (*read_at)(dvd_input_t *input, int block, void *buffer, int blocks, int *positioned);
};

extern const dvd_input_ops_t dvd_input_ops;

// The bytes the opened medium holds, or -1 when not known (device_size).
int64_t dvdinput_size(const dvd_input_t *input);
// Records the size of a stream input; false for any other input.
bool dvdinput_set_size(dvd_input_t *input, int64_t size);

// Kept as the one place every disc open passes; the table is constant.
void dvdinput_setup();

inline dvd_input_t *dvdinput_open(void *priv, const dvd_log_cb *logger, const char *target,
                                  dvd_stream_cb *stream) {
  return dvd_input_ops.open(priv, logger, target, stream);
}
inline int dvdinput_close(dvd_input_t *input) { return dvd_input_ops.close(input); }
inline int dvdinput_seek(dvd_input_t *input, int block) { return dvd_input_ops.seek(input, block); }
inline int dvdinput_read(dvd_input_t *input, void *buffer, int blocks) {
  return dvd_input_ops.read(input, buffer, blocks);
}

// The same as dvdinput_seek(input, block) followed, when that returned
// block, by dvdinput_read(input, buffer, blocks): *positioned receives the
// seek's result, and the read's result is returned (-1 when the seek
// failed and nothing was read).
inline int dvdinput_read_at(dvd_input_t *input, int block, void *buffer, int blocks,
                            int *positioned) {
  return dvd_input_ops.read_at(input, block, buffer, blocks, positioned);
}

} // namespace zuru
