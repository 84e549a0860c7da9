// SPDX-License-Identifier: MIT
#include "output.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "inspect.hpp"

namespace inspector {

namespace {

std::string errno_text(int e) { return std::strerror(e); }

// ---------------------------------------------------------------------------
// Signals. While an Output is open, SIGINT, SIGTERM and SIGHUP remove its
// temporary file and end the process with 128 + the signal. The handler
// only reads what is stored here (fixed buffers, lock-free counters) and
// calls unlink, write and _exit.

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = 3;
constexpr size_t kNameBytes = PATH_MAX + 64;
// Outputs open at once (a command writing a pair of files needs two).
constexpr int kSlots = 4;

struct Slot {
  std::atomic<bool> used{false};
  std::atomic<bool> in_place{false};
  std::atomic<uint64_t> written{0};
  char temp[kNameBytes] = {}; // removed on a signal; empty when none
  char shown[kNameBytes] = {};
};
Slot g_slots[kSlots];
int g_armed = 0;
struct sigaction g_previous[kSignalCount];
bool g_handled[kSignalCount];

static_assert(std::atomic<uint64_t>::is_always_lock_free);

// Appends `s` to `buf` (of kBuf bytes) at *len, as far as it fits.
constexpr size_t kBuf = 2 * kNameBytes + 128;
void append(char *buf, size_t *len, const char *s) {
  while (*s != 0 && *len < kBuf)
    buf[(*len)++] = *s++;
}
void append_number(char *buf, size_t *len, uint64_t v) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0 && *len < kBuf)
    buf[(*len)++] = digits[--n];
}

extern "C" void on_signal(int sig) {
  for (Slot &s : g_slots)
    if (s.used.load() && s.temp[0] != 0)
      ::unlink(s.temp);
  const char *name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
  for (Slot &s : g_slots) {
    if (!s.used.load())
      continue;
    char msg[kBuf];
    size_t len = 0;
    // After a progress bar drawn in place, on a line of its own.
    append(msg, &len, ::isatty(STDERR_FILENO) ? "\nzurudovoru: " : "zurudovoru: ");
    append(msg, &len, "interrupted by ");
    append(msg, &len, name);
    const uint64_t w = s.written.load();
    if (!s.in_place.load() || w == 0) {
      append(msg, &len, "; nothing written to ");
    } else {
      append(msg, &len, "; ");
      append_number(msg, &len, w);
      append(msg, &len, w == 1 ? " byte already written to " : " bytes already written to ");
    }
    append(msg, &len, s.shown);
    append(msg, &len, "\n");
    (void)!::write(STDERR_FILENO, msg, len);
    break; // one line, for the first output
  }
  ::_exit(128 + sig);
}

class BlockSignals {
public:
  BlockSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
      sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockSignals() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  BlockSignals(const BlockSignals &) = delete;
  BlockSignals &operator=(const BlockSignals &) = delete;

private:
  sigset_t old_;
};

void copy_name(char *dst, const std::string &s) {
  const size_t n = std::min(s.size(), kNameBytes - 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// Takes a slot (signals blocked by the caller); nullptr when all are taken,
// and the output then simply has no clean-up on a signal.
Slot *arm(const std::string &shown, bool in_place) {
  for (Slot &s : g_slots) {
    if (s.used.load())
      continue;
    s.temp[0] = 0;
    copy_name(s.shown, shown);
    s.in_place.store(in_place);
    s.written.store(0);
    s.used.store(true);
    if (g_armed++ == 0) {
      for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction old {};
        ::sigaction(kSignals[i], nullptr, &old);
        // A signal the caller chose to ignore (nohup) stays ignored.
        g_handled[i] = old.sa_handler != SIG_IGN;
        if (!g_handled[i])
          continue;
        struct sigaction act {};
        act.sa_handler = on_signal;
        sigemptyset(&act.sa_mask);
        for (int other : kSignals)
          sigaddset(&act.sa_mask, other);
        ::sigaction(kSignals[i], &act, &g_previous[i]);
      }
    }
    return &s;
  }
  return nullptr;
}

void disarm(Slot *s) {
  if (s == nullptr)
    return;
  BlockSignals blocked;
  s->used.store(false);
  s->temp[0] = 0;
  if (--g_armed == 0)
    for (int i = 0; i < kSignalCount; ++i)
      if (g_handled[i])
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

// ---------------------------------------------------------------------------
// The disc being read, as far as writing could damage it.

struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino; }
};
FileId id_of(const struct stat &st) { return {st.st_dev, st.st_ino}; }

bool ends_with_nocase(const std::string &s, const char *suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && ::strncasecmp(s.c_str() + s.size() - n, suffix, n) == 0;
}

// A name of a disc's files: an information file, its backup or an
// object file of the manager or of a title set (VIDEO_TS.IFO, VTS_01_1.VOB,
// AUDIO_PP.IFO, ATS_01_1.AOB, ...).
bool disc_file_name(const std::string &name) {
  if (!ends_with_nocase(name, ".IFO") && !ends_with_nocase(name, ".BUP") &&
      !ends_with_nocase(name, ".VOB") && !ends_with_nocase(name, ".AOB"))
    return false;
  for (const char *prefix : {"VIDEO_TS.", "AUDIO_TS.", "AUDIO_PP.", "AUDIO_SV.", "VTS_", "ATS_"})
    if (::strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0)
      return true;
  return false;
}

std::string folder_of(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> entries(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = ::opendir(dir.c_str());
  if (d == nullptr)
    return names;
  while (const dirent *e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

// The file a loop device (or a partition of one) reads, from sysfs.
std::string loop_backing_file(dev_t rdev) {
  const std::string base =
      "/sys/dev/block/" + std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev));
  for (const char *rel : {"/loop/backing_file", "/../loop/backing_file"}) {
    std::FILE *f = std::fopen((base + rel).c_str(), "re");
    if (f == nullptr)
      continue;
    char buf[PATH_MAX + 16];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string path(buf, n);
    while (!path.empty() && path.back() == '\n')
      path.pop_back();
    return path;
  }
  return "";
}

class DiscFiles {
public:
  explicit DiscFiles(const std::string &disc) {
    struct stat st;
    if (disc.empty() || ::stat(disc.c_str(), &st) != 0)
      return;
    if (S_ISDIR(st.st_mode)) {
      add_tree(disc);
      return;
    }
    images_.push_back(id_of(st));
    if (S_ISBLK(st.st_mode)) {
      drives_.push_back(st.st_rdev);
      // The image behind a loop device is the disc too.
      const std::string backing = loop_backing_file(st.st_rdev);
      struct stat b;
      if (!backing.empty() && ::stat(backing.c_str(), &b) == 0)
        images_.push_back(id_of(b));
    } else if (S_ISREG(st.st_mode)) {
      // An information file names its folder as the disc.
      if (ends_with_nocase(disc, ".IFO") || ends_with_nocase(disc, ".BUP"))
        add_folder(folder_of(disc));
    }
  }

  // Why `shown` must not be written, or empty. `target`: its status when
  // it exists; `folder`: where its temporary file would be made (empty
  // when it is written in place).
  std::string refusal(const struct stat *target, const std::string &folder) const {
    if (target != nullptr) {
      const FileId t = id_of(*target);
      if (contains(images_, t))
        return "is the disc being read";
      if (contains(files_, t))
        return "is a file of the disc being read";
      if (S_ISBLK(target->st_mode)) {
        const std::string why = device_refusal(target->st_rdev);
        if (!why.empty())
          return why;
      }
    }
    struct stat d;
    if (!folder.empty() && ::stat(folder.c_str(), &d) == 0 && contains(folders_, id_of(d)))
      return "is in a folder of the disc being read";
    return "";
  }

private:
  static bool contains(const std::vector<FileId> &ids, FileId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  // A block device that is the drive read, or a loop device (or one of
  // its partitions) reading the image.
  std::string device_refusal(dev_t rdev) const {
    if (std::find(drives_.begin(), drives_.end(), rdev) != drives_.end())
      return "is the drive the disc is read from";
    const std::string backing = loop_backing_file(rdev);
    struct stat b;
    if (!backing.empty() && ::stat(backing.c_str(), &b) == 0 && contains(images_, id_of(b)))
      return "is a loop device of the disc being read";
    return "";
  }

  // A directory-tree disc: its VIDEO_TS and AUDIO_TS folders, and the
  // directory itself when it holds the disc's files directly.
  void add_tree(const std::string &dir) {
    bool direct = false;
    for (const std::string &name : entries(dir)) {
      if (::strcasecmp(name.c_str(), "VIDEO_TS") == 0 ||
          ::strcasecmp(name.c_str(), "AUDIO_TS") == 0)
        add_folder(dir + "/" + name);
      else if (disc_file_name(name))
        direct = true;
    }
    if (direct)
      add_folder(dir);
  }

  void add_folder(const std::string &dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return;
    folders_.push_back(id_of(st));
    for (const std::string &name : entries(dir)) {
      struct stat f;
      if (::stat((dir + "/" + name).c_str(), &f) == 0 && S_ISREG(f.st_mode))
        files_.push_back(id_of(f));
    }
  }

  std::vector<FileId> images_, files_, folders_;
  std::vector<dev_t> drives_;
};

bool is_pipe(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

[[noreturn]] void refuse(const std::string &shown, const std::string &why) {
  throw Failure{shown + ": " + why + " (never written, even with --force)"};
}

// The name a link chain ends at (the name itself when it is no link).
std::string resolve(const std::string &path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return p;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
    if (n < 0)
      throw Failure{p + ": " + errno_text(errno)};
    buf[n] = 0;
    std::string next(buf);
    if (next.empty() || next[0] != '/') {
      const size_t slash = p.rfind('/');
      next = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + next;
    }
    p = next;
  }
  throw Failure{path + ": " + errno_text(ELOOP)};
}

// Which slot belongs to which Output: kept beside the slots so that the
// class's layout stays what the header shows.
const Output *g_owner[kSlots] = {};

Slot *slot_of(const Output *o) {
  for (int i = 0; i < kSlots; ++i)
    if (g_owner[i] == o)
      return &g_slots[i];
  return nullptr;
}

void own(Slot *s, const Output *o) {
  if (s != nullptr)
    g_owner[s - g_slots] = o;
}

void release(const Output *o) {
  Slot *s = slot_of(o);
  if (s == nullptr)
    return;
  g_owner[s - g_slots] = nullptr;
  disarm(s);
}

} // namespace

Output::Output(const std::string &out, bool force, const std::string &disc, std::string_view what)
    : shown_(out == "-" ? "standard output" : out) {
  if (out == "-") {
    open_standard_output(disc, what);
    return;
  }
  const DiscFiles protected_files(disc);
  if (out.empty())
    throw Failure{"an empty output name"};
  struct stat st;
  if (::stat(out.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      throw Failure{out + ": is a directory"};
    const bool regular = S_ISREG(st.st_mode);
    const std::string target = resolve(out);
    const std::string why = protected_files.refusal(&st, regular ? folder_of(target) : "");
    if (!why.empty())
      refuse(out, why);
    if (!regular) {
      open_in_place(out, what);
      return;
    }
    if (!force)
      throw Failure{out + ": exists (use --force to replace it)"};
    target_ = target;
    mode_ = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    target_ = resolve(out); // a dangling link: its target is created
    const std::string why = protected_files.refusal(nullptr, folder_of(target_));
    if (!why.empty())
      refuse(out, why);
  } else {
    throw Failure{out + ": " + errno_text(errno)};
  }
  open_temporary();
}

Output::~Output() {
  if (!done_)
    abandon();
  release(this);
}

void Output::write(const void *data, size_t len) {
  const auto *p = static_cast<const unsigned char *>(data);
  Slot *s = slot_of(this);
  for (size_t w = 0; w < len;) {
    // A pipe takes at most PIPE_BUF bytes whole or not at all, so that the
    // count a signal reports is exact even while a write waits.
    const size_t chunk = pipe_ ? std::min<size_t>(len - w, PIPE_BUF) : len - w;
    const ssize_t k = ::write(fd_, p + w, chunk);
    if (k < 0 && errno == EINTR)
      continue;
    if (k <= 0)
      fail(k == 0 || errno == 0 ? EIO : errno);
    w += static_cast<size_t>(k);
    written_ += static_cast<uint64_t>(k);
    if (s != nullptr)
      s->written.store(written_);
  }
}

bool Output::rewrite(uint64_t offset, const void *data, size_t len) {
  if (in_place_ || fd_ < 0 || offset > written_ || len > written_ - offset)
    return false;
  const auto *p = static_cast<const unsigned char *>(data);
  for (size_t w = 0; w < len;) {
    const ssize_t k = ::pwrite(fd_, p + w, len - w, static_cast<off_t>(offset + w));
    if (k < 0 && errno == EINTR)
      continue;
    if (k <= 0)
      fail(k == 0 || errno == 0 ? EIO : errno);
    w += static_cast<size_t>(k);
  }
  return true;
}

void Output::commit() {
  if (done_)
    return;
  if (!in_place_) {
    if (::fsync(fd_) != 0)
      fail(errno);
    const int e = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (e != 0)
      fail(e);
    // The rename and forgetting the temporary name happen together, so
    // that a signal removes either the temporary file or nothing.
    BlockSignals blocked;
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
      fail(errno);
    temp_.clear();
    if (Slot *s = slot_of(this))
      s->temp[0] = 0;
  } else if (own_fd_) {
    // A device may buffer; a FIFO or socket cannot be synced (EINVAL).
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
      fail(errno);
    const int e = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (e != 0)
      fail(e);
  }
  done_ = true;
  release(this);
}

std::string Output::leftover() const {
  const uint64_t w = written();
  if (!in_place_ || w == 0)
    return "nothing written to " + shown_;
  return std::to_string(w) + (w == 1 ? " byte" : " bytes") + " already written to " + shown_;
}

void Output::abandon() {
  BlockSignals blocked;
  if (fd_ >= 0 && own_fd_)
    ::close(fd_);
  fd_ = -1;
  if (!in_place_ && !temp_.empty())
    ::unlink(temp_.c_str());
  temp_.clear();
  if (Slot *s = slot_of(this))
    s->temp[0] = 0;
  done_ = true;
}

// Standard output, unless it is the disc itself (`1<>disc.iso`).
void Output::open_standard_output(const std::string &disc, std::string_view what) {
  struct stat st;
  if (::fstat(STDOUT_FILENO, &st) == 0) {
    const std::string why = DiscFiles(disc).refusal(&st, "");
    if (!why.empty())
      refuse(shown_, why);
  }
  if (!what.empty() && ::isatty(STDOUT_FILENO))
    throw Failure{"refusing to write " + std::string(what) +
                  " to a terminal; redirect standard output or give -o FILE"};
  fd_ = STDOUT_FILENO;
  in_place_ = true;
  own_fd_ = false;
  pipe_ = is_pipe(fd_);
  BlockSignals blocked;
  own(arm(shown_, true), this);
}

// An existing device, FIFO or socket, opened through the name as it is
// (links followed) and written in place.
void Output::open_in_place(const std::string &out, std::string_view what) {
  {
    BlockSignals blocked;
    fd_ = ::open(out.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ >= 0)
      own(arm(shown_, true), this);
  }
  if (fd_ < 0)
    throw Failure{out + ": " + errno_text(errno)};
  in_place_ = true;
  pipe_ = is_pipe(fd_);
  if (!what.empty() && ::isatty(fd_)) {
    abandon();
    throw Failure{out + ": refusing to write " + std::string(what) + " to a terminal"};
  }
}

// A file of a unique name beside the target, created new (O_CREAT|O_EXCL):
// whatever already exists there, NAME.part included, is never touched.
void Output::open_temporary() {
  std::string templ = target_ + ".XXXXXX.part";
  BlockSignals blocked;
  fd_ = ::mkostemps(templ.data(), 5, O_CLOEXEC);
  if (fd_ < 0)
    throw Failure{shown_ + ": cannot be created: " + errno_text(errno)};
  temp_ = templ;
  Slot *s = arm(shown_, false);
  own(s, this);
  // (A name too long for the slot is never truncated into another name.)
  if (s != nullptr && temp_.size() < kNameBytes)
    copy_name(s->temp, temp_);
  // The replaced file's permissions, or those a new file gets.
  mode_t mode = static_cast<mode_t>(mode_);
  if (mode == 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  (void)::fchmod(fd_, mode);
}

void Output::fail(int error) {
  const bool in_place = in_place_;
  const uint64_t w = written();
  abandon();
  release(this);
  throw Failure{
      shown_ + ": " + errno_text(error) +
      (in_place ? " (" + std::to_string(w) + (w == 1 ? " byte" : " bytes") + " had been written)"
                : std::string(" (nothing written)"))};
}

void write_output_text(const std::string &out, bool force, const std::string &disc,
                       std::string_view text) {
  if (out.empty() || out == "-") {
    // Standard output as the command's own: checked, written by stdio.
    Output o("-", force, disc, "");
    std::fflush(stdout);
    o.write(text.data(), text.size());
    o.commit();
    return;
  }
  Output o(out, force, disc, "");
  o.write(text.data(), text.size());
  o.commit();
}

namespace {

// The first error of a write to standard output through stdio: stdio only
// keeps a flag, and errno has long changed by the time the command ends.
int g_stdout_error = 0;

ssize_t write_standard_output(void *, const char *data, size_t len) {
  size_t done = 0;
  while (done < len) {
    const ssize_t n = ::write(STDOUT_FILENO, data + done, len - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (g_stdout_error == 0)
        g_stdout_error = n == 0 ? EIO : errno;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

} // namespace

void capture_standard_output() {
  cookie_io_functions_t io{};
  io.write = write_standard_output;
  std::FILE *f = ::fopencookie(nullptr, "w", io);
  if (f == nullptr)
    return; // stdio's own stream: failures are still seen, their reason is not
  // Buffered as stdio buffers standard output: by line on a terminal.
  std::setvbuf(f, nullptr, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
  std::fflush(stdout);
  stdout = f;
}

void finish_standard_output() {
  errno = 0;
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int e = g_stdout_error != 0 ? g_stdout_error : errno;
  if (failed)
    throw Failure{"standard output: " + errno_text(e != 0 ? e : EIO)};
}

} // namespace inspector
