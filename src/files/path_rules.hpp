// String rules of disc paths, kept apart so that they can be tested on any
// host.
#pragma once

namespace zuru {

// Removes one trailing '\' unless the path is a single character or the
// '\' follows ':' (a drive root such as D:\ keeps it; C:\DVD\ -> C:\DVD).
void strip_trailing_backslash(char *path);

// True for a drive root: a letter and ':', alone or followed by exactly one
// '\' or '/' (E:, E:\, E:/).
bool is_drive_root(const char *path);

} // namespace zuru
