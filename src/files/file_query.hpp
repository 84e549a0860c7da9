// SPDX-License-Identifier: MIT
// What the layers above may ask of an open file beyond the public calls.
#pragma once

#include <cstdint>

#include "blocks/disc_internal.hpp"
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

// The file system an image's files are found through: UDF when the image
// has a UDF root directory (also when it bears ISO 9660 as well, as DVD
// images do), else ISO 9660 when it has a usable one, else none. Decided
// at the first lookup and kept for the disc's life. Unknown in path mode.
FileSystem image_file_system(dvd_disc_t *disc);

// The absolute first block and size of `path` on an image, as UDFFindFile
// gives them, through the image's file system; 0 when not found.
uint32_t find_image_file(dvd_disc_t *disc, const char *path, uint32_t *size);

// The key of block `offset` of `file` in the disc's record of unreadable
// blocks (blocks/bad_blocks.hpp): in image mode the block's absolute
// number; in path mode `tag << 32 | offset`, the caller's tag naming the
// file (the title reader uses the title set's number). UINT64_MAX for a
// null file.
uint64_t file_block_key(const dvd_file_t *file, uint32_t tag, uint32_t offset);

// QuillonBlocks asking the medium even for blocks the disc's record holds
// as unreadable: one more attempt at them.
int32_t file_read_blocks_direct(dvd_file_t *file, int32_t offset, int32_t count, uint8_t *data);

} // namespace zuru
