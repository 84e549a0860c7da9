// SPDX-License-Identifier: MIT
// Runs the inspector as a child process and captures what it prints.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs `program` with `args`, capturing both streams. With `stdout_fd`
// set, standard output goes there instead (and `out` stays empty).
Result run_program(const std::string &program, std::vector<std::string> args, int stdout_fd = -1) {
  args.insert(args.begin(), program);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0)
    return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(stdout_fd >= 0 ? stdout_fd : out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    std::vector<char *> argv;
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Result r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[4096];
  while (open_fds > 0 && ::poll(fds, 2, 30000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
        continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Runs the inspector with `args` (see run_program).
inline Result run(std::vector<std::string> args, int stdout_fd = -1) {
  return run_program(ZURU_CLI_PATH, std::move(args), stdout_fd);
}

} // namespace
