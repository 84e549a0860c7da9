// SPDX-License-Identifier: MIT
// The input as a reassembled sub-picture unit: its control sequences read,
// then its pixels decoded when it sets an area of at most 1 MiB pixels (a
// unit's 12-bit coordinates allow 16 MiB; a static buffer keeps the
// target's allocations at none). The unit's own size field may claim more
// or fewer bytes than the input holds.
#include <cstddef>
#include <cstdint>

#include "spu/spu_unit.hpp"

namespace {
uint8_t g_pixels[size_t{1} << 20];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru::spu::Unit unit;
  zuru::spu::read_unit(data, size, &unit);
  (void)zuru::spu::damage_text(unit.damage);
  (void)unit.start_ticks();
  (void)unit.stop_ticks();
  // A damaged unit keeps what was read before the fault: decode it too.
  (void)zuru::spu::decode_pixels(data, size, unit, g_pixels, sizeof g_pixels);
  return 0;
}
