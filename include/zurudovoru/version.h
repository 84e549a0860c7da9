/* SPDX-License-Identifier: MIT */
/*
 * libzurudovoru version and symbol export.
 *
 * A program compares ZURUDOVORU_VERSION_NUMBER (the header it was built
 * against) with zurudovoru_version_number() (the library it runs with).
 */
#ifndef ZURUDOVORU_VERSION_H
#define ZURUDOVORU_VERSION_H

#define ZURUDOVORU_VERSION_MAJOR 0        /* changes with the SONAME */
#define ZURUDOVORU_VERSION_MINOR 1        /* new API, compatible */
#define ZURUDOVORU_VERSION_PATCH 0        /* fixes only */
#define ZURUDOVORU_VERSION_STRING "0.1.0" /* the version as text */
/* major * 1000000 + minor * 1000 + patch */
#define ZURUDOVORU_VERSION_NUMBER                                                                  \
  (ZURUDOVORU_VERSION_MAJOR * 1000000 + ZURUDOVORU_VERSION_MINOR * 1000 + ZURUDOVORU_VERSION_PATCH)

/* Every exported call carries ZURU_API; everything else stays hidden. */
#if defined(ZURUDOVORU_BUILDING) && defined(__GNUC__)
#define ZURU_API __attribute__((visibility("default")))
#else
#define ZURU_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version number, in the form of ZURUDOVORU_VERSION_NUMBER. */
ZURU_API int zurudovoru_version_number(void);
/* The library's version as text, e.g. "0.1.0". Never null. */
ZURU_API const char *zurudovoru_version(void);

#ifdef __cplusplus
}
#endif

#endif
