// SPDX-License-Identifier: MIT
#include "catalog/text.hpp"

#include <cstdio>

namespace zuru::catalog {

bool text_vformat(Text *out, const char *format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n < 0) {
    va_end(again);
    return false;
  }
  char *s = static_cast<char *>(mem_alloc(static_cast<size_t>(n) + 1));
  if (s == nullptr) {
    va_end(again);
    return false;
  }
  std::vsnprintf(s, static_cast<size_t>(n) + 1, format, again);
  va_end(again);
  out->adopt(s);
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
