// SPDX-License-Identifier: MIT
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zuru_test {

// Gives a test its own directory under the system's temporary path and fills it on request. The
// constructor lets mkdtemp replace the X's of the template in place, which makes the name unique,
// and throws when that fails. The writing helpers take paths relative to that directory, and the
// destructor removes the whole tree.
TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "zuru-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overloads report failures here instead of throwing, which a destructor must not
  // do.
  std::error_code ec;
  // Restore permissions a test may have taken away, so that removal works.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string &rel, const std::vector<uint8_t> &bytes) const {
  // rel must not start with a slash: joining an absolute path would replace the directory's own.
  fs::path p = fs::path(path_) / rel;
  fs::create_directories(p.parent_path());
  // An existing file of that name is replaced.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::string TempDir::write(const std::string &rel, const std::string &text) const {
  // Only the characters are written, with no terminating zero.
  return write(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string TempDir::mkdir(const std::string &rel) const {
  fs::path p = fs::path(path_) / rel;
  fs::create_directories(p);
  return p.string();
}

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sample_path(const std::string &rel) { return std::string(ZURU_TEST_DATA) + "/" + rel; }

} // namespace zuru_test
