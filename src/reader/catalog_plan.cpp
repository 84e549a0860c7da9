// SPDX-License-Identifier: MIT
#include "reader/catalog_plan.hpp"

#include "base/alloc.hpp"
#include "reader/reader.hpp"
#include "zurudovoru/reader.h"

namespace zuru::reader {

namespace {
CellRef cell_of(const catalog::PlayCell &c) {
  CellRef r;
  r.title_set = c.title_set;
  r.first_sector = c.first_sector;
  r.last_sector = c.last_sector;
  r.block_mode = c.block_mode;
  r.block_type = c.block_type;
  r.interleaved = c.interleaved;
  r.vob_id = c.vob_id;
  r.cell_id = c.cell_id;
  return r;
}
} // namespace

int title_set_status(const catalog::Model &model, const catalog::Title &title) {
  if (title.set_readable)
    return kOk;
  for (const catalog::TitleSet &s : model.title_sets)
    if (s.number == title.title_set && s.state == catalog::SetState::damaged)
      return ZURUDOVORU_TITLE_SET_DAMAGED;
  return ZURUDOVORU_TITLE_SET_MISSING;
}

int plan_title(const catalog::Title &title, int angle, int first_chapter, int last_chapter,
               Plan *out) {
  const int angles = title.angles == 0 ? 1 : title.angles;
  if (angle < 1 || angle > angles)
    return ZURUDOVORU_NO_SUCH_ANGLE;
  const size_t cells = title.cells.size();
  size_t from = 0, to = cells; // entries [from, to)
  if (first_chapter != 0 || last_chapter != 0) {
    const int chapters = static_cast<int>(title.chapters.size());
    if (first_chapter < 1 || last_chapter < first_chapter || last_chapter > chapters)
      return ZURUDOVORU_NO_SUCH_CHAPTER;
    // From the first chapter's entry cell to the last chapter's last cell;
    // a chapter that points at no cell gives way to its neighbours.
    int32_t a = -1, b = -1;
    for (int c = first_chapter; c <= last_chapter && a < 0; ++c)
      a = title.chapters[static_cast<size_t>(c - 1)].first_entry;
    for (int c = last_chapter; c >= first_chapter && b < 0; --c)
      b = title.chapters[static_cast<size_t>(c - 1)].last_entry;
    if (a < 0 || b < a || static_cast<size_t>(b) >= cells)
      return ZURUDOVORU_NO_CELL;
    from = static_cast<size_t>(a);
    to = static_cast<size_t>(b) + 1;
  }
  if (from == to)
    return ZURUDOVORU_NO_CELL;
  CellRef *refs = alloc_array<CellRef>(to - from);
  if (refs == nullptr)
    return kNoMemory;
  for (size_t i = from; i < to; ++i)
    refs[i - from] = cell_of(title.cells[i]);
  const bool ok = select_cells(refs, to - from, angle, out);
  mem_free(refs);
  if (!ok)
    return kNoMemory;
  // select_cells leaves out cells that end before they start: when that
  // is all of them, the title has nothing that could be read.
  return out->size() == 0 ? ZURUDOVORU_CELLS_DAMAGED : kOk;
}

namespace {

// The stretch of track k of audio title t, pushed onto the plan; nothing
// when the disc does not say where it lies.
int push_track(const catalog::Model &model, const catalog::AudioTitle &t,
               const catalog::AudioTrack &k, Plan *out) {
  if (k.first_sector < 0 || k.first_sector > UINT32_MAX - 1)
    return ZURUDOVORU_CELLS_DAMAGED; // the disc does not say where it lies
  Entry e;
  e.title_set = t.title_set;
  e.first = static_cast<uint32_t>(k.first_sector);
  if (k.last_sector >= k.first_sector && k.last_sector <= UINT32_MAX - 1) {
    e.last = static_cast<uint32_t>(k.last_sector);
  } else {
    // The track runs up to the next track of its title set that starts
    // after it, or to the end of the set's objects.
    int64_t next = -1;
    for (size_t i = 0; i < model.audio_titles.size(); ++i) {
      const catalog::AudioTitle &o = model.audio_titles[i];
      if (o.title_set != t.title_set)
        continue;
      for (size_t j = 0; j < o.tracks.size(); ++j) {
        int64_t s = o.tracks[j].first_sector;
        if (s > k.first_sector && (next < 0 || s < next))
          next = s;
      }
    }
    e.last = next > 0 ? static_cast<uint32_t>(next - 1) : UINT32_MAX - 1;
    e.to_end = next < 0;
  }
  return out->push(e) ? kOk : kNoMemory;
}

} // namespace

int plan_track(const catalog::Model &model, size_t at, int track, Plan *out) {
  if (at >= model.audio_titles.size())
    return ZURUDOVORU_NO_SUCH_TITLE;
  const catalog::AudioTitle &t = model.audio_titles[at];
  if (track < 1 || static_cast<size_t>(track) > t.tracks.size())
    return ZURUDOVORU_NO_SUCH_TRACK;
  out->audio = true;
  return push_track(model, t, t.tracks[static_cast<size_t>(track - 1)], out);
}

int plan_audio_title(const catalog::Model &model, size_t at, Plan *out) {
  if (at >= model.audio_titles.size())
    return ZURUDOVORU_NO_SUCH_TITLE;
  const catalog::AudioTitle &t = model.audio_titles[at];
  out->audio = true;
  // A track the disc does not place is left out; a title none of whose
  // tracks it places has nothing to read.
  for (const catalog::AudioTrack &k : t.tracks) {
    const int st = push_track(model, t, k, out);
    if (st != kOk && st != ZURUDOVORU_CELLS_DAMAGED)
      return st;
  }
  return out->size() == 0 ? ZURUDOVORU_CELLS_DAMAGED : kOk;
}

} // namespace zuru::reader
