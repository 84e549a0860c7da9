// SPDX-License-Identifier: MIT
// Scripted system calls: while a ScopedSystemCalls lives, every host call
// of the device and files layers (src/device/system.hpp) goes through it.
// Each call is counted and traced, then forwarded to the host's own call
// unless the script says it fails:
//
//   ScopedSystemCalls calls;
//   calls.fail(Call::pread, EINTR, 2);  // the next two preads are interrupted
//   calls.fail(Call::stat, EACCES, 1, 3); // the fourth stat from now fails
//   ... exercise the library ...
//   EXPECT_EQ(calls.count(Call::pread), 3);
//   EXPECT_TRUE(calls.open_fds().empty()); // every descriptor closed again
//
// The table is restored on destruction. One instance at a time, on a
// thread that reads no disc concurrently with another.
#pragma once

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "device/system.hpp"

namespace zuru_test {

enum class Call {
  open,
  close,
  pread,
  fstat,
  fcntl,
  lseek,
  stat,
  realpath,
  opendir,
  readdir,
  closedir
};
constexpr size_t kCallKinds = static_cast<size_t>(Call::closedir) + 1;
// "open", "pread", ... for failure messages.
const char *call_name(Call call);

class ScopedSystemCalls {
public:
  ScopedSystemCalls();
  ScopedSystemCalls(const ScopedSystemCalls &) = delete;
  ScopedSystemCalls &operator=(const ScopedSystemCalls &) = delete;
  ~ScopedSystemCalls();

  // After `after` more calls of `call` that pass, the next `times` fail
  // with `error` (-1 or null returned, errno set); later ones pass again.
  // A new script for a call replaces the one it had.
  void fail(Call call, int error, int times = 1, int after = 0);
  // Every pread from now on asks the host for at most `bytes` (a short
  // read, as a pipe or a slow drive gives); 0 lifts the limit.
  void limit_pread(size_t bytes) { pread_limit_ = bytes; }
  // A damaged stretch of every file read: a pread that reaches byte range
  // [first, last] delivers the bytes before it (and -1 with EIO when it
  // starts inside), as a drive failing there does; with `whole`, the
  // pread fails whole (-1, EIO), as some drives and streams do.
  void damage(off_t first, off_t last, bool whole = false) {
    damaged_.push_back({first, last, whole});
  }
  // Preads made since construction that asked for byte `byte`, failed
  // ones included.
  int preads_asking_for(off_t byte) const;
  // Used by the scripted pread: records the request and shortens it at a
  // damaged stretch; false (errno EIO) when it starts inside one.
  bool shorten_at_damage(off_t offset, size_t *bytes);
  // Every fstat that passes reports `type` (S_IFBLK, S_IFIFO, ...) as the
  // file's kind, the rest as the host says: a regular file posing as a
  // drive. 0: the kind as it is.
  void report_type(mode_t type) { reported_type_ = type; }

  // Calls made since construction, failed ones included.
  int count(Call call) const { return counts_[static_cast<size_t>(call)]; }
  // Every call made since construction, in order.
  const std::vector<Call> &trace() const { return trace_; }
  // The trace as text ("open fstat close"), for failure messages.
  std::string trace_text() const;
  // Descriptors that a passing open returned and no close has closed yet.
  const std::set<int> &open_fds() const { return open_fds_; }

  // Used by the scripted calls: counts and traces `call`, and true (errno
  // set) when it is to fail.
  bool intercept(Call call);
  size_t pread_limit() const { return pread_limit_; }
  mode_t reported_type() const { return reported_type_; }
  void opened(int fd) { open_fds_.insert(fd); }
  void closed(int fd) { open_fds_.erase(fd); }

private:
  struct Script {
    int after = 0;
    int times = 0;
    int error = 0;
  };
  zuru::SystemCalls saved_;
  std::array<Script, kCallKinds> scripts_{};
  std::array<int, kCallKinds> counts_{};
  std::vector<Call> trace_;
  std::set<int> open_fds_;
  size_t pread_limit_ = 0;
  struct Range {
    off_t first, last;
    bool whole;
  };
  std::vector<Range> damaged_;
  std::vector<Range> asked_; // every pread's bytes
  mode_t reported_type_ = 0;
};

} // namespace zuru_test
