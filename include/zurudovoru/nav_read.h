/* SPDX-License-Identifier: MIT */
/*
 * Decoding the PCI and DSI packets of a navigation pack.
 *
 * The caller finds the packets inside the pack and passes a pointer to the
 * first data byte of each (the byte after the sub-stream number); the
 * library parses no pack or packet header. Nothing is allocated and no disc
 * is involved: failed plausibility checks are logged as warnings through
 * QuillonLog with no logger, so they reach the default logger set with
 * zurudovoru_set_default_logger (the built-in sink when none is set), and
 * never reject a packet. Calls on separate records may run on any threads.
 */
#ifndef ZURUDOVORU_NAV_READ_H
#define ZURUDOVORU_NAV_READ_H

#include <stddef.h>
#include <stdint.h>

#include "nav_types.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Fills every field of *pci from the PCI data at buffer, which must hold at
 * least PCI_READ_SIZE (790) bytes; nothing after the button table is read.
 * A null buffer ends the process.
 */
ZURU_API void navRead_PCI(pci_t *pci, const uint8_t *buffer);

/*
 * Fills every field of *dsi from the DSI data at buffer, which must hold at
 * least DSI_READ_SIZE (546) bytes; nothing after them is read. A null
 * buffer ends the process.
 */
ZURU_API void navRead_DSI(dsi_t *dsi, const uint8_t *buffer);

/*
 * Finds the PCI and DSI data of a navigation pack in a 2048-byte block:
 * an MPEG-2 pack header, the system header, then at once the PCI packet
 * (private stream 2, sub-stream 0x00) and the DSI packet (sub-stream
 * 0x01), each wholly inside the block and holding at least PCI_READ_SIZE
 * or DSI_READ_SIZE bytes after its sub-stream byte. Returns 1 and points
 * *pci and *dsi at those bytes (the sizes count what the packets hold), so
 * that navRead_PCI and navRead_DSI read inside the block; 0 when the block
 * is no navigation pack (the outputs are then null and 0); -1 for a null
 * block. Any output may be null. Nothing is logged or allocated.
 */
ZURU_API int zurudovoru_nav_split(const uint8_t *block, const uint8_t **pci, size_t *pci_size,
                                  const uint8_t **dsi, size_t *dsi_size);

#ifdef __cplusplus
}
#endif

#endif
