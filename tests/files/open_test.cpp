// SPDX-License-Identifier: MIT
// Opening and closing discs: path classification, streams, messages, block
// reads of image mode and allocation failures.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/alloc.hpp"
#include "blocks/disc_internal.hpp"
#include "files/path_rules.hpp"
#include "support/alloc_sweep.hpp"
#include "support/capture_log.hpp"
#include "support/memory_stream.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/catalog.h"

using zuru_test::CaptureLog;
using zuru_test::MemoryStream;
using zuru_test::TempDir;

namespace {

std::vector<uint8_t> blocks(size_t n, size_t extra = 0) {
  std::vector<uint8_t> v(n * 2048 + extra);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<uint8_t>(i / 2048 + 1);
  return v;
}

using zuru::HostPaths;

// A drive root keeps its '\' only where drive letters exist.
TEST(PathRules, TrailingBackslash) {
  struct Case {
    const char *in, *drive_letters, *plain;
  } cases[] = {{"C:\\DVD\\", "C:\\DVD", "C:\\DVD"}, {"D:\\", "D:\\", "D:"},   {"\\", "\\", "\\"},
               {"/a/b\\", "/a/b", "/a/b"},          {"/a/b", "/a/b", "/a/b"}, {"", "", ""}};
  for (const auto &c : cases) {
    std::string s = c.in;
    zuru::strip_trailing_backslash(s.data(), HostPaths::drive_letters);
    EXPECT_STREQ(s.c_str(), c.drive_letters) << c.in;
    s = c.in;
    zuru::strip_trailing_backslash(s.data(), HostPaths::plain);
    EXPECT_STREQ(s.c_str(), c.plain) << c.in;
  }
  EXPECT_EQ(zuru::kHostPaths, HostPaths::plain) << "this host has no drive letters";
}

TEST(PathRules, DriveRoots) {
  for (const char *yes : {"E:", "E:\\", "e:/"})
    EXPECT_TRUE(zuru::is_drive_root(yes)) << yes;
  for (const char *no : {"E:\\movie", "E", "1:", "E:\\\\", "/dev/sr0", "", "EE:"})
    EXPECT_FALSE(zuru::is_drive_root(no)) << no;
}

TEST(Open, ImageFileOpensInImageModeAndReadsBlocks) {
  TempDir dir;
  std::string img = dir.write("disc.iso", blocks(4));
  CaptureLog log;
  dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), img.c_str());
  ASSERT_NE(disc, nullptr) << log.dump();
  EXPECT_EQ(disc->device->is_image, 1);
  EXPECT_EQ(disc->device->root_path, nullptr);
  EXPECT_EQ(disc->is_audio, 0);
  uint8_t buf[2 * 2048];
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 2, 2, buf), 2);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(buf[2048], 4);
  // Beyond the end: the read delivers nothing.
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 3, 2, buf), 1);
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 10, 1, buf), 0);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
  DVDClose(disc);
}

TEST(Open, PartialLastBlockCountsAsNotRead) {
  TempDir dir;
  std::string img = dir.write("disc.iso", blocks(2, 100));
  dvd_disc_t *disc = DVDOpen(img.c_str());
  ASSERT_NE(disc, nullptr);
  uint8_t buf[3 * 2048];
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 0, 3, buf), 2);
  DVDClose(disc);
}

TEST(Open, DirectoryOpensInPathModeWithTrailingBackslashRemoved) {
  TempDir dir;
  dir.mkdir("VIDEO_TS");
  CaptureLog log;
  dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), dir.path().c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->device->is_image, 0);
  EXPECT_EQ(disc->device->input, nullptr);
  EXPECT_STREQ(disc->device->root_path, dir.path().c_str());
  EXPECT_EQ(disc->device->udf_cache_level, 1);
  // Path mode has no image to read blocks from.
  uint8_t buf[2048];
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 0, 1, buf), -1);
  EXPECT_TRUE(log.has("Fatal error in block read.", DVD_LOGGER_LEVEL_ERROR)) << log.dump();
  DVDClose(disc);

  // A directory named with a trailing '\' (a legal character here) is
  // still the same directory once the rule drops it.
  std::string with = dir.path() + "\\";
  disc = DVDOpen(with.c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_STREQ(disc->device->root_path, dir.path().c_str());
  DVDClose(disc);
}

TEST(Open, VideoTsFolderItselfIsAcceptedAsRoot) {
  TempDir dir;
  std::string vts = dir.mkdir("VIDEO_TS");
  dvd_disc_t *disc = DVDOpen(vts.c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_STREQ(disc->device->root_path, vts.c_str());
  DVDClose(disc);
}

TEST(Open, AudioOpenersSetTheAudioFlag) {
  TempDir dir;
  std::string img = dir.write("a.iso", blocks(1));
  dvd_disc_t *disc = DVDOpenAudio(nullptr, nullptr, img.c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->is_audio, 1);
  DVDClose(disc);
  MemoryStream s(blocks(1));
  disc = DVDOpenStreamAudio(s.priv(), nullptr, s.cb());
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->is_audio, 1);
  EXPECT_EQ(disc->device->is_image, 1);
  DVDClose(disc);
}

TEST(Open, StreamReadsBlocksThroughCallbacksEvenInSmallChunks) {
  MemoryStream s(blocks(3));
  s.max_chunk = 700;
  dvd_disc_t *disc = DVDOpenStream2(s.priv(), s.log_cb(), s.cb());
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->log_private, s.priv());
  uint8_t buf[2 * 2048];
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 1, 2, buf), 2);
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[4095], 3);
  s.bad_blocks.insert(0);
  EXPECT_EQ(zuru::DVDDeviceReadBlocks(disc, 0, 1, buf), -1);
  DVDClose(disc);
}

TEST(Open, StreamWithoutPrivatePointerFails) {
  MemoryStream s(blocks(1));
  testing::internal::CaptureStderr();
  EXPECT_EQ(DVDOpenStream(nullptr, s.cb()), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "zurudovoru: Could not open (stream)\n");
}

TEST(Open, StreamDeviceFailureIsReported) {
  dvd_stream_cb broken{nullptr, nullptr};
  CaptureLog log;
  // The stream's private pointer is also the logger's.
  EXPECT_EQ(DVDOpenStream2(log.priv(), log.cb(), &broken), nullptr);
  EXPECT_TRUE(log.has("Could not open (stream) with the device layer.", DVD_LOGGER_LEVEL_ERROR))
      << log.dump();
  EXPECT_TRUE(log.has("Can't open (stream) for reading", DVD_LOGGER_LEVEL_ERROR)) << log.dump();
}

// The host's error text comes between the two messages: through the
// caller's logger when there is one (nothing on the standard streams),
// alone on standard error from the built-in sink. A ':' in the name changes
// nothing on a host without drive letters.
TEST(Open, MissingPathIsReportedThroughTheLogger) {
  for (const char *path : {"/nonexistent/zuru/disc", "/nonexistent/a:b", "Q:"}) {
    SCOPED_TRACE(path);
    CaptureLog log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(DVDOpen2(log.priv(), log.cb(), path), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(log.lines.size(), 3u) << log.dump();
    EXPECT_EQ(log.lines[0].text, std::string("Can't stat ") + path);
    EXPECT_EQ(log.lines[1].text, "No such file or directory");
    EXPECT_EQ(log.lines[2].text, std::string("Could not open ") + path);
    for (const auto &line : log.lines)
      EXPECT_EQ(line.level, DVD_LOGGER_LEVEL_ERROR) << line.text;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(DVDOpen("/nonexistent/zuru/disc"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zurudovoru: Can't stat /nonexistent/zuru/disc\n"
            "No such file or directory\n"
            "zurudovoru: Could not open /nonexistent/zuru/disc\n");
}

TEST(Open, NullPathIsReported) {
  CaptureLog log;
  EXPECT_EQ(DVDOpen2(log.priv(), log.cb(), nullptr), nullptr);
  EXPECT_TRUE(log.has("Could not open (stream)", DVD_LOGGER_LEVEL_ERROR)) << log.dump();
}

// Where drive letters exist, a name with ':' that stat cannot examine is a
// drive, tried as a device.
TEST(Open, PathWithColonThatCannotBeOpenedFailsInTheInputLayer) {
  for (const char *path : {"Q:", "/nonexistent/a:b"}) {
    SCOPED_TRACE(path);
    CaptureLog log;
    EXPECT_EQ(zuru::open_disc(log.priv(), log.cb(), path, nullptr, 0, HostPaths::drive_letters),
              nullptr);
    ASSERT_EQ(log.lines.size(), 3u) << log.dump();
    EXPECT_EQ(log.lines[0].text, std::string("open(") + path + "): No such file or directory");
    EXPECT_EQ(log.lines[1].text, std::string("Could not open ") + path + " with the device layer.");
    EXPECT_EQ(log.lines[2].text, std::string("Can't open ") + path + " for reading");
    EXPECT_EQ(log.lines[2].level, DVD_LOGGER_LEVEL_ERROR);
  }
}

TEST(Open, FifoIsRefused) {
  TempDir dir;
  std::string fifo = dir.at("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CaptureLog log;
  EXPECT_EQ(DVDOpen2(log.priv(), log.cb(), fifo.c_str()), nullptr);
  ASSERT_EQ(log.lines.size(), 1u) << log.dump();
  EXPECT_EQ(log.lines[0].text, "Could not open " + fifo);
}

// Root reads files whatever their mode (and CI runs as root): there the
// open runs in a child that has given up root for an unprivileged user.
TEST(Open, UnreadableImageIsRefused) {
  TempDir dir;
  std::string img = dir.write("locked.iso", blocks(1));
  ::chmod(img.c_str(), 0);
  ::chmod(dir.path().c_str(), 0755); // the image can be found, not read
  auto refused = [&] {
    CaptureLog log;
    dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), img.c_str());
    const bool ok = disc == nullptr && log.has("Can't open " + img + " for reading");
    DVDClose(disc);
    return ok;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(refused());
    return;
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
      ::_exit(2);
    ::_exit(refused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: privileges could not be dropped, 1: the open was not "
                                       "refused with its message";
}

// A directory that stat finds but that resolves to no absolute path: the
// working directory after it was removed ("." still has its status). Run
// in a child, whose working directory may go.
TEST(Open, DirectoryWithoutAnAbsolutePathIsRefused) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char tmpl[] = "/tmp/zuru-gone-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr || ::chdir(tmpl) != 0 || ::rmdir(tmpl) != 0)
      ::_exit(2);
    CaptureLog log;
    dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), ".");
    const bool refused = disc == nullptr && log.has("Could not open .", DVD_LOGGER_LEVEL_ERROR);
    DVDClose(disc);
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Open, LoggerRecordMayDieAfterTheOpen) {
  CaptureLog log;
  auto cb = std::make_unique<dvd_log_cb>(*log.cb());
  TempDir dir;
  dir.mkdir("VIDEO_TS");
  dvd_disc_t *disc = DVDOpen2(log.priv(), cb.get(), dir.path().c_str());
  ASSERT_NE(disc, nullptr);
  std::memset(cb.get(), 0, sizeof *cb);
  cb.reset();
  uint8_t buf[2048];
  zuru::DVDDeviceReadBlocks(disc, 0, 1, buf);
  EXPECT_TRUE(log.has("Fatal error in block read."));
  DVDClose(disc);
}

// The input layer on its own: a target wins over a stream; a stream needs
// the private pointer its callbacks receive.
TEST(InputLayer, TargetWinsAndAStreamNeedsItsPrivatePointer) {
  TempDir dir;
  std::string img = dir.write("disc.iso", blocks(2));
  MemoryStream s(std::vector<uint8_t>(2 * 2048, 0xEE));
  struct Case {
    const char *label;
    const char *target;
    bool with_stream;
    int first_byte; // of block 1
  } opens[] = {
      {"target and stream: the target is read", img.c_str(), true, 2},
      {"stream alone", nullptr, true, 0xEE},
  };
  for (const auto &c : opens) {
    SCOPED_TRACE(c.label);
    s.reset_counts();
    zuru::dvd_input_t *in =
        zuru::dvdinput_open(s.priv(), s.log_cb(), c.target, c.with_stream ? s.cb() : nullptr);
    ASSERT_NE(in, nullptr) << s.log.dump();
    uint8_t buf[2048];
    ASSERT_EQ(zuru::dvdinput_seek(in, 1), 1);
    ASSERT_EQ(zuru::dvdinput_read(in, buf, 1), 1);
    EXPECT_EQ(buf[0], c.first_byte);
    EXPECT_EQ(s.reads != 0, c.target == nullptr);
    EXPECT_EQ(zuru::dvdinput_close(in), 0);
  }
  EXPECT_TRUE(s.log.lines.empty()) << s.log.dump();

  // Nothing to open: neither a target nor a stream.
  EXPECT_EQ(zuru::dvdinput_open(s.priv(), s.log_cb(), nullptr, nullptr), nullptr);
  EXPECT_TRUE(s.log.has("Could not open (stream) with the device layer.", DVD_LOGGER_LEVEL_ERROR))
      << s.log.dump();
  // A stream without its private pointer (and so without a logger's).
  testing::internal::CaptureStderr();
  EXPECT_EQ(zuru::dvdinput_open(nullptr, nullptr, nullptr, s.cb()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zurudovoru: Could not open (stream) with the device layer.\n");
  // The record itself cannot be had.
  s.log.clear();
  zuru::testing::fail_allocation_at(1);
  EXPECT_EQ(zuru::dvdinput_open(s.priv(), s.log_cb(), img.c_str(), nullptr), nullptr);
  zuru::testing::fail_allocation_at(0);
  zuru::testing::reset_counts();
  ASSERT_EQ(s.log.lines.size(), 1u) << s.log.dump();
  EXPECT_TRUE(s.log.has("Could not allocate memory.", DVD_LOGGER_LEVEL_ERROR));
}

// Reads from a stream: whole blocks that arrived before an error are kept
// (the count says how many); an error before the first whole block is an
// error; a callback claiming more bytes than it was asked for is broken and
// its read fails rather than being trusted.
TEST(InputLayer, StreamReadErrorsKeepWholeBlocksAndOverclaimsFail) {
  MemoryStream s(blocks(4));
  s.max_chunk = 2048; // one block per callback
  s.bad_blocks = {2};
  zuru::dvd_input_t *in = zuru::dvdinput_open(s.priv(), s.log_cb(), nullptr, s.cb());
  ASSERT_NE(in, nullptr);
  std::vector<uint8_t> buf(4 * 2048);
  ASSERT_EQ(zuru::dvdinput_seek(in, 0), 0);
  EXPECT_EQ(zuru::dvdinput_read(in, buf.data(), 4), 2); // blocks 0 and 1, then the error
  EXPECT_EQ(buf[2048], 2);                              // block 1 of the pattern
  ASSERT_EQ(zuru::dvdinput_seek(in, 2), 2);
  EXPECT_EQ(zuru::dvdinput_read(in, buf.data(), 2), -1); // nothing before the error
  zuru::dvdinput_close(in);

  struct Liar {
    static int seek(void *, uint64_t) { return 0; }
    static int read(void *, void *buffer, int size) {
      std::memset(buffer, 0, static_cast<size_t>(size));
      return size + 1;
    }
  };
  dvd_stream_cb liar{Liar::seek, Liar::read};
  int priv = 0;
  in = zuru::dvdinput_open(&priv, nullptr, nullptr, &liar);
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(zuru::dvdinput_seek(in, 0), 0);
  EXPECT_EQ(zuru::dvdinput_read(in, buf.data(), 2), -1);
  zuru::dvdinput_close(in);
}

// Where drive letters exist, drive roots (E:, E:\, E:/) are tried as a
// device first; a directory of that name is not one, so the disc opens as a
// tree on it, after the input layer's messages. Other names holding ':' or
// '\' are plain directories. Without drive letters every such name is a
// plain directory, opened without a message ("E:\" loses its '\' like any
// other name). The names are relative, so the test runs inside its
// temporary directory.
TEST(Open, DriveRootsFallBackToTheDirectoryTree) {
  TempDir dir;
  dir.mkdir("E:");
  dir.mkdir("E:\\");
  dir.mkdir("E:\\movie");
  dir.mkdir("C:\\DVD");
  struct InDir {
    explicit InDir(const std::string &to) {
      ok = ::getcwd(back, sizeof back) != nullptr && ::chdir(to.c_str()) == 0;
    }
    ~InDir() {
      if (ok) {
        EXPECT_EQ(::chdir(back), 0);
      }
    }
    char back[4096];
    bool ok;
  } in_dir(dir.path());
  ASSERT_TRUE(in_dir.ok);
  struct Case {
    HostPaths host;
    const char *path, *root;
    bool drive_root;
  } cases[] = {
      {HostPaths::drive_letters, "E:", "E:", true},
      {HostPaths::drive_letters, "E:\\", "E:\\", true}, // keeps its backslash
      {HostPaths::drive_letters, "E:/", "E:/", true},
      {HostPaths::drive_letters, "E:\\movie", "E:\\movie", false},
      {HostPaths::drive_letters, "C:\\DVD\\", "C:\\DVD", false},
      {HostPaths::plain, "E:", "E:", false},
      {HostPaths::plain, "E:\\", "E:", false},
      {HostPaths::plain, "E:/", "E:/", false},
      {HostPaths::plain, "E:\\movie", "E:\\movie", false},
      {HostPaths::plain, "C:\\DVD\\", "C:\\DVD", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.host == HostPaths::plain ? " (plain)" : " (drives)"));
    CaptureLog log;
    dvd_disc_t *disc = zuru::open_disc(log.priv(), log.cb(), c.path, nullptr, 0, c.host);
    EXPECT_NE(disc, nullptr) << log.dump();
    if (disc == nullptr)
      continue;
    EXPECT_EQ(disc->device->is_image, 0);
    EXPECT_STREQ(disc->device->root_path, c.root);
    if (c.drive_root) {
      ASSERT_EQ(log.lines.size(), 2u) << log.dump();
      EXPECT_EQ(log.lines[1].text, std::string("Can't open ") + c.root + " for reading");
      EXPECT_EQ(log.lines[1].level, DVD_LOGGER_LEVEL_ERROR);
    } else {
      EXPECT_TRUE(log.lines.empty()) << log.dump();
    }
    DVDClose(disc);
  }
  // The exported openers follow this host's rules.
  CaptureLog log;
  dvd_disc_t *disc = DVDOpen2(log.priv(), log.cb(), "E:");
  ASSERT_NE(disc, nullptr);
  EXPECT_STREQ(disc->device->root_path, "E:");
  EXPECT_TRUE(log.lines.empty()) << log.dump();
  DVDClose(disc);
}

TEST(Open, UdfCacheLevelSwitch) {
  TempDir dir;
  dvd_disc_t *disc = DVDOpen(dir.path().c_str());
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(DVDUDFCacheLevel(disc, -1), 1);
  EXPECT_EQ(DVDUDFCacheLevel(disc, 5), 1);
  EXPECT_EQ(DVDUDFCacheLevel(disc, 0), 0);
  EXPECT_EQ(DVDUDFCacheLevel(disc, -1), 0);
  EXPECT_EQ(DVDUDFCacheLevel(disc, 1), 1);
  DVDClose(disc);
  DVDClose(nullptr);
}

TEST(Open, BackupFirstFlagsIgnoreTitlesOutsideTheirRange) {
  TempDir dir;
  dvd_disc_t *disc = DVDOpen(dir.path().c_str());
  ASSERT_NE(disc, nullptr);
  for (int t : {-1, 128, 1000, 65535})
    zuru::set_backup_first(disc, t);
  for (int t = 0; t < 128; ++t)
    EXPECT_FALSE(zuru::backup_first(disc, t));
  zuru::set_backup_first(disc, 127);
  zuru::set_backup_first(disc, 0);
  EXPECT_TRUE(zuru::backup_first(disc, 127));
  EXPECT_TRUE(zuru::backup_first(disc, 0));
  EXPECT_FALSE(zuru::backup_first(disc, 1));
  EXPECT_FALSE(zuru::backup_first(disc, 128));
  DVDClose(disc);
}

TEST(Open, EveryAllocationFailureLeavesNothingBehind) {
  TempDir dir;
  std::string img = dir.write("disc.iso", blocks(1));
  dir.mkdir("tree/VIDEO_TS");
  std::string tree = dir.at("tree");
  MemoryStream s(blocks(1));
  for (const std::string &target : {img, tree, std::string("(stream)")}) {
    uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
      CaptureLog log;
      dvd_disc_t *disc = target == "(stream)" ? DVDOpenStream2(s.priv(), s.log_cb(), s.cb())
                                              : DVDOpen2(log.priv(), log.cb(), target.c_str());
      DVDClose(disc);
    });
    EXPECT_GE(made, 2u) << target;
  }
}

// ---- opening what a path names -------------------------------------------

TEST(OpenPath, PicksTheSideAUserMeans) {
  TempDir dir;
  const std::string block(2048, '\0');
  dir.write("video/VIDEO_TS/VIDEO_TS.IFO", block);
  dir.write("audio/AUDIO_TS/AUDIO_TS.BUP", block); // the backup is enough
  dir.write("hybrid/VIDEO_TS/VIDEO_TS.IFO", block);
  dir.write("hybrid/AUDIO_TS/AUDIO_TS.IFO", block);
  dir.write("sets/VIDEO_TS/VTS_07_0.IFO", block);
  dir.write("loose/vts_01_0.ifo", block);
  dir.mkdir("empty");
  dir.write("plain.txt", "not a disc");
  const struct {
    std::string path;
    int status, audio, tree;
  } cases[] = {
      {dir.at("video"), ZURUDOVORU_OK, 0, 1},
      {dir.at("audio"), ZURUDOVORU_OK, 1, 1},
      {dir.at("hybrid"), ZURUDOVORU_OK, 0, 1},
      {dir.at("sets"), ZURUDOVORU_OK, 0, 1},
      // An information file stands for its folder, in any case.
      {dir.at("video/VIDEO_TS/VIDEO_TS.IFO"), ZURUDOVORU_OK, 0, 1},
      {dir.at("loose/vts_01_0.ifo"), ZURUDOVORU_OK, 0, 1},
      {dir.at("empty"), ZURUDOVORU_NOT_A_DVD, 0, 0},
      // A regular file opens as an image that holds no files.
      {dir.at("plain.txt"), ZURUDOVORU_NOT_A_DVD, 0, 0},
      {dir.at("missing"), ZURUDOVORU_NO_SUCH_PATH, 0, 0},
      {dir.at("missing/VIDEO_TS.IFO"), ZURUDOVORU_NO_SUCH_PATH, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    CaptureLog log;
    dvd_disc_t *disc = reinterpret_cast<dvd_disc_t *>(&log); // overwritten
    errno = 0;
    EXPECT_EQ(zurudovoru_open_path(log.priv(), log.cb(), c.path.c_str(), &disc), c.status);
    if (c.status == ZURUDOVORU_NO_SUCH_PATH) {
      EXPECT_EQ(errno, ENOENT);
    }
    if (c.status != ZURUDOVORU_OK) {
      EXPECT_EQ(disc, nullptr);
      continue;
    }
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(zurudovoru_disc_is_audio(disc), c.audio);
    EXPECT_EQ(zurudovoru_disc_is_tree(disc), c.tree);
    DVDClose(disc);
  }
  dvd_disc_t *disc = nullptr;
  EXPECT_EQ(zurudovoru_open_path(nullptr, nullptr, nullptr, &disc), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_open_path(nullptr, nullptr, "x", nullptr), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_disc_is_audio(nullptr), 0);
  EXPECT_EQ(zurudovoru_disc_is_tree(nullptr), 0);
}

TEST(OpenPath, ImageIsNotATree) {
  CaptureLog log;
  dvd_disc_t *disc = nullptr;
  ASSERT_EQ(zurudovoru_open_path(log.priv(), log.cb(), zuru_test::sample_path("sample.iso").c_str(),
                                 &disc),
            ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_disc_is_tree(disc), 0);
  EXPECT_EQ(zurudovoru_disc_is_audio(disc), 0);
  DVDClose(disc);
}

TEST(OpenPath, AllocationFailuresFailCleanly) {
  TempDir dir;
  const std::string ifo = dir.write("VIDEO_TS/VIDEO_TS.IFO", std::string(2048, '\0'));
  CaptureLog log;
  zuru_test::sweep_allocation_failures([&](uint64_t k) {
    dvd_disc_t *disc = nullptr;
    const int status = zurudovoru_open_path(log.priv(), log.cb(), ifo.c_str(), &disc);
    EXPECT_EQ(status == ZURUDOVORU_OK, disc != nullptr) << k;
    DVDClose(disc);
  });
}

} // namespace
