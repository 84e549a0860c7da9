/* SPDX-License-Identifier: MIT */
/*
 * Reading information files (IFO) into ifo_info_t handles, and the
 * individual table readers.
 *
 * Table readers return 1 on success and 0 on failure; on failure they
 * release what they allocated and leave their member null. Calling a reader
 * on a handle that already holds its table releases the old table first.
 */
#ifndef ZURUDOVORU_IFO_READ_H
#define ZURUDOVORU_IFO_READ_H

#include "disc.h"
#include "ifo_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Opens the information file of title set `title` (0: the manager,
 * VIDEO_TS or AUDIO_TS) and reads every table it holds. When the IFO is
 * missing or damaged the backup (BUP) is read instead, and later opens of
 * that title on the same disc go to the backup first. Returns null when
 * neither copy can be read. Release with ifoClose.
 */
ZURU_API ifo_info_t *ifoOpen(dvd_disc_t *disc, int title);
/* Opens the manager's information file and reads only its management
 * table (VMGI_MAT, or AMGI_MAT on a DVD-Audio disc). */
ZURU_API ifo_info_t *ifoOpenVMGI(dvd_disc_t *disc);
/* Opens title set `title` (1 to 99) and reads only its management table
 * (VTSI_MAT, or ATSI_MAT on a DVD-Audio disc). */
ZURU_API ifo_info_t *ifoOpenVTSI(dvd_disc_t *disc, int title);
/* Releases a handle, every table it holds and its file. Null is ignored. */
ZURU_API void ifoClose(ifo_info_t *ifo);

/*
 * Program chains. ifoRead_FP_PGC reads the manager's first-play chain into
 * first_play_pgc (needs vmgi_mat; a manager without one succeeds and leaves
 * the member null). ifoRead_PGCIT reads a title set's title chains into
 * vts_pgcit (needs vtsi_mat; every title set has one). ifoRead_PGCI_UT reads
 * the menu chains of every language into pgci_ut, from the manager
 * (vmgi_mat) or else the title set (vtsi_mat); a file without menus
 * succeeds and changes nothing. Search pointers that name the same chain,
 * and language units that name the same table, share one record; the
 * releases drop each share once.
 */
ZURU_API int ifoRead_FP_PGC(ifo_info_t *ifo);
ZURU_API void ifoFree_FP_PGC(ifo_info_t *ifo);
ZURU_API int ifoRead_PGCIT(ifo_info_t *ifo);
ZURU_API void ifoFree_PGCIT(ifo_info_t *ifo);
ZURU_API int ifoRead_PGCI_UT(ifo_info_t *ifo);
ZURU_API void ifoFree_PGCI_UT(ifo_info_t *ifo);

/*
 * Title search pointers of the manager (tt_srpt, needs vmgi_mat) and
 * part-of-title search pointers of a title set (vts_ptt_srpt, needs
 * vtsi_mat). Counts are cut to the records the table actually holds.
 */
ZURU_API int ifoRead_TT_SRPT(ifo_info_t *ifo);
ZURU_API void ifoFree_TT_SRPT(ifo_info_t *ifo);
ZURU_API int ifoRead_VTS_PTT_SRPT(ifo_info_t *ifo);
ZURU_API void ifoFree_VTS_PTT_SRPT(ifo_info_t *ifo);

/*
 * Cell address tables and VOBU address maps. The menu tables (menu_c_adt,
 * menu_vobu_admap) come from the manager (vmgi_mat) or else the title set
 * (vtsi_mat); a file without them succeeds and changes nothing. The title
 * tables (vts_c_adt, vts_vobu_admap) need vtsi_mat and must be present.
 */
ZURU_API int ifoRead_C_ADT(ifo_info_t *ifo);
ZURU_API void ifoFree_C_ADT(ifo_info_t *ifo);
ZURU_API int ifoRead_TITLE_C_ADT(ifo_info_t *ifo);
ZURU_API void ifoFree_TITLE_C_ADT(ifo_info_t *ifo);
ZURU_API int ifoRead_VOBU_ADMAP(ifo_info_t *ifo);
ZURU_API void ifoFree_VOBU_ADMAP(ifo_info_t *ifo);
ZURU_API int ifoRead_TITLE_VOBU_ADMAP(ifo_info_t *ifo);
ZURU_API void ifoFree_TITLE_VOBU_ADMAP(ifo_info_t *ifo);

/*
 * Time map table of a title set IFO (needs vtsi_mat). A title set without
 * one (vts_tmapt sector 0) leaves vts_tmapt null and succeeds.
 */
ZURU_API int ifoRead_VTS_TMAPT(ifo_info_t *ifo);
ZURU_API void ifoFree_VTS_TMAPT(ifo_info_t *ifo);

/*
 * Parental management table of the manager IFO (needs vmgi_mat). Without
 * one (ptl_mait sector 0) the call succeeds and changes nothing.
 */
ZURU_API int ifoRead_PTL_MAIT(ifo_info_t *ifo);
ZURU_API void ifoFree_PTL_MAIT(ifo_info_t *ifo);

/*
 * Title set attribute table of the manager IFO (needs vmgi_mat). Every
 * manager must have one: sector 0 fails.
 */
ZURU_API int ifoRead_VTS_ATRT(ifo_info_t *ifo);
ZURU_API void ifoFree_VTS_ATRT(ifo_info_t *ifo);

/*
 * Text data manager header of the manager IFO (needs vmgi_mat). Without one
 * (txtdt_mgi sector 0) the call succeeds and changes nothing.
 */
ZURU_API int ifoRead_TXTDT_MGI(ifo_info_t *ifo);
ZURU_API void ifoFree_TXTDT_MGI(ifo_info_t *ifo);

/*
 * DVD-Audio tables. These calls read a DVD-Audio handle (ifo_format
 * IFO_FORMAT_AUDIO, from ifoOpen, ifoOpenVMGI or ifoOpenVTSI on a disc
 * opened with DVDOpenAudio or DVDOpenStreamAudio); on a DVD-Video handle
 * they return 0 and change nothing.
 */

/*
 * Reads the tracks information table of sector 1 or 2 of the audio manager
 * into tracks_info_table_1 or tracks_info_table_2. In sector 2 an entry
 * whose type_and_rank is 0 ends the list. Returns 1, or 0 for another
 * sector number or when the table cannot be read.
 */
ZURU_API int ifoRead_TIF(ifo_info_t *ifo, int sector);
/* Reads the audio title table of an audio title set into atsi_tt, with
 * every title's track timestamp and pointer rows. Returns 1 or 0. */
ZURU_API int ifoRead_TT(ifo_info_t *ifo);
/* Releases atsi_tt and sets it to null. Null arguments are ignored. */
ZURU_API void ifoFree_TT(ifo_info_t *ifo);

#ifdef __cplusplus
}
#endif

#endif
