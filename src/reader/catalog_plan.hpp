// SPDX-License-Identifier: MIT
// Plans from the catalogue: the cells a title plays for an angle and a
// range of chapters, and the stretch of an audio track.
#pragma once

#include "catalog/model.hpp"
#include "reader/plan.hpp"

namespace zuru::reader {

// A status: kOk, kNoMemory, or one of the public NO_SUCH_* statuses, or
// ZURUDOVORU_NO_CELL / ZURUDOVORU_CELLS_DAMAGED when nothing could be read.
// first_chapter and last_chapter are 1-based; 0 and 0 take every chapter.
int plan_title(const catalog::Title &title, int angle, int first_chapter, int last_chapter,
               Plan *out);
// ZURUDOVORU_OK when `title`'s title set was read; else why it was not
// (ZURUDOVORU_TITLE_SET_DAMAGED, ZURUDOVORU_TITLE_SET_MISSING): the title
// then has nothing to read.
int title_set_status(const catalog::Model &model, const catalog::Title &title);
// Track `track` (1-based) of audio title `at` (0-based in the model).
int plan_track(const catalog::Model &model, size_t at, int track, Plan *out);
// Every track of audio title `at`, in order.
int plan_audio_title(const catalog::Model &model, size_t at, Plan *out);

} // namespace zuru::reader
