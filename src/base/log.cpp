// SPDX-License-Identifier: MIT
// Every diagnostic of the library goes through QuillonLog: to the caller's
// logger when one was given, else to the default logger when the program
// set one, else to the built-in sink ("zurudovoru: " prefix; errors on
// standard error, everything else on standard output).
#include "base/log.hpp"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace zuru {

namespace {

using LogFn = void (*)(void *, dvd_log_level_t, const char *, va_list);

struct DefaultLogger {
  void *priv;
  LogFn fn; // null: the built-in sink
};

// The default logger may be changed while other threads log: readers copy
// it under the lock and call it outside, so that a logger may itself log or
// change the default without deadlocking.
std::mutex default_mutex;
DefaultLogger default_logger{nullptr, nullptr};

DefaultLogger current_default() {
  std::lock_guard<std::mutex> lock(default_mutex);
  return default_logger;
}

void builtin_sink(dvd_log_level_t level, const char *format, va_list args) {
  FILE *out = level == DVD_LOGGER_LEVEL_ERROR ? stderr : stdout;
  // The prefix, the message and the newline are three writes: the stream
  // is held for all three, so that threads logging at once each write
  // whole lines.
  ::flockfile(out);
  std::fwrite("zurudovoru: ", 1, 12, out);
  std::vfprintf(out, format, args);
  std::fputc('\n', out);
  // Flushed so that standard output and standard error keep their order
  // when both go to one terminal or file.
  std::fflush(out);
  ::funlockfile(out);
}

// Calls a logger function with a format and its arguments.
void call_logger(LogFn fn, void *priv, dvd_log_level_t level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  fn(priv, level, format, args);
  va_end(args);
}

// strerror_r comes in two forms (returning the text, or an int status with
// the text in the buffer); both are handled so that the library builds with
// either C library.
[[maybe_unused]] const char *strerror_text(const char *returned, const char * /*buf*/) {
  return returned;
}
[[maybe_unused]] const char *strerror_text(int status, const char *buf) {
  return status == 0 ? buf : "Unknown error";
}

} // namespace

void vlog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level, const char *format,
          va_list args) {
  if (logger != nullptr && logger->log_fn != nullptr) {
    logger->log_fn(priv, level, format, args);
    return;
  }
  DefaultLogger d = current_default();
  if (d.fn != nullptr) {
    d.fn(d.priv, level, format, args);
    return;
  }
  builtin_sink(level, format, args);
}

void log_system_error(void *priv, const dvd_log_cb *logger, int err) {
  char buf[256];
  const char *text = strerror_text(::strerror_r(err, buf, sizeof buf), buf);
  if (logger != nullptr && logger->log_fn != nullptr) {
    call_logger(logger->log_fn, priv, DVD_LOGGER_LEVEL_ERROR, "%s", text);
    return;
  }
  DefaultLogger d = current_default();
  if (d.fn != nullptr) {
    call_logger(d.fn, d.priv, DVD_LOGGER_LEVEL_ERROR, "%s", text);
    return;
  }
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

void log_call_error(void *priv, const dvd_log_cb *logger, dvd_log_level_t level, const char *call,
                    const char *target, int err) {
  char buf[256];
  const char *text = strerror_text(::strerror_r(err, buf, sizeof buf), buf);
  QuillonLog(priv, logger, level, "%s(%s): %s", call, path_or(target), text);
}

bool log_to_default_logger(dvd_log_level_t level, const char *format, ...) {
  DefaultLogger d = current_default();
  if (d.fn == nullptr)
    return false;
  va_list args;
  va_start(args, format);
  d.fn(d.priv, level, format, args);
  va_end(args);
  return true;
}

} // namespace zuru

extern "C" {

ZURU_API void QuillonLog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level,
                         const char *format, ...) {
  va_list args;
  va_start(args, format);
  zuru::vlog(priv, logger, level, format, args);
  va_end(args);
}

ZURU_API void zurudovoru_set_default_logger(void *priv, const dvd_log_cb *cb) {
  zuru::DefaultLogger d{nullptr, nullptr};
  if (cb != nullptr && cb->log_fn != nullptr)
    d = zuru::DefaultLogger{priv, cb->log_fn};
  std::lock_guard<std::mutex> lock(zuru::default_mutex);
  zuru::default_logger = d;
}

} // extern "C"
