// SPDX-License-Identifier: MIT
// The input as a pack: a 2048-byte block (shorter inputs are padded, as a
// caller's block buffer would be), split into its PES packets and, when
// it is a navigation pack, its PCI and DSI decoded where the split found
// them. The decoders also run where a standard pack carries the PCI and
// DSI data (bytes 45 and 1031) and on the block's start, so short inputs
// reach every field.
#include <initializer_list>

#include "fuzz_common.hpp"
#include "nav_read/pack_split.hpp"

namespace {

// Every byte the split points at lies inside the block, and a pack that
// lone_packet takes for one packet splits into that packet alone.
void check_split(const uint8_t *block) {
  zuru::nav::PackSplit split;
  uint8_t lone = 0;
  const bool is_lone = zuru::nav::lone_packet(block, &lone);
  if (!zuru::nav::split_pack(block, &split)) {
    if (is_lone)
      __builtin_trap();
    return;
  }
  // A lone packet is all the split can find: nothing before or after it.
  if (is_lone && (split.system_header || split.count > 1 ||
                  (split.count == 1 && split.packets[0].stream_id != lone)))
    __builtin_trap();
  if (split.count > zuru::nav::kMaxPesPerPack)
    __builtin_trap();
  for (size_t i = 0; i < split.count; ++i) {
    const zuru::nav::PesPacket &p = split.packets[i];
    if (p.payload < block || p.payload + p.payload_size > block + DVD_BLOCK_LEN ||
        p.offset >= DVD_BLOCK_LEN || p.pts >> 33 != 0 || p.dts >> 33 != 0)
      __builtin_trap();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  uint8_t block[DVD_BLOCK_LEN] = {};
  if (size > 0)
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  check_split(block);
  pci_t pci;
  dsi_t dsi;
  const uint8_t *pci_data = nullptr, *dsi_data = nullptr;
  size_t pci_size = 0, dsi_size = 0;
  if (zurudovoru_nav_split(block, &pci_data, &pci_size, &dsi_data, &dsi_size) == 1) {
    if (pci_size < PCI_READ_SIZE || dsi_size < DSI_READ_SIZE ||
        dsi_data + dsi_size > block + sizeof block || pci_data + pci_size > dsi_data)
      __builtin_trap();
    navRead_PCI(&pci, pci_data);
    navRead_DSI(&dsi, dsi_data);
  }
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
