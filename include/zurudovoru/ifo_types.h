/* SPDX-License-Identifier: MIT */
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

#define COMMAND_DATA_SIZE 8 /* bytes of a navigation command */

/* A navigation command, kept in disc order and never interpreted. */
typedef struct {
  uint8_t bytes[COMMAND_DATA_SIZE];
} cmd_t;

/* ==== Stream attribute records ======================================== */
/*
 * The attribute records are bit-packed on disc and decoded field by field,
 * most significant bit first; in memory each keeps its on-disc size (2, 8, 6
 * and 24 bytes), so that the management tables mirror the disc layout.
 */
#if defined(__GNUC__)
#define ZURU_PACKED __attribute__((packed))
#else
#define ZURU_PACKED
#endif

/* Video attributes, 2 bytes. */
typedef struct ZURU_PACKED {
  unsigned int mpeg_version : 2;         /* 0 MPEG-1, 1 MPEG-2 */
  unsigned int video_format : 2;         /* 0 NTSC (480 lines), 1 PAL (576 lines) */
  unsigned int display_aspect_ratio : 2; /* 0 4:3, 3 16:9 */
  unsigned int display_format : 2;       /* 0 pan&scan+letterboxed, 1 pan&scan,
                                            2 letterboxed, 3 not specified */
  unsigned int ntsc_cc_1 : 1;            /* closed caption data in field 1 */
  unsigned int ntsc_cc_2 : 1;            /* closed caption data in field 2 */
  unsigned int unknown1 : 1;
  unsigned int unknown2 : 1;
  unsigned int picture_size : 2; /* 0 720, 1 704, 2 352, 3 352 half lines */
  unsigned int letterboxed : 1;  /* source is letterboxed */
  unsigned int film_mode : 1;    /* 1 film, 0 video */
} video_attr_t;

/* Audio attributes, 8 bytes. */
typedef struct ZURU_PACKED {
  unsigned int audio_format : 3;           /* 0 AC-3, 2 MPEG-1, 3 MPEG-2 ext, 4 LPCM, 6 DTS */
  unsigned int multichannel_extension : 1; /* a multichannel record applies */
  unsigned int lang_type : 2;              /* 1: lang_code holds a language */
  unsigned int application_mode : 2;       /* 0 none, 1 karaoke, 2 surround */
  unsigned int quantization : 2;           /* LPCM 16/20/24 bit; MPEG drc; 3 AC-3/DTS */
  unsigned int sample_frequency : 2;       /* 0 48 kHz */
  unsigned int unknown1 : 1;
  unsigned int channels : 3;   /* number of channels minus one */
  unsigned int lang_code : 16; /* two letters, the first in the high byte */
  unsigned int code_extension : 8;
  unsigned int unknown2 : 8;
  unsigned int unknown3 : 8;
  unsigned int unknown4 : 1;
  unsigned int unknown5 : 3;
  unsigned int unknown6 : 2;
  unsigned int unknown7 : 1;
  unsigned int unknown8 : 1;
} audio_attr_t;

/* Sub-picture attributes, 6 bytes. */
typedef struct ZURU_PACKED {
  unsigned int unknown1 : 3;
  unsigned int unknown2 : 3;
  unsigned int type : 2; /* language type */
  unsigned int unknown3 : 8;
  unsigned int lang_code : 16; /* two letters, the first in the high byte */
  unsigned int code_extension : 8;
  unsigned int unknown4 : 8;
} subp_attr_t;

/* Multichannel extension of a title set audio stream, 24 bytes. */
typedef struct ZURU_PACKED {
  unsigned int zero1 : 7;
  unsigned int flag_1 : 1;
  unsigned int zero2 : 7;
  unsigned int flag_2 : 1;
  unsigned int zero3 : 4;
  unsigned int flag_3 : 1;
  unsigned int flag_4 : 1;
  unsigned int flag_5 : 1;
  unsigned int flag_6 : 1;
  unsigned int zero4 : 4;
  unsigned int flag_7 : 1;
  unsigned int flag_8 : 1;
  unsigned int flag_9 : 1;
  unsigned int flag_10 : 1;
  unsigned int zero5 : 4;
  unsigned int flag_11 : 1;
  unsigned int flag_12 : 1;
  unsigned int flag_13 : 1;
  unsigned int flag_14 : 1;
  uint8_t zero6[19];
} mu_audio_attr_t;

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
/*
 * Video manager management table (VMGI_MAT): the first 510 bytes of
 * VIDEO_TS.IFO. Sector numbers count 2048-byte blocks from the start of the
 * file.
 */
struct vmgi_mat_s {
  char vmg_identifier[12];  /* "DVDVIDEO-VMG", not terminated */
  uint32_t vmg_last_sector; /* last sector of the manager (all files) */
  uint8_t zero_1[12];
  uint32_t vmgi_last_sector; /* last sector of this IFO */
  uint8_t zero_2;
  uint8_t specification_version; /* major in the high, minor in the low nibble */
  uint32_t vmg_category;         /* bits 16-23: region code byte */
  uint16_t vmg_nr_of_volumes;
  uint16_t vmg_this_volume_nr;
  uint8_t disc_side; /* 1 or 2 */
  uint8_t zero_3[19];
  uint16_t vmg_nr_of_title_sets;
  char provider_identifier[32]; /* not necessarily terminated */
  uint64_t vmg_pos_code;
  uint8_t zero_4[24];
  uint32_t vmgi_last_byte; /* last byte of this table */
  uint32_t first_play_pgc; /* byte offset of the first-play chain (0: none) */
  uint8_t zero_5[56];
  uint32_t vmgm_vobs;       /* start sector of the menu VOBs (0: none) */
  uint32_t tt_srpt;         /* start sector of the title search pointers */
  uint32_t vmgm_pgci_ut;    /* start sector of the menu PGCI units (0: none) */
  uint32_t ptl_mait;        /* start sector of parental management (0: none) */
  uint32_t vts_atrt;        /* start sector of the title set attributes */
  uint32_t txtdt_mgi;       /* start sector of the text data (0: none) */
  uint32_t vmgm_c_adt;      /* start sector of menu cell addresses (0: none) */
  uint32_t vmgm_vobu_admap; /* start sector of the menu VOBU map (0: none) */
  uint8_t zero_6[32];
  video_attr_t vmgm_video_attr;
  uint8_t zero_7;
  uint8_t nr_of_vmgm_audio_streams; /* 0 or 1 */
  audio_attr_t vmgm_audio_attr;
  uint8_t zero_8[56];
  uint8_t zero_9[17];
  uint8_t nr_of_vmgm_subp_streams; /* 0 or 1 */
  subp_attr_t vmgm_subp_attr;
  uint8_t zero_10[162];
};

/*
 * Video title set management table (VTSI_MAT): the first 984 bytes of
 * VTS_nn_0.IFO. All 8 audio, 32 sub-picture and 8 multichannel records are
 * held whatever the stream counts say.
 */
struct vtsi_mat_s {
  char vts_identifier[12];  /* "DVDVIDEO-VTS", not terminated */
  uint32_t vts_last_sector; /* last sector of the title set (all files) */
  uint8_t zero_1[12];
  uint32_t vtsi_last_sector; /* last sector of this IFO */
  uint8_t zero_2;
  uint8_t specification_version; /* major in the high, minor in the low nibble */
  uint32_t vts_category;         /* application type */
  uint8_t zero_3[2];
  uint8_t zero_4[2];
  uint8_t zero_5;
  uint8_t zero_6[19];
  uint8_t zero_7[2];
  uint8_t zero_8[32];
  uint8_t zero_9[8];
  uint8_t zero_10[24];
  uint32_t vtsi_last_byte; /* last byte of this table */
  uint8_t zero_11[4];
  uint8_t zero_12[56];
  uint32_t vtsm_vobs;       /* start sector of the menu VOBs (0: none) */
  uint32_t vtstt_vobs;      /* start sector of the title VOBs (0: none) */
  uint32_t vts_ptt_srpt;    /* start sector of the part-of-title pointers */
  uint32_t vts_pgcit;       /* start sector of the title PGCI table */
  uint32_t vtsm_pgci_ut;    /* start sector of the menu PGCI units (0: none) */
  uint32_t vts_tmapt;       /* start sector of the time maps (0: none) */
  uint32_t vtsm_c_adt;      /* start sector of menu cell addresses (0: none) */
  uint32_t vtsm_vobu_admap; /* start sector of the menu VOBU map (0: none) */
  uint32_t vts_c_adt;       /* start sector of title cell addresses */
  uint32_t vts_vobu_admap;  /* start sector of the title VOBU map */
  uint8_t zero_13[24];
  video_attr_t vtsm_video_attr;
  uint8_t zero_14;
  uint8_t nr_of_vtsm_audio_streams; /* 0 or 1 */
  audio_attr_t vtsm_audio_attr;
  uint8_t zero_15[56];
  uint8_t zero_16[17];
  uint8_t nr_of_vtsm_subp_streams; /* 0 or 1 */
  subp_attr_t vtsm_subp_attr;
  uint8_t zero_17[162];
  uint8_t zero_18[2];
  video_attr_t vts_video_attr;
  uint8_t zero_19;
  uint8_t nr_of_vts_audio_streams; /* 0 to 8 */
  audio_attr_t vts_audio_attr[8];
  uint8_t zero_20[17];
  uint8_t nr_of_vts_subp_streams; /* 0 to 32 */
  subp_attr_t vts_subp_attr[32];
  uint8_t zero_21[2];
  mu_audio_attr_t vts_mu_audio_attr[8];
};

/* Program chains, chain tables, search pointers, cell addresses, VOBU maps. */
/*
 * Program chain (PGC): an ordered list of cells grouped into programs, with
 * its playing time, prohibited user operations, stream control words,
 * palette, neighbouring chains and navigation commands.
 */
#define PGC_SIZE 236           /* the chain header on disc */
#define PGC_COMMAND_TBL_SIZE 8 /* the command table header on disc */

/* The chain's navigation commands: pre, post and cell commands. */
typedef struct {
  uint16_t nr_of_pre;
  uint16_t nr_of_post;
  uint16_t nr_of_cell;
  uint16_t last_byte; /* offset of the table's last byte from its start */
  cmd_t *pre_cmds;    /* nr_of_pre commands, null for none */
  cmd_t *post_cmds;   /* nr_of_post commands, null for none */
  cmd_t *cell_cmds;   /* nr_of_cell commands, null for none */
} cmd_tbl_t;

/* One cell of the chain: its category, still time, command and sectors. */
typedef struct {
  unsigned int block_mode : 2; /* 0 none, 1 first, 2 inside, 3 last cell of a block */
  unsigned int block_type : 2; /* 0 none, 1 angle block */
  unsigned int seamless_play : 1;
  unsigned int interleaved : 1;
  unsigned int stc_discontinuity : 1;
  unsigned int seamless_angle : 1;
  unsigned int zero_1 : 1;      /* reserved, not checked */
  unsigned int still_vobus : 1; /* every VOBU of the cell is a still */
  unsigned int restricted : 1;
  unsigned int cell_type : 5;
  uint8_t still_time;  /* seconds; 0 none, 255 infinite */
  uint8_t cell_cmd_nr; /* 0 none */
  dtime_t playback_time;
  uint32_t first_sector;
  uint32_t first_ilvu_end_sector; /* last sector of the first interleaved unit */
  uint32_t last_vobu_start_sector;
  uint32_t last_sector;
} cell_playback_t;

/* The VOB and cell identifiers of one cell of the chain. */
typedef struct {
  uint16_t vob_id;
  uint8_t zero_1;
  uint8_t cell_id;
} cell_position_t;

struct pgc_s {
  uint16_t zero_1;
  uint8_t nr_of_programs;
  uint8_t nr_of_cells;
  dtime_t playback_time;
  uop_flags_t prohibited_user_ops;
  uint16_t audio_control[8]; /* bit 15: audio stream i available */
  uint32_t subp_control[32]; /* bit 31: sub-picture stream i available;
                                bits 28-24 4:3, 20-16 wide, 12-8 letterbox,
                                4-0 pan-scan stream entry */
  uint16_t next_pgc_nr;
  uint16_t prev_pgc_nr;
  uint16_t goup_pgc_nr;
  uint8_t pg_playback_mode;
  uint8_t still_time;   /* seconds; 255 infinite */
  uint32_t palette[16]; /* colour entries, as read */
  /* Sub-table offsets from the chain's start; 0 = none. */
  uint16_t cmd_tbl_offset;
  uint16_t program_map_offset;
  uint16_t cell_playback_offset;
  uint16_t cell_position_offset;
  cmd_tbl_t *cmd_tbl;             /* null when absent */
  uint8_t *program_map;           /* nr_of_programs entry cell numbers, or null */
  cell_playback_t *cell_playback; /* nr_of_cells records, or null */
  cell_position_t *cell_position; /* nr_of_cells records, or null */
  int ref_count;                  /* holders of the chain (search pointers share) */
};

/*
 * Program chain information table (PGCIT): the title chains of a title set,
 * or the menu chains of one language. Search pointers with the same start
 * byte share one chain.
 */
#define PGCIT_SIZE 8    /* header on disc */
#define PGCI_SRP_SIZE 8 /* one search pointer on disc */

/* A search pointer of the PGCIT: the chain's entry, parental mask and place. */
typedef struct {
  uint8_t entry_id; /* bit 7 entry flag; bits 3-0 menu type or title number */
  unsigned int block_mode : 2;
  unsigned int block_type : 2;
  unsigned int zero_1 : 4;
  uint16_t ptl_id_mask;    /* parental ID mask */
  uint32_t pgc_start_byte; /* offset of the chain from the PGCIT start */
  pgc_t *pgc;              /* counted reference; null when unreadable */
} pgci_srp_t;

struct pgcit_s {
  uint16_t nr_of_pgci_srp;
  uint16_t zero_1;
  uint32_t last_byte;   /* offset of the table's last byte from its start */
  pgci_srp_t *pgci_srp; /* nr_of_pgci_srp pointers, null for none */
  int ref_count;        /* holders of the table (language units share) */
};

/*
 * Menu PGCI unit table (PGCI_UT): one PGCIT per menu language. Units with
 * the same start byte share one PGCIT.
 */
#define PGCI_UT_SIZE 8 /* header on disc */
#define PGCI_LU_SIZE 8 /* one language unit on disc */

/* A language unit of the PGCI_UT: one menu language and its PGCIT. */
typedef struct {
  uint16_t lang_code; /* two letters, the first in the high byte */
  uint8_t lang_extension;
  uint8_t exists;           /* menus present: bit 7 root, 6 sub-picture, 5 audio,
                               4 angle, 3 PTT */
  uint32_t lang_start_byte; /* offset of the unit's PGCIT from the PGCI_UT start */
  pgcit_t *pgcit;           /* counted reference */
} pgci_lu_t;

struct pgci_ut_s {
  uint16_t nr_of_lus;
  uint16_t zero_1;
  uint32_t last_byte;
  pgci_lu_t *lu; /* nr_of_lus units */
};

/*
 * Title search pointer table (TT_SRPT) of the video manager: every title of
 * the disc with its title set and its number within it.
 */
#define TT_SRPT_SIZE 8     /* header on disc */
#define TITLE_INFO_SIZE 12 /* one title record on disc */

/* Playback type of a title, byte 0 of its record from bit 7 down. */
typedef struct {
  unsigned int zero_1 : 1;
  unsigned int random_or_shuffle : 1;
  unsigned int jlc_in_cell_cmd : 1;
  unsigned int jlc_in_prepost_cmd : 1;
  unsigned int jlc_in_button_cmd : 1;
  unsigned int jlc_in_tt_dom_cmd : 1;
  unsigned int chapter_search_or_play : 1;
  unsigned int title_or_time_play : 1;
} playback_type_t;

/* One title of the TT_SRPT: its title set, number there, chapters and angles. */
typedef struct {
  playback_type_t pb_ty;
  uint8_t nr_of_angles;
  uint16_t nr_of_ptts; /* parts (chapters) */
  uint16_t parental_id;
  uint8_t title_set_nr;
  uint8_t vts_ttn;           /* title number within the title set */
  uint32_t title_set_sector; /* start sector of the title set on the disc */
} title_info_t;

struct tt_srpt_s {
  uint16_t nr_of_srpts;
  uint16_t zero_1;
  uint32_t last_byte;
  title_info_t *title; /* nr_of_srpts records */
};

/*
 * Part-of-title search pointer table (VTS_PTT_SRPT) of a title set: where
 * each part of each title begins (a chain and a program within it).
 */
#define VTS_PTT_SRPT_SIZE 8 /* header on disc */

/* Where a part of a title (a chapter) begins: a chain and a program in it. */
typedef struct {
  uint16_t pgcn; /* program chain number */
  uint16_t pgn;  /* program number within the chain */
} ptt_info_t;

/* The parts of one title of the VTS_PTT_SRPT. */
typedef struct {
  uint16_t nr_of_ptts;
  ptt_info_t *ptt; /* nr_of_ptts entries */
} ptt_title_t;

struct vts_ptt_srpt_s {
  uint16_t nr_of_srpts;
  uint16_t zero_1;
  uint32_t last_byte;
  ptt_title_t *title;     /* nr_of_srpts titles */
  uint32_t *title_offset; /* nr_of_srpts offsets of each title's first entry */
};

/*
 * Cell address table (C_ADT): each cell's VOB and cell identifiers and its
 * sectors. It holds (last_byte + 1 - 8) / 12 entries.
 */
#define C_ADT_SIZE 8     /* header on disc */
#define CELL_ADR_SIZE 12 /* one cell entry on disc */

/* One cell of the C_ADT: its VOB and cell identifiers and its sectors. */
typedef struct {
  uint16_t vob_id;
  uint8_t cell_id;
  uint8_t zero_1;
  uint32_t start_sector;
  uint32_t last_sector;
} cell_adr_t;

struct c_adt_s {
  uint16_t nr_of_vobs; /* never more than the entries held */
  uint16_t zero_1;
  uint32_t last_byte;
  cell_adr_t *cell_adr_table; /* (last_byte + 1 - 8) / 12 entries */
};

/*
 * VOBU address map (VOBU_ADMAP): the first sector of every VOBU, in order.
 * It holds (last_byte + 1 - 4) / 4 entries.
 */
#define VOBU_ADMAP_SIZE 4 /* header on disc */

struct vobu_admap_s {
  uint32_t last_byte;
  uint32_t *vobu_first_sectors; /* (last_byte + 1 - 4) / 4 sectors */
};

/* Time maps, parental management, title set attributes, text data. */
/*
 * Time map table (VTS_TMAPT) of a title set: for each title program chain
 * (map i belongs to chain i of the title PGCIT, counting from 1) the VOBU
 * sectors at a fixed time step.
 */
#define VTS_TMAPT_SIZE 8 /* header: nr_of_tmaps, zero_1, last_byte */
#define VTS_TMAP_SIZE 4  /* map header: time_unit, zero_1, nr_of_entries */

/* The time map of one title program chain. */
typedef struct {
  uint8_t time_unit; /* seconds between entries */
  uint8_t zero_1;
  uint16_t nr_of_entries;
  /* Entry k is the VOBU at (k + 1) * time_unit seconds: bit 31 the
   * discontinuity flag, bits 30-0 the VOBU's sector. Null without entries. */
  uint32_t *map_ent;
} vts_tmap_t;

struct vts_tmapt_s {
  uint16_t nr_of_tmaps;
  uint16_t zero_1;
  uint32_t last_byte;    /* offset of the table's last byte (not used) */
  vts_tmap_t *tmap;      /* nr_of_tmaps maps */
  uint32_t *tmap_offset; /* byte offset of each map from the table start */
};

/*
 * Parental management table (PTL_MAIT) of the video manager: for each
 * country, 8 parental levels of 16-bit masks, one for the manager and one
 * for each title set.
 */
#define PTL_MAIT_SIZE 8         /* header on disc */
#define PTL_MAIT_COUNTRY_SIZE 8 /* one country record on disc */
#define PTL_MAIT_NUM_LEVELS 8   /* parental levels 1 to 8 */

/* The masks of one title set (or of the manager): entry k is the mask of
 * parental level row 7 - k of the disc's level table. */
typedef uint16_t pf_level_t[PTL_MAIT_NUM_LEVELS];

/* The parental masks of one country, for the manager and each title set. */
typedef struct {
  uint16_t country_code; /* two ASCII letters, the first in the high byte */
  uint16_t zero_1;
  uint16_t pf_ptl_mai_start_byte; /* level table offset from the PTL_MAIT start */
  uint16_t zero_2;
  /* nr_of_vtss + 1 records: index 0 the manager, index v title set v. */
  pf_level_t *pf_ptl_mai;
} ptl_mait_country_t;

struct ptl_mait_s {
  uint16_t nr_of_countries;
  uint16_t nr_of_vtss;
  uint32_t last_byte;            /* offset of the table's last byte */
  ptl_mait_country_t *countries; /* nr_of_countries records */
};

/*
 * Title set attribute table (VTS_ATRT) of the video manager: each title
 * set's category and stream attributes, as its own VTSI_MAT gives them.
 */
#define VTS_ATRT_SIZE 8             /* header on disc */
#define VTS_ATTRIBUTES_SIZE 542     /* bytes read for every record */
#define VTS_ATTRIBUTES_MIN_SIZE 356 /* ends after the first title sub-picture record */

/* One title set's record; the reserved areas are kept as read. */
typedef struct {
  uint32_t last_byte; /* last byte of the record, from its start */
  uint32_t vts_category;
  video_attr_t vtsm_video_attr;
  uint8_t zero_1;
  uint8_t nr_of_vtsm_audio_streams; /* 0 or 1 */
  audio_attr_t vtsm_audio_attr;
  uint8_t zero_2[56];
  uint8_t zero_3[16];
  uint8_t zero_4;
  uint8_t nr_of_vtsm_subp_streams; /* 0 or 1 */
  subp_attr_t vtsm_subp_attr;
  uint8_t zero_5[162];
  uint8_t zero_6[2];
  video_attr_t vtstt_video_attr;
  uint8_t zero_7;
  uint8_t nr_of_vtstt_audio_streams; /* 0 to 8 */
  audio_attr_t vtstt_audio_attr[8];
  uint8_t zero_8[17];               /* reserved, not checked */
  uint8_t nr_of_vtstt_subp_streams; /* 0 to 32 */
  subp_attr_t vtstt_subp_attr[32];
} vts_attributes_t;

struct vts_atrt_s {
  uint16_t nr_of_vtss;
  uint16_t zero_1;
  uint32_t last_byte;         /* offset of the table's last byte */
  vts_attributes_t *vts;      /* nr_of_vtss records */
  uint32_t *vts_atrt_offsets; /* byte offset of each record from the table start */
};

/*
 * Text data manager information (TXTDT_MGI): the 20-byte header of the
 * manager's text data, held exactly as read (disc byte order) and not
 * interpreted. On disc: bytes 0-11 a disc name, 12-13 reserved, 14-15 the
 * number of language units, 16-19 the offset of the last byte.
 */
#define TXTDT_MGI_SIZE 20 /* bytes held */

struct txtdt_mgi_s {
  uint8_t bytes[TXTDT_MGI_SIZE];
};

/* DVD-Audio: audio manager, audio title sets, simple audio manager, tracks
 * and titles. */
/*
 * Integers are held in host order; fields that the format leaves
 * uninterpreted and that are not converted are kept as their bytes, in file
 * order. Sector numbers count 2048-byte blocks from the start of the file.
 */

/* Audio manager management table (AMGI_MAT): the first 337 bytes of
 * AUDIO_TS.IFO. */
struct amgi_mat_s {
  char amg_identifier[12]; /* "DVDAUDIO-AMG", not terminated */
  uint32_t amg_start_sector;
  uint8_t zero_1[12];
  uint32_t amgi_last_sector;      /* last sector of the manager information */
  uint16_t specification_version; /* 0x0012; bits 7-4 major, 3-0 minor */
  uint8_t zero_2[4];
  uint16_t amg_nr_of_volumes;
  uint16_t amg_this_volume_nr;
  uint8_t disc_side;
  uint8_t zero_3[4];
  uint8_t unknown1;
  uint32_t audio_sv_ifo_pointer; /* relative pointer to the Audio_SV IFO */
  uint8_t unknown2[2];
  uint8_t zero_4[8];
  uint8_t vmg_nr_of_title_sets; /* video title sets on the disc */
  uint8_t amg_nr_of_title_sets; /* audio title sets on the disc */
  uint8_t unknown3[40];
  uint8_t zero_5[24];
  uint32_t amgi_last_byte; /* end byte address of this table */
  uint8_t unknown4[4];
  uint8_t zero_6[56];
  uint8_t unknown5[8];
  uint8_t zero_7[2];
  uint16_t amg_nr_of_zones;
  uint8_t zero_8[2];
  uint8_t unknown6[2];
  uint8_t zero_9[48];
  uint8_t audio_space_last_sector; /* last sector of the audio system space */
  uint8_t zero_10[79];
  uint8_t unknown7;
};

/* One audio format record of an audio title set, 16 bytes as read. */
typedef struct {
  uint8_t encoding_format; /* 0x00 LPCM, 0x01 MLP, 0x05 DTS */
  uint8_t unknown1;
  uint8_t bitrate;
  uint8_t sampling_frequency;
  uint8_t nr_of_channels;
  uint8_t unknown2;
  uint8_t unknown3[10];
} ats_audio_format_t;

/* One downmix coefficient record, 16 bytes: the share of each channel in
 * the left and right outputs of a stereo downmix. */
typedef struct {
  uint8_t zero_1[2];
  uint8_t Lf_left;
  uint8_t Lf_right;
  uint8_t Rf_left;
  uint8_t Rf_right;
  uint8_t C_left;
  uint8_t C_right;
  uint8_t LFE_left;
  uint8_t LFE_right;
  uint8_t Ls_left;
  uint8_t Ls_right;
  uint8_t Rs_left;
  uint8_t Rs_right;
  uint8_t zero_2[2];
} downmix_coefficients_t;

/* Audio title set management table (ATSI_MAT): the first 640 bytes of
 * ATS_nn_0.IFO. */
struct atsi_mat_s {
  char ats_identifier[12];  /* "DVDAUDIO-ATS", not terminated */
  uint32_t ats_last_sector; /* last sector of the audio title set */
  uint8_t zero_1[12];
  uint32_t atsi_last_sector;      /* last sector of this IFO */
  uint16_t specification_version; /* bits 7-4 major, 3-0 minor */
  uint8_t unknown1[4];
  uint8_t zero_2[90];
  uint32_t atsi_last_byte; /* end byte of this table */
  uint8_t zero_3[60];
  uint32_t atsm_vobs;       /* start sectors: menu video objects, */
  uint32_t atst_aobs;       /*   title audio objects, */
  uint32_t vts_ptt_srpt;    /*   part-of-title search pointers, */
  uint32_t ats_pgci_ut;     /*   program chain information, */
  uint32_t vtsm_pgci_ut;    /*   menu PGCI units, */
  uint32_t vts_tmapt;       /*   time maps, */
  uint32_t vtsm_c_adt;      /*   menu cell addresses, */
  uint32_t vtsm_vobu_admap; /*   menu VOBU map, */
  uint32_t vts_c_adt;       /*   cell addresses, */
  uint32_t vts_vobu_admap;  /*   VOBU map */
  uint8_t zero_4[24];
  ats_audio_format_t audio_formats[8];
  downmix_coefficients_t downmix_coefficients[16];
};

/* Simple audio manager (AUDIO_PP.IFO): a 16-byte header, then
 * nr_of_entries entries of 52 bytes. */
#define SAMG_HEADER_SIZE 16 /* header on disc */
#define SAMG_ENTRY_SIZE 52  /* one entry on disc */

/* One entry of the simple audio manager, 52 bytes as read. */
typedef struct {
  uint8_t zero_1[2];
  uint8_t unknown1[2];
  uint32_t value_1;
  uint32_t value_2;
  uint8_t zero_2[4];
  uint8_t unknown2[4];
  uint8_t zero_3[20];
  uint32_t value_3;
  uint32_t value_4;
  uint32_t value_5;
} samg_entry_t;

struct samg_s {
  char samg_identifier[12]; /* "DVDAUDIOSAPP", not terminated */
  uint16_t nr_of_entries;
  uint16_t unknown1;
  samg_entry_t *entries; /* nr_of_entries entries, owned */
};

/* Tracks information table (TIF): sectors 1 and 2 of AUDIO_TS.IFO hold one
 * each, a 4-byte header followed by 14-byte track entries. */
#define TRACKS_INFO_TABLE_SIZE 4 /* header on disc */
#define TRACK_INFO_SIZE 14       /* one track entry on disc */

/* One track of the tracks information table, 14 bytes on disc. */
typedef struct {
  uint8_t type_and_rank; /* 0 ends the list in sector 2 */
  uint8_t nr_chapters;   /* chapters in the track's title */
  uint8_t unknown1;
  uint8_t zero_1;
  uint32_t audio_zone_length_pts; /* length of the audio zone, in PTS */
  uint8_t group_or_vts_nr;        /* rank of the group, or video title set */
  uint8_t title_nr;               /* video title, or rank in the audio track */
  uint32_t title_set_sector;      /* sector of the track in its title set */
} track_info_t;

struct tracks_info_table_s {
  uint16_t nr_of_titles;       /* entries in tracks_info */
  uint16_t last_byte_in_table; /* offset of the last byte from the start */
  track_info_t *tracks_info;   /* nr_of_titles entries, owned (null for 0) */
};

/* Audio title table (sector 1 of ATS_nn_0.IFO). Offsets count from the
 * table start; a title's record is a 16-byte fixed part followed by its
 * track timestamp rows, and its track pointer rows stand where
 * start_sector_pointers_table says. */
#define ATSI_TITLE_ROW_TABLE_SIZE 16 /* fixed part of a title's record */
#define ATSI_TRACK_TIMESTAMP_SIZE 20 /* one track timestamp row */
#define ATSI_TRACK_POINTER_SIZE 12   /* one track pointer row */
#define ATSI_TITLE_ENTRY_SIZE 8      /* one title entry */
#define ATSI_TT_HEADER_SIZE 8        /* header on disc */

/* Where a title's record stands in the audio title table. */
typedef struct {
  uint8_t unknown1[4];
  uint32_t offset; /* the title's record, from the table start */
} atsi_title_entry_t;

/* One track timestamp row of an audio title: the track and its times. */
typedef struct {
  uint8_t unknown1[4];
  uint8_t track_nr; /* number of the track in the title */
  uint8_t unknown2;
  uint32_t start_pts;  /* start presentation time */
  uint32_t length_pts; /* length of the track */
  uint8_t zero[6];
} atsi_track_timestamp_t;

/* One track pointer row of an audio title: where the track starts. */
typedef struct {
  uint8_t unknown1[4];
  uint32_t start_sector; /* start sector of the track */
  uint32_t length_pts;   /* length of the track */
} atsi_track_pointer_t;

/* One audio title: its length and its track timestamp and pointer rows. */
typedef struct {
  uint8_t unknown1;
  uint8_t unknown2;
  uint8_t nr_tracks;       /* track timestamp rows */
  uint8_t nr_pointer_rows; /* track pointer rows */
  uint32_t length_pts;     /* length of the title */
  uint8_t unknown3[4];
  uint16_t start_sector_pointers_table; /* pointer rows, from the record start */
  uint8_t unknown4[2];
  atsi_track_timestamp_t *atsi_track_timestamp_rows; /* nr_tracks rows, owned */
  atsi_track_pointer_t *atsi_track_pointer_rows;     /* nr_pointer_rows rows, owned */
} atsi_title_row_table_t;

struct atsi_tt_s {
  uint16_t nr_of_titles;
  uint8_t unknown1[2];
  uint32_t last_byte;                       /* last byte address of the table */
  atsi_title_entry_t *title_entries;        /* nr_of_titles entries, owned */
  atsi_title_row_table_t *title_row_tables; /* nr_of_titles records, owned */
};

/* ==== The parsed information file ======================================= */
/* The kind of an information file, ifo_info_t.ifo_format. */
#define IFO_FORMAT_UNKNOWN 0 /* not identified */
#define IFO_FORMAT_VIDEO 1   /* DVD-Video: VIDEO_TS.IFO, VTS_nn_0.IFO */
#define IFO_FORMAT_AUDIO 2   /* DVD-Audio: AUDIO_TS.IFO, ATS_nn_0.IFO, AUDIO_PP.IFO */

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
  vmgi_mat_t *vmgi_mat;          /* video manager management table */
  tt_srpt_t *tt_srpt;            /* title search pointers */
  pgc_t *first_play_pgc;         /* first-play program chain */
  ptl_mait_t *ptl_mait;          /* parental management */
  vts_atrt_t *vts_atrt;          /* title set attributes */
  txtdt_mgi_t *txtdt_mgi;        /* text data manager */
  pgci_ut_t *pgci_ut;            /* menu program chain unit table */
  c_adt_t *menu_c_adt;           /* menu cell addresses */
  vobu_admap_t *menu_vobu_admap; /* menu VOBU address map */
  vtsi_mat_t *vtsi_mat;          /* video title set management table */
  vts_ptt_srpt_t *vts_ptt_srpt;  /* part-of-title search pointers */
  pgcit_t *vts_pgcit;            /* title program chain table */
  vts_tmapt_t *vts_tmapt;        /* time map table */
  c_adt_t *vts_c_adt;            /* title cell addresses */
  vobu_admap_t *vts_vobu_admap;  /* title VOBU address map */

  /* DVD-Audio (ifo_format 2) */
  samg_t *samg;                             /* simple audio manager */
  amgi_mat_t *amgi_mat;                     /* audio manager management table */
  tracks_info_table_t *tracks_info_table_1; /* tracks information, sector 1 */
  tracks_info_table_t *tracks_info_table_2; /* tracks information, sector 2 */
  atsi_mat_t *atsi_mat;                     /* audio title set management table */
  atsi_tt_t *atsi_tt;                       /* audio title table */

  int ifo_format;   /* IFO_FORMAT_UNKNOWN, _VIDEO or _AUDIO */
  dvd_disc_t *disc; /* the disc the file was opened on, not owned */
  dvd_file_t *file; /* the open IFO or BUP file, owned */
} ifo_info_t;

#ifdef __cplusplus
}
#endif

#endif
