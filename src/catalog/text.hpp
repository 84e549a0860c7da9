// SPDX-License-Identifier: MIT
// Formatted texts of the catalogue (warnings, ranking sentences), made
// through the library's allocation point.
#pragma once

#include <cstdarg>

#include "catalog/model.hpp"

namespace zuru::catalog {

// Formats into an owned text; false when memory runs out.
bool text_format(Text *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
bool text_vformat(Text *out, const char *format, va_list args)
    __attribute__((format(printf, 2, 0)));

// Copies a plain text into an owned one; false when memory runs out.
bool text_copy(Text *out, const char *s);

// Appends a warning; false when memory runs out.
bool add_warning(Model *model, const char *format, ...) __attribute__((format(printf, 2, 3)));

} // namespace zuru::catalog
