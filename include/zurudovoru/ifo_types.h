/*
 * In-memory records of the information files (IFO) of DVD-Video and
 * DVD-Audio discs.
 *
 * Every multi-byte integer is big-endian on the disc and held here in host
 * order. Reserved fields are named zero_1, zero_2, ... and kept as read so
 * that their checks can be reported. Bit-packed records keep their on-disc
 * size.
 */
#ifndef ZURUDOVORU_IFO_TYPES_H
#define ZURUDOVORU_IFO_TYPES_H

#include <stdint.h>

#include "disc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Records shared with the navigation packets ======================= */

/*
 * A playing time, kept as read: hour, minute and second as two BCD digits
 * each; frame_u bits 7-6 the frame-rate code (1 = 25 fps, 3 = 29.97 fps),
 * bits 5-0 the frame number as two BCD digits.
 */
typedef struct {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t frame_u;
} dtime_t;

/*
 * The user-operations word: a flag is set when the operation is prohibited.
 * On disc: 7 reserved bits, then video_pres_mode_change (bit 24) down to
 * title_or_time_play (bit 0).
 */
typedef struct {
  unsigned int zero : 7;
  unsigned int video_pres_mode_change : 1;
  unsigned int karaoke_audio_pres_mode_change : 1;
  unsigned int angle_change : 1;
  unsigned int subpic_stream_change : 1;
  unsigned int audio_stream_change : 1;
  unsigned int pause_on : 1;
  unsigned int still_off : 1;
  unsigned int button_select_or_activate : 1;
  unsigned int resume : 1;
  unsigned int chapter_menu_call : 1;
  unsigned int angle_menu_call : 1;
  unsigned int audio_menu_call : 1;
  unsigned int subpic_menu_call : 1;
  unsigned int root_menu_call : 1;
  unsigned int title_menu_call : 1;
  unsigned int backward_scan : 1;
  unsigned int forward_scan : 1;
  unsigned int next_pg_search : 1;
  unsigned int prev_or_top_pg_search : 1;
  unsigned int time_or_chapter_search : 1;
  unsigned int go_up : 1;
  unsigned int stop : 1;
  unsigned int title_play : 1;
  unsigned int chapter_search_or_play : 1;
  unsigned int title_or_time_play : 1;
} uop_flags_t;

#define COMMAND_DATA_SIZE 8

/* A navigation command, kept in disc order and never interpreted. */
typedef struct {
  uint8_t bytes[COMMAND_DATA_SIZE];
} cmd_t;

/* ==== Stream attribute records ======================================== */
/* @section attributes */
/* @end attributes */

/* ==== The tables an information file holds ============================== */

/* Video manager and title set management tables. */
typedef struct vmgi_mat_s vmgi_mat_t;
typedef struct vtsi_mat_s vtsi_mat_t;
/* Program chains and their tables. */
typedef struct pgc_s pgc_t;
typedef struct pgcit_s pgcit_t;
typedef struct pgci_ut_s pgci_ut_t;
/* Title and part-of-title search pointers. */
typedef struct tt_srpt_s tt_srpt_t;
typedef struct vts_ptt_srpt_s vts_ptt_srpt_t;
/* Cell addresses and VOBU address maps. */
typedef struct c_adt_s c_adt_t;
typedef struct vobu_admap_s vobu_admap_t;
/* Time maps, parental management, title set attributes, text data. */
typedef struct vts_tmapt_s vts_tmapt_t;
typedef struct ptl_mait_s ptl_mait_t;
typedef struct vts_atrt_s vts_atrt_t;
typedef struct txtdt_mgi_s txtdt_mgi_t;
/* DVD-Audio tables. */
typedef struct samg_s samg_t;
typedef struct amgi_mat_s amgi_mat_t;
typedef struct atsi_mat_s atsi_mat_t;
typedef struct tracks_info_table_s tracks_info_table_t;
typedef struct atsi_tt_s atsi_tt_t;

/* Management tables (VMGI_MAT, VTSI_MAT). */
/* @section management */
/* @end management */

/* Program chains, chain tables, search pointers, cell addresses, VOBU maps. */
/* @section chains */
/* @end chains */

/* Time maps, parental management, title set attributes, text data. */
/* @section manager_tables */
/* @end manager_tables */

/* DVD-Audio: audio manager, audio title sets, simple audio manager, tracks
 * and titles. */
/* @section audio */
/* @end audio */

/* ==== The parsed information file ======================================= */

#define IFO_FORMAT_UNKNOWN 0
#define IFO_FORMAT_VIDEO 1
#define IFO_FORMAT_AUDIO 2

/*
 * One parsed information file (IFO or its backup BUP), released with
 * ifoClose. A member is null when its table is absent or could not be read.
 * A manager file fills vmgi_mat (audio: amgi_mat) and the manager tables; a
 * title set file fills vtsi_mat (audio: atsi_mat) and the title set tables.
 * The DVD-Video and DVD-Audio members are separate: a handle only ever holds
 * the tables of its ifo_format.
 */
typedef struct {
  /* DVD-Video (ifo_format 1) */
  vmgi_mat_t *vmgi_mat;             /* video manager management table */
  tt_srpt_t *tt_srpt;               /* title search pointers */
  pgc_t *first_play_pgc;            /* first-play program chain */
  ptl_mait_t *ptl_mait;             /* parental management */
  vts_atrt_t *vts_atrt;             /* title set attributes */
  txtdt_mgi_t *txtdt_mgi;           /* text data manager */
  pgci_ut_t *pgci_ut;               /* menu program chain unit table */
  c_adt_t *menu_c_adt;              /* menu cell addresses */
  vobu_admap_t *menu_vobu_admap;    /* menu VOBU address map */
  vtsi_mat_t *vtsi_mat;             /* video title set management table */
  vts_ptt_srpt_t *vts_ptt_srpt;     /* part-of-title search pointers */
  pgcit_t *vts_pgcit;               /* title program chain table */
  vts_tmapt_t *vts_tmapt;           /* time map table */
  c_adt_t *vts_c_adt;               /* title cell addresses */
  vobu_admap_t *vts_vobu_admap;     /* title VOBU address map */

  /* DVD-Audio (ifo_format 2) */
  samg_t *samg;                               /* simple audio manager */
  amgi_mat_t *amgi_mat;                       /* audio manager management table */
  tracks_info_table_t *tracks_info_table_1;   /* tracks information, sector 1 */
  tracks_info_table_t *tracks_info_table_2;   /* tracks information, sector 2 */
  atsi_mat_t *atsi_mat;                       /* audio title set management table */
  atsi_tt_t *atsi_tt;                         /* audio title table */

  int ifo_format;   /* IFO_FORMAT_UNKNOWN, _VIDEO or _AUDIO */
  dvd_disc_t *disc; /* the disc the file was opened on, not owned */
  dvd_file_t *file; /* the open IFO or BUP file, owned */
} ifo_info_t;

#ifdef __cplusplus
}
#endif

#endif
