/* SPDX-License-Identifier: MIT */
/*
 * In-memory records of the two packets of a navigation pack, the first pack
 * of every video object unit (VOBU): the presentation control information
 * (PCI) and the data search information (DSI).
 *
 * Fields follow the packets' on-disc order, one member per field; every
 * multi-byte value is big-endian on the disc and held here in host order.
 * Fields of 1 to 8 bits are held in bytes, fields of 9 to 16 bits in 16-bit
 * integers. Reserved fields (zero1, zero2, ...) are kept as read. Addresses
 * count 2048-byte blocks; times are on the 90 kHz presentation clock.
 */
#ifndef ZURUDOVORU_NAV_TYPES_H
#define ZURUDOVORU_NAV_TYPES_H

#include <stdint.h>

#include "ifo_types.h" /* dtime_t, uop_flags_t, cmd_t */
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== PCI: presentation control information ============================ */

/* Bytes of the PCI data that navRead_PCI reads (up to the button table's
 * end), and of the DSI data that navRead_DSI reads. */
#define PCI_READ_SIZE 790 /* bytes navRead_PCI reads */
#define DSI_READ_SIZE 546 /* bytes navRead_DSI reads */

/* Buttons of the highlight information, and the non-seamless angles. */
#define PCI_BUTTON_COUNT 36 /* buttons of the highlight information */
#define PCI_ANGLE_COUNT 9   /* non-seamless angles */

/* PCI general information (bytes 0 to 59). */
typedef struct {
  uint32_t nv_pck_lbn;        /* block number of this navigation pack */
  uint16_t vobu_cat;          /* VOBU category, kept as read */
  uint16_t zero1;             /* reserved */
  uop_flags_t vobu_uop_flags; /* user operations forbidden in this VOBU */
  uint32_t vobu_s_ptm;        /* start presentation time of the VOBU */
  uint32_t vobu_e_ptm;        /* end presentation time of the VOBU */
  uint32_t vobu_se_e_ptm;     /* end time of the sequence end in the VOBU */
  dtime_t e_eltm;             /* elapsed time */
  uint8_t vobu_isrc[32];      /* recording code, kept as read */
} pci_gi_t;

/* Non-seamless angle information (bytes 60 to 95): the destination of a
 * non-seamless change to angle a + 1, 0 when there is no such angle. */
typedef struct {
  uint32_t nsml_agl_dsta[PCI_ANGLE_COUNT];
} nsml_agli_t;

/* Highlight general information (bytes 96 to 117). */
typedef struct {
  uint16_t hli_ss;       /* highlight status (2 low bits; 0: no highlight) */
  uint32_t hli_s_ptm;    /* highlight start time */
  uint32_t hli_e_ptm;    /* highlight end time */
  uint32_t btn_se_e_ptm; /* end time of button selection */
  uint8_t zero1;         /* 2 bits, reserved */
  uint8_t btngr_ns;      /* 2 bits: number of button groups, 0 to 3 */
  uint8_t zero2;         /* 1 bit, reserved */
  uint8_t btngr1_dsp_ty; /* 3 bits: display type of button group 1 */
  uint8_t zero3;         /* 1 bit, reserved */
  uint8_t btngr2_dsp_ty; /* 3 bits: display type of button group 2 */
  uint8_t zero4;         /* 1 bit, reserved */
  uint8_t btngr3_dsp_ty; /* 3 bits: display type of button group 3 */
  uint8_t btn_ofn;       /* button offset number */
  uint8_t btn_ns;        /* number of buttons in each group */
  uint8_t nsl_btn_ns;    /* number of numerically selectable buttons */
  uint8_t zero5;         /* reserved */
  uint8_t fosl_btnn;     /* button selected by force */
  uint8_t foac_btnn;     /* button activated by force */
} hl_gi_t;

/* Button colour table (bytes 118 to 141): for colour number c + 1, the
 * selection colour word [c][0] and the action colour word [c][1]. */
typedef struct {
  uint32_t btn_coli[3][2];
} btn_colit_t;

/* One button of the highlight information (18 bytes). */
typedef struct {
  uint8_t btn_coln;         /* 2 bits: colour number, 0 = none */
  uint16_t x_start;         /* 10 bits: left edge */
  uint8_t zero1;            /* 2 bits, reserved */
  uint16_t x_end;           /* 10 bits: right edge */
  uint8_t auto_action_mode; /* 2 bits: automatic-action mode */
  uint16_t y_start;         /* 10 bits: top edge */
  uint8_t zero2;            /* 2 bits, reserved */
  uint16_t y_end;           /* 10 bits: bottom edge */
  uint8_t zero3;            /* 2 bits, reserved */
  uint8_t up;               /* 6 bits: button reached by moving up */
  uint8_t zero4;            /* 2 bits, reserved */
  uint8_t down;             /* 6 bits: button reached by moving down */
  uint8_t zero5;            /* 2 bits, reserved */
  uint8_t left;             /* 6 bits: button reached by moving left */
  uint8_t zero6;            /* 2 bits, reserved */
  uint8_t right;            /* 6 bits: button reached by moving right */
  cmd_t cmd;                /* the button's navigation command */
} btni_t;

/*
 * Highlight information (bytes 96 to 789). The buttons are laid out group
 * after group: with g = btngr_ns groups, group i holds buttons
 * (36 / g) * i to (36 / g) * (i + 1) - 1.
 */
typedef struct {
  hl_gi_t hl_gi;
  btn_colit_t btn_colit;
  btni_t btnit[PCI_BUTTON_COUNT];
} hli_t;

/* The PCI packet as far as navRead_PCI reads it. */
typedef struct {
  pci_gi_t pci_gi;
  nsml_agli_t nsml_agli;
  hli_t hli;
} pci_t;

/* ==== DSI: data search information ===================================== */

/* DSI general information (bytes 0 to 31). */
typedef struct {
  uint32_t nv_pck_scr;     /* system clock reference of this pack */
  uint32_t nv_pck_lbn;     /* block number of this navigation pack */
  uint32_t vobu_ea;        /* end of the VOBU, relative to this pack */
  uint32_t vobu_1stref_ea; /* end of the first reference picture */
  uint32_t vobu_2ndref_ea; /* end of the second reference picture */
  uint32_t vobu_3rdref_ea; /* end of the third reference picture */
  uint16_t vobu_vob_idn;   /* VOB the VOBU belongs to */
  uint8_t zero1;           /* reserved */
  uint8_t vobu_c_idn;      /* cell the VOBU belongs to */
  dtime_t c_eltm;          /* elapsed time in the cell */
} dsi_gi_t;

/* Bits of sml_pbi_t.category; bits 11 to 0 are kept as read. */
#define DSI_CATEGORY_PREU 0x8000u       /* the VOBU is in a preunit */
#define DSI_CATEGORY_ILVU 0x4000u       /* the VOBU is in an interleaved unit */
#define DSI_CATEGORY_UNIT_START 0x2000u /* at the beginning of an ILVU */
#define DSI_CATEGORY_UNIT_END 0x1000u   /* at the end of the preunit of an ILVU */

/* Audio stop times and gap lengths of one audio stream. */
typedef struct {
  uint32_t stop_ptm1;
  uint32_t stop_ptm2;
  uint32_t gap_len1;
  uint32_t gap_len2;
} audio_gap_t;

/* Seamless playback information (bytes 32 to 179). */
typedef struct {
  uint16_t category;        /* DSI_CATEGORY_* flags */
  uint32_t ilvu_ea;         /* end address of the ILVU */
  uint32_t nxt_ilvu_sa;     /* start address of the next ILVU */
  uint16_t nxt_ilvu_size;   /* size of the next ILVU */
  uint32_t vob_v_s_s_ptm;   /* start time of the video in the VOB */
  uint32_t vob_v_e_e_ptm;   /* end time of the video in the VOB */
  audio_gap_t audio_gap[8]; /* per audio stream */
} sml_pbi_t;

/* The seamless alternative for one angle. */
typedef struct {
  uint32_t address;
  uint16_t size;
} sml_agl_data_t;

/* Seamless angle information (bytes 180 to 233): entry a is angle a + 1. */
typedef struct {
  sml_agl_data_t angle[9];
} sml_agli_t;

/* Number of forward and of backward VOBU search pointers. */
#define DSI_VOBU_STEPS 19

/*
 * VOBU search information (bytes 234 to 401). fwd_vobu[i] points about
 * t(i) seconds ahead and bwd_vobu[i] about t(18 - i) seconds back, with
 * t = 120, 60, 30, 10, 7.5, 7, 6.5, 6, 5.5, 5, 4.5, 4, 3.5, 3, 2.5, 2, 1.5,
 * 1, 0.5: forward from the farthest to the nearest, backward from the
 * nearest to the farthest. Each word is kept as read.
 */
typedef struct {
  uint32_t next_video;
  uint32_t fwd_vobu[DSI_VOBU_STEPS];
  uint32_t next_vobu;
  uint32_t prev_vobu;
  uint32_t bwd_vobu[DSI_VOBU_STEPS];
  uint32_t prev_video;
} vobu_sri_t;

/* Synchronisation information (bytes 402 to 545). */
typedef struct {
  uint16_t audio_sync[8]; /* per audio stream */
  uint32_t subp_sync[32]; /* per sub-picture stream */
} synci_t;

/* The DSI packet as far as navRead_DSI reads it. */
typedef struct {
  dsi_gi_t dsi_gi;
  sml_pbi_t sml_pbi;
  sml_agli_t sml_agli;
  vobu_sri_t vobu_sri;
  synci_t synci;
} dsi_t;

#ifdef __cplusplus
}
#endif

#endif
