// SPDX-License-Identifier: MIT
// What the layers above the block layer ask of a disc record, without
// seeing its fields (disc_internal.hpp): which side it reads, how it is
// read, and the backup-first flags of its information files.
//
// A hybrid disc's other side is read through a DiscSide: a view of the
// same disc (its device, caches and logger) that reads the other side's
// files and keeps backup-first flags of its own, starting as the disc's.
// Nothing of the caller's disc changes while the view reads, and the
// view's flags, numbered by the other side's title sets, never reach it.
#pragma once

#include <cstdint>

#include "zurudovoru/disc.h"

namespace zuru {

// 1: the disc reads its DVD-Audio side (AUDIO_TS names and rules).
bool disc_is_audio(const dvd_disc_t *disc);
// The disc has a device record (every disc a successful open returned).
bool disc_has_device(const dvd_disc_t *disc);
// The disc is read block by block (an image, a drive or a stream), not
// through the host's files of a directory tree.
bool disc_reads_blocks(const dvd_disc_t *disc);

// The ifo_backup_first flags; titles outside 0..127 read as clear.
bool backup_first(const dvd_disc_t *disc, int title);
void set_backup_first(dvd_disc_t *disc, int title);

// The other side of a disc. Files and information files opened on
// side() must be closed before the view goes out of scope; the disc must
// outlive it.
class DiscSide {
public:
  DiscSide(const dvd_disc_t *disc, bool audio);
  DiscSide(const DiscSide &) = delete;
  DiscSide &operator=(const DiscSide &) = delete;
  dvd_disc_t *side();

private:
  // Room for a copy of the disc record, whose layout only disc_record.cpp
  // sees; its size is checked there.
  alignas(8) unsigned char record_[64];
};

} // namespace zuru
