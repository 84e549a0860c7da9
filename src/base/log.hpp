// Internal logging helpers over QuillonLog.
#pragma once

#include <cstdarg>

#include "zurudovoru/disc.h"

namespace zuru {

// The va_list form of QuillonLog.
void vlog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level, const char *format,
          va_list args);

// A placeholder for a path that may be null in a message: never hand a null
// to "%s".
inline const char *path_or(const char *path, const char *placeholder = "(null)") {
  return path != nullptr ? path : placeholder;
}

} // namespace zuru
