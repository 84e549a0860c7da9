// SPDX-License-Identifier: MIT
// The tests' owning handles over raw C handles, which close through the
// library's own calls. Unlike the public C++ layer (zurudovoru.hpp), they
// take any raw handle, show the internal records behind it and convert to
// the raw pointer, as tests of the internals and of the C calls want.
// Declare the disc before its files and IFO handles so that they are
// released first.
#pragma once

#include <cstddef>
#include <utility>

#include "zurudovoru/zurudovoru.h"

namespace zuru_test {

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

using DiscPtr = detail::Handle<dvd_disc_t, DVDClose>;
using IfoPtr = detail::Handle<ifo_info_t, ifoClose>;
using FilePtr = detail::Handle<dvd_file_t, DVDCloseFile>;

} // namespace zuru_test
