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

/* ==== Information-file tables (filled in table by table) ================ */

#ifdef __cplusplus
}
#endif

#endif
