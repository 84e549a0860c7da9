// SPDX-License-Identifier: MIT
// Whether a title's packs are scrambled.
//
// Commercial discs scramble the packs of their video objects; a copy of
// them is garbage that looks like video. The PES header of every packet
// but padding and navigation carries two scrambling-control bits, zero
// when the packet is clear. A sample settles it without reading the title:
// the first VOBU of each cell (up to kSampledCells cells), its navigation
// pack and the kSampledPacks packs after it, split and their bits read.
#include "base/alloc.hpp"
#include "nav_read/pack_split.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/reader.h"

namespace {

constexpr int kSampledCells = 8;
constexpr int32_t kSampledPacks = 8;

} // namespace

extern "C" {

ZURU_API int zurudovoru_title_scrambled(dvd_disc_t *disc, const zurudovoru_title_t *t) {
  if (disc == nullptr || t == nullptr)
    return -1;
  dvd_file_t *file = DVDOpenFile(disc, zurudovoru_title_title_set(t), DVD_DOMAIN_TITLE_VOBS);
  if (file == nullptr)
    return -1;
  zuru::AlignedBlocks work;
  if (!work.allocate(static_cast<size_t>(kSampledPacks) + 1)) {
    DVDCloseFile(file);
    return -1;
  }
  int verdict = -1; // no pack seen yet
  const int cells = zurudovoru_title_cell_count(t);
  for (int i = 0; i < cells && i < kSampledCells && verdict != 1; ++i) {
    const uint32_t first = zurudovoru_cell_first_sector(zurudovoru_title_cell(t, i));
    if (first > static_cast<uint32_t>(INT32_MAX))
      continue;
    const int32_t got =
        QuillonBlocks(file, static_cast<int32_t>(first), kSampledPacks + 1, work.data());
    for (int32_t b = 0; b < got && verdict != 1; ++b) {
      zuru::nav::PackSplit split;
      if (!zuru::nav::split_pack(work.data() + static_cast<size_t>(b) * DVD_BLOCK_LEN, &split))
        continue; // no pack: unreadable or garbage, which is no verdict
      verdict = 0;
      for (size_t k = 0; k < split.count; ++k)
        if (split.packets[k].scrambling != 0)
          verdict = 1;
    }
  }
  DVDCloseFile(file);
  return verdict;
}

} // extern "C"
