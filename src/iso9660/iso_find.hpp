// SPDX-License-Identifier: MIT
// Finding files through an image's ISO 9660 file system (ECMA-119).
//
// Home-made images are often ISO 9660 only: mastered without a UDF bridge,
// they hold VIDEO_TS and AUDIO_TS as plain ISO 9660 directories. The file
// layer asks here only when the image has no UDF file system; with both,
// UDF stays the source, as players read it.
//
// The primary volume descriptor (the first descriptor of type 1 from block
// 16 on, before the set terminator) gives the root directory's record;
// each path component is looked up in its directory's records:
//
//   directory record   offset  size  field
//                       0       1    record length (0: the rest of the block is empty)
//                       1       1    extended attribute record length, blocks
//                       2       8    extent, both-endian (the little-endian half read)
//                      10       8    data length in bytes, both-endian
//                      25       1    flags: bit 1 directory, bit 7 not the file's last extent
//                      26       1    file unit size, 27 interleave gap (interleaved files: 0 0)
//                      32       1    identifier length
//                      33       n    identifier ("NAME.EXT;1")
//
// Names compare without case, after the ";version" and a trailing dot are
// dropped. A file of several extents (flag bit 7 on all but the last
// record) is found when its extents follow one another on the image, as
// the files of a title set must for block reads: anything else is refused
// rather than misread, and so are interleaved files.
//
// Bounded: descriptors are searched over kMaxDescriptors blocks, paths over
// kMaxDepth components, and a directory is read up to kMaxDirectoryBytes;
// every read goes through the disc's metadata block cache, so a lookup
// costs the blocks of the directories on the path once per disc handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blocks/disc_internal.hpp"

namespace zuru {

constexpr uint32_t kIsoFirstDescriptor = 16;
constexpr uint32_t kMaxDescriptors = 32;
constexpr int kMaxDepth = 16;
constexpr uint32_t kMaxDirectoryBytes = 1u << 20;

// True when the image holds an ISO 9660 primary volume descriptor with a
// usable root directory (2048-byte blocks).
bool iso9660_present(dvd_disc_t *disc);

// True when the volume recognition sequence after the ISO 9660 descriptors
// names a UDF volume (an NSR02 or NSR03 descriptor): the image then has a
// UDF file system, damaged or not, and is read through it alone.
bool iso9660_names_udf(dvd_disc_t *disc);

// The absolute first block of `path` ("/VIDEO_TS/VTS_01_1.VOB"; "/" for
// the root directory) and its size in *size, as UDFFindFile gives them;
// 0 when the file is not found, is empty, or cannot be read as one run
// of blocks.
uint32_t iso9660_find_file(dvd_disc_t *disc, const char *path, uint32_t *size);

} // namespace zuru
