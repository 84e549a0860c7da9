// SPDX-License-Identifier: MIT
// String rules of disc paths, kept apart so that they can be tested on any
// host.
//
// Drive letters (E:, E:\) exist only on some hosts. Where they do, a path
// holding ':' that cannot be examined is a drive to open as a device, a
// drive root is tried as a device before its directory tree, and a drive
// root keeps its trailing '\'. Elsewhere ':' is an ordinary character of a
// name and none of these rules apply. The host kind is a parameter so that
// both behaviours are tested on every host.
#pragma once

#include "zurudovoru/disc.h"

namespace zuru {

enum class HostPaths {
  plain,         // no drive letters: ':' is part of a name
  drive_letters, // E:, E:\ and E:/ name drives
};

#if defined(_WIN32)
inline constexpr HostPaths kHostPaths = HostPaths::drive_letters;
#else
inline constexpr HostPaths kHostPaths = HostPaths::plain;
#endif

// Removes one trailing '\' unless the path is a single character or, on a
// host with drive letters, the '\' follows ':' (a drive root such as "D:\"
// keeps it; "C:\DVD\" becomes "C:\DVD").
void strip_trailing_backslash(char *path, HostPaths host = kHostPaths);

// True for a drive root: a letter and ':', alone or followed by exactly one
// '\' or '/' (E:, E:\, E:/). A pure string rule; callers apply it only on
// hosts with drive letters.
bool is_drive_root(const char *path);

// The common open behind the six exported openers, with the host's path
// rules as a parameter.
dvd_disc_t *open_disc(void *priv, const dvd_log_cb *logger, const char *path, dvd_stream_cb *stream,
                      int is_audio, HostPaths host);

} // namespace zuru
