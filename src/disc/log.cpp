// Every diagnostic of the library goes through QuillonLog: to the caller's
// logger when one was given, else to the default sink ("zurudovoru: "
// prefix; errors on standard error, everything else on standard output).
#include "disc/log.hpp"

#include <cstdio>

#include "disc/disc_internal.hpp"

namespace zuru {

void vlog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level, const char *format,
          va_list args) {
  if (logger != nullptr && logger->log_fn != nullptr) {
    logger->log_fn(priv, level, format, args);
    return;
  }
  FILE *out = level == DVD_LOGGER_LEVEL_ERROR ? stderr : stdout;
  std::fwrite("zurudovoru: ", 1, 12, out);
  std::vfprintf(out, format, args);
  std::fputc('\n', out);
  // Flushed so that standard output and standard error keep their order
  // when both go to one terminal or file.
  std::fflush(out);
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

extern "C" ZURU_API void QuillonLog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level,
                                    const char *format, ...) {
  va_list args;
  va_start(args, format);
  zuru::vlog(priv, logger, level, format, args);
  va_end(args);
}
