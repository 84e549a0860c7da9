// SPDX-License-Identifier: MIT
// Internals of opening and reading a disc's files, shared by file.cpp and
// read.cpp and reachable from the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blocks/disc_internal.hpp"

struct dvd_file_s {
  dvd_disc_t *disc;                  // not owned; must outlive the file
  uint32_t start_block;              // image mode: absolute first block; 0 in path mode
  int32_t position;                  // byte position of QuillonBytes
  int32_t part_blocks[9];            // path mode: blocks of each part (empty: 0)
  zuru::dvd_input_t *part_inputs[9]; // path mode: opened parts (empty: null), owned
  int32_t size_blocks;               // blocks of all parts together
  uint8_t *cache;                    // image mode: whole-file copy of a small IFO/BUP, or null
  // Information files (IFO, BUP, the simple audio manager) read through
  // the disc's block cache; video objects never are.
  uint8_t metadata;
  // Set by the first read of an information file: only that read fetches
  // the rest of the file ahead (the readers start at the management table
  // and then read tables all over the file). A damaged file claiming a
  // gigabyte then costs one read-ahead per open, not one per table.
  uint8_t read_ahead_done;
  uint32_t source; // path mode: the host file's block-cache source, or 0
};

namespace zuru {

// Longest full path (root, directory and file name together) that a
// directory-tree disc may use, in characters. Longer paths are treated as
// not found: cutting one short could name another file.
constexpr size_t kMaxFullPath = 260;
// Room for such a path and its terminating zero.
constexpr size_t kFullPathBuffer = kMaxFullPath + 1;

// Information and backup files shorter than this are copied whole at open
// in image mode, so that the IFO readers' many small reads cost no disc
// access.
constexpr uint32_t kWholeFileCopyLimit = 128 * 1024;

// Looks for `name` (ignoring case) in `dir`. Returns 0 and the full path in
// `full` (kFullPathBuffer bytes) when found, -1 when the directory holds no
// such entry (or the full path would be too long), -2 when the directory
// cannot be listed.
int findInDirectory(const char *dir, const char *name, char *full);

// The two halves of findInDirectory's test of one listed entry: whether it
// names the wanted file, and the full path it gives (0, or -1 when that
// path would be too long).
bool listed_name_matches(const char *entry, const char *name);
int listed_full_path(const char *dir, const char *entry, char *full);

// Finds a file of a directory-tree disc: in the root, then in
// <root>/VIDEO_TS/, then in <root>/video_ts/ ("AUDIO" on a DVD-Audio disc).
// A leading "/VIDEO_TS/" of the name is dropped. 1 when found, else 0.
int findDVDFile(const dvd_disc_t *disc, const char *name, char *full);

// The path-mode block read over a file's parts; a read may cross from one
// part into the next. Same results as QuillonBlocks.
int32_t DVDPartsReadBlocks(dvd_file_t *file, int32_t offset, int32_t count, uint8_t *buffer);

} // namespace zuru
