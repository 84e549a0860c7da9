// SPDX-License-Identifier: MIT
// The internal table readers and release functions of the information-file
// readers, called by ifoOpen / ifoClose (ifo_open.cpp) and by each other.
// Exported readers (ifoRead_FP_PGC, ...) are declared in
// zurudovoru/ifo_read.h; this header holds the ones that are not part of
// the C API. Every area keeps its declarations under its own heading.
//
// All readers follow one contract: return 1 on success, 0 on failure; on
// failure everything they allocated is released and their member is null;
// a member that already holds a table is released before it is read again.
#pragma once

#include "zurudovoru/ifo_read.h"
#include "zurudovoru/ifo_types.h"

namespace zuru {

// ---- Management tables (VMGI_MAT, VTSI_MAT) ------------------------------

// Reads the video manager management table into ifo->vmgi_mat. Returns 0
// without a message when the file is not a video manager ("DVDVIDEO-VMG").
int ifoRead_VMGI(ifo_info_t *ifo);
// Reads the video title set management table into ifo->vtsi_mat. Returns 0
// without a message when the file is not a title set ("DVDVIDEO-VTS").
int ifoRead_VTSI(ifo_info_t *ifo);
// Release of the two records (null-safe; the member is set to null).
void free_vmgi_mat(ifo_info_t *ifo);
void free_vtsi_mat(ifo_info_t *ifo);

// ---- Chains: program chains, chain tables, search pointers, cell
// ---- addresses, VOBU address maps ---------------------------------------

// Reads the program chain at byte `offset` of the file into `pgc`, a zeroed
// record whose ref_count the caller has set. Sub-table offsets count from
// the chain's own start. On failure the sub-tables read so far stay
// attached, so the caller releases the chain whole with free_pgc.
int read_pgc(ifo_info_t *ifo, pgc_t *pgc, uint64_t offset);
// Drops the reference in *slot (null accepted); the chain is released with
// its last holder. *slot is always null afterwards.
void free_pgc(pgc_t **slot);
// Reads the PGCIT at byte `offset` into a zeroed `pgcit`. On failure its
// arrays are released (the record itself is the caller's).
int read_pgcit(ifo_info_t *ifo, pgcit_t *pgcit, uint64_t offset);
// free_pgc's counterpart for PGCITs shared by language units.
void free_pgcit(pgcit_t **slot);
// Read a zeroed record from the table at `sector` (2048-byte blocks from the
// file's start); on failure the arrays they allocated are released.
int read_c_adt(ifo_info_t *ifo, c_adt_t *c_adt, uint32_t sector);
int read_vobu_admap(ifo_info_t *ifo, vobu_admap_t *map, uint32_t sector);

// ---- Manager tables: time maps, parental management, title set
// ---- attributes, text data ----------------------------------------------

// ---- Audio: audio manager, audio title sets, simple audio manager,
// ---- tracks and titles --------------------------------------------------

// Read the audio manager management table into ifo->amgi_mat and the audio
// title set management table into ifo->atsi_mat. Each returns 0 without a
// message when the file does not start with its identifier
// ("DVDAUDIO-AMG", "DVDAUDIO-ATS").
int ifoRead_AMGI(ifo_info_t *ifo);
int ifoRead_ATSI(ifo_info_t *ifo);
// Reads the simple audio manager table into ifo->samg from ifo->file, which
// the caller has pointed at AUDIO_PP.IFO. A table of 0 entries fails.
int ifoRead_SAMG(ifo_info_t *ifo);
// Releases of the audio tables (null-safe; the member is set to null).
// ifoRead_TIF / ifoRead_TT / ifoFree_TT are exported (ifo_read.h).
void free_amgi_mat(ifo_info_t *ifo);
void free_atsi_mat(ifo_info_t *ifo);
void free_samg(ifo_info_t *ifo);
void free_tracks_info_table_1(ifo_info_t *ifo);
void free_tracks_info_table_2(ifo_info_t *ifo);

} // namespace zuru
