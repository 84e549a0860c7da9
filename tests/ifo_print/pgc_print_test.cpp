// SPDX-License-Identifier: MIT
// The program chain, PGCIT and PGCI_UT dumps, compared whole.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ifo_print/print_internal.hpp"
#include "support/capture_stdout.hpp"

namespace {

using zuru_test::capture_stdout;

// Every byte is zeroed before one field is set, so counts, control words and table pointers start
// as zero or null and a test fills in just what it wants printed. The chain is returned by value
// and owns nothing: tables hung on it later belong to the test and must outlive the print call.
pgc_t empty_pgc() {
  pgc_t p;
  std::memset(&p, 0, sizeof p);
  p.ref_count = 1;
  return p;
}

// The complete dump of a zeroed chain, which ChainTables also splices in after each entry that has
// one. No audio or subpicture line appears because no control word has its top bit set, and an
// all-zero time gives "no fps" instead of a rate.
const char *kEmptyPgc = "Number of Programs: 0\n"
                        "Number of Cells: 0\n"
                        "Playback time: 00:00:00.00 @ no fps\n"
                        "Prohibited user operations: None\n"
                        "Next PGC number: 0\n"
                        "Prev PGC number: 0\n"
                        "GoUp PGC number: 0\n"
                        "No Command table present\n"
                        "No Program map present\n"
                        "No Cell Playback info present\n"
                        "No Cell Position info present\n";

// A null chain prints the single word "None", the same text that ChainTables expects for an entry
// whose chain pointer is null.
TEST(PgcPrint, NoneAndEmpty) {
  EXPECT_EQ(capture_stdout([] { zuru::print::pgc(nullptr); }), "None\n");
  // A chain without programs shows no still time, mode or colours, even
  // when they are set.
  pgc_t p = empty_pgc();
  p.still_time = 5;
  p.pg_playback_mode = 1;
  p.palette[3] = 0x108080;
  EXPECT_EQ(capture_stdout([&] { zuru::print::pgc(&p); }), kEmptyPgc);
}

// Each case is a set of 25 flags plus a reserved value, and the text is either a one-word summary
// or a list in bit order. Every listed name is followed by a comma and a space, so the last one
// leaves them before the newline.
TEST(PgcPrint, UserOperations) {
  struct Case {
    uint32_t flags; // bit k: the flag of bit k
    // Goes into the field named zero. Any nonzero value here rules out both summaries: all flags
    // with reserved 1 are spelled out instead of "All", and no flags with reserved 0x40 give a
    // bare newline instead of "None".
    unsigned reserved;
    const char *text;
  };
  // The value (1u << 25) - 1 is 0x1ffffff, which sets bits 0 to 24, one for each flag assigned
  // below.
  const Case cases[] = {
      {0, 0, "None\n"},
      {(1u << 25) - 1, 0, "All\n"},
      {(1u << 25) - 1, 1,
       "Title or Time Play, Chapter Search or Play, Title Play, Stop, Go Up, "
       "Time or Chapter Search, Prev or Top PG Search, Next PG Search, "
       "Forward Scan, Backward Scan, Title Menu Call, Root Menu Call, "
       "SubPic Menu Call, Audio Menu Call, Angle Menu Call, Chapter Menu Call, "
       "Resume, Button Select or Activate, Still Off, Pause On, "
       "Audio Stream Change, SubPic Stream Change, Angle Change, "
       "Karaoke Audio Pres Mode Change, Video Pres Mode Change, \n"},
      {(1u << 0) | (1u << 3), 0, "Title or Time Play, Stop, \n"},
      {1u << 24, 0, "Video Pres Mode Change, \n"},
      {0, 0x40, "\n"},
  };
  for (const auto &c : cases) {
    uop_flags_t u;
    std::memset(&u, 0, sizeof u);
    u.zero = c.reserved;
    // Picks out flag k as 0 or 1. With flags 0x9, bit(0) and bit(3) are 1 and the others 0, which
    // gives "Title or Time Play, Stop, ".
    auto bit = [&](int k) { return (c.flags >> k) & 1u; };
    // The flags are assigned by member name, not by copying an integer over the struct, because
    // the layout of bit-fields is up to the compiler. The bit numbers follow the order in which
    // the names are printed.
    u.title_or_time_play = bit(0), u.chapter_search_or_play = bit(1), u.title_play = bit(2);
    u.stop = bit(3), u.go_up = bit(4), u.time_or_chapter_search = bit(5);
    u.prev_or_top_pg_search = bit(6), u.next_pg_search = bit(7), u.forward_scan = bit(8);
    u.backward_scan = bit(9), u.title_menu_call = bit(10), u.root_menu_call = bit(11);
    u.subpic_menu_call = bit(12), u.audio_menu_call = bit(13), u.angle_menu_call = bit(14);
    u.chapter_menu_call = bit(15), u.resume = bit(16), u.button_select_or_activate = bit(17);
    u.still_off = bit(18), u.pause_on = bit(19), u.audio_stream_change = bit(20);
    u.subpic_stream_change = bit(21), u.angle_change = bit(22);
    u.karaoke_audio_pres_mode_change = bit(23), u.video_pres_mode_change = bit(24);
    // The flags are added to a failure in decimal. Two pairs of cases share the same flags, so the
    // expected text is needed to tell those apart.
    EXPECT_EQ(capture_stdout([&] { zuru::print::user_ops(&u); }), c.text) << c.flags;
  }
}

// One chain with every section filled. Values are chosen to differ from their neighbours, so a
// swapped field or a wrong index changes the text.
TEST(PgcPrint, FullChain) {
  pgc_t p = empty_pgc();
  p.nr_of_programs = 2;
  p.nr_of_cells = 3;
  // The bytes are hour, minute, second and frame. In 0x40 the top two bits are 01, which is 25
  // fps, and the low six bits are frame 00.
  p.playback_time = {0x00, 0x00, 0x05, 0x40};
  p.prohibited_user_ops.title_or_time_play = 1;
  p.prohibited_user_ops.stop = 1;
  // The top bit marks a stream as in use, and the word is printed in hex whole, with that bit
  // still in it. Streams without it are skipped but the numbering is kept, so stream 7 follows
  // stream 0 in the dump.
  p.audio_control[0] = 0x8000;
  p.audio_control[1] = 0x0012; // not in use: not shown
  p.audio_control[7] = 0xc123;
  // Below the in-use bit each byte holds one stream number: 0x85 without its top bit is 5 for 4:3,
  // 0x14 is 20 for Wide, 0x0a is 10 for Letterbox and 0x1f is 31 for Pan-Scan.
  p.subp_control[0] = 0x85140a1f;
  p.subp_control[1] = 0x05140a1f; // not in use
  // Only the in-use bit is set, so the line must appear even though all four stream numbers are 0.
  p.subp_control[31] = 0x80000000;
  p.next_pgc_nr = 2;
  // The largest 16-bit value, which has to print as 65535 and not as a negative number.
  p.prev_pgc_nr = 65535;
  p.goup_pgc_nr = 1;
  // Printed in hex without a prefix, hence "41" in the expected text. It and the still time and
  // colours appear here because the chain has programs.
  p.pg_playback_mode = 0x41;
  p.still_time = 255;
  // Each colour gets its own low byte, so a line with the wrong index shows: entry 10 is 0x108080
  // + 10 = 0x10808a.
  for (int i = 0; i < 16; ++i)
    p.palette[i] = 0x108080u + static_cast<uint32_t>(i);

  // The vectors own the commands while the table below only points at them, so they have to stay
  // alive and unresized until the dump is taken.
  std::vector<cmd_t> pre(1), cell(2);
  pre[0] = {{0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}};
  cell[0] = {{0x71, 0x00, 0x00, 0x0f, 0x00, 0x02, 0x00, 0x00}};
  cell[1] = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
  // One pre command, no post commands and two cell commands. The null post pointer goes with a
  // count of 0, for which the heading is printed without rows. Row numbers restart at 001 in each
  // list.
  cmd_tbl_t cmds{1, 0, 2, 31, pre.data(), nullptr, cell.data()};
  p.cmd_tbl = &cmds;
  // One byte per program, so the length must match nr_of_programs. The values are cell numbers
  // counted from 1: program 1 enters at cell 1, program 2 at cell 3.
  std::vector<uint8_t> map = {1, 3};
  p.program_map = map.data();
  // One record per cell, matching nr_of_cells. What is not set below stays zero, so cell 3 prints
  // all its sectors as 00000000.
  std::vector<cell_playback_t> cells(3);
  std::memset(cells.data(), 0, cells.size() * sizeof(cell_playback_t));
  cells[0].playback_time = {0x00, 0x00, 0x03, 0x40};
  cells[0].first_sector = 0;
  cells[0].first_ilvu_end_sector = 0;
  // The dump shows the end sector before the last VOBU start sector. The two values differ, so
  // exchanging them would be noticed.
  cells[0].last_vobu_start_sector = 0x1a0;
  cells[0].last_sector = 0x1b3;
  // Inside an angle block, with every flag and number set.
  cells[1].block_mode = 2, cells[1].block_type = 1;
  // Each of these flags adds its own phrase to the cell's line; cells 1 and 3 leave them clear and
  // show none.
  cells[1].seamless_play = 1, cells[1].interleaved = 1, cells[1].stc_discontinuity = 1;
  cells[1].seamless_angle = 1, cells[1].still_vobus = 1, cells[1].restricted = 1;
  // The three numbers use different formats: the type is in hex as 0x1f, the still time and the
  // command number are in decimal. At zero they are left out, as cell 1 shows.
  cells[1].cell_type = 0x1f, cells[1].still_time = 10, cells[1].cell_cmd_nr = 2;
  // The top two bits of 0xc0 are 11, which is 29.97 fps, so this cell's rate differs from that of
  // the chain.
  cells[1].playback_time = {0x00, 0x00, 0x01, 0xc0};
  cells[1].first_sector = 0x1b4, cells[1].first_ilvu_end_sector = 0x1c0;
  cells[1].last_vobu_start_sector = 0x200, cells[1].last_sector = 0x210;
  // A mode of 0 normally prints nothing, as for cell 1, but a nonzero type brings out both texts,
  // here with the one for a type that has no name.
  cells[2].block_mode = 0, cells[2].block_type = 3;
  cells[2].playback_time = {0x00, 0x00, 0x01, 0x40};
  p.cell_playback = cells.data();
  // VOB ID first, cell ID last; the middle value is not printed. An ID of 300 does not fit in
  // eight bits and so would expose a narrowed value.
  std::vector<cell_position_t> positions = {{1, 0, 1}, {1, 0, 2}, {300, 0, 255}};
  p.cell_position = positions.data();

  std::string expected = "Number of Programs: 2\n"
                         "Number of Cells: 3\n"
                         "Playback time: 00:00:05.00 @ 25.00 fps\n"
                         "Prohibited user operations: Title or Time Play, Stop, \n"
                         "Audio stream 0 control: 8000\n"
                         "Audio stream 7 control: c123\n"
                         "Subpicture stream  0 control: 85140a1f: 4:3=5, Wide=20, Letterbox=10, "
                         "Pan-Scan=31\n"
                         "Subpicture stream 31 control: 80000000: 4:3=0, Wide=0, Letterbox=0, "
                         "Pan-Scan=0\n"
                         "Next PGC number: 2\n"
                         "Prev PGC number: 65535\n"
                         "GoUp PGC number: 1\n"
                         "Still time: 255 seconds (255=inf)\n"
                         "PG Playback mode 41\n"
                         "Color  0: 00108080\n"
                         "Color  1: 00108081\n"
                         "Color  2: 00108082\n"
                         "Color  3: 00108083\n"
                         "Color  4: 00108084\n"
                         "Color  5: 00108085\n"
                         "Color  6: 00108086\n"
                         "Color  7: 00108087\n"
                         "Color  8: 00108088\n"
                         "Color  9: 00108089\n"
                         "Color 10: 0010808a\n"
                         "Color 11: 0010808b\n"
                         "Color 12: 0010808c\n"
                         "Color 13: 0010808d\n"
                         "Color 14: 0010808e\n"
                         "Color 15: 0010808f\n"
                         "Number of Pre commands: 1\n"
                         "(001) 30 02 00 00 00 01 00 00 | \n"
                         "Number of Post commands: 0\n"
                         "Number of Cell commands: 2\n"
                         "(001) 71 00 00 0f 00 02 00 00 | \n"
                         "(002) ff ff ff ff ff ff ff ff | \n"
                         "Program   1 Entry Cell:   1\n"
                         "Program   2 Entry Cell:   3\n"
                         "Cell:   1 00:00:03.00 @ 25.00 fps\t"
                         "\n\tStart sector: 00000000\tFirst ILVU end  sector: 00000000\n"
                         "\tEnd   sector: 000001b3\tLast VOBU start sector: 000001a0\n"
                         "Cell:   2 00:00:01.00 @ 29.97 fps\t"
                         " cell in the block angle block "
                         "presented seamlessly cell is interleaved STC_discontinuty "
                         "only seamless angle only still VOBUs restricted cell cell type 0x1f "
                         "still time 10 cell command 2"
                         "\n\tStart sector: 000001b4\tFirst ILVU end  sector: 000001c0\n"
                         "\tEnd   sector: 00000210\tLast VOBU start sector: 00000200\n"
                         "Cell:   3 00:00:01.00 @ 25.00 fps\t"
                         "not a cell in the block (send bug report) "
                         "\n\tStart sector: 00000000\tFirst ILVU end  sector: 00000000\n"
                         "\tEnd   sector: 00000000\tLast VOBU start sector: 00000000\n"
                         "Cell:   1 has VOB ID:   1, Cell ID:   1\n"
                         "Cell:   2 has VOB ID:   1, Cell ID:   2\n"
                         "Cell:   3 has VOB ID: 300, Cell ID: 255\n";
  EXPECT_EQ(capture_stdout([&] { zuru::print::pgc(&p); }), expected);
}

// Pairs block modes with block types in a chain of one cell, looking only at the phrase between
// the playback time and the sector lines.
TEST(PgcPrint, CellBlockTexts) {
  struct Case {
    unsigned mode, type;
    const char *text;
  };
  // With both values 0 the phrase is empty, while {0, 1} names the mode as well because the type
  // is not 0. The spaces at the ends of the phrases are part of the comparison.
  const Case cases[] = {
      {0, 0, ""},
      {1, 0, "the first cell in the block not part of the block "},
      {2, 1, " cell in the block angle block "},
      {3, 2, "last cell in the block (send bug report) "},
      {0, 1, "not a cell in the block angle block "},
  };
  for (const auto &c : cases) {
    pgc_t p = empty_pgc();
    // The program count stays 0, so this also shows that cells are printed for a chain without
    // programs.
    p.nr_of_cells = 1;
    cell_playback_t cell;
    std::memset(&cell, 0, sizeof cell);
    cell.block_mode = c.mode;
    cell.block_type = c.type;
    p.cell_playback = &cell;
    const std::string text = capture_stdout([&] { zuru::print::pgc(&p); });
    // The tab before and the line break after the phrase are included so that it must fill the gap
    // exactly. For {0, 0} the tab has to be followed directly by the line break; without these
    // ends the empty phrase would match anything.
    const std::string want =
        std::string("Cell:   1 00:00:00.00 @ no fps\t") + c.text + "\n\tStart sector: ";
    EXPECT_NE(text.find(want), std::string::npos) << text;
  }
}

// Prints one table twice, as menu chains and as title chains: the entry id byte is worded
// differently in each, while the rest of the text is the same.
TEST(PgcPrint, ChainTables) {
  pgc_t shared = empty_pgc();
  // Two entries below point at this one chain. It is printed in full under both, not once per
  // chain.
  shared.ref_count = 2;
  pgci_srp_t srps[3];
  std::memset(srps, 0, sizeof srps);
  // In 0x83 the top bit marks an entry chain and the low four bits are menu type 3, Root. Read as
  // a title chain, the same byte means "At Start of" title 0x03. Without the top bit, as in 0x07,
  // the words become "Entry PGC 0" and "During".
  srps[0].entry_id = 0x83, srps[0].ptl_id_mask = 0xffff, srps[0].pgc = &shared;
  srps[1].entry_id = 0x81, srps[1].pgc = nullptr; // a chain that could not be read
  srps[2].entry_id = 0x07, srps[2].ptl_id_mask = 0x0001, srps[2].pgc = &shared;
  pgcit_t table{3, 0, 0x7ff, srps, 2};

  // The first piece is made a std::string because two C string pointers cannot be joined with +,
  // and kEmptyPgc is such a pointer.
  const std::string menu = std::string("\nNumber of Program Chains:   3\n") +
                           "\nProgram (PGC):   1\n"
                           "PGC Category: Entry PGC 1, Menu Type=0x03:Root (Entry id 0x83), "
                           "Parental ID mask 0xffff\n" +
                           kEmptyPgc +
                           "\nProgram (PGC):   2\n"
                           "PGC Category: Entry PGC 1, Menu Type=0x01:Unknown (Entry id 0x81), "
                           "Parental ID mask 0x0000\n"
                           "None\n"
                           "\nProgram (PGC):   3\n"
                           "PGC Category: Entry PGC 0, Menu Type=0x07:PTT (Chapter) (Entry id "
                           "0x07), Parental ID mask 0x0001\n" +
                           kEmptyPgc;
  EXPECT_EQ(capture_stdout([&] { zuru::print::pgcit(&table, true); }), menu);

  const std::string title = std::string("\nNumber of Program Chains:   3\n") +
                            "\nProgram (PGC):   1\n"
                            "PGC Category: At Start of VTS_TTN:0x03 (Entry id 0x83), "
                            "Parental ID mask 0xffff\n" +
                            kEmptyPgc +
                            "\nProgram (PGC):   2\n"
                            "PGC Category: At Start of VTS_TTN:0x01 (Entry id 0x81), "
                            "Parental ID mask 0x0000\n"
                            "None\n"
                            "\nProgram (PGC):   3\n"
                            "PGC Category: During VTS_TTN:0x07 (Entry id 0x07), "
                            "Parental ID mask 0x0001\n" +
                            kEmptyPgc;
  EXPECT_EQ(capture_stdout([&] { zuru::print::pgcit(&table, false); }), title);

  // Every menu type name.
  const char *names[16] = {"Unknown",     "Unknown", "Title",   "Root",
                           "Sub-Picture", "Audio",   "Angle",   "PTT (Chapter)",
                           "Unknown",     "Unknown", "Unknown", "Unknown",
                           "Unknown",     "Unknown", "Unknown", "Unknown"};
  for (unsigned type = 0; type < 16; ++type) {
    pgci_srp_t one;
    std::memset(&one, 0, sizeof one);
    one.entry_id = static_cast<uint8_t>(0x70 | type); // bits 6-4 are not part of the type
    // The entry has a null chain, so the category line is followed only by "None" and the search
    // below has little text to go through.
    pgcit_t t{1, 0, 0, &one, 1};
    const std::string text = capture_stdout([&] { zuru::print::pgcit(&t, true); });
    // The longest result, for "PTT (Chapter)", is under 64 characters, so nothing is cut off; a
    // truncated text could match by its beginning alone.
    char want[96];
    std::snprintf(want, sizeof want, "Entry PGC 0, Menu Type=0x%02x:%s (Entry id 0x%02x), ", type,
                  names[type], 0x70 | type);
    EXPECT_NE(text.find(want), std::string::npos) << text;
  }

  // No pointers at all.
  pgcit_t none{0, 0, 7, nullptr, 1};
  EXPECT_EQ(capture_stdout([&] { zuru::print::pgcit(&none, false); }),
            "\nNumber of Program Chains:   0\n");
}

// Three language units share one chain table, so whatever differs between their sections comes
// from the unit itself.
TEST(PgcPrint, MenuUnitTable) {
  pgci_srp_t srp;
  std::memset(&srp, 0, sizeof srp);
  srp.entry_id = 0x82;
  pgcit_t shared{1, 0, 0xff, &srp, 2};
  pgci_lu_t units[3];
  std::memset(units, 0, sizeof units);
  // The language code is two ASCII letters, 0x65 'e' and 0x6e 'n'. In 0xf9 the bits 0x80 down to
  // 0x08 give Root, Sub-Picture, Audio, Angle and PTT, and the remaining 0x01 gives "Unknown extra
  // menus".
  units[0] = {0x656e, 0, 0xf9, 16, &shared}; // every menu bit and a reserved one
  // A unit that declares no menus still has its chains printed after "No menus".
  units[1] = {0x6672, 0, 0x00, 16, &shared};
  // The bit 0x80 is Root; the two low bits of 0x83 together add "Unknown extra menus" once, not
  // once per bit.
  units[2] = {0x6465, 0, 0x83, 16, &shared};
  pgci_ut_t ut{3, 0, 0x1000, units};

  const std::string chains = std::string("\nNumber of Program Chains:   1\n") +
                             "\nProgram (PGC):   1\n"
                             "PGC Category: Entry PGC 1, Menu Type=0x02:Title (Entry id 0x82), "
                             "Parental ID mask 0x0000\n"
                             "None\n";
  const std::string expected =
      "Number of Menu Language Units (PGCI_LU):   3\n"
      "\nMenu Language Unit 1\n"
      "\nMenu Language Code: en\n"
      "Menu Existence: f9: Root Sub-Picture Audio Angle PTT Unknown extra menus \n" +
      chains +
      "\nMenu Language Unit 2\n"
      "\nMenu Language Code: fr\n"
      "Menu Existence: 00: No menus \n" +
      chains +
      "\nMenu Language Unit 3\n"
      "\nMenu Language Code: de\n"
      "Menu Existence: 83: Root Unknown extra menus \n" +
      chains;
  EXPECT_EQ(capture_stdout([&] { zuru::print::pgci_ut(&ut); }), expected);
}

} // namespace
