// SPDX-License-Identifier: MIT
#include "support/system_calls.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zuru_test {

namespace {

// Swaps the library's table of host calls for functions that consult one scripted object before
// forwarding. Each of them first asks intercept, which counts and traces the call and decides
// whether it fails. A call that passes goes on to the host; a close or closedir scripted to fail
// reaches it too, so nothing leaks. The replacements are plain functions with no object argument,
// so they find the script through this pointer, which has to be set for as long as the table holds
// them.
ScopedSystemCalls *active = nullptr;
const zuru::SystemCalls &host() { return zuru::real_system_calls(); }

int scripted_open(const char *path, int flags) {
  if (active->intercept(Call::open))
    return -1;
  const int fd = host().open(path, flags);
  // Only descriptors the host really handed out are recorded; a negative result would otherwise
  // look like a leak in open_fds.
  if (fd >= 0)
    active->opened(fd);
  return fd;
}

int scripted_close(int fd) {
  // A failed close still releases the descriptor, as on Linux.
  active->closed(fd);
  if (active->intercept(Call::close)) {
    // The host's close may change errno, so the scripted error is kept across it and put back for
    // the caller.
    const int error = errno;
    host().close(fd);
    errno = error;
    return -1;
  }
  return host().close(fd);
}

ssize_t scripted_pread(int fd, void *buffer, size_t bytes, off_t offset) {
  if (active->intercept(Call::pread))
    return -1;
  if (!active->shorten_at_damage(offset, &bytes))
    return -1;
  // Applied after the damage check, so the limit can only shorten further: damage 3000 bytes ahead
  // and a limit of 2048 ask the host for 2048.
  if (active->pread_limit() > 0 && bytes > active->pread_limit())
    bytes = active->pread_limit();
  return host().pread(fd, buffer, bytes, offset);
}

int scripted_fstat(int fd, struct stat *st) {
  if (active->intercept(Call::fstat))
    return -1;
  const int result = host().fstat(fd, st);
  // Only the file type bits are replaced; the permission bits stay as the host reported them.
  if (result == 0 && active->reported_type() != 0)
    st->st_mode = (st->st_mode & ~S_IFMT) | active->reported_type();
  return result;
}

int scripted_fcntl(int fd, int command, int argument) {
  return active->intercept(Call::fcntl) ? -1 : host().fcntl(fd, command, argument);
}

off_t scripted_lseek(int fd, off_t offset, int whence) {
  return active->intercept(Call::lseek) ? -1 : host().lseek(fd, offset, whence);
}

int scripted_stat(const char *path, struct stat *st) {
  return active->intercept(Call::stat) ? -1 : host().stat(path, st);
}

char *scripted_realpath(const char *path, char *resolved) {
  return active->intercept(Call::realpath) ? nullptr : host().realpath(path, resolved);
}

DIR *scripted_opendir(const char *path) {
  return active->intercept(Call::opendir) ? nullptr : host().opendir(path);
}

// Null also marks the end of a listing, so the errno set by intercept is all that tells a scripted
// failure apart.
struct dirent *scripted_readdir(DIR *listing) {
  return active->intercept(Call::readdir) ? nullptr : host().readdir(listing);
}

int scripted_closedir(DIR *listing) {
  if (active->intercept(Call::closedir)) {
    const int error = errno;
    host().closedir(listing); // released all the same
    errno = error;
    return -1;
  }
  return host().closedir(listing);
}

} // namespace

const char *call_name(Call call) {
  // Indexed by the enumerator's value, so the strings must keep the order of Call.
  static const char *const names[kCallKinds] = {"open",    "close",   "pread",   "fstat",
                                                "fcntl",   "lseek",   "stat",    "realpath",
                                                "opendir", "readdir", "closedir"};
  return names[static_cast<size_t>(call)];
}

ScopedSystemCalls::ScopedSystemCalls() : saved_(zuru::system_calls()) {
  // A second instance would save the scripted table as the original, and its end would clear
  // active under the first.
  if (active != nullptr) {
    std::fprintf(stderr, "ScopedSystemCalls: one at a time\n");
    std::abort();
  }
  active = this;
  zuru::system_calls() = {
      .open = scripted_open,
      .close = scripted_close,
      .pread = scripted_pread,
      .fstat = scripted_fstat,
      .fcntl = scripted_fcntl,
      .lseek = scripted_lseek,
      .stat = scripted_stat,
      .realpath = scripted_realpath,
      .opendir = scripted_opendir,
      .readdir = scripted_readdir,
      .closedir = scripted_closedir,
  };
}

ScopedSystemCalls::~ScopedSystemCalls() {
  // The table goes back first, so no scripted function is installed once active is null.
  zuru::system_calls() = saved_;
  active = nullptr;
}

void ScopedSystemCalls::fail(Call call, int error, int times, int after) {
  scripts_[static_cast<size_t>(call)] = {after, times, error};
}

bool ScopedSystemCalls::intercept(Call call) {
  const auto i = static_cast<size_t>(call);
  ++counts_[i];
  trace_.push_back(call);
  // With after 3 and times 1, three calls bring after to 0, the fourth fails and brings times to
  // 0, and the fifth passes.
  Script &s = scripts_[i];
  if (s.times == 0)
    return false;
  if (s.after > 0) {
    --s.after;
    return false;
  }
  --s.times;
  errno = s.error;
  return true;
}

bool ScopedSystemCalls::shorten_at_damage(off_t offset, size_t *bytes) {
  if (*bytes > 0)
    asked_.push_back({offset, offset + static_cast<off_t>(*bytes) - 1, false});
  for (const Range &d : damaged_) {
    // With damage at 4096 to 6143, a pread of 4096 bytes at 2048 is cut to 2048 bytes. Later
    // ranges are tested against the shortened length.
    if (offset > d.last || offset + static_cast<off_t>(*bytes) <= d.first)
      continue;
    if (offset >= d.first || d.whole) {
      errno = EIO;
      return false;
    }
    *bytes = static_cast<size_t>(d.first - offset);
  }
  return true;
}

int ScopedSystemCalls::preads_asking_for(off_t byte) const {
  int n = 0;
  for (const Range &r : asked_)
    n += r.first <= byte && byte <= r.last ? 1 : 0;
  return n;
}

std::string ScopedSystemCalls::trace_text() const {
  std::string text;
  for (Call call : trace_) {
    if (!text.empty())
      text += ' ';
    text += call_name(call);
  }
  return text;
}

} // namespace zuru_test
