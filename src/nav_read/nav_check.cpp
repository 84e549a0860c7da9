#include "nav_read/nav_check.hpp"

#include <cstring>

#include "zurudovoru/disc.h"

namespace zuru::nav {

namespace {

// The source path from the project root: whatever directories the build
// machine put in front of "src/" are dropped, so messages read the same on
// every build.
const char *project_path(const char *file) {
  const char *best = nullptr;
  if (std::strncmp(file, "src/", 4) == 0)
    best = file;
  for (const char *p = std::strstr(file, "/src/"); p != nullptr; p = std::strstr(p + 1, "/src/"))
    best = p + 1;
  return best != nullptr ? best : file;
}

} // namespace

void report_check(const char *file, int line, const char *text) {
  QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_WARN, "CHECK_VALUE failed in %s:%i for %s",
             project_path(file), line, text);
}

} // namespace zuru::nav
