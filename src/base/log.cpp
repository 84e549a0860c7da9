// Every diagnostic of the library goes through QuillonLog: to the caller's
// logger when one was given, else to the default sink ("zurudovoru: "
// prefix; errors on standard error, everything else on standard output).
#include "base/log.hpp"

#include <cstdio>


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

} // namespace zuru

extern "C" ZURU_API void QuillonLog(void *priv, const dvd_log_cb *logger, dvd_log_level_t level,
                                    const char *format, ...) {
  va_list args;
  va_start(args, format);
  zuru::vlog(priv, logger, level, format, args);
  va_end(args);
}
