// SPDX-License-Identifier: MIT
// Directory-tree discs whose host calls fail where no file system fails on
// demand: a file that cannot be examined right after it was opened (removed
// or made unreachable in between), a disc folder whose absolute path cannot
// be resolved. Scripted through support/system_calls.hpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/alloc.hpp"
#include "file_test_util.hpp"
#include "support/capture_log.hpp"
#include "support/disc_tree.hpp"
#include "support/system_calls.hpp"
#include "zurudovoru/catalog.h"

using namespace zuru_files_test;
using zuru_test::Call;
using zuru_test::CaptureLog;
using zuru_test::DiscTree;
using zuru_test::part_tag;
using zuru_test::ScopedSystemCalls;

namespace {

constexpr int kError = DVD_LOGGER_LEVEL_ERROR;

// Position of the first (last) call of `call` in the trace; -1 if none.
int first_of(const ScopedSystemCalls &calls, Call call) {
  const auto &t = calls.trace();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == call)
      return static_cast<int>(i);
  return -1;
}
int last_of(const ScopedSystemCalls &calls, Call call) {
  const auto &t = calls.trace();
  for (size_t i = t.size(); i-- > 0;)
    if (t[i] == call)
      return static_cast<int>(i);
  return -1;
}

// The file was found and opened, then stat fails on it: nothing is
// returned, the message names the file, and what the open obtained (its
// descriptor, the input record, the file record) is released.
TEST(FileSystemCalls, StatFailingAfterTheOpenReleasesWhatWasOpened) {
  DiscTree video, audio(zuru_test::TreeLayout::upper, true);
  video.add_blocks("VIDEO_TS.IFO", 1, 3);
  video.add_blocks("VIDEO_TS.VOB", 2, 4);
  video.add_blocks("VTS_01_0.BUP", 3, 2);
  video.add_blocks("VTS_01_0.VOB", part_tag(1, 0), 5);
  audio.add_blocks("AUDIO_PP.IFO", 4, 1);
  audio.add_blocks("AUDIO_TS.VOB", 5, 6);
  struct Case {
    const char *label;
    bool audio;
    int title;
    dvd_domain_t domain;
    int blocks; // of the file when nothing fails
    const char *message;
  } cases[] = {
      // DVDOpenFilePath: information, backup and simple audio manager files.
      {"manager IFO", false, 0, DVD_DOMAIN_INFO, 3, "Can't stat() /VIDEO_TS/VIDEO_TS.IFO."},
      {"title set BUP", false, 1, DVD_DOMAIN_INFO_BACKUP, 2,
       "Can't stat() /VIDEO_TS/VTS_01_0.BUP."},
      {"simple audio manager", true, 0, DVD_DOMAIN_SAMG_INFO, 1,
       "Can't stat() /AUDIO_TS/AUDIO_PP.IFO."},
      // The menu branch of DVDOpenVideoObjectsPath.
      {"manager menu", false, 0, DVD_DOMAIN_MENU_VOBS, 4, "Can't stat() VIDEO_TS.VOB."},
      {"title set menu", false, 1, DVD_DOMAIN_MENU_VOBS, 5, "Can't stat() VTS_01_0.VOB."},
      {"the one DVD-Audio menu", true, 2, DVD_DOMAIN_MENU_VOBS, 6, "Can't stat() AUDIO_TS.VOB."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    CaptureLog log;
    DiscPtr disc = open_disc(log, (c.audio ? audio : video).root(), c.audio);
    ASSERT_NE(disc, nullptr) << log.dump();
    {
      // The same open with nothing failing gives the file: the failure
      // below is the stat's alone.
      FilePtr file(DVDOpenFile(disc.get(), c.title, c.domain));
      ASSERT_NE(file, nullptr) << log.dump();
      EXPECT_EQ(DVDFileSize(file.get()), c.blocks);
    }
    const int64_t live = zuru::testing::live_allocations();
    ScopedSystemCalls calls;
    calls.fail(Call::stat, EACCES);
    EXPECT_EQ(DVDOpenFile(disc.get(), c.title, c.domain), nullptr);
    // Opened, then examined (and refused), then closed.
    const int open = first_of(calls, Call::open), stat = last_of(calls, Call::stat);
    EXPECT_TRUE(open >= 0 && open < stat && stat < last_of(calls, Call::close))
        << calls.trace_text();
    EXPECT_EQ(calls.count(Call::stat), 1) << calls.trace_text();
    EXPECT_TRUE(calls.open_fds().empty()) << calls.trace_text();
    EXPECT_EQ(zuru::testing::live_allocations(), live);
    ASSERT_EQ(log.lines.size(), 1u) << log.dump();
    EXPECT_TRUE(log.has(c.message, kError)) << log.dump();
  }
}

// A disc folder that exists but whose absolute path cannot be resolved
// (a component made unreachable after the disc's own stat) is not opened.
TEST(FileSystemCalls, UnresolvableDiscFolderIsRefused) {
  DiscTree tree;
  tree.add_blocks("VIDEO_TS.IFO", 1, 1);
  CaptureLog log;
  const int64_t live = zuru::testing::live_allocations();
  ScopedSystemCalls calls;
  calls.fail(Call::realpath, EACCES);
  EXPECT_EQ(DVDOpen2(log.priv(), log.cb(), tree.root().c_str()), nullptr);
  EXPECT_EQ(calls.count(Call::realpath), 1) << calls.trace_text();
  EXPECT_EQ(zuru::testing::live_allocations(), live);
  ASSERT_EQ(log.lines.size(), 1u) << log.dump();
  EXPECT_TRUE(log.has("Could not open " + tree.root(), kError)) << log.dump();
}

// An image or a folder the user may not read: the log names the host call
// that failed and its cause, so that the reason is not lost behind "could
// not open".
TEST(FileSystemCalls, RefusedAccessIsLoggedWithItsCall) {
  DiscTree tree;
  tree.add_blocks("VIDEO_TS.IFO", 1, 3);
  const std::string image = tree.add_blocks("image.iso", 2, 300);
  {
    ScopedSystemCalls calls;
    calls.fail(Call::open, EACCES, 1);
    CaptureLog log;
    EXPECT_EQ(DVDOpen2(log.priv(), log.cb(), image.c_str()), nullptr);
    EXPECT_TRUE(log.has("open(" + image + "): Permission denied", kError)) << log.dump();
    EXPECT_TRUE(calls.open_fds().empty());
  }
  {
    // Opened by the name a user gives, the refusal is the status's cause.
    ScopedSystemCalls calls;
    calls.fail(Call::open, EACCES, 100);
    CaptureLog log;
    dvd_disc_t *disc = nullptr;
    EXPECT_EQ(zurudovoru_open_path(log.priv(), log.cb(), image.c_str(), &disc),
              ZURUDOVORU_NO_SUCH_PATH);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(disc, nullptr);
  }
  {
    ScopedSystemCalls calls;
    calls.fail(Call::opendir, EACCES, 100);
    CaptureLog log;
    dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), tree.root().c_str());
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(DVDOpenFile(disc, 0, DVD_DOMAIN_INFO), nullptr);
    EXPECT_TRUE(log.has("opendir(" + tree.root() + "): Permission denied", DVD_LOGGER_LEVEL_WARN))
        << log.dump();
    DVDClose(disc);
  }
}

} // namespace
