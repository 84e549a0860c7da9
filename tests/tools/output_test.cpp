// SPDX-License-Identifier: MIT
// The inspector's output helper on its own: what a command that writes a
// file gets from it, and what an abandoned output leaves (nothing).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "inspect.hpp"
#include "output.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string text_of(const std::string &path) {
  const std::vector<uint8_t> b = zuru_test::read_file(path);
  return {b.begin(), b.end()};
}

std::vector<std::string> names_in(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The message of the Failure `f` throws, or "" when it throws none.
template <typename F> std::string failure_of(F f) {
  try {
    f();
  } catch (const inspector::Failure &e) {
    return e.what;
  }
  return "";
}

TEST(OutputHelper, TextIsWrittenWhole_ReplacedOnlyWithForce_NeverOverTheDisc) {
  zuru_test::TempDir dir;
  const std::string disc = dir.write("disc.iso", "the disc");
  const std::string out = dir.at("chapters.txt");
  inspector::write_output_text(out, false, disc, "one\n");
  EXPECT_EQ(text_of(out), "one\n");
  EXPECT_EQ(failure_of([&] { inspector::write_output_text(out, false, disc, "two\n"); }),
            out + ": exists (use --force to replace it)");
  EXPECT_EQ(text_of(out), "one\n");
  inspector::write_output_text(out, true, disc, "two\n");
  EXPECT_EQ(text_of(out), "two\n");
  EXPECT_EQ(failure_of([&] { inspector::write_output_text(disc, true, disc, "x"); }),
            disc + ": is the disc being read (never written, even with --force)");
  EXPECT_EQ(text_of(disc), "the disc");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"chapters.txt", "disc.iso"}));
}

TEST(OutputHelper, AnOutputNotCommittedLeavesNothing) {
  zuru_test::TempDir dir;
  const std::string out = dir.at("title.vob");
  {
    inspector::Output o(out, false, "");
    o.write("abc", 3);
    EXPECT_EQ(o.written(), 3U);
    EXPECT_FALSE(o.in_place());
    EXPECT_EQ(o.leftover(), "nothing written to " + out);
    EXPECT_EQ(names_in(dir.path()).size(), 1U); // the temporary file
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});

  inspector::Output o(out, false, "");
  o.write("abc", 3);
  o.commit();
  o.abandon(); // after commit: nothing to undo
  EXPECT_EQ(text_of(out), "abc");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"title.vob"});
}

} // namespace
