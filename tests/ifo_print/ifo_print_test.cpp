// SPDX-License-Identifier: MIT
// The sections of the IFO dump on handles built in the test: the manager
// block, the title set block and the DVD-Audio sections, compared whole,
// then the cases that matter one by one, and handles holding the largest
// counts the tables allow.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ifo_print/print_internal.hpp"
#include "support/capture_stdout.hpp"
#include "zurudovoru/dump.h"

namespace {

using zuru_test::capture_stdout;

// Captures what the dump prints and checks it against strings written out in full, one section cut
// from the text, or a count of its lines. Two fixtures own zeroed tables and store their addresses
// in a handle; a test then swaps a pointer, a count or a last byte before it dumps. The handle
// holds plain pointers into the fixture or into locals of the test, so whatever a test puts in has
// to outlive the dump. No disc or reader is involved, which lets counts and sizes disagree with
// each other where a case needs it.
std::string dump(const ifo_info_t &ifo) {
  return capture_stdout([&] { zuru::print::ifo_handle(&ifo); });
}

// The text from `from` (included) up to `to` (excluded, or the end).
std::string section(const std::string &text, const std::string &from, const std::string &to = "") {
  // Both markers match at their first occurrence. Callers begin a heading with a newline where the
  // same words stand inside an earlier line: "First Play PGC" also occurs in "Start byte of First
  // Play PGC", while "\nFirst Play PGC" finds the heading itself.
  const size_t a = text.find(from);
  // A missing start marker is returned as text naming it, so a failed comparison shows which
  // heading was absent.
  if (a == std::string::npos)
    return "<no " + from + ">";
  // The search for the end starts behind the start marker, so an end text that also occurs inside
  // `from` cannot give an empty cut. An end marker that is not found lets the section run to the
  // end of the text.
  const size_t b = to.empty() ? std::string::npos : text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Clears the whole object, padding included, so a field that a test leaves alone reads as zero and
// a pointer as null. This suits only plain C structures; a type with a constructor or owned
// storage would be corrupted by the memset.
template <typename T> T zeroed() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

// Gives the record that prints as "ac3 en drc 48kHz 2Ch Not specified" for 0x656e. The zero format
// is ac3, quantization 3 is drc, and channels holds the count less one, so 1 prints as 2Ch. The
// language is two ASCII bytes, high byte first: 0x65 is 'e', 0x6e is 'n'.
audio_attr_t ac3(unsigned lang) {
  audio_attr_t a = zeroed<audio_attr_t>();
  a.lang_type = 1, a.quantization = 3, a.channels = 1, a.lang_code = lang;
  return a;
}

// The type prints as "type 01" and the language as its two letters, 0x6465 giving "de". The fields
// left at zero give the "0 0 Not specified" at the end of the line.
subp_attr_t subp(unsigned lang) {
  subp_attr_t s = zeroed<subp_attr_t>();
  s.type = 1, s.lang_code = lang;
  return s;
}

// The two fields set here are enough for "mpeg2, pal, 4:3, ... 720x576"; the rest of that text
// comes from zero fields. A record that is zero throughout prints "-- Unspecified --" instead,
// which the expected texts show for the title set menus.
video_attr_t pal() {
  video_attr_t v = zeroed<video_attr_t>();
  v.mpeg_version = 1, v.video_format = 1;
  return v;
}

// ---- Manager -------------------------------------------------------------

struct Manager {
  // The constructor stores addresses of members in ifo and in other members. A copied Manager
  // would therefore have a handle that still points into the object it was copied from, so tests
  // build one in place and change it there.
  vmgi_mat_t mat = zeroed<vmgi_mat_t>();
  pgc_t fp = zeroed<pgc_t>();
  std::vector<title_info_t> titles = std::vector<title_info_t>(2, zeroed<title_info_t>());
  tt_srpt_t tt_srpt = zeroed<tt_srpt_t>();
  // One element for the manager and one for the single title set, so the size has to be nr_of_vtss
  // + 1. Each element holds the words of eight levels.
  std::vector<pf_level_t> levels = std::vector<pf_level_t>(2);
  ptl_mait_country_t country = zeroed<ptl_mait_country_t>();
  ptl_mait_t ptl_mait = zeroed<ptl_mait_t>();
  std::vector<vts_attributes_t> attrs =
      std::vector<vts_attributes_t>(1, zeroed<vts_attributes_t>());
  vts_atrt_t vts_atrt = zeroed<vts_atrt_t>();
  std::vector<cell_adr_t> cells = std::vector<cell_adr_t>(2, zeroed<cell_adr_t>());
  c_adt_t c_adt = zeroed<c_adt_t>();
  std::vector<uint32_t> vobus = {0, 0x1b};
  vobu_admap_t vobu = zeroed<vobu_admap_t>();
  ifo_info_t ifo = zeroed<ifo_info_t>();

  Manager() {
    // Copies exactly 12 characters; the identifier has no terminator, so the dump has to print it
    // by length.
    std::memcpy(mat.vmg_identifier, "DVDVIDEO-VMG", 12);
    mat.vmg_last_sector = 0x21;
    mat.vmgi_last_sector = 5;
    mat.specification_version = 0x11;
    mat.vmg_category = 0x00fe0000; // playable in region 1 only
    mat.vmg_nr_of_volumes = 1;
    mat.vmg_this_volume_nr = 1;
    mat.disc_side = 1;
    mat.vmg_nr_of_title_sets = 1;
    // 32 characters without a terminator, followed by a non-zero field.
    std::memcpy(mat.provider_identifier, "PROVIDER-0123456789-ABCDEFGHIJKL", 32);
    mat.vmg_pos_code = 0x0102030405060708ull;
    mat.vmgi_last_byte = 0x4fb;
    mat.first_play_pgc = 0x400;
    // These sector numbers are only printed. Whether a table is dumped depends on the pointer in
    // the handle: vmgm_pgci_ut is 2 here, yet ifo.pgci_ut stays null and the expected text says
    // that no PGCI Unit table is present.
    mat.vmgm_vobs = 6, mat.tt_srpt = 1, mat.vmgm_pgci_ut = 2, mat.ptl_mait = 7;
    mat.vts_atrt = 3, mat.txtdt_mgi = 0, mat.vmgm_c_adt = 4, mat.vmgm_vobu_admap = 5;
    mat.vmgm_video_attr = pal();
    // The line with the count shows 3 as stored, followed by a single stream line.
    mat.nr_of_vmgm_audio_streams = 3; // more than the one record held
    mat.vmgm_audio_attr = ac3(0x656e);
    mat.nr_of_vmgm_subp_streams = 1;
    mat.vmgm_subp_attr = subp(0x6465);
    ifo.vmgi_mat = &mat;

    fp.ref_count = 1;
    // A non-zero link makes the chain differ from a zeroed one in one printed line, which is why
    // empty_chain() takes the number as its argument.
    fp.next_pgc_nr = 1;
    ifo.first_play_pgc = &fp;

    // Byte 0x40 on disc: random or shuffle. Byte 0x3d: the four
    // jump/link/call flags and title-or-time play.
    titles[0].pb_ty.random_or_shuffle = 1;
    titles[0].nr_of_angles = 1, titles[0].nr_of_ptts = 3, titles[0].parental_id = 0;
    titles[0].title_set_nr = 1, titles[0].vts_ttn = 1, titles[0].title_set_sector = 0x22;
    // The five flags set below add up to 0x04 + 0x08 + 0x10 + 0x20 + 0x80, printed as (bc). The
    // first title has the shuffle flag alone, printed as (02).
    auto &pb = titles[1].pb_ty;
    pb.jlc_in_cell_cmd = 1, pb.jlc_in_prepost_cmd = 1, pb.jlc_in_button_cmd = 1;
    pb.jlc_in_tt_dom_cmd = 1, pb.title_or_time_play = 1;
    // Wide values check that the fields are neither cut nor printed as signed: 999 parts, title
    // set 99, and a sector that has to appear as ffffffff.
    titles[1].nr_of_angles = 9, titles[1].nr_of_ptts = 999, titles[1].parental_id = 0xabcd;
    titles[1].title_set_nr = 99, titles[1].vts_ttn = 2, titles[1].title_set_sector = 0xffffffff;
    tt_srpt.nr_of_srpts = 2;
    // An 8 byte header and two entries of 12 bytes make 32 bytes, so the last one is byte 31.
    tt_srpt.last_byte = 31;
    tt_srpt.title = titles.data();
    ifo.tt_srpt = &tt_srpt;

    // Disc word w of the level table (row r, column v: w = 2r + v) is
    // 0x0100 * w + 0xa0 + w; the reader keeps it as entry 7 - r.
    for (int r = 0; r < 8; ++r)
      for (int v = 0; v < 2; ++v) {
        // For r = 1 and v = 0, w is 2 and the word is 0x2a2, stored in levels[0][6]; the dump
        // prints it as "02 a2" at the start of the second row. A dump that walked the levels
        // upwards from entry 0 would print the rows in reverse, and one that swapped row and
        // column would break the 00 to 0f sequence.
        const int w = 2 * r + v;
        levels[v][7 - r] = static_cast<uint16_t>(0x100 * w + 0xa0 + w);
      }
    // Two ASCII letters, 0x55 'U' and 0x53 'S', printed as "US".
    country.country_code = 0x5553;
    country.pf_ptl_mai_start_byte = 16;
    country.pf_ptl_mai = levels.data();
    ptl_mait.nr_of_countries = 1;
    ptl_mait.nr_of_vtss = 1;
    // The level table starts at byte 16 and holds 8 rows of 2 words, 32 bytes, so the last byte is
    // 47.
    ptl_mait.last_byte = 47;
    ptl_mait.countries = &country;
    ifo.ptl_mait = &ptl_mait;

    vts_attributes_t &a = attrs[0];
    a.last_byte = 0x35d;
    a.vts_category = 0x00010000;
    // The menu part leaves its video record zero and has one stream of each kind. Its streams are
    // numbered from 1 in the dump, those of the title part below from 0.
    a.nr_of_vtsm_audio_streams = 1;
    a.vtsm_audio_attr = ac3(0x6672);
    a.nr_of_vtsm_subp_streams = 1;
    a.vtsm_subp_attr = subp(0x6672);
    a.vtstt_video_attr = pal();
    a.nr_of_vtstt_audio_streams = 2;
    // Two languages, en and ja, so that a dump repeating the first record would not match.
    a.vtstt_audio_attr[0] = ac3(0x656e);
    a.vtstt_audio_attr[1] = ac3(0x6a61);
    a.nr_of_vtstt_subp_streams = 1;
    a.vtstt_subp_attr[0] = subp(0x656e);
    vts_atrt.nr_of_vtss = 1;
    // The attribute block takes 0x35e bytes and follows an 8 byte header and one 4 byte offset, so
    // the table ends at 0x35d + 12 = 0x369.
    vts_atrt.last_byte = 0x369;
    vts_atrt.vts = attrs.data();
    ifo.vts_atrt = &vts_atrt;

    // A last byte of 31 holds two cell entries, whatever nr_of_vobs says.
    cells[0] = {1, 1, 0, 0, 0x1a};
    cells[1] = {2, 1, 0, 0x1b, 0x2f};
    c_adt.nr_of_vobs = 9;
    c_adt.last_byte = 31;
    c_adt.cell_adr_table = cells.data();
    ifo.menu_c_adt = &c_adt;

    // A 4 byte header and two sectors of 4 bytes take 12 bytes, which puts the last at 11.
    vobu.last_byte = 11;
    vobu.vobu_first_sectors = vobus.data();
    ifo.menu_vobu_admap = &vobu;
    // The format selects which family of sections is printed. With an unknown format the dump is
    // empty, even if table pointers are set.
    ifo.ifo_format = IFO_FORMAT_VIDEO;
  }
};

// What a zeroed program chain prints, used as a printf format with one %d for the next chain
// number. A literal percent sign added to this text would have to be doubled.
const char *kEmptyChain = "Number of Programs: 0\n"
                          "Number of Cells: 0\n"
                          "Playback time: 00:00:00.00 @ no fps\n"
                          "Prohibited user operations: None\n"
                          "Next PGC number: %d\n"
                          "Prev PGC number: 0\n"
                          "GoUp PGC number: 0\n"
                          "No Command table present\n"
                          "No Program map present\n"
                          "No Cell Playback info present\n"
                          "No Cell Position info present\n";

std::string empty_chain(int next) {
  // The filled template takes under 300 characters. If it outgrew the buffer, snprintf would cut
  // it short and the whole-block comparisons would fail.
  char buf[512];
  std::snprintf(buf, sizeof buf, kEmptyChain, next);
  return buf;
}

// Compares the complete manager dump, so an added, lost or reordered line fails as well as a wrong
// value. The menu unit table and the text data are left null and contribute their absence lines.
TEST(IfoPrint, ManagerBlock) {
  Manager m;
  const std::string expected =
      "VMG top level\n"
      "-------------\n"
      "VMG Identifier: DVDVIDEO-VMG\n"
      "Last Sector of VMG: 00000021\n"
      "Last Sector of VMGI: 00000005\n"
      "Specification version number: 1.1\n"
      "VMG Category: 00fe0000 (Region Code=01)\n"
      "VMG Number of Volumes: 1\n"
      "VMG This Volume: 1\n"
      "Disc side 1\n"
      "VMG Number of Title Sets 1\n"
      "Provider ID: PROVIDER-0123456789-ABCDEFGHIJKL\n"
      "VMG POS Code: 0102030405060708\n"
      "End byte of VMGI_MAT: 000004fb\n"
      "Start byte of First Play PGC (FP PGC): 00000400\n"
      "Start sector of VMGM_VOBS: 00000006\n"
      "Start sector of TT_SRPT: 00000001\n"
      "Start sector of VMGM_PGCI_UT: 00000002\n"
      "Start sector of PTL_MAIT: 00000007\n"
      "Start sector of VTS_ATRT: 00000003\n"
      "Start sector of TXTDT_MG: 00000000\n"
      "Start sector of VMGM_C_ADT: 00000004\n"
      "Start sector of VMGM_VOBU_ADMAP: 00000005\n"
      "Video attributes of VMGM_VOBS: mpeg2, pal, 4:3, pan&scan+letterboxed, 720x576, video, "
      "Unknown1: 0\n"
      "VMGM Number of Audio attributes: 3\n"
      "\tstream 1 status: ac3 en drc 48kHz 2Ch Not specified Unknown1: 0 Unknown3: 0 \n"
      "VMGM Number of Sub-picture attributes: 1\n"
      "\tstream  1 status: type 01 de 0 0 Not specified \n"
      "\nFirst Play PGC\n"
      "--------------\n" +
      empty_chain(1) +
      "\nTitle Track search pointer table\n"
      "------------------------------------------------\n"
      "Number of TitleTrack search pointers: 2\n"
      "Title Track index 1\n"
      "\tTitle set number (VTS): 1\tVTS_TTN: 1\n"
      "\tNumber of PTTs: 3\n"
      "\tNumber of angles: 1\n"
      "\tTitle playback type: (02)\n"
      "\t\tRandom or Shuffle\n"
      "\t\tTitle or time play:0\n"
      "\t\tChapter search or play:0\n"
      "\tParental ID field: 0000\n"
      "\tTitle set starting sector 00000022\n"
      "Title Track index 2\n"
      "\tTitle set number (VTS): 99\tVTS_TTN: 2\n"
      "\tNumber of PTTs: 999\n"
      "\tNumber of angles: 9\n"
      "\tTitle playback type: (bc)\n"
      "\t\tSequential\n"
      "\t\tJump/Link/Call exists in cell cmd\n"
      "\t\tJump/Link/Call exists in pre/post cmd\n"
      "\t\tJump/Link/Call exists in button cmd\n"
      "\t\tJump/Link/Call exists in tt_dom cmd\n"
      "\t\tTitle or time play:1\n"
      "\t\tChapter search or play:0\n"
      "\tParental ID field: abcd\n"
      "\tTitle set starting sector ffffffff\n"
      "\nMenu PGCI Unit table\n"
      "--------------------\n"
      "No PGCI Unit table present\n"
      "\nParental Management Information table\n"
      "------------------------------------\n"
      "Number of Countries: 1\n"
      "Number of VTSs: 1\n"
      "Country code: US\n"
      "00 a0 01 a1 \n"
      "02 a2 03 a3 \n"
      "04 a4 05 a5 \n"
      "06 a6 07 a7 \n"
      "08 a8 09 a9 \n"
      "0a aa 0b ab \n"
      "0c ac 0d ad \n"
      "0e ae 0f af \n"
      "\nVideo Title Set Attribute Table\n"
      "-------------------------------\n"
      "Number of Video Title Sets:   1\n"
      "\nVideo Title Set 1\n"
      "VTS_CAT Application type: 00010000\n"
      "Video attributes of VTSM_VOBS: -- Unspecified --\n"
      "Number of Audio streams: 1\n"
      "\tstream 1 attributes: ac3 fr drc 48kHz 2Ch Not specified Unknown1: 0 Unknown3: 0 \n"
      "Number of Subpicture streams: 1\n"
      "\tstream  1 attributes: type 01 fr 0 0 Not specified \n"
      "Video attributes of VTSTT_VOBS: mpeg2, pal, 4:3, pan&scan+letterboxed, 720x576, video, "
      "Unknown1: 0\n"
      "Number of Audio streams: 2\n"
      "\tstream 0 attributes: ac3 en drc 48kHz 2Ch Not specified Unknown1: 0 Unknown3: 0 \n"
      "\tstream 1 attributes: ac3 ja drc 48kHz 2Ch Not specified Unknown1: 0 Unknown3: 0 \n"
      "Number of Subpicture streams: 1\n"
      "\tstream  0 attributes: type 01 en 0 0 Not specified \n"
      "\nText Data Manager Information\n"
      "-----------------------------\n"
      "No Text Data Manager Information present\n"
      "\nMenu Cell Address table\n"
      "-----------------\n"
      "Number of VOBs in this VOBS: 9\n"
      "VOB ID:   1, Cell ID:   1   Sector (first): 0x00000000   (last): 0x0000001a\n"
      "VOB ID:   2, Cell ID:   1   Sector (first): 0x0000001b   (last): 0x0000002f\n"
      "\nVideo Manager Menu VOBU address map\n"
      "-----------------\n"
      "VOBU     1  First sector: 0x00000000\n"
      "VOBU     2  First sector: 0x0000001b\n";
  EXPECT_EQ(dump(m.ifo), expected);
}

TEST(IfoPrint, ManagerOptionalTables) {
  Manager m;
  // Present text data shows only its two header lines.
  txtdt_mgi_t txt = zeroed<txtdt_mgi_t>();
  // The reverse of the sector rule: mat.txtdt_mgi is still 0, but the pointer is set, so the
  // absence line goes away.
  m.ifo.txtdt_mgi = &txt;
  // The start sectors in the manager block keep their non-zero values; clearing the pointers alone
  // has to bring out the absence lines.
  m.ifo.first_play_pgc = nullptr;
  m.ifo.ptl_mait = nullptr;
  m.ifo.menu_c_adt = nullptr;
  m.ifo.menu_vobu_admap = nullptr;
  const std::string text = dump(m.ifo);
  // The headings are part of each comparison, since a missing table still prints its title and
  // underline before the absence line.
  EXPECT_EQ(section(text, "\nFirst Play PGC", "\nTitle Track"),
            "\nFirst Play PGC\n--------------\nNo First Play PGC present\n");
  EXPECT_EQ(section(text, "\nParental", "\nVideo Title Set Attribute"),
            "\nParental Management Information table\n"
            "------------------------------------\n"
            "No Parental Management Information present\n");
  EXPECT_EQ(section(text, "\nText Data", "\nMenu Cell"),
            "\nText Data Manager Information\n-----------------------------\n");
  EXPECT_EQ(section(text, "\nMenu Cell"),
            "\nMenu Cell Address table\n-----------------\nNo Menu Cell Address table present\n"
            "\nVideo Manager Menu VOBU address map\n-----------------\n"
            "No Menu VOBU address map present\n");

  // A present menu unit table is dumped in place of its absence line.
  pgci_lu_t lu = zeroed<pgci_lu_t>();
  lu.lang_code = 0x656e;
  // A chain table with no entries: 7 is the last byte of its 8 byte header, and the null entry
  // pointer must not be followed.
  pgcit_t none{0, 0, 7, nullptr, 1};
  lu.pgcit = &none;
  // One language unit of 8 bytes behind an 8 byte header ends at byte 15. The zeroed unit has no
  // existence bits, which prints as "00: No menus".
  pgci_ut_t ut{1, 0, 15, &lu};
  m.ifo.pgci_ut = &ut;
  EXPECT_EQ(section(dump(m.ifo), "\nMenu PGCI", "\nParental"),
            "\nMenu PGCI Unit table\n--------------------\n"
            "Number of Menu Language Units (PGCI_LU):   1\n"
            "\nMenu Language Unit 1\n\nMenu Language Code: en\nMenu Existence: 00: No menus \n"
            "\nNumber of Program Chains:   0\n");
}

// The playback-type value packs the flags in the reverse of their on-disc
// order (disc bit 7, zero_1, becomes bit 0): one flag at a time, with the
// lines it adds.
TEST(IfoPrint, TitlePlaybackTypeFlags) {
  struct Case {
    // Lambdas without captures convert to this function pointer, so each row can carry its own
    // assignment to one flag.
    void (*set)(playback_type_t &);
    const char *text;
  };
  // The expected values climb from 01 to 80, one bit per row. zero_1 changes the number but adds
  // no line, and shuffle replaces "Sequential". The jump flags each add a line, while the
  // title-or-time and chapter lines are there in each case and only change their digit.
  const Case cases[] = {
      {[](playback_type_t &p) { p.zero_1 = 1; },
       "(01)\n\t\tSequential\n\t\tTitle or time play:0\n\t\tChapter search or play:0\n"},
      {[](playback_type_t &p) { p.random_or_shuffle = 1; },
       "(02)\n\t\tRandom or Shuffle\n\t\tTitle or time play:0\n\t\tChapter search or play:0\n"},
      {[](playback_type_t &p) { p.jlc_in_cell_cmd = 1; },
       "(04)\n\t\tSequential\n\t\tJump/Link/Call exists in cell cmd\n"
       "\t\tTitle or time play:0\n\t\tChapter search or play:0\n"},
      {[](playback_type_t &p) { p.jlc_in_prepost_cmd = 1; },
       "(08)\n\t\tSequential\n\t\tJump/Link/Call exists in pre/post cmd\n"
       "\t\tTitle or time play:0\n\t\tChapter search or play:0\n"},
      {[](playback_type_t &p) { p.jlc_in_button_cmd = 1; },
       "(10)\n\t\tSequential\n\t\tJump/Link/Call exists in button cmd\n"
       "\t\tTitle or time play:0\n\t\tChapter search or play:0\n"},
      {[](playback_type_t &p) { p.jlc_in_tt_dom_cmd = 1; },
       "(20)\n\t\tSequential\n\t\tJump/Link/Call exists in tt_dom cmd\n"
       "\t\tTitle or time play:0\n\t\tChapter search or play:0\n"},
      {[](playback_type_t &p) { p.chapter_search_or_play = 1; },
       "(40)\n\t\tSequential\n\t\tTitle or time play:0\n\t\tChapter search or play:1\n"},
      {[](playback_type_t &p) { p.title_or_time_play = 1; },
       "(80)\n\t\tSequential\n\t\tTitle or time play:1\n\t\tChapter search or play:0\n"},
  };
  for (const auto &c : cases) {
    Manager m;
    // The constructor has already set the shuffle flag on this title. Without the reset the first
    // case would give (03) and "Random or Shuffle" instead of (01) and "Sequential".
    m.titles[0].pb_ty = zeroed<playback_type_t>();
    c.set(m.titles[0].pb_ty);
    // Leaves just the first title in the dump, so the flags of the second cannot enter the text.
    m.tt_srpt.nr_of_srpts = 1;
    EXPECT_EQ(section(dump(m.ifo), "\tTitle playback type: ", "\tParental ID field"),
              std::string("\tTitle playback type: ") + c.text);
  }
}

// Cell address tables and VOBU maps size themselves from their last byte.
TEST(IfoPrint, AddressTableSizes) {
  // One last byte drives both tables and gives different counts, because a cell table has an 8
  // byte header and 12 byte entries, a VOBU map a 4 byte header and 4 byte entries.
  struct Case {
    uint32_t last_byte;
    size_t cells, vobus;
  };
  // Partial entries are dropped. A last byte of 30 means 31 bytes: (31 - 8) / 12 gives 1 cell and
  // (31 - 4) / 4 gives 6 VOBUs, while 31 completes the second cell and the seventh VOBU. Values
  // below the header size must give 0 and not wrap below zero. For 0xffffffff, adding one gives 0
  // in 32 bits, and no entry is expected either.
  const Case cases[] = {
      {0, 0, 0},  {3, 0, 0},  {6, 0, 0},  {7, 0, 1},          {18, 0, 3},
      {19, 1, 4}, {31, 2, 7}, {30, 1, 6}, {0xffffffff, 0, 0},
  };
  for (const auto &c : cases) {
    Manager m;
    // The spare element makes data() point at real storage when a case expects no entries; the
    // pointer of an empty vector may be null, which would leave the size rule untested.
    std::vector<cell_adr_t> cells(c.cells + 1, zeroed<cell_adr_t>());
    std::vector<uint32_t> vobus(c.vobus + 1, 0);
    m.c_adt.cell_adr_table = cells.data();
    m.c_adt.last_byte = c.last_byte;
    m.vobu.vobu_first_sectors = vobus.data();
    m.vobu.last_byte = c.last_byte;
    const std::string text = dump(m.ifo);
    // The cell table still says nr_of_vobs is 9, so a count taken from that field would show up
    // here. Each cell prints "VOB ID: " once.
    size_t n_cells = 0, n_vobus = 0;
    for (size_t at = text.find("VOB ID: "); at != std::string::npos;
         at = text.find("VOB ID: ", at + 1))
      ++n_cells;
    // The newline in front and the space behind keep out the heading "Video Manager Menu VOBU
    // address map" and the VMGM_VOBU_ADMAP line, which also contain the letters.
    for (size_t at = text.find("\nVOBU "); at != std::string::npos;
         at = text.find("\nVOBU ", at + 1))
      ++n_vobus;
    EXPECT_EQ(n_cells, c.cells) << c.last_byte;
    EXPECT_EQ(n_vobus, c.vobus) << c.last_byte;
  }
}

// ---- Title set -----------------------------------------------------------

struct TitleSet {
  // As in Manager, the handle and several tables point at sibling members, so the object has to
  // stay where it was built. Taking a copy of mat alone, as one test does, is a plain copy of
  // values.
  vtsi_mat_t mat = zeroed<vtsi_mat_t>();
  std::vector<ptt_info_t> parts1 = {{1, 1}, {1, 2}, {1, 3}};
  std::vector<ptt_info_t> parts2 = {{2, 1}};
  // Filled in the constructor body, since its elements store the addresses of parts1 and parts2.
  // Growing either vector afterwards could move its storage and leave these pointers dangling.
  std::vector<ptt_title_t> ptt_titles;
  vts_ptt_srpt_t ptt = zeroed<vts_ptt_srpt_t>();
  pgc_t chain = zeroed<pgc_t>();
  pgci_srp_t srp = zeroed<pgci_srp_t>();
  pgcit_t pgcit = zeroed<pgcit_t>();
  // The top bit of an entry marks a discontinuity and the other 31 bits are the sector: 0x8000008d
  // prints as 0x0000008d discontinuity.
  std::vector<uint32_t> entries = {0x8000008d, 0x108};
  std::vector<uint32_t> tmap_offsets = {12};
  vts_tmap_t map = zeroed<vts_tmap_t>();
  vts_tmapt_t tmapt = zeroed<vts_tmapt_t>();
  cell_adr_t cell = zeroed<cell_adr_t>();
  c_adt_t c_adt = zeroed<c_adt_t>();
  std::vector<uint32_t> vobus = {0, 0x8d, 0x108};
  vobu_admap_t vobu = zeroed<vobu_admap_t>();
  ifo_info_t ifo = zeroed<ifo_info_t>();

  TitleSet() {
    std::memcpy(mat.vts_identifier, "DVDVIDEO-VTS", 12);
    mat.vts_last_sector = 0x2c3;
    mat.vtsi_last_sector = 5;
    mat.specification_version = 0x10;
    mat.vts_category = 1;
    mat.vtsi_last_byte = 0x7ff;
    // The menu tables get sector 0 here and null pointers in the handle, so the title set dump
    // shows absence lines for the menus next to filled title tables.
    mat.vtsm_vobs = 0, mat.vtstt_vobs = 6, mat.vts_ptt_srpt = 1, mat.vts_pgcit = 2;
    mat.vtsm_pgci_ut = 0, mat.vts_tmapt = 3, mat.vtsm_c_adt = 0, mat.vtsm_vobu_admap = 0;
    mat.vts_c_adt = 4, mat.vts_vobu_admap = 5;
    // The menus hold one record of each kind, numbered 1.
    mat.nr_of_vtsm_audio_streams = 1;
    mat.vtsm_audio_attr = ac3(0x6672);
    mat.nr_of_vtsm_subp_streams = 1;
    mat.vtsm_subp_attr = subp(0x6672);
    mat.vts_video_attr = pal();
    mat.nr_of_vts_audio_streams = 1;
    mat.vts_audio_attr[0] = ac3(0x656e);
    mat.nr_of_vts_subp_streams = 1;
    mat.vts_subp_attr[0] = subp(0x656e);
    ifo.vtsi_mat = &mat;

    ptt_titles = {{3, parts1.data()}, {1, parts2.data()}};
    ptt.nr_of_srpts = 2;
    // An 8 byte header, two 4 byte offsets and four parts of 4 bytes make 32 bytes, the last being
    // byte 31.
    ptt.last_byte = 31;
    ptt.title = ptt_titles.data();
    ifo.vts_ptt_srpt = &ptt;

    chain.ref_count = 1;
    // The dump splits this byte: the top bit says that the chain starts a title, the low seven
    // bits are the title number. 0x81 gives "At Start of VTS_TTN:0x01".
    srp.entry_id = 0x81;
    srp.pgc = &chain;
    pgcit.nr_of_pgci_srp = 1;
    pgcit.pgci_srp = &srp;
    pgcit.ref_count = 1;
    ifo.vts_pgcit = &pgcit;

    map.time_unit = 1;
    map.nr_of_entries = 2;
    map.map_ent = entries.data();
    tmapt.nr_of_tmaps = 1;
    // The map starts at offset 12, behind the 8 byte header and one offset. Its own 4 byte header
    // and two 4 byte entries end at byte 23.
    tmapt.last_byte = 23;
    tmapt.tmap = &map;
    tmapt.tmap_offset = tmap_offsets.data();
    ifo.vts_tmapt = &tmapt;

    cell = {1, 1, 0, 0, 0x295};
    c_adt.nr_of_vobs = 1;
    c_adt.last_byte = 19;
    c_adt.cell_adr_table = &cell;
    // This is the title cell table. The menu one, which Manager fills through menu_c_adt, stays
    // null, so the dump shows one absent and one present table under similar headings.
    ifo.vts_c_adt = &c_adt;
    vobu.last_byte = 15;
    vobu.vobu_first_sectors = vobus.data();
    ifo.vts_vobu_admap = &vobu;
    ifo.ifo_format = IFO_FORMAT_VIDEO;
  }
};

// Checks the whole title set dump at once, including the order of the sections. Menu streams are
// numbered from 1 and title streams from 0 here too, and the chain text is empty_chain(0) because
// this chain has no link set.
TEST(IfoPrint, TitleSetBlock) {
  TitleSet t;
  const std::string expected =
      "VTS top level\n"
      "-------------\n"
      "VTS Identifier: DVDVIDEO-VTS\n"
      "Last Sector of VTS: 000002c3\n"
      "Last Sector of VTSI: 00000005\n"
      "Specification version number: 1.0\n"
      "VTS Category: 00000001\n"
      "End byte of VTSI_MAT: 000007ff\n"
      "Start sector of VTSM_VOBS:  00000000\n"
      "Start sector of VTSTT_VOBS: 00000006\n"
      "Start sector of VTS_PTT_SRPT: 00000001\n"
      "Start sector of VTS_PGCIT:    00000002\n"
      "Start sector of VTSM_PGCI_UT: 00000000\n"
      "Start sector of VTS_TMAPT:    00000003\n"
      "Start sector of VTSM_C_ADT:      00000000\n"
      "Start sector of VTSM_VOBU_ADMAP: 00000000\n"
      "Start sector of VTS_C_ADT:       00000004\n"
      "Start sector of VTS_VOBU_ADMAP:  00000005\n"
      "Video attributes of VTSM_VOBS: -- Unspecified --\n"
      "VTSM Number of Audio attributes: 1\n"
      "\tstream 1 status: ac3 fr drc 48kHz 2Ch Not specified Unknown1: 0 Unknown3: 0 \n"
      "VTSM Number of Sub-picture attributes: 1\n"
      "\tstream  1 status: type 01 fr 0 0 Not specified \n"
      "Video attributes of VTS_VOBS: mpeg2, pal, 4:3, pan&scan+letterboxed, 720x576, video, "
      "Unknown1: 0\n"
      "VTS Number of Audio attributes: 1\n"
      "\tstream 0 status: ac3 en drc 48kHz 2Ch Not specified Unknown1: 0 Unknown3: 0 \n"
      "VTS Number of Subpicture attributes: 1\n"
      "\tstream  0 status: type 01 en 0 0 Not specified \n"
      "\nPart of Title Track search pointer table\n"
      "----------------------------------------------\n"
      " nr_of_srpts 2 last byte 31\n"
      "VTS_PTT_SRPT - Title   1 part   1: PGC:   1 PG:   1\n"
      "VTS_PTT_SRPT - Title   1 part   2: PGC:   1 PG:   2\n"
      "VTS_PTT_SRPT - Title   1 part   3: PGC:   1 PG:   3\n"
      "VTS_PTT_SRPT - Title   2 part   1: PGC:   2 PG:   1\n"
      "\nPGCI Unit table\n"
      "--------------------\n"
      "\nNumber of Program Chains:   1\n"
      "\nProgram (PGC):   1\n"
      "PGC Category: At Start of VTS_TTN:0x01 (Entry id 0x81), Parental ID mask 0x0000\n" +
      empty_chain(0) +
      "\nMenu PGCI Unit table\n"
      "--------------------\n"
      "No Menu PGCI Unit table present\n"
      "\nVTS Time Map table\n"
      "-----------------\n"
      "Number of VTS_TMAPS: 1\n"
      "Last byte: 23\n"
      "TMAP 1 (number matches title PGC number.)\n"
      "  offset 12 relative to VTS_TMAPTI\n"
      "  Time unit (seconds): 1\n"
      "  Number of entries: 2\n"
      "Time:  0:00:01  VOBU Sector: 0x0000008d discontinuity\n"
      "Time:  0:00:02  VOBU Sector: 0x00000108 \n"
      "\nMenu Cell Address table\n"
      "-----------------\n"
      "No Cell Address table present\n"
      "\nVideo Title Set Menu VOBU address map\n"
      "-----------------\n"
      "No Menu VOBU address map present\n"
      "\nCell Address table\n"
      "-----------------\n"
      "Number of VOBs in this VOBS: 1\n"
      "VOB ID:   1, Cell ID:   1   Sector (first): 0x00000000   (last): 0x00000295\n"
      "\nVideo Title Set VOBU address map\n"
      "-----------------\n"
      "VOBU     1  First sector: 0x00000000\n"
      "VOBU     2  First sector: 0x0000008d\n"
      "VOBU     3  First sector: 0x00000108\n";
  EXPECT_EQ(dump(t.ifo), expected);
}

TEST(IfoPrint, TimeMaps) {
  TitleSet t;
  // A time unit of 10: the first entry at 10 seconds, the 360th at 1 hour.
  std::vector<uint32_t> entries(400);
  // Each entry holds its own index, so a printed sector tells which entry produced the line. Index
  // e stands for (e + 1) * 10 seconds: index 359, sector 0x167, is 3600 seconds and prints as
  // 1:00:00.
  for (uint32_t e = 0; e < entries.size(); ++e)
    entries[e] = e;
  t.map.time_unit = 10;
  t.map.nr_of_entries = static_cast<uint16_t>(entries.size());
  t.map.map_ent = entries.data();
  // A second map without entries.
  std::vector<vts_tmap_t> maps = {t.map, zeroed<vts_tmap_t>()};
  maps[1].time_unit = 4;
  // With two offsets the first map starts at 8 + 2 * 4 = 16. It takes 4 + 400 * 4 = 1604 bytes, so
  // the second starts at 1620. The table's last byte stays at 23: the lines expected below follow
  // from the map and entry counts.
  std::vector<uint32_t> offsets = {16, 1620};
  t.tmapt.nr_of_tmaps = 2;
  t.tmapt.tmap = maps.data();
  t.tmapt.tmap_offset = offsets.data();
  const std::string text = dump(t.ifo);
  EXPECT_NE(text.find("  Number of entries: 400\nTime:  0:00:10  VOBU Sector: 0x00000000 \n"),
            std::string::npos);
  // The lines on both sides of the hour check the carry from minutes: 3590 seconds, then 3600.
  EXPECT_NE(text.find("\nTime:  0:59:50  VOBU Sector: 0x00000166 \n"
                      "Time:  1:00:00  VOBU Sector: 0x00000167 \n"),
            std::string::npos);
  // The 400th entry is at 4000 seconds, 1:06:40. The second map has to follow it directly and,
  // having no entries, go straight to the next section.
  EXPECT_NE(text.find("Time:  1:06:40  VOBU Sector: 0x0000018f \n"
                      "TMAP 2 (number matches title PGC number.)\n"
                      "  offset 1620 relative to VTS_TMAPTI\n"
                      "  Time unit (seconds): 4\n"
                      "  Number of entries: 0\n"
                      "\nMenu Cell Address table\n"),
            std::string::npos);

  // Without the table the dump goes on with the menu cell address table.
  t.ifo.vts_tmapt = nullptr;
  EXPECT_EQ(section(dump(t.ifo), "\nVTS Time Map", "\nVideo Title Set Menu"),
            "\nVTS Time Map table\n-----------------\nNo VTS Time Map table present\n"
            "\nMenu Cell Address table\n-----------------\nNo Cell Address table present\n");
}

// Stream counts are printed as read; the records shown stop at the 8 audio
// and 32 sub-picture records the tables hold.
TEST(IfoPrint, StreamCountsBeyondTheRecords) {
  struct Case {
    uint8_t audio, subp;
    int audio_lines, subp_lines;
  };
  // The rows are no streams, exactly full arrays, one more than each array holds, and the largest
  // value of the 8 bit counts.
  const Case cases[] = {{0, 0, 0, 0}, {8, 32, 8, 32}, {9, 33, 8, 32}, {255, 255, 8, 32}};
  for (const auto &c : cases) {
    // Heap records of their exact size, so that a record read past the
    // arrays is caught by the sanitizer.
    std::vector<vtsi_mat_t> mat(1, TitleSet().mat);
    mat[0].nr_of_vts_audio_streams = c.audio;
    mat[0].nr_of_vts_subp_streams = c.subp;
    for (auto &a : mat[0].vts_audio_attr)
      a = ac3(0x656e);
    for (auto &s : mat[0].vts_subp_attr)
      s = subp(0x656e);
    // A handle with nothing but the title set block. The headings of the missing tables are still
    // printed, which gives the sub-picture section its end marker.
    ifo_info_t vts = zeroed<ifo_info_t>();
    vts.ifo_format = IFO_FORMAT_VIDEO;
    vts.vtsi_mat = mat.data();

    std::vector<vts_attributes_t> attrs(1, zeroed<vts_attributes_t>());
    attrs[0].nr_of_vtstt_audio_streams = c.audio;
    attrs[0].nr_of_vtstt_subp_streams = c.subp;
    for (auto &a : attrs[0].vtstt_audio_attr)
      a = ac3(0x656e);
    for (auto &s : attrs[0].vtstt_subp_attr)
      s = subp(0x656e);
    Manager m;
    // Swaps in the heap record and leaves nr_of_vtss at 1, so the manager dump shows this one
    // title set.
    m.vts_atrt.vts = attrs.data();

    const std::string vts_text = dump(vts);
    const std::string vmg_text = dump(m.ifo);
    // std::to_string takes the 8 bit count as an integer; streaming it directly would write a
    // character.
    const std::string counts[2] = {"VTS Number of Audio attributes: " + std::to_string(c.audio),
                                   "VTS Number of Subpicture attributes: " +
                                       std::to_string(c.subp)};
    // The newline makes the match exact, as "25" would otherwise be found in "255". These two
    // checks also cover the zero case: if a heading were missing, section() would return a text
    // without stream lines, and a count of 0 would pass on it.
    EXPECT_NE(vts_text.find(counts[0] + "\n"), std::string::npos);
    EXPECT_NE(vts_text.find(counts[1] + "\n"), std::string::npos);
    // The menu part has a stream line of each kind too. It comes earlier, under "VTSM Number of",
    // which does not contain "VTS Number of", so the cut leaves it out.
    const std::string vts_audio = section(vts_text, counts[0], counts[1]);
    const std::string vts_subp = section(vts_text, counts[1], "\nPart of Title");
    auto count = [](const std::string &text, const std::string &what) {
      int n = 0;
      for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count(vts_audio, "\tstream "), c.audio_lines);
    EXPECT_EQ(count(vts_subp, "\tstream "), c.subp_lines);
    // Numbering starts at 0, so 31 is the last of the 32 records. The case without streams has no
    // such line to look for.
    if (c.subp_lines > 0) {
      EXPECT_NE(vts_subp.find("\tstream 31 status: type 01 en"), std::string::npos);
      EXPECT_EQ(vts_subp.find("\tstream 32 "), std::string::npos);
    }

    const std::string title_audio = "Number of Audio streams: " + std::to_string(c.audio) + "\n";
    const std::string title_subp = "Number of Subpicture streams: " + std::to_string(c.subp) + "\n";
    // Starts at the title video line to skip the menu part, which uses the same "Number of Audio
    // streams" wording.
    const std::string titles = section(vmg_text, "Video attributes of VTSTT_VOBS", "\nText Data");
    EXPECT_EQ(count(section(titles, title_audio, title_subp), "\tstream "), c.audio_lines);
    EXPECT_EQ(count(section(titles, title_subp), "\tstream "), c.subp_lines);
  }
}

// Every loop of the dump is bounded by what its table holds: handles whose
// counts are the largest their fields allow, with arrays of exactly that
// size on the heap, print without reading past any of them.
TEST(IfoPrint, LargestCountsStayInsideTheirArrays) {
  Manager m;
  std::vector<title_info_t> titles(65535, m.titles[0]);
  m.tt_srpt.nr_of_srpts = 65535;
  m.tt_srpt.title = titles.data();
  // One element more than nr_of_vtss, for the manager's own column. Both countries share this
  // table, as the dump only reads it.
  std::vector<pf_level_t> levels(65536);
  std::vector<ptl_mait_country_t> countries(2, m.country);
  for (auto &c : countries)
    c.pf_ptl_mai = levels.data();
  m.ptl_mait.nr_of_vtss = 65535;
  m.ptl_mait.nr_of_countries = 2;
  m.ptl_mait.countries = countries.data();
  std::vector<vts_attributes_t> attrs(300, m.attrs[0]);
  // Both counts go far beyond the 8 audio and 32 sub-picture records in each element, for 300
  // elements in a row.
  for (auto &a : attrs)
    a.nr_of_vtstt_audio_streams = a.nr_of_vtstt_subp_streams = 255;
  m.vts_atrt.nr_of_vtss = 300;
  m.vts_atrt.vts = attrs.data();
  // The largest table size is scaled down by 4096, which gives 87381 cells.
  std::vector<cell_adr_t> cells((0xfffffff7u - 8 + 1) / 12 / 4096, zeroed<cell_adr_t>());
  // The last byte claims 11 bytes behind the final whole entry, one short of another cell.
  // Rounding up instead of down would read past the array.
  m.c_adt.last_byte = static_cast<uint32_t>(cells.size() * 12 + 8 - 1 + 11); // partial entry
  m.c_adt.cell_adr_table = cells.data();
  const std::string vmg = dump(m.ifo);
  // Finding the last index shows that the loop ran to its full count and did not stop early or
  // wrap at 16 bits.
  EXPECT_NE(vmg.find("Title Track index 65535\n"), std::string::npos);
  EXPECT_NE(vmg.find("\nVideo Title Set 300\n"), std::string::npos);

  TitleSet t;
  std::vector<ptt_info_t> parts(65535, ptt_info_t{1, 1});
  std::vector<ptt_title_t> ptt_titles(65535, ptt_title_t{65535, parts.data()});
  // The count of this title stays at 65535 while its pointer is null, so a loop that trusted the
  // count alone would read through null.
  ptt_titles[1].ptt = nullptr; // a title without entries
  // Four titles are enough to pass the null one and still reach a full list, as the check for
  // title 4 part 65535 shows.
  t.ptt.nr_of_srpts = 4;
  t.ptt.title = ptt_titles.data();
  // All bits set: the discontinuity flag and the largest sector, printed as 0x7fffffff.
  std::vector<uint32_t> entries(65535, 0xffffffff);
  std::vector<vts_tmap_t> maps(3, vts_tmap_t{255, 0, 65535, entries.data()});
  std::vector<uint32_t> offsets(3, 0xffffffff);
  t.tmapt.nr_of_tmaps = 3;
  t.tmapt.tmap = maps.data();
  t.tmapt.tmap_offset = offsets.data();
  // The entries are copies that point to one chain, so the same empty chain is printed 65535
  // times.
  std::vector<pgci_srp_t> srps(65535, t.srp);
  t.pgcit.nr_of_pgci_srp = 65535;
  t.pgcit.pgci_srp = srps.data();
  const std::string vts = dump(t.ifo);
  // 255 * 65535 seconds is 4642 hours.
  EXPECT_NE(vts.find("Time: 4642:03:45  VOBU Sector: 0x7fffffff discontinuity\nTMAP 3"),
            std::string::npos);
  EXPECT_NE(vts.find("VTS_PTT_SRPT - Title   4 part 65535: PGC:   1 PG:   1\n"), std::string::npos);
  EXPECT_NE(vts.find("\nProgram (PGC): 65535\n"), std::string::npos);
}

// ---- DVD-Audio -----------------------------------------------------------

TEST(IfoPrint, AudioSections) {
  samg_t samg = zeroed<samg_t>();
  amgi_mat_t amgi = zeroed<amgi_mat_t>();
  std::memcpy(amgi.amg_identifier, "DVDAUDIO-AMG", 12);
  // No titles and a null list, with different last bytes so that swapped tables would show in the
  // text.
  tracks_info_table_t tif1{0, 3, nullptr}, tif2{0, 5, nullptr};
  ifo_info_t ifo = zeroed<ifo_info_t>();
  ifo.ifo_format = IFO_FORMAT_AUDIO;
  ifo.samg = &samg;
  ifo.amgi_mat = &amgi;
  ifo.tracks_info_table_1 = &tif1;
  ifo.tracks_info_table_2 = &tif2;
  // The wording of this block is taken from its own print function, so the test pins where the
  // block stands between the headings and not its content.
  const std::string amg = capture_stdout([&] { ifoPrint_AMGI_MAT(&amgi); });
  // The zeroed simple manager record adds nothing below its heading. The order is simple manager,
  // manager, then the two info tables.
  EXPECT_EQ(dump(ifo), "\nSimple Audio Manager table\n-----------------\n"
                       "\nAudio Manager table\n-----------------\n" +
                           amg +
                           "\nInfo table first sector\n-----------------\n"
                           "Number of titles: 0000\nLast byte in table: 0003\n"
                           "\nInfo table second sector\n-----------------\n"
                           "Number of titles: 0000\nLast byte in table: 0005\n");

  atsi_mat_t atsi = zeroed<atsi_mat_t>();
  atsi_tt_t tt = zeroed<atsi_tt_t>();
  tt.last_byte = 0x7ff;
  ifo_info_t ats = zeroed<ifo_info_t>();
  ats.ifo_format = IFO_FORMAT_AUDIO;
  ats.atsi_mat = &atsi;
  ats.atsi_tt = &tt;
  const std::string mat = capture_stdout([&] { ifoPrint_ATSI_MAT(&atsi); });
  // The title table is printed under the same "ATSI mat" heading as the block before it, so the
  // heading is expected twice.
  EXPECT_EQ(dump(ats), "\nATSI mat\n-----------------\n" + mat +
                           "\nATSI mat\n-----------------\n"
                           "Number of titles: 0000\nLast byte address: 000007ff\n");

  // A handle of no known format prints nothing.
  ats.ifo_format = IFO_FORMAT_UNKNOWN;
  EXPECT_EQ(dump(ats), "");
}

} // namespace
