// SPDX-License-Identifier: MIT
// The device layer under host calls that fail: opens and reads that are
// interrupted and retried, an fstat failing after the open, a read error
// after whole blocks arrived. No file system does these on demand; the
// scripted system calls do.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.hpp"
#include "device/device.hpp"
#include "support/alloc_sweep.hpp"
#include "support/system_calls.hpp"
#include "support/temp_dir.hpp"

using zuru_test::Call;
using zuru_test::ScopedSystemCalls;
using zuru_test::TempDir;

namespace {

constexpr size_t kBlock = 2048;

// Block b is filled with b + 1.
std::vector<uint8_t> numbered_blocks(size_t n) {
  std::vector<uint8_t> v(n * kBlock);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<uint8_t>(i / kBlock + 1);
  return v;
}

// True when buf holds blocks first .. first + count - 1 of numbered_blocks.
bool holds_blocks(const std::vector<uint8_t> &buf, int first, int count) {
  for (size_t i = 0; i < static_cast<size_t>(count) * kBlock; ++i)
    if (buf[i] != static_cast<uint8_t>(first + static_cast<int>(i / kBlock) + 1))
      return false;
  return true;
}

class DeviceCalls : public ::testing::Test {
protected:
  void SetUp() override { image = dir.write("disc.iso", numbered_blocks(8)); }
  TempDir dir;
  std::string image;
};

// An open interrupted by a signal is tried again until it completes;
// other errors are the open's result at once.
TEST_F(DeviceCalls, InterruptedOpenIsRetried) {
  for (int interruptions : {1, 3}) {
    SCOPED_TRACE(interruptions);
    ScopedSystemCalls calls;
    calls.fail(Call::open, EINTR, interruptions);
    zuru::Device *dev = zuru::device_open_path(image.c_str());
    ASSERT_NE(dev, nullptr) << calls.trace_text();
    EXPECT_EQ(calls.count(Call::open), interruptions + 1);
    EXPECT_EQ(zuru::device_size(dev), 8 * 2048);
    std::vector<uint8_t> buf(kBlock);
    ASSERT_EQ(zuru::device_seek(dev, 5), 5);
    EXPECT_EQ(zuru::device_read(dev, buf.data(), 1), 1);
    EXPECT_TRUE(holds_blocks(buf, 5, 1));
    EXPECT_EQ(zuru::device_close(dev), 0);
    EXPECT_TRUE(calls.open_fds().empty());
  }
  ScopedSystemCalls calls;
  calls.fail(Call::open, EACCES);
  errno = 0;
  EXPECT_EQ(zuru::device_open_path(image.c_str()), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(calls.count(Call::open), 1);
}

// Whatever fails after the open, the descriptor is closed and the caller
// sees the error of the step that failed, not one the close left behind.
TEST_F(DeviceCalls, FailureAfterTheOpenClosesAndKeepsErrno) {
  struct Case {
    const char *label;
    Call call; // the call that fails after the open
    int error; // with this error
    bool close_fails;
    int expected; // errno seen by the caller
  } cases[] = {
      {"fstat fails", Call::fstat, EIO, false, EIO},
      {"fstat fails, then the close too", Call::fstat, EOVERFLOW, true, EOVERFLOW},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedSystemCalls calls;
    calls.fail(c.call, c.error);
    if (c.close_fails)
      calls.fail(Call::close, EBADF);
    errno = 0;
    EXPECT_EQ(zuru::device_open_path(image.c_str()), nullptr);
    EXPECT_EQ(errno, c.expected);
    EXPECT_EQ(calls.count(Call::close), 1) << calls.trace_text();
    EXPECT_TRUE(calls.open_fds().empty()) << calls.trace_text();
  }
  // The record cannot be had: the descriptor goes too.
  ScopedSystemCalls calls;
  const int64_t live = zuru::testing::live_allocations();
  {
    zuru_test::FailAt failing(1);
    errno = 0;
    EXPECT_EQ(zuru::device_open_path(image.c_str()), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  EXPECT_EQ(calls.count(Call::close), 1) << calls.trace_text();
  EXPECT_TRUE(calls.open_fds().empty());
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

// What an opened path is decides whether it opens and what it holds: a
// file its size, a drive exposed as a block device its end (lseek), one
// exposed as a character device nothing known; anything else is refused
// with EINVAL, whatever errno held before. A F_GETFL that fails leaves the
// descriptor as it was, which reads all the same. The kinds other than a
// regular file and a directory are the image file posing as them.
TEST_F(DeviceCalls, KindsOfFile) {
  struct Case {
    const char *label;
    bool directory; // open the folder instead of the image
    mode_t type;    // reported by fstat (0: as it is)
    Call fails;     // this call fails with EIO ...
    bool failing;   // ... when set
    bool opens;
    int64_t size;
    int lseeks;
  } cases[] = {
      {"regular file", false, 0, Call::open, false, true, 8 * 2048, 0},
      {"block device: its end", false, S_IFBLK, Call::open, false, true, 8 * 2048, 1},
      {"block device whose end is unknown", false, S_IFBLK, Call::lseek, true, true, -1, 1},
      {"character device", false, S_IFCHR, Call::open, false, true, -1, 0},
      {"F_GETFL failing", false, 0, Call::fcntl, true, true, 8 * 2048, 0},
      {"FIFO", false, S_IFIFO, Call::open, false, false, -1, 0},
      {"socket", false, S_IFSOCK, Call::open, false, false, -1, 0},
      {"directory", true, 0, Call::open, false, false, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedSystemCalls calls;
    calls.report_type(c.type);
    if (c.failing)
      calls.fail(c.fails, EIO);
    errno = ENOENT; // left by some earlier call
    zuru::Device *dev = zuru::device_open_path(c.directory ? dir.path().c_str() : image.c_str());
    EXPECT_EQ(calls.count(Call::lseek), c.lseeks) << calls.trace_text();
    if (!c.opens) {
      EXPECT_EQ(dev, nullptr);
      EXPECT_EQ(errno, EINVAL);
      EXPECT_TRUE(calls.open_fds().empty()) << calls.trace_text();
      continue;
    }
    ASSERT_NE(dev, nullptr) << calls.trace_text();
    EXPECT_EQ(zuru::device_size(dev), c.size);
    std::vector<uint8_t> buf(kBlock);
    int positioned = -2;
    EXPECT_EQ(zuru::device_read_at(dev, 7, buf.data(), 1, &positioned), 1);
    EXPECT_TRUE(holds_blocks(buf, 7, 1));
    EXPECT_EQ(zuru::device_close(dev), 0);
    EXPECT_TRUE(calls.open_fds().empty());
  }
}

// A close that fails is reported; the record is released all the same.
TEST_F(DeviceCalls, FailingCloseIsReported) {
  ScopedSystemCalls calls;
  const int64_t live = zuru::testing::live_allocations();
  zuru::Device *dev = zuru::device_open_path(image.c_str());
  ASSERT_NE(dev, nullptr);
  calls.fail(Call::close, EIO);
  EXPECT_EQ(zuru::device_close(dev), -1);
  EXPECT_TRUE(calls.open_fds().empty());
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

// A read interrupted by a signal, before anything arrived or between the
// chunks of a read that comes in pieces, is tried again from where it
// stopped: every block arrives, each once, in its place. device_read_at
// takes the same path once its single pread was interrupted.
TEST_F(DeviceCalls, InterruptedReadIsRetried) {
  struct Case {
    const char *label;
    size_t limit;      // bytes per pread (0: all at once)
    int after;         // preads that pass before the interruptions
    int interruptions; // preads interrupted in a row
    int preads;        // preads made in all, by device_read and by
                       // device_read_at alike: a short or interrupted
                       // first pread goes on from where it stopped
  } cases[] = {
      {"once, first", 0, 0, 1, 2},
      {"three times, first", 0, 0, 3, 4},
      {"twice, after the first block", kBlock, 1, 2, 5},
      {"once, inside a block", kBlock + 100, 1, 1, 4},
  };
  for (bool read_at : {false, true}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.label) + (read_at ? ", device_read_at" : ", device_read"));
      ScopedSystemCalls calls;
      zuru::Device *dev = zuru::device_open_path(image.c_str());
      ASSERT_NE(dev, nullptr);
      calls.limit_pread(c.limit);
      calls.fail(Call::pread, EINTR, c.interruptions, c.after);
      std::vector<uint8_t> buf(4 * kBlock, 0xEE);
      int got;
      if (read_at) {
        int positioned = -2;
        got = zuru::device_read_at(dev, 2, buf.data(), 3, &positioned);
        EXPECT_EQ(positioned, 2);
      } else {
        ASSERT_EQ(zuru::device_seek(dev, 2), 2);
        got = zuru::device_read(dev, buf.data(), 3);
      }
      EXPECT_EQ(got, 3) << calls.trace_text();
      EXPECT_TRUE(holds_blocks(buf, 2, 3));
      EXPECT_EQ(buf[3 * kBlock], 0xEE); // nothing past the blocks asked for
      EXPECT_EQ(calls.count(Call::pread), c.preads) << calls.trace_text();
      // The position follows: the next read continues after the three.
      calls.limit_pread(0);
      EXPECT_EQ(zuru::device_read(dev, buf.data(), 1), 1);
      EXPECT_TRUE(holds_blocks(buf, 5, 1));
      EXPECT_EQ(zuru::device_close(dev), 0);
    }
  }
}

// A read error after whole blocks arrived: those blocks are the result
// (a partial block after them does not count); an error before the first
// whole block is an error. The error persists, as a damaged sector's does.
TEST_F(DeviceCalls, ReadErrorPartWayReturnsTheWholeBlocks) {
  struct Case {
    const char *label;
    size_t limit; // bytes per pread
    int after;    // preads that pass before the error
    int result;
  } cases[] = {
      {"two blocks, then EIO", 2 * kBlock, 1, 2},
      {"two blocks and part of a third, then EIO", 2 * kBlock + 100, 1, 2},
      {"three blocks in three preads, then EIO", kBlock, 3, 3},
      {"part of a block, then EIO", 1000, 1, -1},
      {"EIO at once", 0, 0, -1},
  };
  for (bool read_at : {false, true}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.label) + (read_at ? ", device_read_at" : ", device_read"));
      ScopedSystemCalls calls;
      zuru::Device *dev = zuru::device_open_path(image.c_str());
      ASSERT_NE(dev, nullptr);
      calls.limit_pread(c.limit);
      // device_read_at's single pread comes first: short, the rest is read
      // from where it stopped, as device_read reads it; failing, it is not
      // made again (the caller's retries decide that).
      calls.fail(Call::pread, EIO, 1000, c.after);
      std::vector<uint8_t> buf(5 * kBlock, 0xEE);
      int got;
      if (read_at) {
        int positioned = -2;
        got = zuru::device_read_at(dev, 1, buf.data(), 5, &positioned);
        EXPECT_EQ(positioned, 1);
      } else {
        ASSERT_EQ(zuru::device_seek(dev, 1), 1);
        got = zuru::device_read(dev, buf.data(), 5);
      }
      EXPECT_EQ(got, c.result) << calls.trace_text();
      if (c.result > 0) {
        EXPECT_TRUE(holds_blocks(buf, 1, c.result));
      }
      // The failing pread is made once: asking again at once would cost a
      // drive one more attempt at the damaged block.
      EXPECT_EQ(calls.count(Call::pread), c.after + 1) << calls.trace_text();
      EXPECT_EQ(zuru::device_close(dev), 0);
    }
  }
}

// Reads of 2 GiB or more: the host's read and a stream callback are asked
// for at most INT_MAX bytes rounded down to whole blocks at a time, and
// the pieces follow each other. The buffer is address space only: the
// recorded calls below never touch it.
struct Piece {
  int64_t offset;
  size_t bytes;
};
std::vector<Piece> pieces;
int64_t stream_at = 0;

ssize_t recording_pread(int, void *, size_t bytes, off_t offset) {
  pieces.push_back({static_cast<int64_t>(offset), bytes});
  return static_cast<ssize_t>(bytes);
}
int recording_seek(void *, uint64_t pos) {
  stream_at = static_cast<int64_t>(pos);
  return 0;
}
int recording_read(void *, void *, int size) {
  pieces.push_back({stream_at, static_cast<size_t>(size)});
  stream_at += size;
  return size;
}

TEST_F(DeviceCalls, ReadsOfTwoGibAndMoreAreSplit) {
  constexpr size_t kMaxPiece = static_cast<size_t>(INT_MAX) / kBlock * kBlock;
  constexpr int kBlocks = static_cast<int>(kMaxPiece / kBlock) + 2; // 2 GiB + 1 block
  const size_t bytes = static_cast<size_t>(kBlocks) * kBlock;
  void *space = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(space, MAP_FAILED);
  dvd_stream_cb cb{recording_seek, recording_read};
  int priv = 0;
  for (int way = 0; way < 3; ++way) {
    const char *label[] = {"device_read", "device_read_at", "stream"};
    SCOPED_TRACE(label[way]);
    ScopedSystemCalls calls;
    zuru::system_calls().pread = recording_pread; // restored with the rest
    pieces.clear();
    zuru::Device *dev =
        way == 2 ? zuru::device_open_stream(&priv, &cb) : zuru::device_open_path(image.c_str());
    ASSERT_NE(dev, nullptr);
    int got;
    if (way == 1) {
      int positioned = -2;
      got = zuru::device_read_at(dev, 3, space, kBlocks, &positioned);
      EXPECT_EQ(positioned, 3);
    } else {
      ASSERT_EQ(zuru::device_seek(dev, 3), 3);
      got = zuru::device_read(dev, space, kBlocks);
    }
    EXPECT_EQ(got, kBlocks);
    const int64_t start = 3 * static_cast<int64_t>(kBlock);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].offset, start);
    EXPECT_EQ(pieces[0].bytes, kMaxPiece);
    EXPECT_EQ(pieces[1].offset, start + static_cast<int64_t>(kMaxPiece));
    EXPECT_EQ(pieces[1].bytes, bytes - kMaxPiece);
    EXPECT_EQ(zuru::device_close(dev), 0);
  }
  munmap(space, bytes);
}

} // namespace
