// SPDX-License-Identifier: MIT
// A temporary directory that removes itself, with helpers to fill it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuru_test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  // Path of `rel` inside the directory.
  std::string at(const std::string &rel) const { return path_ + "/" + rel; }
  // Creates the directories of `rel` and writes the file; returns its path.
  std::string write(const std::string &rel, const std::vector<uint8_t> &bytes) const;
  std::string write(const std::string &rel, const std::string &text) const;
  std::string mkdir(const std::string &rel) const;

private:
  std::string path_;
};

// The whole content of a file (empty when it cannot be read).
std::vector<uint8_t> read_file(const std::string &path);

// Path of a file of the bundled sample disc ("sample.iso", "sample/VIDEO_TS/...").
std::string sample_path(const std::string &rel);

} // namespace zuru_test
