// SPDX-License-Identifier: MIT
#include "device/device.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/alloc.hpp"
#include "device/system.hpp"

namespace zuru {

struct Device {
  int fd = -1;          // path devices
  void *priv = nullptr; // stream devices
  dvd_stream_cb *stream = nullptr;
  int64_t pos = 0;   // byte position of the next read
  int64_t size = -1; // bytes the medium holds; -1: not known
};

namespace {
constexpr int64_t kBlock = DVD_BLOCK_LEN;
}

Device *device_open_path(const char *path, const char **failed_call) {
  const char *unused = nullptr;
  const char *&failed = failed_call != nullptr ? *failed_call : unused;
  failed = nullptr;
  if (path == nullptr)
    return nullptr;
  int fd;
  do {
    // O_NONBLOCK so that opening a FIFO by mistake cannot hang; it is
    // refused just below and cleared for everything else.
    fd = system_calls().open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    failed = "open";
    return nullptr;
  }
  // Regular files and block or character devices (drives are exposed as
  // either, by host) hold blocks; a FIFO, socket or directory opened by
  // mistake would block or fail on every read.
  struct stat st;
  const bool examined = system_calls().fstat(fd, &st) == 0;
  if (!examined || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))) {
    // fstat's error, or EINVAL for a file of the wrong kind: errno then
    // holds whatever an earlier call left, which is no answer. Taken
    // before the close, which may set errno of its own.
    const int error = examined || errno == 0 ? EINVAL : errno;
    if (!examined && errno != 0)
      failed = "fstat";
    system_calls().close(fd);
    errno = error;
    return nullptr;
  }
  int flags = system_calls().fcntl(fd, F_GETFL, 0);
  if (flags >= 0)
    system_calls().fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  Device *dev = alloc_zeroed<Device>();
  if (dev == nullptr) {
    system_calls().close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  dev->fd = fd;
  // What the medium holds bounds what a disc may claim (see device.hpp):
  // a file's size, a block device's end; a character device tells nothing.
  if (S_ISREG(st.st_mode)) {
    dev->size = static_cast<int64_t>(st.st_size);
  } else if (S_ISBLK(st.st_mode)) {
    const off_t end = system_calls().lseek(fd, 0, SEEK_END);
    dev->size = end >= 0 ? static_cast<int64_t>(end) : -1;
  } else {
    dev->size = -1;
  }
  return dev;
}

Device *device_open_stream(void *priv, dvd_stream_cb *stream) {
  if (priv == nullptr || stream == nullptr || stream->seek == nullptr || stream->read == nullptr)
    return nullptr;
  Device *dev = alloc_zeroed<Device>();
  if (dev == nullptr)
    return nullptr;
  dev->fd = -1;
  dev->priv = priv;
  dev->stream = stream;
  dev->size = -1; // until the caller says (zurudovoru_set_stream_size)
  return dev;
}

int64_t device_size(const Device *dev) { return dev == nullptr ? -1 : dev->size; }

bool device_set_size(Device *dev, int64_t size) {
  if (dev == nullptr || dev->stream == nullptr || size < 0)
    return false;
  dev->size = size;
  return true;
}

int device_seek(Device *dev, int block) {
  if (dev == nullptr || block < 0)
    return -1;
  int64_t byte = static_cast<int64_t>(block) * kBlock;
  if (dev->stream != nullptr) {
    if (dev->stream->seek(dev->priv, static_cast<uint64_t>(byte)) != 0)
      return -1;
    dev->pos = byte;
    return block;
  }
  // Files and block devices are read with pread at the remembered position:
  // one system call per read instead of a seek and a read.
  dev->pos = byte;
  return block;
}

namespace {

// Reads bytes [got, want) of a request into `out` from the device's
// position on (the position counts from byte 0 of the request), retrying
// interrupted and short reads until every byte is in or the target
// reports its end. Returns the whole blocks read, or -1 when an error
// came before the first whole block.
int fill(Device *dev, uint8_t *out, size_t want, size_t got) {
  bool error = false;
  while (got < want) {
    size_t chunk = want - got;
    if (chunk > static_cast<size_t>(INT_MAX) / kBlock * kBlock)
      chunk = static_cast<size_t>(INT_MAX) / kBlock * kBlock;
    long n;
    if (dev->stream != nullptr) {
      n = dev->stream->read(dev->priv, out + got, static_cast<int>(chunk));
      if (n > static_cast<long>(chunk))
        n = -1; // a callback claiming more than it was given is broken
    } else {
      n = system_calls().pread(dev->fd, out + got, chunk,
                               static_cast<off_t>(dev->pos + static_cast<int64_t>(got)));
      if (n < 0 && errno == EINTR)
        continue;
    }
    if (n < 0) {
      error = true;
      break;
    }
    if (n == 0)
      break;
    got += static_cast<size_t>(n);
  }
  dev->pos += static_cast<int64_t>(got);
  if (error && got < kBlock)
    return -1;
  return static_cast<int>(got / kBlock);
}

} // namespace

int device_read(Device *dev, void *buffer, int blocks) {
  if (dev == nullptr || buffer == nullptr || blocks < 0)
    return -1;
  if (blocks == 0)
    return 0;
  // A partial last block counts as not read.
  return fill(dev, static_cast<uint8_t *>(buffer), static_cast<size_t>(blocks) * kBlock, 0);
}

int device_read_at(Device *dev, int block, void *buffer, int blocks, int *positioned) {
  if (dev == nullptr || block < 0 || dev->stream != nullptr) {
    *positioned = device_seek(dev, block);
    return *positioned == block ? device_read(dev, buffer, blocks) : -1;
  }
  // A file: positioning only records the byte. The common case of a run
  // read whole in one call is one pread; an interrupted or short read goes
  // on from where it stopped.
  *positioned = block;
  const int64_t byte = static_cast<int64_t>(block) * kBlock;
  if (buffer != nullptr && blocks > 0 && blocks <= INT_MAX / kBlock) {
    const size_t want = static_cast<size_t>(blocks) * kBlock;
    const ssize_t n = system_calls().pread(dev->fd, buffer, want, static_cast<off_t>(byte));
    if (n == static_cast<ssize_t>(want)) {
      dev->pos = byte + static_cast<int64_t>(want);
      return blocks;
    }
    dev->pos = byte;
    if (n < 0 && errno != EINTR) {
      // The medium refused the request. Asking again at once would cost a
      // drive one more attempt at the same bad block; whether to try again
      // is the caller's choice (its retries).
      return -1;
    }
    return fill(dev, static_cast<uint8_t *>(buffer), want, n > 0 ? static_cast<size_t>(n) : 0);
  }
  dev->pos = byte;
  return device_read(dev, buffer, blocks);
}

int device_close(Device *dev) {
  if (dev == nullptr)
    return -1;
  int status = 0;
  if (dev->fd >= 0 && system_calls().close(dev->fd) != 0)
    status = -1;
  mem_free(dev);
  return status;
}

} // namespace zuru
