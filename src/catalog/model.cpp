// SPDX-License-Identifier: MIT
#include "catalog/model.hpp"

#include "base/md5.hpp"

namespace zuru::catalog {

// Takes ownership of file copies and turns them into one digest on the first hex() call. Every
// keep must come before that call: the once-flag lets digest run a single time, and its result,
// even "none", stays.
bool DiscIdentity::keep(uint8_t *data, size_t size) {
  if (count_ == kMaxFiles) {
    mem_free(data);
    return false;
  }
  files_[count_] = data;
  sizes_[count_] = size;
  ++count_;
  return true;
}

void DiscIdentity::release() const {
  for (int i = 0; i < count_; ++i) {
    mem_free(files_[i]);
    files_[i] = nullptr;
  }
  // With the count at zero, the destructor's release after a digest frees nothing.
  count_ = 0;
}

// The files in order are one message: the digest of their concatenation.
void DiscIdentity::digest() const {
  if (count_ == 0)
    return;
  Md5 md5;
  md5_init(&md5);
  for (int i = 0; i < count_; ++i)
    md5_update(&md5, files_[i], sizes_[i]);
  uint8_t id[16];
  md5_final(&md5, id);
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < 16; ++i) {
    // High nibble first: byte 0x3a gives "3a".
    hex_[2 * i] = kDigits[id[i] >> 4];
    hex_[2 * i + 1] = kDigits[id[i] & 15];
  }
  hex_[32] = '\0';
  known_ = true;
  release();
}

const char *DiscIdentity::hex() const {
  std::call_once(once_, [this] { digest(); });
  return known_ ? hex_ : nullptr;
}

} // namespace zuru::catalog
