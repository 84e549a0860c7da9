// SPDX-License-Identifier: MIT
#include "catalog/text.hpp"

#include <cstdio>
#include <cstring>

namespace zuru::catalog {

// Most texts are short: formatted once into a buffer on the stack, then
// copied; only a longer one is formatted again into its own allocation.
bool text_vformat(Text *out, const char *format, va_list args) {
  char small[256];
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return false;
  }
  char *s = static_cast<char *>(mem_alloc(static_cast<size_t>(n) + 1));
  if (s == nullptr) {
    va_end(again);
    return false;
  }
  if (static_cast<size_t>(n) < sizeof small)
    std::memcpy(s, small, static_cast<size_t>(n) + 1);
  else
    std::vsnprintf(s, static_cast<size_t>(n) + 1, format, again);
  va_end(again);
  out->adopt(s);
  return true;
}

bool text_copy(Text *out, const char *s) {
  char *copy = mem_strdup(s);
  if (copy == nullptr)
    return false;
  out->adopt(copy);
  return true;
}

bool text_format(Text *out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = text_vformat(out, format, args);
  va_end(args);
  return ok;
}

bool add_warning(Model *model, const char *format, ...) {
  Text *slot = model->warnings.push();
  if (slot == nullptr)
    return false;
  va_list args;
  va_start(args, format);
  const bool ok = text_vformat(slot, format, args);
  va_end(args);
  if (!ok)
    model->warnings.clear_last();
  return ok;
}

} // namespace zuru::catalog
