// SPDX-License-Identifier: MIT
// A header-only C++ layer over the C API. Needs C++20 (std::span); the
// library itself need not be built by the same compiler, since everything
// here is inline over the exported C calls.
//
//   auto disc = zurudovoru::Disc::open("movie.iso");
//   if (!disc) { std::puts(disc.error().message.c_str()); return 1; }
//   auto vmg = zurudovoru::Ifo::open(*disc, 0);
//   auto vob = zurudovoru::File::open(*disc, 1, DVD_DOMAIN_TITLE_VOBS);
//   std::vector<std::byte> buf(16 * DVD_BLOCK_LEN);
//   auto got = vob->read_blocks(0, buf);   // blocks read, or an Error
//
// What it adds to the C API:
// - Owning handles, released through the library's own calls. A handle is
//   never converted to its raw pointer behind your back: get() hands it out
//   explicitly, for the C calls the wrapper does not cover.
// - A File or Ifo shares the ownership of its disc: the disc is closed when
//   the last of the Disc, its files and its IFO handles goes, so that no
//   order of destruction can use a closed disc. A Disc itself is move-only:
//   one disc is used by one thread at a time (see disc.h), and a copy would
//   hide that two owners share it.
// - Results: opens and reads return Result<T>, the value or an Error with a
//   status and the library's own messages (the errors it logged during the
//   call, e.g. "Can't stat /x; No such file or directory; Could not open
//   /x"). The messages still reach the logger as well.
// - Spans for reads and navigation packets (bounds known, so a short packet
//   buffer is an error rather than an overread), string_view and
//   std::filesystem::path for paths.
// - The catalogue: Catalog::open(disc) with the catalogue's status in its
//   Error, and ranges over its titles and their chapters, cells and
//   streams (for (auto *chapter : zurudovoru::chapters(title)) ...).
#ifndef ZURUDOVORU_HPP
#define ZURUDOVORU_HPP

#if __cplusplus < 202002L
#error "zurudovoru.hpp needs C++20; the C API of zurudovoru.h does not"
#endif

#include <array>
#include <cerrno>
#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "zurudovoru.h"

namespace zurudovoru {

// ---- Errors and results ----------------------------------------------------

// Status values of Error. Calls that map onto the catalogue report its
// zurudovoru_status_t values (0 and up); the wrapper's own failures are
// negative.
inline constexpr int status_open_failed = -1;  // a disc, file or IFO did not open
inline constexpr int status_read_failed = -2;  // a read or seek failed
inline constexpr int status_short_buffer = -3; // a buffer smaller than the call needs
inline constexpr int status_empty_handle = -4; // a call on an empty (moved-from) handle

struct Error {
  int status = 0;
  std::string message; // the library's message, or the wrapper's own
};

// The value of a call, or why there is none. Reading the value of an error
// (or the error of a value) is a programming error and ends the process;
// test first with has_value() or the bool conversion.
template <typename T> class Result {
public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T &value() & { return *check(std::get_if<0>(&v_)); }
  const T &value() const & { return *check(std::get_if<0>(&v_)); }
  T &&value() && { return std::move(*check(std::get_if<0>(&v_))); }
  T &operator*() & { return value(); }
  const T &operator*() const & { return value(); }
  T &&operator*() && { return std::move(*this).value(); }
  T *operator->() { return &value(); }
  const T *operator->() const { return &value(); }

  const Error &error() const { return *check(std::get_if<1>(&v_)); }

  template <typename U> T value_or(U &&fallback) && {
    return has_value() ? std::move(*std::get_if<0>(&v_)) : T(std::forward<U>(fallback));
  }

private:
  template <typename P> static P *check(P *p) {
    if (p == nullptr)
      std::abort();
    return p;
  }
  std::variant<T, Error> v_;
};

// A logger for C++ callers: the level and the formatted message. It is
// called from inside the library, which is built without exceptions, so
// an exception it throws is caught and dropped there (one thrown by a
// stream callback fails the read or seek).
using LogFunction = std::function<void(dvd_log_level_t level, std::string_view message)>;

class Disc;
class File;
class Ifo;
class Catalog;

namespace detail {

// A move-only owner of a C handle released by Close.
template <typename T, void (*Close)(T *)> class Handle {
public:
  Handle() noexcept = default;
  explicit Handle(T *p) noexcept : p_(p) {}
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  Handle(Handle &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Handle &operator=(Handle &&o) noexcept {
    if (this != &o)
      reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~Handle() { reset(); }
  T *get() const noexcept { return p_; }
  void reset(T *p = nullptr) noexcept {
    T *old = std::exchange(p_, p);
    if (old != nullptr)
      Close(old);
  }

private:
  T *p_ = nullptr;
};

// What a disc needs beside its C handle, shared by the Disc and every File
// and Ifo opened on it: the caller's logger and stream, and the last error
// message, for the Error of a failed call. It is the private pointer of the
// disc's logger (and of its stream callbacks), so its address never moves.
struct DiscState {
  dvd_disc_t *disc = nullptr;
  // Where messages go: a C logger, a C++ function, or (neither) QuillonLog
  // with no logger, that is the default logger or the built-in sink.
  void *c_priv = nullptr;
  dvd_log_cb c_logger{nullptr};
  LogFunction function;
  // A stream open: the caller's callbacks and their private pointer, and
  // the record handed to the library, which keeps its address until the
  // disc is closed.
  void *stream_priv = nullptr;
  dvd_stream_cb stream{nullptr, nullptr};
  dvd_stream_cb trampolines{nullptr, nullptr};
  // The error messages logged since the current call began, joined.
  std::string last_error;

  DiscState() = default;
  DiscState(const DiscState &) = delete;
  DiscState &operator=(const DiscState &) = delete;
  ~DiscState() {
    if (disc != nullptr)
      DVDClose(disc);
  }

  static std::string format(const char *fmt, va_list args) {
    char small[256];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    std::string text;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
      text.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
      text.resize(static_cast<size_t>(n) + 1);
      std::vsnprintf(text.data(), text.size(), fmt, again);
      text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
  }

  // No exception may cross the library, which is built without them: what
  // the trampolines below call is guarded, when the program has exceptions.
  template <typename R, typename F> static R guarded(R fallback, F f) {
#if defined(__cpp_exceptions)
    try {
      return f();
    } catch (...) {
      return fallback;
    }
#else
    (void)fallback;
    return f();
#endif
  }

  static void log(void *priv, dvd_log_level_t level, const char *fmt, va_list args) {
    guarded(0, [&] {
      static_cast<DiscState *>(priv)->deliver(level, fmt, args);
      return 0;
    });
  }
  void deliver(dvd_log_level_t level, const char *fmt, va_list args) {
    struct Copy { // ended however the delivery ends
      va_list list;
      ~Copy() { va_end(list); }
    } copy;
    va_copy(copy.list, args);
    if (c_logger.log_fn != nullptr) {
      if (level == DVD_LOGGER_LEVEL_ERROR)
        note_error(format(fmt, copy.list));
      c_logger.log_fn(c_priv, level, fmt, args);
      return;
    }
    std::string text = format(fmt, copy.list);
    if (function)
      function(level, text);
    else
      QuillonLog(nullptr, nullptr, level, "%s", text.c_str());
    if (level == DVD_LOGGER_LEVEL_ERROR)
      note_error(text);
  }
  void note_error(const std::string &text) {
    if (!last_error.empty())
      last_error += "; ";
    last_error += text;
  }
  static int seek(void *priv, uint64_t pos) {
    auto *self = static_cast<DiscState *>(priv);
    return guarded(-1, [&] { return self->stream.seek(self->stream_priv, pos); });
  }
  static int read(void *priv, void *buf, int size) {
    auto *self = static_cast<DiscState *>(priv);
    return guarded(-1, [&] { return self->stream.read(self->stream_priv, buf, size); });
  }

  Error error(int status, const char *fallback) const {
    return Error{status, last_error.empty() ? std::string(fallback) : last_error};
  }
};

template <typename P>
concept FilesystemPath = std::same_as<std::remove_cvref_t<P>, std::filesystem::path>;

} // namespace detail

// ---- Discs ------------------------------------------------------------------

// An opened disc. Empty when default-constructed or moved from.
class Disc {
public:
  Disc() noexcept = default;
  Disc(Disc &&) noexcept = default;
  Disc &operator=(Disc &&) noexcept = default;
  Disc(const Disc &) = delete;
  Disc &operator=(const Disc &) = delete;

  // By path: an image file, a drive or a directory tree. Messages go to the
  // default logger (or the built-in sink) unless a logger is given.
  static Result<Disc> open(std::string_view path) { return open_path(path, 0, Sink{}); }
  static Result<Disc> open(std::string_view path, LogFunction logger) {
    return open_path(path, 0, Sink{nullptr, nullptr, std::move(logger)});
  }
  static Result<Disc> open(std::string_view path, void *priv, const dvd_log_cb *logger) {
    return open_path(path, 0, Sink{priv, logger, {}});
  }
  template <detail::FilesystemPath P> static Result<Disc> open(const P &path) {
    return open(std::string_view(path.native()));
  }
  template <detail::FilesystemPath P> static Result<Disc> open(const P &path, LogFunction logger) {
    return open(std::string_view(path.native()), std::move(logger));
  }

  // The side a user means by a path (zurudovoru_open_path): the video side
  // when it has a manager, else the audio side, else a folder of title set
  // files; an information file's path opens its folder. The error's status
  // is the library's (ZURUDOVORU_NO_SUCH_PATH, ZURUDOVORU_NOT_A_DISC,
  // ZURUDOVORU_NOT_A_DVD, ...); for ZURUDOVORU_NO_SUCH_PATH its message is
  // the host's reason.
  static Result<Disc> open_named(std::string_view path, void *priv = nullptr,
                                 const dvd_log_cb *logger = nullptr) {
    auto state = std::make_shared<detail::DiscState>();
    if (logger != nullptr && logger->log_fn != nullptr) {
      state->c_priv = priv;
      state->c_logger = *logger;
    }
    const std::string copy(path);
    dvd_log_cb log{detail::DiscState::log};
    const int status = zurudovoru_open_path(state.get(), &log, copy.c_str(), &state->disc);
    if (status == ZURUDOVORU_NO_SUCH_PATH)
      return Error{status, std::strerror(errno)};
    if (status != ZURUDOVORU_OK)
      return state->error(status, zurudovoru_strerror(status));
    state->last_error.clear();
    return Disc(std::move(state));
  }

  // A DVD-Audio disc (AUDIO_TS).
  static Result<Disc> open_audio(std::string_view path) { return open_path(path, 1, Sink{}); }
  static Result<Disc> open_audio(std::string_view path, LogFunction logger) {
    return open_path(path, 1, Sink{nullptr, nullptr, std::move(logger)});
  }
  static Result<Disc> open_audio(std::string_view path, void *priv, const dvd_log_cb *logger) {
    return open_path(path, 1, Sink{priv, logger, {}});
  }
  template <detail::FilesystemPath P> static Result<Disc> open_audio(const P &path) {
    return open_audio(std::string_view(path.native()));
  }

  // A disc read from stream callbacks, which receive priv (here it may be
  // null). The callbacks are copied: `stream` may be a temporary.
  static Result<Disc> open_stream(void *priv, const dvd_stream_cb &stream, LogFunction logger = {},
                                  bool audio = false) {
    auto state = std::make_shared<detail::DiscState>();
    state->stream_priv = priv;
    state->stream = stream;
    state->function = std::move(logger);
    state->trampolines = dvd_stream_cb{detail::DiscState::seek, detail::DiscState::read};
    dvd_log_cb log{detail::DiscState::log};
    state->disc = audio ? DVDOpenStreamAudio(state.get(), &log, &state->trampolines)
                        : DVDOpenStream2(state.get(), &log, &state->trampolines);
    return finish(std::move(state), "the stream cannot be opened");
  }

  dvd_disc_t *get() const noexcept { return state_ ? state_->disc : nullptr; }
  explicit operator bool() const noexcept { return get() != nullptr; }

  // The 16-byte disc identifier (DVDDiscID).
  Result<std::array<unsigned char, 16>> disc_id() const {
    std::array<unsigned char, 16> id{};
    if (!*this)
      return Error{status_empty_handle, "empty disc handle"};
    state_->last_error.clear();
    if (DVDDiscID(get(), id.data()) != 0)
      return state_->error(status_read_failed, "the disc identifier cannot be computed");
    return id;
  }

  // Switches the UDF cache (DVDUDFCacheLevel); returns the setting.
  bool set_udf_cache(bool on) const { return *this && DVDUDFCacheLevel(get(), on ? 1 : 0) == 1; }

private:
  friend class File;
  friend class Ifo;
  friend class Catalog;

  struct Sink {
    void *priv = nullptr;
    const dvd_log_cb *c_logger = nullptr;
    LogFunction function;
  };

  explicit Disc(std::shared_ptr<detail::DiscState> state) noexcept : state_(std::move(state)) {}

  static Result<Disc> open_path(std::string_view path, int audio, Sink sink) {
    auto state = std::make_shared<detail::DiscState>();
    if (sink.c_logger != nullptr && sink.c_logger->log_fn != nullptr) {
      state->c_priv = sink.priv;
      state->c_logger = *sink.c_logger;
    }
    state->function = std::move(sink.function);
    const std::string copy(path); // the C call needs a terminated string
    dvd_log_cb log{detail::DiscState::log};
    state->disc = audio ? DVDOpenAudio(state.get(), &log, copy.c_str())
                        : DVDOpen2(state.get(), &log, copy.c_str());
    return finish(std::move(state), "the disc cannot be opened");
  }

  static Result<Disc> finish(std::shared_ptr<detail::DiscState> state, const char *fallback) {
    if (state->disc == nullptr)
      return state->error(status_open_failed, fallback);
    state->last_error.clear();
    return Disc(std::move(state));
  }

  std::shared_ptr<detail::DiscState> state_;
};

// ---- Files of a disc --------------------------------------------------------

// An opened file of a disc; keeps the disc open. Empty when default-
// constructed or moved from.
class File {
public:
  File() noexcept = default;

  static Result<File> open(const Disc &disc, int title, dvd_domain_t domain) {
    if (!disc)
      return Error{status_empty_handle, "empty disc handle"};
    disc.state_->last_error.clear();
    dvd_file_t *f = DVDOpenFile(disc.get(), title, domain);
    if (f == nullptr)
      return disc.state_->error(status_open_failed, "the file is not on the disc");
    return File(disc.state_, f);
  }

  dvd_file_t *get() const noexcept { return file_.get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }

  // Size in 2048-byte blocks, or -1 for an empty handle.
  int32_t size_blocks() const { return DVDFileSize(get()); }

  // Reads as many whole blocks as `out` holds, from block `first` of the
  // file; returns the number read (fewer at the end of the file).
  Result<std::size_t> read_blocks(int32_t first, std::span<std::byte> out) const {
    if (!*this)
      return Error{status_empty_handle, "empty file handle"};
    const std::size_t count = out.size() / DVD_BLOCK_LEN;
    if (count == 0)
      return Error{status_short_buffer, "the buffer holds no whole block"};
    const int32_t want = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    state_->last_error.clear();
    const int32_t got =
        QuillonBlocks(get(), first, want, reinterpret_cast<unsigned char *>(out.data()));
    if (got < 0)
      return state_->error(status_read_failed, "the blocks cannot be read");
    return static_cast<std::size_t>(got);
  }

  // Fills `out` from the byte position and advances it (QuillonBytes).
  Result<std::size_t> read(std::span<std::byte> out) const {
    if (!*this)
      return Error{status_empty_handle, "empty file handle"};
    state_->last_error.clear();
    const int64_t got = QuillonBytes(get(), out.data(), static_cast<int64_t>(out.size()));
    if (got != static_cast<int64_t>(out.size()))
      return state_->error(status_read_failed, "the bytes cannot be read");
    return static_cast<std::size_t>(got);
  }

  // Sets the byte position (DVDFileSeek).
  Result<int32_t> seek(int32_t offset) const {
    if (!*this)
      return Error{status_empty_handle, "empty file handle"};
    const int32_t at = DVDFileSeek(get(), offset);
    if (at < 0)
      return Error{status_read_failed, "the position lies past the end of the file"};
    return at;
  }

private:
  File(std::shared_ptr<detail::DiscState> state, dvd_file_t *f) noexcept
      : state_(std::move(state)), file_(f) {}
  // Declared first, destroyed last: the file closes before its disc.
  std::shared_ptr<detail::DiscState> state_;
  detail::Handle<dvd_file_t, DVDCloseFile> file_;
};

// ---- Information files ------------------------------------------------------

// A parsed information file; keeps the disc open. Its tables are read
// through ->, e.g. ifo->vmgi_mat. Empty when default-constructed or moved
// from.
class Ifo {
public:
  Ifo() noexcept = default;

  // title 0: the manager (VIDEO_TS or AUDIO_TS); 1 and up: a title set.
  static Result<Ifo> open(const Disc &disc, int title) {
    return opened(disc, [&] { return ifoOpen(disc.get(), title); });
  }
  // Only the manager's or a title set's management table.
  static Result<Ifo> open_vmgi(const Disc &disc) {
    return opened(disc, [&] { return ifoOpenVMGI(disc.get()); });
  }
  static Result<Ifo> open_vtsi(const Disc &disc, int title) {
    return opened(disc, [&] { return ifoOpenVTSI(disc.get(), title); });
  }

  ifo_info_t *get() const noexcept { return ifo_.get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  const ifo_info_t *operator->() const noexcept { return get(); }

private:
  template <typename OpenFn> static Result<Ifo> opened(const Disc &disc, OpenFn open_fn) {
    if (!disc)
      return Error{status_empty_handle, "empty disc handle"};
    disc.state_->last_error.clear();
    ifo_info_t *ifo = open_fn();
    if (ifo == nullptr)
      return disc.state_->error(status_open_failed, "the information file cannot be read");
    return Ifo(disc.state_, ifo);
  }
  Ifo(std::shared_ptr<detail::DiscState> state, ifo_info_t *ifo) noexcept
      : state_(std::move(state)), ifo_(ifo) {}
  // Declared first, destroyed last: the IFO closes before its disc.
  std::shared_ptr<detail::DiscState> state_;
  detail::Handle<ifo_info_t, ifoClose> ifo_;
};

// ---- The catalogue ----------------------------------------------------------

namespace detail {

// The items of a catalogue record as a range: Count and At are the C
// accessors (an index from 0; a null owner has no items).
template <typename Owner, typename Item, int (*Count)(const Owner *),
          const Item *(*At)(const Owner *, int)>
class IndexRange {
public:
  class iterator {
  public:
    using value_type = const Item *;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Owner *owner, int i) : owner_(owner), i_(i) {}
    const Item *operator*() const { return At(owner_, i_); }
    iterator &operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const iterator &) const = default;

  private:
    const Owner *owner_ = nullptr;
    int i_ = 0;
  };

  explicit IndexRange(const Owner *owner) noexcept
      : owner_(owner), n_(owner != nullptr && Count(owner) > 0 ? Count(owner) : 0) {}
  iterator begin() const { return iterator(owner_, 0); }
  iterator end() const { return iterator(owner_, n_); }
  std::size_t size() const noexcept { return static_cast<std::size_t>(n_); }
  bool empty() const noexcept { return n_ == 0; }
  // Null for an index out of range.
  const Item *operator[](std::size_t i) const {
    return i < size() ? At(owner_, static_cast<int>(i)) : nullptr;
  }

private:
  const Owner *owner_;
  int n_;
};

} // namespace detail

// The chapters, cells and streams of a title, and the tracks-free views of
// the catalogue's lists: ranges of the C handles, valid while their
// catalogue is open. Read each item with its accessors
// (zurudovoru_chapter_start_ms(chapter), ...).
using Chapters = detail::IndexRange<zurudovoru_title_t, zurudovoru_chapter_t,
                                    zurudovoru_title_chapter_count, zurudovoru_title_chapter>;
using Cells = detail::IndexRange<zurudovoru_title_t, zurudovoru_cell_t, zurudovoru_title_cell_count,
                                 zurudovoru_title_cell>;
using AudioStreams = detail::IndexRange<zurudovoru_title_t, zurudovoru_audio_t,
                                        zurudovoru_title_audio_count, zurudovoru_title_audio>;
using Subpictures =
    detail::IndexRange<zurudovoru_title_t, zurudovoru_subpicture_t,
                       zurudovoru_title_subpicture_count, zurudovoru_title_subpicture>;
using Titles = detail::IndexRange<zurudovoru_catalog_t, zurudovoru_title_t,
                                  zurudovoru_catalog_title_count, zurudovoru_catalog_title>;
using TitleSets =
    detail::IndexRange<zurudovoru_catalog_t, zurudovoru_title_set_t,
                       zurudovoru_catalog_title_set_count, zurudovoru_catalog_title_set>;
using AudioTitles =
    detail::IndexRange<zurudovoru_catalog_t, zurudovoru_audio_title_t,
                       zurudovoru_catalog_audio_title_count, zurudovoru_catalog_audio_title>;
using Warnings = detail::IndexRange<zurudovoru_catalog_t, char, zurudovoru_catalog_warning_count,
                                    zurudovoru_catalog_warning>;

inline Chapters chapters(const zurudovoru_title_t *title) { return Chapters(title); }
inline Cells cells(const zurudovoru_title_t *title) { return Cells(title); }
inline AudioStreams audio_streams(const zurudovoru_title_t *title) { return AudioStreams(title); }
inline Subpictures subpictures(const zurudovoru_title_t *title) { return Subpictures(title); }

// What a disc holds (zurudovoru_catalog_open). The catalogue keeps no
// reference to its disc, which may be closed while it is in use; the
// ranges and handles it gives out are valid until it goes.
class Catalog {
public:
  Catalog() noexcept = default;

  // The Error carries the catalogue's status (zurudovoru_status_t) and its
  // sentence, followed by the error messages the library logged.
  static Result<Catalog> open(const Disc &disc) {
    if (!disc)
      return Error{ZURUDOVORU_INVALID_ARGUMENT, zurudovoru_strerror(ZURUDOVORU_INVALID_ARGUMENT)};
    disc.state_->last_error.clear();
    zurudovoru_catalog_t *cat = nullptr;
    const int status = zurudovoru_catalog_open(disc.get(), &cat);
    if (status != ZURUDOVORU_OK) {
      std::string message = zurudovoru_strerror(status);
      if (!disc.state_->last_error.empty())
        message += ": " + disc.state_->last_error;
      return Error{status, std::move(message)};
    }
    return Catalog(cat);
  }

  zurudovoru_catalog_t *get() const noexcept { return cat_.get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }

  Titles titles() const { return Titles(get()); }
  TitleSets title_sets() const { return TitleSets(get()); }
  AudioTitles audio_titles() const { return AudioTitles(get()); }
  Warnings warnings() const { return Warnings(get()); }
  // The main title, or null when no title qualifies.
  const zurudovoru_title_t *main_title() const {
    const int number = zurudovoru_catalog_main_title(get());
    for (const zurudovoru_title_t *t : titles())
      if (number != 0 && zurudovoru_title_number(t) == number)
        return t;
    return nullptr;
  }

private:
  explicit Catalog(zurudovoru_catalog_t *cat) noexcept : cat_(cat) {}
  detail::Handle<zurudovoru_catalog_t, zurudovoru_catalog_close> cat_;
};

// ---- Navigation packets -----------------------------------------------------

// The PCI and DSI data of a navigation pack (from the byte after the
// sub-stream number); a buffer shorter than the packet is an error rather
// than a read past its end.
inline Result<pci_t> read_pci(std::span<const std::byte> data) {
  if (data.size() < PCI_READ_SIZE)
    return Error{status_short_buffer, "a PCI packet needs 790 bytes"};
  pci_t pci;
  navRead_PCI(&pci, reinterpret_cast<const uint8_t *>(data.data()));
  return pci;
}

inline Result<dsi_t> read_dsi(std::span<const std::byte> data) {
  if (data.size() < DSI_READ_SIZE)
    return Error{status_short_buffer, "a DSI packet needs 546 bytes"};
  dsi_t dsi;
  navRead_DSI(&dsi, reinterpret_cast<const uint8_t *>(data.data()));
  return dsi;
}

} // namespace zurudovoru

#endif
