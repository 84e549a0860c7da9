// SPDX-License-Identifier: MIT
// Chapter files (zurudovoru/chapters.h): the chapters of a title as played
// with an angle, as frame boundaries, and their text in each format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalog/model.hpp"

namespace zuru::catalog {

// One chapter as a chapter file gives it: its number and its bounds, in
// frames at the list's rate from the title's start. `name` null: the
// library's own name ("Chapter 01"); the texts of the tests' hostile names
// go through the formats' escaping like any name would.
struct ChapterMark {
  uint16_t number = 0;
  uint64_t start = 0, end = 0;
  const char *name = nullptr;
};

struct ChapterList {
  uint16_t title = 0;
  uint8_t rate = kRateNone;
  uint64_t uid_seed = 0; // from the disc identifier; 0 without one
  Vec<ChapterMark> marks;
};

// The chapters of a title as played with `angle` (1-based) into `out`
// (empty). Returns a status: ZURUDOVORU_NO_SUCH_ANGLE, ZURUDOVORU_NO_MEMORY
// or ZURUDOVORU_OK.
int chapter_marks(const Title &t, int angle, ChapterList *out);

// The seed of the Matroska UIDs from a disc identifier (32 hexadecimal
// digits, or null).
uint64_t chapter_uid_seed(const char *disc_id);

// The text of a list in a format (a zurudovoru_chapters_format_t),
// mem_alloc'ed and terminated, its length in *length; null when memory ran
// out or the format is unknown.
char *chapter_text(const ChapterList &list, int format, size_t *length);

} // namespace zuru::catalog
