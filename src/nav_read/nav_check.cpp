// SPDX-License-Identifier: MIT
#include "nav_read/nav_check.hpp"

#include "zurudovoru/disc.h"

namespace zuru::nav {

namespace {

// Messages name the navigation reader by its source path as a build
// directory beside src sees it, "../src/nav_read", whatever directories the
// build machine put in front, so that they read the same on every build.
// The line is the line of the check in its decoder (nav_pci.cpp for the
// PCI checks, nav_dsi.cpp for the DSI one).
constexpr const char kSourcePath[] = "../src/nav_read";

} // namespace

void report_check(const char * /*file*/, int line, const char *text) {
  QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_WARN, "CHECK_VALUE failed in %s:%i for %s",
             kSourcePath, line, text);
}

} // namespace zuru::nav
