// SPDX-License-Identifier: MIT
#include "zurudovoru/version.h"

extern "C" {
// The value is fixed when the library is built, whatever header callers use.
ZURU_API int zurudovoru_version_number(void) { return ZURUDOVORU_VERSION_NUMBER; }
ZURU_API const char *zurudovoru_version(void) { return ZURUDOVORU_VERSION_STRING; }
}
