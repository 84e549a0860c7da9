// SPDX-License-Identifier: MIT
#include "device/system.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace zuru {

namespace {

// open and fcntl are variadic: called through a pointer of a fixed type
// they need a function of that type in front.
int host_open(const char *path, int flags) { return ::open(path, flags); }
int host_fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }

constexpr SystemCalls kHost = {
    .open = host_open,
    .close = ::close,
    .pread = ::pread,
    .fstat = ::fstat,
    .fcntl = host_fcntl,
    .lseek = ::lseek,
    .stat = ::stat,
    .realpath = ::realpath,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
};

} // namespace

// Constant-initialised: usable from the first call, whatever the order in
// which the program's other objects are set up.
constinit SystemCalls system_table = kHost;

const SystemCalls &real_system_calls() { return kHost; }

} // namespace zuru
