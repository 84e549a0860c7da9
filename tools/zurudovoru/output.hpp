// SPDX-License-Identifier: MIT
// Where the inspector's commands write: the one place that decides how a
// file given with -o is made, replaced or refused.
//
// - `-` is standard output, written in place.
// - A regular file that exists is replaced only with --force; a new name
//   or a replaced file is written to a temporary file of a unique name
//   beside it (created new and exclusively, so that nothing already there
//   is ever truncated), synced and renamed over the name only when
//   complete. A symbolic link is followed: the link stays and its target
//   is what gets written or replaced.
// - Anything else that exists (a device, a FIFO, a socket) is written in
//   place and never removed or renamed over.
// - The disc being read is never written, --force or not: not the image,
//   not a file of a disc's VIDEO_TS or AUDIO_TS folder (nor a new file in
//   one), not the drive it is read from, not a loop device whose backing
//   file is the image.
// - SIGINT, SIGTERM or SIGHUP while an Output is open removes the
//   temporary file and ends the process with status 128 + the signal,
//   saying how many bytes had been written to a name written in place.
//
// Every failure throws Failure (inspect.hpp) with one sentence naming the
// output and the cause; a write error also says how much had been written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace inspector {

class Output {
public:
  // `out`: the -o argument ("-" for standard output); `force`: replace an
  // existing regular file; `disc`: the DISC argument of the disc being
  // read; `what` names the content for the refusal of a terminal (binary
  // output is never written to one; an empty `what`, for text, lets a
  // terminal be written). Construct it before the command's work, so that
  // a refused output costs nothing. Up to four may be open at once (a pair
  // of files of one export); each gets the clean-up on a signal.
  Output(const std::string &out, bool force, const std::string &disc,
         std::string_view what = "a title");
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
  // Without commit(): abandon().
  ~Output();

  // The output as messages name it ("standard output" for -).
  const std::string &name() const { return shown_; }
  // Written in place (standard output, a device, a FIFO).
  bool in_place() const { return in_place_; }
  uint64_t written() const { return written_; }

  // All `len` bytes, or throws Failure after abandon().
  void write(const void *data, size_t len);
  // Writes `len` bytes over what was written at `offset` (a header whose
  // sizes are known only at the end), without moving the end. False, and
  // nothing written, for an output written in place (standard output, a
  // FIFO, a device) or a range past the end; throws Failure after
  // abandon() when the write fails.
  bool rewrite(uint64_t offset, const void *data, size_t len);
  // Syncs and closes; a temporary file is renamed into place. Throws
  // Failure after abandon() when any step fails.
  void commit();
  // Closes without committing; a temporary file is removed. Idempotent.
  void abandon();
  // What a failure leaves behind, for its message: "nothing written to
  // NAME" or "N bytes already written to NAME".
  std::string leftover() const;

private:
  void open_standard_output(const std::string &disc, std::string_view what);
  void open_in_place(const std::string &out, std::string_view what);
  void open_temporary();
  [[noreturn]] void fail(int error);

  std::string shown_, target_, temp_;
  int fd_ = -1;
  bool in_place_ = false;
  bool own_fd_ = true;
  bool pipe_ = false; // a FIFO, pipe or socket
  bool done_ = false;
  unsigned mode_ = 0; // of the file replaced; 0: a new file
  uint64_t written_ = 0;
};

// The whole output of a command that writes text: to standard output when
// `out` is empty or "-" (a terminal is fine), else through an Output. A
// failed write to standard output throws Failure "standard output:
// <reason>".
void write_output_text(const std::string &out, bool force, const std::string &disc,
                       std::string_view text);

// Makes stdio's standard output remember why a write to it failed; called
// once, first thing in main (it replaces `stdout`; iostreams are not used).
void capture_standard_output();
// Checks that everything written to standard output through stdio reached
// it; throws Failure "standard output: <reason>" otherwise.
void finish_standard_output();

} // namespace inspector
