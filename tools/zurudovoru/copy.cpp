// SPDX-License-Identifier: MIT
#include "copy.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "inspect.hpp"
#include "progress.hpp"
#include "title_reader.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

namespace inspector {

namespace {

std::string errno_text(int e) { return std::strerror(e); }

// Where the copy goes. A regular file (or a new name) is written as
// NAME.part beside it, synced and renamed over NAME only when complete, so
// that a failed copy leaves nothing that looks whole. Anything else that
// exists (a device, a FIFO, a socket, standard output) is written in place
// and never removed or renamed over. A symbolic link is followed: the link
// stays and its target is what gets written or replaced.
class Output {
public:
  Output(const std::string &out, bool force, const std::string &disc)
      : shown_(out == "-" ? "standard output" : out) {
    if (out == "-") {
      if (::isatty(STDOUT_FILENO))
        throw Failure{"refusing to write a title to a terminal; redirect standard output or "
                      "give -o FILE"};
      fd_ = STDOUT_FILENO;
      in_place_ = true;
      own_fd_ = false;
      return;
    }
    struct stat st;
    if (::stat(out.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode))
        throw Failure{out + ": is a directory"};
      if (same_file(st, disc))
        throw Failure{out + ": is the disc being copied"};
      if (!S_ISREG(st.st_mode)) {
        open_in_place(out);
        return;
      }
      if (!force)
        throw Failure{out + ": exists (use --force to replace it)"};
      target_ = resolve(out);
      mode_ = st.st_mode & 07777;
    } else if (errno == ENOENT) {
      target_ = resolve(out); // a dangling link: its target is created
    } else {
      throw Failure{out + ": " + errno_text(errno)};
    }
    open_part();
  }
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
  ~Output() {
    if (!done_)
      abandon();
  }

  const std::string &name() const { return shown_; }
  bool in_place() const { return in_place_; }

  void write(const unsigned char *p, size_t len) {
    for (size_t w = 0; w < len;) {
      ssize_t k = ::write(fd_, p + w, len - w);
      if (k < 0 && errno == EINTR)
        continue;
      if (k <= 0)
        fail(errno == 0 ? EIO : errno);
      w += static_cast<size_t>(k);
    }
    written_ += len;
  }

  void commit() {
    if (!in_place_) {
      if (::fsync(fd_) != 0)
        fail(errno);
      int e = ::close(fd_) == 0 ? 0 : errno;
      fd_ = -1;
      if (e != 0)
        fail(e);
      if (::rename(part_.c_str(), target_.c_str()) != 0)
        fail(errno);
    } else if (own_fd_) {
      // A device may buffer; a FIFO or socket cannot be synced (EINVAL).
      if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        fail(errno);
      int e = ::close(fd_) == 0 ? 0 : errno;
      fd_ = -1;
      if (e != 0)
        fail(e);
    }
    done_ = true;
  }

  // What a failure leaves behind, for its message.
  std::string leftover() const {
    if (!in_place_)
      return "nothing written to " + shown_;
    return written_ == 0 ? "nothing written to " + shown_
                         : std::to_string(written_) + " bytes already written to " + shown_;
  }

  void abandon() {
    if (fd_ >= 0 && own_fd_)
      ::close(fd_);
    fd_ = -1;
    if (!in_place_ && !part_.empty())
      ::unlink(part_.c_str());
    done_ = true;
  }

private:
  // An existing device, FIFO or socket, opened through the name as it is
  // (links followed) and written in place.
  void open_in_place(const std::string &out) {
    fd_ = ::open(out.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
      throw Failure{out + ": " + errno_text(errno)};
    in_place_ = true;
    if (::isatty(fd_)) {
      ::close(fd_);
      fd_ = -1;
      done_ = true;
      throw Failure{out + ": refusing to write a title to a terminal"};
    }
  }

  // TARGET.part, a regular file of our own, never one a link leads to.
  void open_part() {
    part_ = target_ + ".part";
    struct stat pst;
    if (::lstat(part_.c_str(), &pst) == 0 && !S_ISREG(pst.st_mode))
      throw Failure{part_ + ": exists and is not a regular file; not touching it"};
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0)
      throw Failure{part_ + ": " + errno_text(errno)};
    if (::fstat(fd_, &pst) != 0 || !S_ISREG(pst.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      throw Failure{part_ + ": not a regular file; not touching it"};
    }
    if (mode_ != 0)
      (void)::fchmod(fd_, mode_);
  }

  [[noreturn]] void fail(int e) {
    std::string where = in_place_ ? shown_ : part_;
    abandon();
    throw Failure{where + ": " + errno_text(e)};
  }

  static bool same_file(const struct stat &st, const std::string &other) {
    struct stat o;
    return ::stat(other.c_str(), &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino;
  }

  // The name a link chain ends at (the name itself when it is no link).
  static std::string resolve(const std::string &path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
      struct stat st;
      if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return p;
      char buf[PATH_MAX];
      ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
      if (n < 0)
        throw Failure{p + ": " + errno_text(errno)};
      buf[n] = 0;
      std::string next(buf);
      if (next.empty() || next[0] != '/') {
        size_t slash = p.rfind('/');
        next = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + next;
      }
      p = next;
    }
    throw Failure{path + ": " + errno_text(ELOOP)};
  }

  std::string shown_, target_, part_;
  int fd_ = -1;
  bool in_place_ = false;
  bool own_fd_ = true;
  bool done_ = false;
  mode_t mode_ = 0;
  uint64_t written_ = 0;
};

} // namespace

CLI::App *add_copy_command(CLI::App &app, CopyArgs &a) {
  auto *copy = app.add_subcommand(
      "copy", "Copy a title (or a DVD-Audio track) in playback order to a file, a device, a "
              "FIFO or standard output");
  copy->add_option("disc", a.disc, "Disc image, drive or directory")->required();
  copy->add_option("--title", a.title, "Title number (1-based; on DVD-Audio the audio title)")
      ->required();
  copy->add_option("--track", a.track, "DVD-Audio: track number within the title (1-based)")
      ->check(CLI::PositiveNumber);
  copy->add_option("--angle", a.angle, "Angle to copy (1-based)")->check(CLI::Range(1, 9));
  copy->add_option("--chapters", a.chapters, "Chapters A or A-B (1-based, inclusive)");
  copy->add_flag("--skip-errors", a.skip_errors,
                 "Leave out unreadable blocks (after retries) instead of stopping");
  copy->add_option("--retries", a.retries,
                   "Further attempts at an unreadable block (default 2 "
                   "with --skip-errors, else 0)")
      ->check(CLI::Range(0, ZURUDOVORU_READER_MAX_RETRIES));
  copy->add_option("-o,--output", a.out, "Output file, device or FIFO; - for standard output")
      ->required();
  copy->add_flag("-f,--force", a.force, "Replace an existing regular file");
  copy->add_flag("-q,--quiet", a.quiet, "No progress and no summary");
  copy->add_option("--progress", a.progress, "Progress display: auto, bar, lines or none")
      ->check(CLI::IsMember({"auto", "bar", "lines", "none"}));
  return copy;
}

namespace {

// The reader of what `a` asks for, with `what` naming it for messages.
TitleReader open_reader(const CopyArgs &a, const DiscSource &src, const zurudovoru::Catalog &cat,
                        std::string *what) {
  TitleChoice choice;
  choice.title = a.title;
  choice.angle = a.angle;
  choice.chapters = a.chapters;
  choice.skip_errors = a.skip_errors;
  choice.retries = a.retries;
  if (!src.audio) {
    if (a.track >= 0)
      throw Failure{a.disc + ": --track is for DVD-Audio discs"};
    *what = "title " + std::to_string(a.title);
    return open_title_reader(src.disc.get(), cat.get(), a.disc, choice);
  }
  if (a.track < 1)
    throw Failure{a.disc + ": a DVD-Audio disc: give --track N with --title"};
  const ReaderOptions opts = reader_options(choice);
  zurudovoru_reader_t *raw = nullptr;
  const int st =
      zurudovoru_reader_open_track(src.disc.get(), cat.get(), a.title, a.track, opts.get(), &raw);
  TitleReader reader(raw);
  if (st == ZURUDOVORU_NO_SUCH_TITLE)
    throw Failure{"title " + std::to_string(a.title) + " is out of range (the disc has " +
                  std::to_string(zurudovoru_catalog_audio_title_count(cat.get())) +
                  " audio titles)"};
  if (st == ZURUDOVORU_NO_SUCH_TRACK)
    throw Failure{"track " + std::to_string(a.track) + " is out of range (title " +
                  std::to_string(a.title) + " has " +
                  std::to_string(zurudovoru_audio_title_track_count(
                      zurudovoru_catalog_audio_title(cat.get(), a.title - 1))) +
                  " tracks)"};
  if (st != ZURUDOVORU_OK)
    throw Failure{a.disc + ": " + zurudovoru_strerror(st)};
  *what = "track " + std::to_string(a.track) + " of title " + std::to_string(a.title);
  return reader;
}

ProgressStyle progress_style(const CopyArgs &a) {
  if (a.quiet || a.progress == "none")
    return ProgressStyle::None;
  if (a.progress == "bar" || (a.progress == "auto" && ::isatty(STDERR_FILENO)))
    return ProgressStyle::Bar;
  return ProgressStyle::Lines;
}

// Every block of the reader into `out`; a failure abandons the output and
// says what it left.
void pump(zurudovoru_reader_t *reader, Output &out, Progress &progress, const std::string &what,
          const DiscSource &src) {
  constexpr int32_t kChunk = 512; // 1 MiB per call
  std::vector<unsigned char> buf(static_cast<size_t>(kChunk) * DVD_BLOCK_LEN);
  progress.update(0);
  for (;;) {
    const int32_t n = zurudovoru_reader_read(reader, buf.data(), kChunk);
    if (n == 0)
      return;
    if (n < 0) {
      progress.finish(false);
      const std::string left = out.leftover();
      out.abandon();
      if (-n == ZURUDOVORU_IO)
        throw Failure{read_error_text(src, reader, "copy of " + what + " stopped; " + left)};
      throw Failure{std::string("copy of ") + what + " failed: " + zurudovoru_strerror(-n) + " (" +
                    left + ")"};
    }
    try {
      out.write(buf.data(), static_cast<size_t>(n) * DVD_BLOCK_LEN);
    } catch (const Failure &) {
      progress.finish(false);
      throw;
    }
    progress.update(zurudovoru_reader_blocks_read(reader) +
                    zurudovoru_reader_skipped_blocks(reader));
  }
}

void print_skipped(const zurudovoru_reader_t *reader, const std::string &what, const Output &out,
                   bool audio) {
  const int ranges = zurudovoru_reader_skipped_count(reader);
  const uint64_t blocks = zurudovoru_reader_skipped_blocks(reader);
  std::fprintf(stderr,
               "zurudovoru: %s copied to %s without %llu unreadable block%s in %d range%s:\n",
               what.c_str(), out.name().c_str(), static_cast<unsigned long long>(blocks),
               blocks == 1 ? "" : "s", ranges, ranges == 1 ? "" : "s");
  print_skipped_ranges(reader, audio);
}

} // namespace

int cmd_copy(const CopyArgs &a) {
  const DiscSource src = open_source(a.disc);
  const zurudovoru::Catalog cat = open_catalog(src);
  std::string what;
  const TitleReader reader = open_reader(a, src, cat, &what);

  // A reader that went away (a closed pipe) is a write error, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  Output out(a.out, a.force, a.disc);
  Progress progress(stderr, progress_style(a), zurudovoru_reader_estimated_blocks(reader.get()));
  pump(reader.get(), out, progress, what, src);
  out.commit();
  progress.finish(true);

  if (zurudovoru_reader_skipped_count(reader.get()) == 0)
    return 0;
  if (!a.quiet)
    print_skipped(reader.get(), what, out, src.audio);
  return 3;
}

} // namespace inspector
