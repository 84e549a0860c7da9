// SPDX-License-Identifier: MIT
// Plausibility checks of the navigation packet decoders.
//
// A packet has no disc, so a failed check goes to the default sink:
// "CHECK_VALUE failed in <path>:<line> for <text>" at warning level, where
// <path> is the decoder's source as seen from a build directory beside src
// ("../src/nav_read/nav_pci.cpp") and <text> the condition as written. A
// check only reports; the decoded record keeps every value as read.
#pragma once

namespace zuru::nav {

// Logs one failed check; `file` is the check site's __FILE__.
void report_check(const char *file, int line, const char *text);

} // namespace zuru::nav

// NAV_CHECK(cond): the message text is the condition's source text, so the
// condition is written exactly as it must read (a record named pci or dsi,
// a button index n, a command byte index k), and on one line, so that the
// line in the message is the same whichever compiler built us.
#define NAV_CHECK(cond)                                                                            \
  do {                                                                                             \
    if (!(cond))                                                                                   \
      ::zuru::nav::report_check(__FILE__, __LINE__, #cond);                                        \
  } while (0)
