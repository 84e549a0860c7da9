// SPDX-License-Identifier: MIT
#include "blocks/input.hpp"

#include <cerrno>

#include "base/alloc.hpp"
#include "base/log.hpp"
#include "device/device.hpp"

namespace zuru {

namespace {

dvd_input_t *input_open(void *priv, const dvd_log_cb *logger, const char *target,
                        dvd_stream_cb *stream) {
  auto *input = alloc_zeroed<dvd_input_t>();
  if (input == nullptr) {
    QuillonLog(priv, logger, DVD_LOGGER_LEVEL_ERROR, "Could not allocate memory.");
    return nullptr;
  }
  input->log_private = priv;
  input->logger = logger;
  // A target path wins over a stream; a stream needs the private pointer
  // that its callbacks receive.
  const char *failed_call = nullptr;
  int error = 0;
  if (target != nullptr) {
    input->device = device_open_path(target, &failed_call);
    error = errno;
  } else if (priv != nullptr && stream != nullptr) {
    input->device = device_open_stream(priv, stream);
  }
  if (input->device != nullptr)
    return input;
  // The host call and its error first ("open(x.iso): Permission denied"):
  // the cause, which the message after it does not give.
  if (failed_call != nullptr)
    log_call_error(priv, logger, DVD_LOGGER_LEVEL_ERROR, failed_call, target, error);
  QuillonLog(priv, logger, DVD_LOGGER_LEVEL_ERROR, "Could not open %s with the device layer.",
             path_or(target, "(stream)"));
  mem_free(input);
  return nullptr;
}

int input_close(dvd_input_t *input) {
  if (input == nullptr)
    return -1;
  int status = device_close(input->device);
  mem_free(input);
  return status;
}

int input_seek(dvd_input_t *input, int block) { return device_seek(input->device, block); }

int input_read(dvd_input_t *input, void *buffer, int blocks) {
  return device_read(input->device, buffer, blocks);
}

int input_read_at(dvd_input_t *input, int block, void *buffer, int blocks, int *positioned) {
  return device_read_at(input->device, block, buffer, blocks, positioned);
}

} // namespace

// Filled once, at compile time: its content never changes, and a constant
// table cannot race when two threads open discs at once.
const dvd_input_ops_t dvd_input_ops = {input_open, input_close, input_seek, input_read,
                                       input_read_at};

void dvdinput_setup() {}

int64_t dvdinput_size(const dvd_input_t *input) {
  return input == nullptr ? -1 : device_size(input->device);
}

bool dvdinput_set_size(dvd_input_t *input, int64_t size) {
  return input != nullptr && device_set_size(input->device, size);
}

} // namespace zuru
