// SPDX-License-Identifier: MIT
// Names of the disc's files, as the file opens, stats and messages use them.
#include <gtest/gtest.h>

#include <string>

#include "files/file_names.hpp"

namespace {

// Checks how the name of a disc file is built from disc kind, title, part, extension and folder,
// by running a table of inputs against the exact text expected, then the choice of objects
// extension and a buffer of size zero.
struct NameCase {
  bool audio;
  int title;
  int part;
  const char *ext;
  zuru::InFolder folder;
  size_t size;
  const char *want;
};

TEST(FileNames, FormsEachKindOfName) {
  using zuru::InFolder;
  // Title 0 gives a name without numbers; other titles are padded to two digits and followed by
  // the part, so title 3, part 0 becomes VTS_03_0.
  const NameCase cases[] = {
      {.audio = false,
       .title = 0,
       .part = 0,
       .ext = "IFO",
       .folder = InFolder::no,
       .size = 64,
       .want = "VIDEO_TS.IFO"},
      {.audio = true,
       .title = 0,
       .part = 0,
       .ext = "BUP",
       .folder = InFolder::no,
       .size = 64,
       .want = "AUDIO_TS.BUP"},
      {.audio = false,
       .title = 3,
       .part = 0,
       .ext = "BUP",
       .folder = InFolder::no,
       .size = 64,
       .want = "VTS_03_0.BUP"},
      {.audio = true,
       .title = 1,
       .part = 2,
       .ext = "AOB",
       .folder = InFolder::yes,
       .size = 64,
       .want = "/AUDIO_TS/ATS_01_2.AOB"},
      {.audio = false,
       .title = 0,
       .part = 0,
       .ext = "VOB",
       .folder = InFolder::yes,
       .size = 64,
       .want = "/VIDEO_TS/VIDEO_TS.VOB"},
      {.audio = false,
       .title = 99,
       .part = 9,
       .ext = "VOB",
       .folder = InFolder::yes,
       .size = 64,
       .want = "/VIDEO_TS/VTS_99_9.VOB"},
      // Messages name the file in 12 characters: a three-digit title is cut.
      {.audio = false,
       .title = 100,
       .part = 0,
       .ext = "IFO",
       .folder = InFolder::no,
       .size = 13,
       .want = "VTS_100_0.IF"},
  };
  for (const NameCase &c : cases) {
    char name[64];
    // The size passed on may be smaller than the array but not larger, or the call could write
    // past its end.
    ASSERT_LE(c.size, sizeof name);
    // A cut name still counts as success: size 13 leaves VTS_100_0.IFO 12 characters and the
    // terminator.
    EXPECT_TRUE(zuru::disc_file_name(name, c.size, c.audio, c.title, c.part, c.ext, c.folder));
    EXPECT_EQ(std::string(name), c.want);
  }
}

TEST(FileNames, ObjectsExtensionFollowsTheDiscKind) {
  EXPECT_STREQ(zuru::objects_ext(false), "VOB");
  EXPECT_STREQ(zuru::objects_ext(true), "AOB");
  // Size 0 leaves no room even for a terminator, so the byte must keep its 'x'.
  char none[1] = {'x'};
  EXPECT_FALSE(zuru::disc_file_name(none, 0, false, 1, 1, "VOB"));
  EXPECT_EQ(none[0], 'x');
}

} // namespace
