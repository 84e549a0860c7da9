// SPDX-License-Identifier: MIT
// The time text of a dtime_t: "hh:mm:ss.ff @ <rate> fps".
//
// A dtime_t holds hour, minute and second as two BCD digits each and a frame
// byte whose bits 7-6 are the frame-rate code (1 = 25 fps, 3 = 29.97 fps;
// 0 and 2 name no rate) and whose bits 5-0 are the frame number, two BCD
// digits. The digits are shown as they are, also when they are not decimal;
// such digits are reported first (on standard error, or to the program's
// default logger), naming the condition that failed, and the text is
// printed anyway.
#include <cstdio>

#include "base/log.hpp"
#include "zurudovoru/dump.h"

namespace {

// The source named in the reports of invalid digits.
constexpr const char *kSource = "../src/ifo_print/print_time.cpp";

// To the program's default logger when it set one (a warning: the time is
// printed anyway), else on standard error.
void report_digits(const char *condition, int line) {
  if (zuru::log_to_default_logger(DVD_LOGGER_LEVEL_WARN,
                                  "%s:%d: quillon_print_time: Assertion `%s' failed.", kSource,
                                  line, condition))
    return;
  std::fprintf(stderr, "%s:%d: quillon_print_time: Assertion `%s' failed.\n", kSource, line,
               condition);
}

} // namespace

// The condition's source text is the text of its report, so each condition
// is written exactly as it must read.
#define ZURU_TIME_DIGITS(cond)                                                                     \
  do {                                                                                             \
    if (!(cond))                                                                                   \
      report_digits(#cond, __LINE__);                                                              \
  } while (0)

extern "C" ZURU_API void quillon_print_time(const dtime_t *dtime) {
  ZURU_TIME_DIGITS((dtime->hour>>4) < 0xa && (dtime->hour&0xf) < 0xa);
  ZURU_TIME_DIGITS((dtime->minute>>4) < 0x7 && (dtime->minute&0xf) < 0xa);
  ZURU_TIME_DIGITS((dtime->second>>4) < 0x7 && (dtime->second&0xf) < 0xa);
  ZURU_TIME_DIGITS((dtime->frame_u&0xf) < 0xa);

  std::printf("%02x:%02x:%02x.%02x", dtime->hour, dtime->minute, dtime->second,
              dtime->frame_u & 0x3f);

  const char *rate;
  switch ((dtime->frame_u & 0xc0) >> 6) {
  case 1:
    rate = "25.00";
    break;
  case 3:
    rate = "29.97";
    break;
  default:
    // Codes 0 and 2 name no rate; an all-zero time is simply "no" time.
    if (dtime->hour == 0 && dtime->minute == 0 && dtime->second == 0 && dtime->frame_u == 0)
      rate = "no";
    else
      rate = "(please send a bug report)";
    break;
  }
  std::printf(" @ %s fps", rate);
}
