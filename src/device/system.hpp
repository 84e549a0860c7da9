// SPDX-License-Identifier: MIT
// The host's file calls, as the device and files layers make them.
//
// Every call those two layers make to the operating system goes through
// this one table of function pointers, filled with the real calls when the
// program loads. Production code never changes it: each call costs one
// indirect call. Tests replace entries (tests/support/system_calls.hpp) to
// make a call fail, be interrupted or come up short, which no real file
// system does on demand: an interrupted open or read, a stat failing right
// after the open of the same file succeeded, a read error part-way through
// a run of blocks.
//
// The signatures are those of the host's calls, narrowed where ours never
// use the rest: open never creates (so takes no mode), fcntl always takes
// an int argument (F_GETFL ignores it).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace zuru {

struct SystemCalls {
  // The device layer.
  int (*open)(const char *path, int flags);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void *buffer, size_t bytes, off_t offset);
  int (*fstat)(int fd, struct stat *st);
  int (*fcntl)(int fd, int command, int argument);
  off_t (*lseek)(int fd, off_t offset, int whence);
  // The files layer: classifying paths and searching folders.
  int (*stat)(const char *path, struct stat *st);
  char *(*realpath)(const char *path, char *resolved);
  DIR *(*opendir)(const char *path);
  struct dirent *(*readdir)(DIR *listing);
  int (*closedir)(DIR *listing);
};

// The table in use. Written only by tests, while no disc is being read on
// another thread.
extern SystemCalls system_table;
inline SystemCalls &system_calls() { return system_table; }

// The host's own calls, for tests that restore or forward to them.
const SystemCalls &real_system_calls();

} // namespace zuru
