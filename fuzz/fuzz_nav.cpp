// SPDX-License-Identifier: MIT
// The input as a navigation pack: a 2048-byte block (shorter inputs are
// padded, as a caller's block buffer would be) whose PCI data start at byte
// 45 and DSI data at byte 1031, where a standard pack carries them. The
// decoders also run on the block's start, so short inputs reach every
// field.
#include <initializer_list>

#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  uint8_t block[DVD_BLOCK_LEN] = {};
  if (size > 0)
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  pci_t pci;
  dsi_t dsi;
  for (size_t pci_at : {size_t{45}, size_t{0}}) {
    navRead_PCI(&pci, block + pci_at);
    navPrint_PCI(&pci);
  }
  for (size_t dsi_at : {size_t{1031}, size_t{0}}) {
    navRead_DSI(&dsi, block + dsi_at);
    navPrint_DSI(&dsi);
  }
  return 0;
}
