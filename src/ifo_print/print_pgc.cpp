// SPDX-License-Identifier: MIT
// Dumps of a program chain (PGC), of a program chain information table
// (PGCIT) and of a menu PGCI unit table (PGCI_UT).
//
// A chain's fixed arrays (8 audio control words, 32 sub-picture control
// words, 16 palette entries) are printed in full where the format asks;
// its owned sub-tables are sized by the chain's own counts (program map:
// nr_of_programs entries, cell tables: nr_of_cells records, command lists:
// nr_of_pre / nr_of_post / nr_of_cell commands) and an absent sub-table is
// reported as such instead of being walked.
#include <cstdio>

#include "ifo_print/print_internal.hpp"
#include "zurudovoru/dump.h"

namespace zuru::print {

namespace {

// The 25 user-operation flags by bit number k, with their labels.
constexpr const char *kUopLabels[25] = {
    "Title or Time Play",
    "Chapter Search or Play",
    "Title Play",
    "Stop",
    "Go Up",
    "Time or Chapter Search",
    "Prev or Top PG Search",
    "Next PG Search",
    "Forward Scan",
    "Backward Scan",
    "Title Menu Call",
    "Root Menu Call",
    "SubPic Menu Call",
    "Audio Menu Call",
    "Angle Menu Call",
    "Chapter Menu Call",
    "Resume",
    "Button Select or Activate",
    "Still Off",
    "Pause On",
    "Audio Stream Change",
    "SubPic Stream Change",
    "Angle Change",
    "Karaoke Audio Pres Mode Change",
    "Video Pres Mode Change",
};

// The flags as bits 0 to 24 of the word.
uint32_t uop_mask(const uop_flags_t &u) {
  // The position in this array is the bit number, so the order must match kUopLabels entry for
  // entry. Moving a flag in only one of the two would print it under another flag's label.
  const unsigned flags[25] = {
      u.title_or_time_play,
      u.chapter_search_or_play,
      u.title_play,
      u.stop,
      u.go_up,
      u.time_or_chapter_search,
      u.prev_or_top_pg_search,
      u.next_pg_search,
      u.forward_scan,
      u.backward_scan,
      u.title_menu_call,
      u.root_menu_call,
      u.subpic_menu_call,
      u.audio_menu_call,
      u.angle_menu_call,
      u.chapter_menu_call,
      u.resume,
      u.button_select_or_activate,
      u.still_off,
      u.pause_on,
      u.audio_stream_change,
      u.subpic_stream_change,
      u.angle_change,
      u.karaoke_audio_pres_mode_change,
      u.video_pres_mode_change,
  };
  // Copying the flags into an array lets the loop turn them into bits by index. With only stop
  // set, flags[3] is nonzero and the result is 1 << 3, or 0x8.
  uint32_t mask = 0;
  for (int k = 0; k < 25; ++k)
    if (flags[k])
      mask |= 1u << k;
  return mask;
}

// The label is itself the printf format, so it must hold exactly one int conversion, which takes
// the count. The count is printed even when the command array is absent; in that case no rows
// follow.
void print_commands(const char *label, int count, const cmd_t *cmds) {
  std::printf(label, count);
  if (cmds == nullptr)
    return;
  for (int n = 0; n < count; ++n) {
    // Rows are numbered from 1 and the numbering restarts for each list, because every call covers
    // one list.
    std::printf("(%03d) ", n + 1);
    for (uint8_t b : cmds[n].bytes)
      std::printf("%02x ", b);
    std::printf("| \n");
  }
}

// Builds one long line out of optional fragments, each bringing its own trailing space, and then
// adds two sector lines. The caller passes a cell number that already counts from 1.
void print_cell_playback(int c, const cell_playback_t &cell) {
  std::printf("Cell: %3i ", c);
  quillon_print_time(&cell.playback_time);
  std::printf("\t");

  // Cells with both fields zero skip the block text. If either one is set, both are shown, so
  // block_mode 1 with block_type 0 gives "the first cell in the block not part of the block ".
  if (cell.block_mode != 0 || cell.block_type != 0) {
    static constexpr const char *kModes[4] = {"not a", "the first", "", "last"};
    // The mask keeps the index within the four entries. Mode 2 maps to an empty string, so its
    // text starts directly with the space before "cell".
    std::printf("%s cell in the block ", kModes[cell.block_mode & 3]);
    switch (cell.block_type) {
    case 0:
      std::printf("not part of the block ");
      break;
    case 1:
      std::printf("angle block ");
      break;
    default:
      std::printf("(send bug report) ");
      break;
    }
  }
  if (cell.seamless_play)
    std::printf("presented seamlessly ");
  if (cell.interleaved)
    std::printf("cell is interleaved ");
  if (cell.stc_discontinuity)
    std::printf("STC_discontinuty ");
  if (cell.seamless_angle)
    std::printf("only seamless angle ");
  if (cell.still_vobus)
    std::printf("only still VOBUs ");
  if (cell.restricted)
    std::printf("restricted cell ");
  // From here on a zero value means there is nothing to report, so the cell type, still time and
  // cell command appear only when nonzero.
  if (cell.cell_type != 0)
    std::printf("cell type 0x%x ", static_cast<unsigned>(cell.cell_type));
  if (cell.still_time != 0)
    std::printf("still time %d ", static_cast<int>(cell.still_time));
  if (cell.cell_cmd_nr != 0)
    std::printf("cell command %d", static_cast<int>(cell.cell_cmd_nr));

  // The leading newline ends the line of optional fragments, which none of the branches above
  // terminates.
  std::printf("\n\tStart sector: %08x\tFirst ILVU end  sector: %08x\n", cell.first_sector,
              cell.first_ilvu_end_sector);
  std::printf("\tEnd   sector: %08x\tLast VOBU start sector: %08x\n", cell.last_sector,
              cell.last_vobu_start_sector);
}

// Callers pass the low four bits of an entry id, so 0, 1 and 8 to 15 are the values that end up as
// "Unknown".
const char *menu_type_name(unsigned type) {
  switch (type) {
  case 2:
    return "Title";
  case 3:
    return "Root";
  case 4:
    return "Sub-Picture";
  case 5:
    return "Audio";
  case 6:
    return "Angle";
  case 7:
    return "PTT (Chapter)";
  default:
    return "Unknown";
  }
}

} // namespace

void user_ops(const uop_flags_t *uops) {
  const uint32_t mask = uop_mask(*uops);
  // The zero field takes part in both shortcuts. If it is nonzero while no flag is set, the code
  // falls through to the loop, which finds nothing, and only an empty line is printed.
  if (mask == 0 && uops->zero == 0) {
    std::printf("None\n");
    return;
  }
  // (1u << 25) - 1 is 0x1ffffff, the mask with all 25 flag bits set.
  if (mask == (1u << 25) - 1 && uops->zero == 0) {
    std::printf("All\n");
    return;
  }
  // Labels come out in ascending bit order, each followed by a comma and a space, the last one
  // included.
  for (int k = 0; k < 25; ++k)
    if (mask & (1u << k))
      std::printf("%s, ", kUopLabels[k]);
  std::printf("\n");
}

void pgc(const pgc_t *pgc) {
  if (pgc == nullptr) {
    std::printf("None\n");
    return;
  }
  std::printf("Number of Programs: %i\n", pgc->nr_of_programs);
  std::printf("Number of Cells: %i\n", pgc->nr_of_cells);
  std::printf("Playback time: ");
  quillon_print_time(&pgc->playback_time);
  std::printf("\n");

  std::printf("Prohibited user operations: ");
  user_ops(&pgc->prohibited_user_ops);

  // Only entries with the top bit set are listed. The index printed is the array position, so the
  // numbers can have gaps.
  for (int i = 0; i < 8; ++i)
    if (pgc->audio_control[i] & 0x8000)
      std::printf("Audio stream %i control: %04x\n", i, pgc->audio_control[i]);
  for (int i = 0; i < 32; ++i) {
    // The top bit again decides whether the entry is shown; below it, the low five bits of each
    // byte are one stream number. For example, 0x81020304 prints 4:3=1, Wide=2, Letterbox=3,
    // Pan-Scan=4.
    const uint32_t w = pgc->subp_control[i];
    if (w & 0x80000000u)
      std::printf("Subpicture stream %2i control: %08x: 4:3=%d, Wide=%d, Letterbox=%d, "
                  "Pan-Scan=%d\n",
                  i, w, static_cast<int>((w >> 24) & 0x1f), static_cast<int>((w >> 16) & 0x1f),
                  static_cast<int>((w >> 8) & 0x1f), static_cast<int>(w & 0x1f));
  }

  std::printf("Next PGC number: %i\n", pgc->next_pgc_nr);
  std::printf("Prev PGC number: %i\n", pgc->prev_pgc_nr);
  std::printf("GoUp PGC number: %i\n", pgc->goup_pgc_nr);
  // A chain without programs leaves out the still time, playback mode and palette, but its command
  // table and the other sub-tables are still reported below.
  if (pgc->nr_of_programs != 0) {
    std::printf("Still time: %i seconds (255=inf)\n", pgc->still_time);
    std::printf("PG Playback mode %02x\n", pgc->pg_playback_mode);
    for (int i = 0; i < 16; ++i)
      std::printf("Color %2i: %08x\n", i, pgc->palette[i]);
  }

  // The three lists share one table, so its absence is reported once. When the table exists, each
  // list prints its count even if its own array is null.
  const cmd_tbl_t *cmds = pgc->cmd_tbl;
  if (cmds == nullptr) {
    std::printf("No Command table present\n");
  } else {
    print_commands("Number of Pre commands: %i\n", cmds->nr_of_pre, cmds->pre_cmds);
    print_commands("Number of Post commands: %i\n", cmds->nr_of_post, cmds->post_cmds);
    print_commands("Number of Cell commands: %i\n", cmds->nr_of_cell, cmds->cell_cmds);
  }

  if (pgc->program_map == nullptr) {
    std::printf("No Program map present\n");
  } else {
    // The map is indexed from 0 while programs are numbered from 1, so entry 0 is the entry cell
    // of program 1.
    for (int p = 0; p < pgc->nr_of_programs; ++p)
      std::printf("Program %3i Entry Cell: %3i\n", p + 1, pgc->program_map[p]);
  }

  if (pgc->cell_playback == nullptr) {
    std::printf("No Cell Playback info present\n");
  } else {
    for (int c = 0; c < pgc->nr_of_cells; ++c)
      print_cell_playback(c + 1, pgc->cell_playback[c]);
  }

  if (pgc->cell_position == nullptr) {
    std::printf("No Cell Position info present\n");
  } else {
    for (int c = 0; c < pgc->nr_of_cells; ++c)
      std::printf("Cell: %3i has VOB ID: %3i, Cell ID: %3i\n", c + 1, pgc->cell_position[c].vob_id,
                  pgc->cell_position[c].cell_id);
  }
}

// The count is printed before the null check, so a table without entries still shows the number it
// claims. Each entry prints its category line and then its whole chain through pgc(), which prints
// "None" for a null chain.
void pgcit(const pgcit_t *pgcit, bool menu) {
  std::printf("\nNumber of Program Chains: %3i\n", pgcit->nr_of_pgci_srp);
  if (pgcit->pgci_srp == nullptr)
    return;
  for (int i = 0; i < pgcit->nr_of_pgci_srp; ++i) {
    const pgci_srp_t &srp = pgcit->pgci_srp[i];
    const unsigned e = srp.entry_id;
    std::printf("\nProgram (PGC): %3i\n", i + 1);
    // For a menu, bit 7 marks an entry chain and the low four bits give the menu type. An id of
    // 0x83 prints Entry PGC 1 and Menu Type=0x03:Root.
    if (menu)
      std::printf("PGC Category: Entry PGC %d, Menu Type=0x%02x:%s (Entry id 0x%02x), ",
                  static_cast<int>(e >> 7), e & 0xf, menu_type_name(e & 0xf), e);
    else
      std::printf("PGC Category: %s VTS_TTN:0x%02x (Entry id 0x%02x), ",
                  (e & 0x80) ? "At Start of" : "During", e & 0xf, e);
    // Completes the line that either category branch leaves open after its comma.
    std::printf("Parental ID mask 0x%04x\n", srp.ptl_id_mask);
    pgc(srp.pgc);
  }
}

void pgci_ut(const pgci_ut_t *ut) {
  std::printf("Number of Menu Language Units (PGCI_LU): %3i\n", ut->nr_of_lus);
  if (ut->lu == nullptr)
    return;
  for (int u = 0; u < ut->nr_of_lus; ++u) {
    const pgci_lu_t &lu = ut->lu[u];
    std::printf("\nMenu Language Unit %d\n", u + 1);
    std::printf("\nMenu Language Code: ");
    code_text(lu.lang_code);
    std::printf("\n");
    // Bits 7 down to 3 each name one menu, and the low three bits share a single text. A value of
    // 0xc0 prints "Root Sub-Picture ", while 0x81 prints "Root Unknown extra menus ".
    const unsigned x = lu.exists;
    std::printf("Menu Existence: %02x: ", x);
    if (x == 0) {
      std::printf("No menus ");
    } else {
      if (x & 0x80)
        std::printf("Root ");
      if (x & 0x40)
        std::printf("Sub-Picture ");
      if (x & 0x20)
        std::printf("Audio ");
      if (x & 0x10)
        std::printf("Angle ");
      if (x & 0x08)
        std::printf("PTT ");
      if (x & 0x07)
        std::printf("Unknown extra menus ");
    }
    std::printf("\n");
    // pgcit() reads through its pointer without checking it, so a unit that has no chain table
    // must be skipped here. Passing true selects the menu wording for the category.
    if (lu.pgcit != nullptr)
      pgcit(lu.pgcit, true);
  }
}

} // namespace zuru::print
