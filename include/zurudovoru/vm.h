/* SPDX-License-Identifier: MIT */
/*
 * Navigation commands: disassembly, and a player's run of a disc's
 * commands from insertion ("what plays when the disc starts").
 *
 * Every program chain holds pre, post and cell commands and every menu
 * button one command (cmd_t, 8 bytes). zurudovoru_cmd_disassemble prints
 * one command. zurudovoru_play runs a disc the way a player would, on the
 * parsed information files alone: cells play at once (their playing time
 * only advances a virtual clock), still times are skipped, and at a menu
 * the highlighted (or scripted) button is activated, its buttons read from
 * the PCI packet of the menu cell's first VOBU. The run records every step
 * and the titles that start playing.
 *
 * A run is deterministic (the random set operation uses a seeded
 * generator) and bounded: it ends at a step limit, when the whole player
 * state repeats (a loop that would never end), or with a reason (an Exit,
 * a jump to something the disc does not have, a chain ending without a
 * branch).
 *
 * Handles are opaque and read through accessors, so that fields can be
 * added without breaking compiled callers. A run result is independent of
 * the disc once returned.
 */
#ifndef ZURUDOVORU_VM_H
#define ZURUDOVORU_VM_H

#include <stddef.h>
#include <stdint.h>

#include "disc.h"
#include "ifo_types.h"
#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Disassembly ------------------------------------------------------ */

/*
 * Writes the command's text into buf (at most size bytes, always
 * terminated when size > 0), like snprintf: returns the length of the whole
 * text, so a result >= size means it was cut. Examples: "if (g1 == 0) Goto
 * 3", "g3 = 2048; LinkPGCN 2", "JumpSS VTSM vts 1, ttn 1, root",
 * "SetHL_BTNN 0x0C00 (button 3)". An encoding no command has is shown as
 * "invalid (<reason>): " and its 8 bytes in hexadecimal. Reads exactly the
 * 8 bytes of *cmd. Returns -1 for a null cmd. 96 bytes hold every text.
 */
ZURU_API int zurudovoru_cmd_disassemble(const cmd_t *cmd, char *buf, size_t size);

/* ---- Where a command sends playback ------------------------------------ */

/*
 * What a command transfers playback to, read from its 8 bytes alone (the
 * record zurudovoru_play runs). A compound command (a set, then a link)
 * gives its link; a compare is not evaluated, so the answer is where the
 * command goes when it goes anywhere.
 */
typedef enum {
  ZURUDOVORU_XFER_NONE = 0,           /* stays in its chain, or an invalid encoding */
  ZURUDOVORU_XFER_LINK_PGCN = 1,      /* chain target_pgc of the same domain */
  ZURUDOVORU_XFER_LINK_NEXT_PGC = 2,  /* the chain's next chain, as the chain names it */
  ZURUDOVORU_XFER_LINK_PREV_PGC = 3,  /* the chain's previous chain */
  ZURUDOVORU_XFER_LINK_GO_UP_PGC = 4, /* the chain's "go up" chain */
  ZURUDOVORU_XFER_EXIT = 5,           /* playback stops */
  ZURUDOVORU_XFER_JUMP_TT = 6,        /* disc title target_title */
  ZURUDOVORU_XFER_JUMP_VTS_TT = 7,    /* title target_title of the current title set */
  ZURUDOVORU_XFER_JUMP_VTS_PTT = 8,   /* that title's chapter target_chapter */
  ZURUDOVORU_XFER_FIRST_PLAY = 9,     /* JumpSS FP */
  ZURUDOVORU_XFER_VMG_MENU = 10,      /* the manager's menu of type target_menu */
  ZURUDOVORU_XFER_VTS_MENU = 11,      /* menu target_menu of title set target_title_set */
  ZURUDOVORU_XFER_VMG_PGC = 12        /* the manager's menu chain target_pgc */
} zurudovoru_xfer_t;

/* A zurudovoru_xfer_t; -1 for a null cmd. */
ZURU_API int zurudovoru_cmd_transfer(const cmd_t *cmd);
/* The chain number of LINK_PGCN and VMG_PGC, else 0. */
ZURU_API int zurudovoru_cmd_target_pgc(const cmd_t *cmd);
/* The title of JUMP_TT, JUMP_VTS_TT, JUMP_VTS_PTT and of a JumpSS to a
 * title set menu (its "ttn"), else 0. */
ZURU_API int zurudovoru_cmd_target_title(const cmd_t *cmd);
/* The chapter (part of title) of JUMP_VTS_PTT, else 0. */
ZURU_API int zurudovoru_cmd_target_chapter(const cmd_t *cmd);
/* The title set of a JumpSS to a title set menu; 0 for a CallSS, whose
 * menu is the current title set's, and for every other command. */
ZURU_API int zurudovoru_cmd_target_title_set(const cmd_t *cmd);
/* The menu type code of VMG_MENU and VTS_MENU (2 title, 3 root, 4
 * sub-picture, 5 audio, 6 angle, 7 chapter; others as on the disc), else
 * -1. */
ZURU_API int zurudovoru_cmd_target_menu(const cmd_t *cmd);
/* 1 for a CallSS (the player returns to where it was), else 0. */
ZURU_API int zurudovoru_cmd_is_call(const cmd_t *cmd);

/*
 * The buttons of a menu cell: the highlight of the navigation pack at block
 * `sector` of the menu video objects of title set `title_set` (0: the
 * manager's VIDEO_TS.VOB), where the cell's first VOBU starts (its
 * cell_playback first_sector). Copies the commands of the first
 * min(count, max) buttons into cmds (button 1 first) and returns the
 * number of buttons: 0 when the pack shows no highlight, the block is no
 * navigation pack or cannot be read; -1 on bad arguments or when memory
 * runs out. Logs nothing about the packet.
 */
ZURU_API int zurudovoru_menu_buttons(dvd_disc_t *disc, int title_set, uint32_t sector, cmd_t *cmds,
                                     int max);

/* ---- Options of a run --------------------------------------------------- */

typedef struct zurudovoru_play_options_s zurudovoru_play_options_t;

/* Default options (null when memory runs out): SPRMs as a player sets them
 * at insertion (menu language "en", audio stream 15, sub-picture 62, angle
 * 1, title 1, part 1, button 1, parental level 15, region mask 0xFF,
 * audio and sub-picture languages "en"), 10000 steps, stop at the first
 * title that plays, no scripted presses, random seed 1. */
ZURU_API zurudovoru_play_options_t *zurudovoru_play_options_new(void);
ZURU_API void zurudovoru_play_options_free(zurudovoru_play_options_t *options);

/* Initial value of SPRM n (0 to 23), for the player settings: 0 menu
 * language, 12 country, 13 parental level, 14 video setup, 15 audio
 * capabilities, 16 audio language, 18 sub-picture language, 20 region mask.
 * Languages are two lower-case letters, the first in the high byte
 * ("en" = 0x656E). Returns 1, or 0 when n is out of range. */
ZURU_API int zurudovoru_play_options_set_sprm(zurudovoru_play_options_t *options, int n,
                                              uint16_t value);
/* At most this many steps (1 or more), and the step that says the run
 * ended with ZURUDOVORU_END_STEP_LIMIT. */
ZURU_API void zurudovoru_play_options_set_step_limit(zurudovoru_play_options_t *options,
                                                     uint32_t steps);
/* The run ends when this many titles have started playing (1 or more); a
 * larger number follows playback on past the first title. */
ZURU_API void zurudovoru_play_options_set_title_limit(zurudovoru_play_options_t *options,
                                                      uint32_t titles);
/* The next menu that shows buttons activates button `button` (1 to 36)
 * instead of the highlighted one; presses are used in the order added.
 * Returns 1, or 0 when the button is out of range or memory runs out. */
ZURU_API int zurudovoru_play_options_add_press(zurudovoru_play_options_t *options, int button);
ZURU_API void zurudovoru_play_options_set_seed(zurudovoru_play_options_t *options, uint32_t seed);

/* ---- A run ---------------------------------------------------------------- */

typedef struct zurudovoru_play_s zurudovoru_play_t;

/* Runs the disc's commands from insertion. options may be null (the
 * defaults). Returns null only when disc is null or memory runs out; a
 * disc whose manager cannot be read gives a run that ended with
 * ZURUDOVORU_END_DISC_ERROR. */
ZURU_API zurudovoru_play_t *zurudovoru_play(dvd_disc_t *disc,
                                            const zurudovoru_play_options_t *options);
ZURU_API void zurudovoru_play_free(zurudovoru_play_t *play);

typedef enum {
  ZURUDOVORU_END_TITLE = 0,      /* the title limit was reached */
  ZURUDOVORU_END_EXIT = 1,       /* an Exit command stopped playback */
  ZURUDOVORU_END_STEP_LIMIT = 2, /* the step limit was reached */
  ZURUDOVORU_END_CYCLE = 3,      /* the player state repeated: an endless loop */
  ZURUDOVORU_END_PGC_END = 4,    /* a chain ended without a branch or next chain */
  ZURUDOVORU_END_NO_TARGET = 5,  /* a jump or link to something the disc lacks */
  ZURUDOVORU_END_DISC_ERROR = 6  /* the manager's information file is unreadable */
} zurudovoru_play_end_t;

ZURU_API zurudovoru_play_end_t zurudovoru_play_ended(const zurudovoru_play_t *play);
/* "title", "exit", "step_limit", "cycle", "pgc_end", "no_target",
 * "disc_error"; "unknown" for any other value. */
ZURU_API const char *zurudovoru_play_end_name(zurudovoru_play_end_t end);

/* The titles that started playing (a title starts when its first cell
 * plays), in order. */
typedef struct zurudovoru_played_title_s zurudovoru_played_title_t;
ZURU_API size_t zurudovoru_play_title_count(const zurudovoru_play_t *play);
/* Null when i is out of range. */
ZURU_API const zurudovoru_played_title_t *zurudovoru_play_title(const zurudovoru_play_t *play,
                                                                size_t i);
/* Title number on the disc (SPRM 4; 0 when the title search table does not
 * list the title), title set, title within the set, PGC, part of title
 * (chapter) and cell, all from 1; and the index of the step that started
 * it. */
ZURU_API int zurudovoru_played_title_number(const zurudovoru_played_title_t *title);
ZURU_API int zurudovoru_played_title_set(const zurudovoru_played_title_t *title);
ZURU_API int zurudovoru_played_title_in_set(const zurudovoru_played_title_t *title);
ZURU_API int zurudovoru_played_title_pgc(const zurudovoru_played_title_t *title);
ZURU_API int zurudovoru_played_title_chapter(const zurudovoru_played_title_t *title);
ZURU_API int zurudovoru_played_title_cell(const zurudovoru_played_title_t *title);
ZURU_API size_t zurudovoru_played_title_step(const zurudovoru_played_title_t *title);

/* ---- The trace ---------------------------------------------------------- */

typedef enum {
  ZURUDOVORU_DOMAIN_FIRST_PLAY = 0,
  ZURUDOVORU_DOMAIN_VMG_MENU = 1,
  ZURUDOVORU_DOMAIN_VTS_MENU = 2,
  ZURUDOVORU_DOMAIN_TITLE = 3,
  ZURUDOVORU_DOMAIN_STOPPED = 4
} zurudovoru_domain_t;
/* "first_play", "vmg_menu", "vts_menu", "title", "stopped". */
ZURU_API const char *zurudovoru_domain_name(zurudovoru_domain_t domain);

typedef enum {
  ZURUDOVORU_STEP_PRE = 0,      /* a pre command ran (index: its line) */
  ZURUDOVORU_STEP_POST = 1,     /* a post command ran (index: its line) */
  ZURUDOVORU_STEP_CELL_CMD = 2, /* a cell command ran (index: its number) */
  ZURUDOVORU_STEP_BUTTON = 3,   /* a button command ran (index: the button) */
  ZURUDOVORU_STEP_ENTER = 4,    /* a chain started */
  ZURUDOVORU_STEP_CELL = 5,     /* a cell played */
  ZURUDOVORU_STEP_MENU = 6,     /* a menu showed buttons; index: the one chosen */
  ZURUDOVORU_STEP_TITLE = 7,    /* a title started playing */
  ZURUDOVORU_STEP_RESUME = 8,   /* playback resumed after a call */
  ZURUDOVORU_STEP_END = 9       /* the run ended */
} zurudovoru_step_kind_t;
/* "pre", "post", "cell_command", "button", "enter", "cell", "menu",
 * "title", "resume", "end". */
ZURU_API const char *zurudovoru_step_kind_name(zurudovoru_step_kind_t kind);

typedef struct zurudovoru_play_step_s zurudovoru_play_step_t;
ZURU_API size_t zurudovoru_play_step_count(const zurudovoru_play_t *play);
/* Null when i is out of range. */
ZURU_API const zurudovoru_play_step_t *zurudovoru_play_step(const zurudovoru_play_t *play,
                                                            size_t i);
ZURU_API zurudovoru_step_kind_t zurudovoru_play_step_kind(const zurudovoru_play_step_t *step);
/* Where the step happened: domain, title set (0 in the manager), PGC and
 * cell (0: none) after the step's own transfer, if any, for ENTER and
 * RESUME steps; before it for the others. */
ZURU_API zurudovoru_domain_t zurudovoru_play_step_domain(const zurudovoru_play_step_t *step);
ZURU_API int zurudovoru_play_step_title_set(const zurudovoru_play_step_t *step);
ZURU_API int zurudovoru_play_step_pgc(const zurudovoru_play_step_t *step);
ZURU_API int zurudovoru_play_step_cell(const zurudovoru_play_step_t *step);
/* Line, cell command number or button (see the kinds); 0 otherwise. */
ZURU_API int zurudovoru_play_step_index(const zurudovoru_play_step_t *step);
/* The command the step ran, or null. */
ZURU_API const cmd_t *zurudovoru_play_step_command(const zurudovoru_play_step_t *step);
/* Why the step happened or what it did, in a few words ("compare false",
 * "scripted press", "title not on the disc"). Never null. */
ZURU_API const char *zurudovoru_play_step_reason(const zurudovoru_play_step_t *step);
/* Registers the step changed: register 0-15 for GPRM 0-15, 0x80 + n for
 * SPRM n, with the values before and after. Returns 1, or 0 when i is out
 * of range (the outputs are then left alone). */
ZURU_API size_t zurudovoru_play_step_change_count(const zurudovoru_play_step_t *step);
ZURU_API int zurudovoru_play_step_change(const zurudovoru_play_step_t *step, size_t i, int *reg,
                                         uint16_t *before, uint16_t *after);

#ifdef __cplusplus
}
#endif

#endif
