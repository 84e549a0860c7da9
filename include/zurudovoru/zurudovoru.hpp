// A header-only C++ layer over the C API: owning handles that release
// through the library's own calls. The C API stays the contract; these
// types only add RAII and a few conveniences.
//
//   zurudovoru::Disc disc = zurudovoru::Disc::open("movie.iso");
//   if (!disc) ...;
//   zurudovoru::Ifo vmg = zurudovoru::Ifo::open(disc, 0);
//   zurudovoru::File vob = zurudovoru::File::open(disc, 1, DVD_DOMAIN_TITLE_VOBS);
//
// Members are destroyed in reverse order of declaration, so declaring the
// disc first releases files and IFO handles before it, as the library
// requires.
#ifndef ZURUDOVORU_HPP
#define ZURUDOVORU_HPP

#include <cstddef>
#include <utility>

#include "zurudovoru.h"

namespace zurudovoru {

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
  T *operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  operator T *() const noexcept { return p_; }
  T *release() noexcept { return std::exchange(p_, nullptr); }
  void reset(T *p = nullptr) noexcept {
    T *old = std::exchange(p_, p);
    if (old != nullptr)
      Close(old);
  }

private:
  T *p_ = nullptr;
};
} // namespace detail

// An opened disc (DVDClose).
class Disc : public detail::Handle<dvd_disc_t, DVDClose> {
public:
  using Handle::Handle;
  static Disc open(const char *path) { return Disc(DVDOpen(path)); }
  static Disc open(const char *path, void *priv, const dvd_log_cb *logger) {
    return Disc(DVDOpen2(priv, logger, path));
  }
  static Disc open_audio(const char *path, void *priv = nullptr,
                         const dvd_log_cb *logger = nullptr) {
    return Disc(DVDOpenAudio(priv, logger, path));
  }
  static Disc open_stream(void *priv, dvd_stream_cb *stream,
                          const dvd_log_cb *logger = nullptr) {
    return Disc(DVDOpenStream2(priv, logger, stream));
  }
};

// An opened file of a disc (DVDCloseFile).
class File : public detail::Handle<dvd_file_t, DVDCloseFile> {
public:
  using Handle::Handle;
  static File open(dvd_disc_t *disc, int title, dvd_domain_t domain) {
    return File(DVDOpenFile(disc, title, domain));
  }
  // Size in 2048-byte blocks, or -1.
  int32_t size_blocks() const { return DVDFileSize(get()); }
  // Reads whole blocks; returns the number read (see QuillonBlocks).
  int32_t read_blocks(int32_t offset, int32_t count, unsigned char *data) const {
    return QuillonBlocks(get(), offset, count, data);
  }
};

// A parsed information file (ifoClose).
class Ifo : public detail::Handle<ifo_info_t, ifoClose> {
public:
  using Handle::Handle;
  // title 0: the manager; 1..: a title set.
  static Ifo open(dvd_disc_t *disc, int title) { return Ifo(ifoOpen(disc, title)); }
  static Ifo open_vmgi(dvd_disc_t *disc) { return Ifo(ifoOpenVMGI(disc)); }
  static Ifo open_vtsi(dvd_disc_t *disc, int title) { return Ifo(ifoOpenVTSI(disc, title)); }
};

// A disc catalogue (zurudovoru_catalog_close). It keeps no hold on its
// disc. open() gives the status through `status` when asked.
class Catalog : public detail::Handle<zurudovoru_catalog_t, zurudovoru_catalog_close> {
public:
  using Handle::Handle;
  static Catalog open(dvd_disc_t *disc, int *status = nullptr) {
    zurudovoru_catalog_t *cat = nullptr;
    const int s = zurudovoru_catalog_open(disc, &cat);
    if (status != nullptr)
      *status = s;
    return Catalog(cat);
  }
};

} // namespace zurudovoru

#endif
