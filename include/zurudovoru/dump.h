/* SPDX-License-Identifier: MIT */
/*
 * Human-readable dumps of information files, DVD-Audio tables and
 * navigation packets, written to standard output.
 *
 * The dumps are for people inspecting a disc: values they do not expect
 * are flagged inline (for example "(please send a bug report) ") rather
 * than rejected. None of them fails, changes its argument or keeps state;
 * output of concurrent calls interleaves.
 */
#ifndef ZURUDOVORU_DUMP_H
#define ZURUDOVORU_DUMP_H

#include <stddef.h>
#include <stdint.h>

#include "disc.h"
#include "ifo_types.h"
#include "nav_types.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Dumps one information file of an opened disc: title 0 is the manager
 * (VIDEO_TS or AUDIO_TS), any other number a title set. The file is opened
 * with ifoOpen, printed table by table and closed again; the disc stays
 * open. When the file cannot be opened an error is logged through the
 * disc's logger and nothing follows the first line.
 */
ZURU_API void ifo_print(dvd_disc_t *disc, int title);

/*
 * Prints a playing time as "hh:mm:ss.ff @ <rate> fps" (no newline), the
 * rate being "25.00", "29.97", "no" for an all-zero time, or a bug-report
 * marker. Digits that are not decimal are reported on standard error and
 * printed as they are. dtime must not be null.
 */
ZURU_API void quillon_print_time(const dtime_t *dtime);

/* The DVD-Audio tables, every row in a fixed order. Arguments must not be
 * null. */
ZURU_API void ifoPrint_AMGI_MAT(const amgi_mat_t *amgi_mat);
ZURU_API void ifoPrint_ATSI_MAT(const atsi_mat_t *atsi_mat);
ZURU_API void ifoPrint_TIF(const tracks_info_table_t *tracks_info_table);
ZURU_API void ifoPrint_TT(const atsi_tt_t *atsi_tt);

/*
 * Navigation packets decoded by navRead_PCI / navRead_DSI, one labelled
 * value per line. The PCI dump shows buttons only when the packet carries a
 * highlight; the DSI dump ends without a newline. Arguments must not be
 * null.
 */
ZURU_API void navPrint_PCI(const pci_t *pci);
ZURU_API void navPrint_DSI(const dsi_t *dsi);

/*
 * Disc text made safe to print: the n bytes at text with every byte below
 * 0x20, 0x7F and every byte of 0x80-0x9F written as \xNN (two lower-case
 * hexadecimal digits) and a backslash written as \\; all other bytes are
 * copied unchanged. The dumps print every text taken from a disc (names,
 * identifiers, language and country codes) this way, so that a hostile
 * disc cannot send terminal control sequences.
 *
 * Writes at most out_size - 1 characters, never part of an escape, and a
 * terminating zero (nothing when out_size is 0 or out is null), and returns
 * the length of the whole printable text: a buffer of 4 * n + 1 bytes
 * always suffices. A null text is an empty one.
 */
ZURU_API size_t zurudovoru_printable_text(char *out, size_t out_size, const void *text, size_t n);

#ifdef __cplusplus
}
#endif

#endif
