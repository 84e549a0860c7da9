// SPDX-License-Identifier: MIT
// Logging on behalf of a disc: the one part of the disc record that every
// reader above the block layer needs, in a header of its own so that they
// need not see the record itself (disc_internal.hpp).
#pragma once

#include "zurudovoru/disc.h"

namespace zuru {

// Logs on behalf of a disc (its private pointer and logger copy). A null
// disc logs to the default sink.
void log_disc(const dvd_disc_t *disc, dvd_log_level_t level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace zuru
