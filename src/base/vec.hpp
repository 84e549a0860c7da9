// SPDX-License-Identifier: MIT
// A growable array over the library's allocation point.
//
// The library uses neither operator new nor the standard containers (every
// byte goes through base/alloc.hpp so that allocation failures can be
// injected), and builds without exceptions: growth reports failure as
// false instead of throwing. Elements are constructed in place and moved
// when the array grows; T's move constructor must not fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/alloc.hpp"

namespace zuru {

template <typename T> class Vec {
public:
  Vec() = default;
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
  Vec(Vec &&o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  Vec &operator=(Vec &&o) noexcept {
    if (this != &o) {
      clear();
      mem_free(data_);
      data_ = o.data_;
      size_ = o.size_;
      cap_ = o.cap_;
      o.data_ = nullptr;
      o.size_ = o.cap_ = 0;
    }
    return *this;
  }
  ~Vec() {
    clear();
    mem_free(data_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](size_t i) { return data_[i]; }
  const T &operator[](size_t i) const { return data_[i]; }
  T *begin() { return data_; }
  T *end() { return data_ + size_; }
  const T *begin() const { return data_; }
  const T *end() const { return data_ + size_; }
  T *data() { return data_; }
  const T *data() const { return data_; }
  T &back() { return data_[size_ - 1]; }
  const T &back() const { return data_[size_ - 1]; }

  // Room for at least n elements; false when memory runs out.
  bool reserve(size_t n) {
    if (n <= cap_)
      return true;
    if (n > SIZE_MAX / sizeof(T))
      return false;
    T *fresh = static_cast<T *>(mem_alloc(n * sizeof(T)));
    if (fresh == nullptr)
      return false;
    for (size_t i = 0; i < size_; ++i) {
      new (fresh + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    mem_free(data_);
    data_ = fresh;
    cap_ = n;
    return true;
  }

  // Appends a value-initialised element; null when memory runs out.
  T *push() {
    if (size_ == cap_ && !reserve(cap_ < 4 ? 4 : cap_ * 2))
      return nullptr;
    T *slot = new (data_ + size_) T();
    ++size_;
    return slot;
  }
  bool push_back(const T &v) {
    T *slot = push();
    if (slot == nullptr)
      return false;
    *slot = v;
    return true;
  }

  // Drops the last element (there must be one).
  void clear_last() {
    data_[size_ - 1].~T();
    --size_;
  }

  void clear() {
    for (size_t i = size_; i > 0; --i)
      data_[i - 1].~T();
    size_ = 0;
  }

private:
  T *data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
};

} // namespace zuru
