#include "nav_read/nav_check.hpp"

#include <cstdio>
#include <cstring>

#include "zurudovoru/disc.h"

namespace zuru::nav {

namespace {

// The decoders' sources all live in src/nav_read; messages name them as
// seen from a build directory beside src ("../src/nav_read/nav_pci.cpp"),
// whatever directories the build machine put in front, so they read the
// same on every build.
constexpr const char kSourceDir[] = "../src/nav_read/";

const char *base_name(const char *file) {
  const char *slash = std::strrchr(file, '/');
  return slash != nullptr ? slash + 1 : file;
}

} // namespace

void report_check(const char *file, int line, const char *text) {
  char path[96];
  std::snprintf(path, sizeof path, "%s%s", kSourceDir, base_name(file));
  QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_WARN, "CHECK_VALUE failed in %s:%i for %s", path,
             line, text);
}

} // namespace zuru::nav
