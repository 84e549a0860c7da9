// SPDX-License-Identifier: MIT
// What the layers above may ask of an open file beyond the public calls.
#pragma once

#include <cstdint>

#include "zurudovoru/disc.h"

namespace zuru {

// True when byte reads of `file` are served from the disc image rather than
// from a whole-file copy or a host file, so that they go on past the file's
// recorded size (the file layer allows it, with a notice). Readers that size
// a table from a field on the disc cannot bound it by the recorded size
// then, and use a ceiling of their own. False for a null file.
bool file_reads_past_size(const dvd_file_t *file);

// Byte reads address a file with 32-bit signed offsets: an information
// file of 2 GiB or more cannot be read whole, so the disc identifier
// (DVDDiscID, and the catalogue's copy of its files) refuses one.
constexpr uint64_t kMaxIdentityFileBytes = uint64_t{1} << 31;

// The most bytes that reads from the start of `file` can ever deliver: in
// image mode what the image holds from the file's first block on (the
// recorded size is only a hint there), in path mode the part files' real
// sizes. UINT64_MAX when the medium does not tell (a drive, or a stream
// whose size was not given); 0 for a null file. A length read from the
// disc beyond this cannot be read, so it must not size a buffer either.
uint64_t file_medium_bytes(const dvd_file_t *file);

} // namespace zuru
