// SPDX-License-Identifier: MIT
// Internal logging helpers over QuillonLog.
//
// A message goes to the logger it is given (a disc's copy of its caller's
// record), else to the process-wide default logger that the program set
// with zurudovoru_set_default_logger, else to the built-in sink
// ("zurudovoru: " prefix; errors on standard error, everything else on
// standard output).
#pragma once

#include <cstdarg>

#include "zurudovoru/disc.h"

namespace zuru {

// The va_list form of QuillonLog.
void vlog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level, const char *format,
          va_list args);

// Reports the host's text for the system error `err` at error level. A
// caller's logger (or the default logger) receives it as a message; the
// built-in sink writes it alone on standard error, as the host's own error
// report does.
void log_system_error(void *priv, const dvd_log_cb *logger, int err);

// Reports a failed host call as "call(target): text of err" at `level`
// (the open of an image, the listing of a folder), so that a verbose
// caller sees why a disc could not be opened.
void log_call_error(void *priv, const dvd_log_cb *logger, dvd_log_level_t level, const char *call,
                    const char *target, int err);

// Messages that have no disc and that, without a default logger, are
// printed in their own form rather than by the built-in sink (the bit
// reader's broken-contract line, the time printer's digit reports). Hands
// the message to the default logger and returns true when the program set
// one; returns false, logging nothing, when it did not.
bool log_to_default_logger(dvd_log_level_t level, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// A placeholder for a path that may be null in a message: never hand a null
// to "%s".
inline const char *path_or(const char *path, const char *placeholder = "(null)") {
  return path != nullptr ? path : placeholder;
}

} // namespace zuru
