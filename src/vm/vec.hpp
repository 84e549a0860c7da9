// A growable array of plain records through the library's allocation
// point (the library uses no standard containers). A failed growth leaves
// the array as it was and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/alloc.hpp"

namespace zuru::vm {

template <typename T> class Vec {
  static_assert(std::is_trivially_copyable_v<T>, "plain records only");

public:
  Vec() = default;
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
  ~Vec() { mem_free(data_); }

  bool push(const T &v) {
    if (size_ == cap_ && !grow())
      return false;
    std::memcpy(static_cast<void *>(data_ + size_), &v, sizeof(T));
    ++size_;
    return true;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](size_t i) { return data_[i]; }
  const T &operator[](size_t i) const { return data_[i]; }
  T &back() { return data_[size_ - 1]; }
  T *data() { return data_; }
  const T *data() const { return data_; }

private:
  bool grow() {
    const size_t cap = cap_ == 0 ? 16 : cap_ * 2;
    if (cap > SIZE_MAX / sizeof(T))
      return false;
    void *p = mem_realloc(data_, cap * sizeof(T));
    if (p == nullptr)
      return false;
    data_ = static_cast<T *>(p);
    cap_ = cap;
    return true;
  }

  T *data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
};

} // namespace zuru::vm
