// SPDX-License-Identifier: MIT
#include "sample_disc.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace inspector {

namespace {

// Where the sample should be: ZURU_SAMPLE_RELATIVE (the path from the
// executable's folder to the installed sample) after the folder of the
// executable, with every symbolic link on the way resolved, so that a link to
// the inspector from elsewhere still finds the sample beside the real file.
// Empty when the executable's path cannot be learnt.
std::string expected_place() {
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return {};
  std::string path(exe, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {};
  return path.substr(0, slash + 1) + ZURU_SAMPLE_RELATIVE;
}

} // namespace

std::string sample_disc() {
  std::string path = expected_place();
  char real[PATH_MAX];
  struct stat st;
  if (path.empty() || ::realpath(path.c_str(), real) == nullptr || ::stat(real, &st) != 0 ||
      !S_ISREG(st.st_mode))
    return {};
  return real;
}

std::string no_sample_disc_reason() {
  std::string path = expected_place();
  if (path.empty())
    return "no DISC given, and the bundled sample cannot be found (the inspector's own "
           "path is unknown)";
  return "no DISC given, and the bundled sample is not installed (looked for " + path + ")";
}

} // namespace inspector
