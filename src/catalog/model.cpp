// SPDX-License-Identifier: MIT
#include "catalog/model.hpp"

namespace zuru::catalog {

// 25 fps: 40 ms a frame exactly. NTSC time codes count 30 frames a second
// of a clock running at 30000/1001: a frame lasts 1001/30 ms. Rounded half
// up.
int64_t frames_to_ms(uint64_t frames, uint8_t rate) {
  if (rate == kRatePal)
    return static_cast<int64_t>(frames * 40);
  if (rate == kRateNtsc)
    return static_cast<int64_t>((frames * 1001 + 15) / 30);
  return -1;
}

} // namespace zuru::catalog
