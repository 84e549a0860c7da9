// SPDX-License-Identifier: MIT
// The IFO dump: opens one information file, prints every table the handle
// holds section by section, and closes it again.
//
// A DVD-Video manager file shows the manager block (VMGI_MAT, first-play
// chain, title search pointers, menu PGCI units, parental management, title
// set attributes, text data, menu cell addresses and VOBU map); a title set
// file shows the title set block (VTSI_MAT, part-of-title pointers, PGCIT,
// menu PGCI units, time maps, cell addresses and VOBU maps). A DVD-Audio
// file shows whichever of its tables are present.
//
// Bounds: stream counts are printed as read, but a management table holds
// 8 audio and 32 sub-picture records and no more are printed; every other
// loop runs over the count its table was read with (the readers cut counts
// to the data they actually hold), and an absent owned array prints no
// entries. The number of cell address entries and VOBU map entries follows
// from the table's last byte, as the readers sized them.
#include <cstdio>

#include "blocks/disc_log.hpp"
#include "ifo_print/print_internal.hpp"
#include "zurudovoru/dump.h"
#include "zurudovoru/ifo_read.h"

namespace zuru::print {

namespace {

// The audio loops index vtstt_audio_attr and vts_audio_attr with this limit, so it must not exceed
// the length of either array. Raising it without a change to those structures would read past the
// records.
constexpr int kAudioRecords = 8;
// The same kind of limit for vtstt_subp_attr and vts_subp_attr; both sub-picture loops pass it to
// bounded().
constexpr int kSubpRecords = 32;

// Adds the final newline itself, so a leading \n in the text gives a blank line before a heading.
// The text goes through %s, so a percent sign in it is printed as it stands.
void line(const char *text) { std::printf("%s\n", text); }

// Gives the number of records that may be indexed, the smaller of the two values: a count of 9
// with 8 records gives 8, a count of 2 gives 2. Callers print the raw count first, so the dump can
// announce more streams than it lists.
int bounded(int count, int records) { return count < records ? count : records; }

// ---- Shared table dumps --------------------------------------------------

void cell_addresses(const c_adt_t *c_adt) {
  // This count is shown as read and does not steer the loop below, whose length comes from
  // last_byte alone.
  std::printf("Number of VOBs in this VOBS: %i\n", c_adt->nr_of_vobs);
  // The entries fill the table after its 8-byte header; computed in 32
  // bits as the reader does, so a last byte of 0xFFFFFFFF holds none.
  const uint32_t size = c_adt->last_byte + 1;
  // Each entry takes 12 bytes. A last byte of 31 gives a size of 32 and (32 - 8) / 12 = 2 entries;
  // a remainder shorter than 12 bytes is dropped. The test for less than 8 has to come first
  // because the subtraction is unsigned: a size of 4 would wrap and yield 357913941 entries.
  const uint32_t entries = size < 8 ? 0 : (size - 8) / 12;
  if (c_adt->cell_adr_table == nullptr)
    return;
  for (uint32_t i = 0; i < entries; ++i) {
    const cell_adr_t &cell = c_adt->cell_adr_table[i];
    std::printf("VOB ID: %3i, Cell ID: %3i   ", cell.vob_id, cell.cell_id);
    std::printf("Sector (first): 0x%08x   (last): 0x%08x\n", cell.start_sector, cell.last_sector);
  }
}

// Needs a non-null map, since last_byte is read at once; both block printers test the pointer
// before they call. The table carries no entry count, so the number of lines is worked out from
// its size.
void vobu_map(const vobu_admap_t *map) {
  const uint32_t size = map->last_byte + 1;
  // A 4-byte header is followed by 4-byte sectors, so a last byte of 11 gives a size of 12 and 2
  // entries. As in cell_addresses, a last byte of 0xFFFFFFFF wraps the size to 0, and the guard
  // turns that into no entries instead of a huge count.
  const uint32_t entries = size < 4 ? 0 : (size - 4) / 4;
  if (map->vobu_first_sectors == nullptr)
    return;
  // VOBU numbers are shown from 1 while the array counts from 0, so VOBU 1 is
  // vobu_first_sectors[0].
  for (uint32_t i = 0; i < entries; ++i)
    std::printf("VOBU %5i  First sector: 0x%08x\n", static_cast<int>(i + 1),
                map->vobu_first_sectors[i]);
}

// ---- Manager block -------------------------------------------------------

// One line per field in the dump's fixed order: the branches are the
// table's fields, not logic to split. NOLINTNEXTLINE(readability-function-cognitive-complexity)
void title_search_pointers(const tt_srpt_t *tt_srpt) {
  // The heading is printed before the null test, so an absent table still leaves its empty section
  // in the dump.
  line("\nTitle Track search pointer table");
  line("------------------------------------------------");
  if (tt_srpt == nullptr)
    return;
  std::printf("Number of TitleTrack search pointers: %i\n", tt_srpt->nr_of_srpts);
  // The count has already been printed here, so a table without its title array shows the number
  // but no title entries.
  if (tt_srpt->title == nullptr)
    return;
  for (int t = 0; t < tt_srpt->nr_of_srpts; ++t) {
    const title_info_t &title = tt_srpt->title[t];
    const auto &pb = title.pb_ty;
    std::printf("Title Track index %i\n", t + 1);
    std::printf("\tTitle set number (VTS): %i", title.title_set_nr);
    std::printf("\tVTS_TTN: %i\n", title.vts_ttn);
    std::printf("\tNumber of PTTs: %i\n", title.nr_of_ptts);
    std::printf("\tNumber of angles: %i\n", title.nr_of_angles);
    // The flags packed in the reverse of their on-disc order.
    const unsigned type = (pb.zero_1 ? 0x01u : 0) | (pb.random_or_shuffle ? 0x02u : 0) |
                          (pb.jlc_in_cell_cmd ? 0x04u : 0) | (pb.jlc_in_prepost_cmd ? 0x08u : 0) |
                          (pb.jlc_in_button_cmd ? 0x10u : 0) | (pb.jlc_in_tt_dom_cmd ? 0x20u : 0) |
                          (pb.chapter_search_or_play ? 0x40u : 0) |
                          (pb.title_or_time_play ? 0x80u : 0);
    // With just title_or_time_play and random_or_shuffle set, the byte is 0x80 | 0x02 and prints
    // as (82). The lines below spell out the same flags, apart from zero_1, which shows up in this
    // byte alone.
    std::printf("\tTitle playback type: (%02x)\n", type);
    std::printf("\t\t%s\n", pb.random_or_shuffle ? "Random or Shuffle" : "Sequential");
    if (pb.jlc_in_cell_cmd)
      line("\t\tJump/Link/Call exists in cell cmd");
    if (pb.jlc_in_prepost_cmd)
      line("\t\tJump/Link/Call exists in pre/post cmd");
    if (pb.jlc_in_button_cmd)
      line("\t\tJump/Link/Call exists in button cmd");
    if (pb.jlc_in_tt_dom_cmd)
      line("\t\tJump/Link/Call exists in tt_dom cmd");
    std::printf("\t\tTitle or time play:%u\n", pb.title_or_time_play ? 1u : 0u);
    std::printf("\t\tChapter search or play:%u\n", pb.chapter_search_or_play ? 1u : 0u);
    std::printf("\tParental ID field: %04x\n", title.parental_id);
    std::printf("\tTitle set starting sector %08x\n", title.title_set_sector);
  }
}

// Accepts a null table and says so. For each country it prints the code and then a grid with one
// line per level and one column per title set record, each column being a 16-bit mask shown as two
// bytes.
void parental_management(const ptl_mait_t *ptl_mait) {
  line("\nParental Management Information table");
  line("------------------------------------");
  if (ptl_mait == nullptr) {
    line("No Parental Management Information present");
    return;
  }
  std::printf("Number of Countries: %i\n", ptl_mait->nr_of_countries);
  std::printf("Number of VTSs: %i\n", ptl_mait->nr_of_vtss);
  if (ptl_mait->countries == nullptr)
    return;
  for (int i = 0; i < ptl_mait->nr_of_countries; ++i) {
    const ptl_mait_country_t &country = ptl_mait->countries[i];
    std::printf("Country code: ");
    // The country code is two characters packed in one number, high byte first, and code_text
    // unpacks them in that order.
    code_text(country.country_code);
    std::printf("\n");
    // A country without its level array still shows its code; the loop then goes on to the next
    // country.
    if (country.pf_ptl_mai == nullptr)
      continue;
    // Line j shows the level row that stands j-th on disc, which the
    // reader keeps as entry 7 - j of each title set's record.
    for (int j = 0; j < PTL_MAIT_NUM_LEVELS; ++j) {
      // The bound is inclusive because each country has nr_of_vtss + 1 records, starting with
      // record 0. With 2 title sets a line therefore has 3 columns. Changing <= to < would lose
      // the last title set.
      for (int v = 0; v <= ptl_mait->nr_of_vtss; ++v) {
        const unsigned mask = country.pf_ptl_mai[v][PTL_MAIT_NUM_LEVELS - 1 - j];
        // The high byte is printed first, so a mask of 0x0102 appears as "01 02 ".
        std::printf("%02x ", mask >> 8);
        std::printf("%02x ", mask & 0xff);
      }
      std::printf("\n");
    }
  }
}

// Prints two groups for each title set: the VTSM_VOBS attributes, with a single audio and a single
// sub-picture record, and the VTSTT_VOBS attributes, with arrays of them. A null table leaves just
// the heading.
void title_set_attributes(const vts_atrt_t *vts_atrt) {
  line("\nVideo Title Set Attribute Table");
  line("-------------------------------");
  if (vts_atrt == nullptr)
    return;
  std::printf("Number of Video Title Sets: %3i\n", vts_atrt->nr_of_vtss);
  if (vts_atrt->vts == nullptr)
    return;
  for (int v = 0; v < vts_atrt->nr_of_vtss; ++v) {
    const vts_attributes_t &a = vts_atrt->vts[v];
    std::printf("\nVideo Title Set %i\n", v + 1);
    std::printf("VTS_CAT Application type: %08x\n", a.vts_category);

    std::printf("Video attributes of VTSM_VOBS: ");
    video_attr(&a.vtsm_video_attr);
    std::printf("\n");
    std::printf("Number of Audio streams: %i\n", a.nr_of_vtsm_audio_streams);
    // The count is tested for zero and nothing more, because vtsm_audio_attr is one record and not
    // an array. A count of 3 still prints one line, labelled stream 1. The sub-picture test below
    // works the same way.
    if (a.nr_of_vtsm_audio_streams != 0) {
      std::printf("\tstream %i attributes: ", 1);
      audio_attr(&a.vtsm_audio_attr);
      std::printf("\n");
    }
    std::printf("Number of Subpicture streams: %i\n", a.nr_of_vtsm_subp_streams);
    if (a.nr_of_vtsm_subp_streams != 0) {
      std::printf("\tstream %2i attributes: ", 1);
      subp_attr(&a.vtsm_subp_attr);
      std::printf("\n");
    }

    std::printf("Video attributes of VTSTT_VOBS: ");
    video_attr(&a.vtstt_video_attr);
    std::printf("\n");
    std::printf("Number of Audio streams: %i\n", a.nr_of_vtstt_audio_streams);
    // These streams are numbered from 0, matching the array index, whereas the single menu record
    // above is labelled 1.
    for (int s = 0; s < bounded(a.nr_of_vtstt_audio_streams, kAudioRecords); ++s) {
      std::printf("\tstream %i attributes: ", s);
      audio_attr(&a.vtstt_audio_attr[s]);
      std::printf("\n");
    }
    std::printf("Number of Subpicture streams: %i\n", a.nr_of_vtstt_subp_streams);
    for (int s = 0; s < bounded(a.nr_of_vtstt_subp_streams, kSubpRecords); ++s) {
      std::printf("\tstream %2i attributes: ", s);
      subp_attr(&a.vtstt_subp_attr[s]);
      std::printf("\n");
    }
  }
}

// Requires a non-null vmgi_mat, which ifo_handle checks before it calls. The other tables hang off
// the handle separately and may each be null; some are tested here and others inside the function
// that prints them.
void manager_block(const ifo_info_t *ifo) {
  const vmgi_mat_t *m = ifo->vmgi_mat;
  line("VMG top level\n-------------");
  std::printf("VMG Identifier: ");
  // The size of the array is passed along because the field has a fixed width and need not end in
  // a zero byte. This works because the member is an array; with a pointer, sizeof would give the
  // pointer's size.
  field_text(m->vmg_identifier, sizeof m->vmg_identifier);
  std::printf("\n");
  std::printf("Last Sector of VMG: %08x\n", m->vmg_last_sector);
  std::printf("Last Sector of VMGI: %08x\n", m->vmgi_last_sector);
  // The version packs the major number above the low four bits and the minor number within them,
  // so 0x11 prints as 1.1.
  std::printf("Specification version number: %01x.%01x\n", m->specification_version >> 4,
              m->specification_version & 0xf);
  // The region byte (bits 16-23) marks the regions the disc may NOT play in.
  std::printf("VMG Category: %08x (Region Code=%02x)\n", m->vmg_category,
              ~(m->vmg_category >> 16) & 0xff);
  std::printf("VMG Number of Volumes: %i\n", m->vmg_nr_of_volumes);
  std::printf("VMG This Volume: %i\n", m->vmg_this_volume_nr);
  std::printf("Disc side %i\n", m->disc_side);
  std::printf("VMG Number of Title Sets %i\n", m->vmg_nr_of_title_sets);
  std::printf("Provider ID: ");
  field_text(m->provider_identifier, sizeof m->provider_identifier);
  std::printf("\n");
  // The 64-bit code is printed as two 32-bit halves, high half first, since %08x takes a 32-bit
  // value. 0x0000000100000002 comes out as 0000000100000002, with no gap because the first call
  // ends without a space or newline.
  std::printf("VMG POS Code: %08x", static_cast<uint32_t>(m->vmg_pos_code >> 32));
  std::printf("%08x\n", static_cast<uint32_t>(m->vmg_pos_code));
  std::printf("End byte of VMGI_MAT: %08x\n", m->vmgi_last_byte);
  std::printf("Start byte of First Play PGC (FP PGC): %08x\n", m->first_play_pgc);
  std::printf("Start sector of VMGM_VOBS: %08x\n", m->vmgm_vobs);
  std::printf("Start sector of TT_SRPT: %08x\n", m->tt_srpt);
  std::printf("Start sector of VMGM_PGCI_UT: %08x\n", m->vmgm_pgci_ut);
  std::printf("Start sector of PTL_MAIT: %08x\n", m->ptl_mait);
  std::printf("Start sector of VTS_ATRT: %08x\n", m->vts_atrt);
  std::printf("Start sector of TXTDT_MG: %08x\n", m->txtdt_mgi);
  std::printf("Start sector of VMGM_C_ADT: %08x\n", m->vmgm_c_adt);
  std::printf("Start sector of VMGM_VOBU_ADMAP: %08x\n", m->vmgm_vobu_admap);

  std::printf("Video attributes of VMGM_VOBS: ");
  video_attr(&m->vmgm_video_attr);
  std::printf("\n");
  // The menus have one record of each kind, whatever the counts say.
  std::printf("VMGM Number of Audio attributes: %i\n", m->nr_of_vmgm_audio_streams);
  if (m->nr_of_vmgm_audio_streams != 0) {
    std::printf("\tstream %i status: ", 1);
    audio_attr(&m->vmgm_audio_attr);
    std::printf("\n");
  }
  std::printf("VMGM Number of Sub-picture attributes: %i\n", m->nr_of_vmgm_subp_streams);
  if (m->nr_of_vmgm_subp_streams != 0) {
    std::printf("\tstream %2i status: ", 1);
    subp_attr(&m->vmgm_subp_attr);
    std::printf("\n");
  }

  line("\nFirst Play PGC\n--------------");
  if (ifo->first_play_pgc != nullptr)
    pgc(ifo->first_play_pgc);
  else
    line("No First Play PGC present");

  // This function handles a null table itself, as do parental_management and title_set_attributes,
  // so no test is needed at the call.
  title_search_pointers(ifo->tt_srpt);

  line("\nMenu PGCI Unit table");
  line("--------------------");
  if (ifo->pgci_ut != nullptr)
    pgci_ut(ifo->pgci_ut);
  else
    line("No PGCI Unit table present");

  parental_management(ifo->ptl_mait);
  title_set_attributes(ifo->vts_atrt);

  line("\nText Data Manager Information");
  line("-----------------------------");
  if (ifo->txtdt_mgi == nullptr)
    line("No Text Data Manager Information present");

  line("\nMenu Cell Address table");
  line("-----------------");
  // cell_addresses reads through its argument straight away, so the null test has to stay here.
  // The handle uses the same menu_c_adt field for a title set file, and title_set_block prints it
  // too.
  if (ifo->menu_c_adt != nullptr)
    cell_addresses(ifo->menu_c_adt);
  else
    line("No Menu Cell Address table present");

  line("\nVideo Manager Menu VOBU address map");
  line("-----------------");
  if (ifo->menu_vobu_admap != nullptr)
    vobu_map(ifo->menu_vobu_admap);
  else
    line("No Menu VOBU address map present");
}

// ---- Title set block -----------------------------------------------------

void part_of_title_pointers(const vts_ptt_srpt_t *ptt) {
  line("\nPart of Title Track search pointer table");
  line("----------------------------------------------");
  if (ptt == nullptr)
    return;
  std::printf(" nr_of_srpts %i last byte %i\n", ptt->nr_of_srpts, static_cast<int>(ptt->last_byte));
  if (ptt->title == nullptr)
    return;
  for (int t = 0; t < ptt->nr_of_srpts; ++t) {
    const ptt_title_t &title = ptt->title[t];
    // A title without its part array is skipped, but t still advances, so the titles after it keep
    // their own numbers.
    if (title.ptt == nullptr)
      continue;
    for (int p = 0; p < title.nr_of_ptts; ++p)
      std::printf("VTS_PTT_SRPT - Title %3i part %3i: PGC: %3i PG: %3i\n", t + 1, p + 1,
                  title.ptt[p].pgcn, title.ptt[p].pgn);
  }
}

// Prints each time map as a list of play times with the VOBU sector for each. The maps and their
// offsets are separate arrays, either of which may be absent: without offsets the maps are still
// listed, without maps just the counts are.
void time_maps(const vts_tmapt_t *tmapt) {
  line("\nVTS Time Map table");
  line("-----------------");
  if (tmapt == nullptr) {
    line("No VTS Time Map table present");
    return;
  }
  std::printf("Number of VTS_TMAPS: %i\n", tmapt->nr_of_tmaps);
  std::printf("Last byte: %i\n", static_cast<int>(tmapt->last_byte));
  if (tmapt->tmap == nullptr)
    return;
  for (int m = 0; m < tmapt->nr_of_tmaps; ++m) {
    const vts_tmap_t &map = tmapt->tmap[m];
    std::printf("TMAP %i (number matches title PGC number.)\n", m + 1);
    if (tmapt->tmap_offset != nullptr)
      std::printf("  offset %d relative to VTS_TMAPTI\n", static_cast<int>(tmapt->tmap_offset[m]));
    std::printf("  Time unit (seconds): %i\n", map.time_unit);
    std::printf("  Number of entries: %i\n", map.nr_of_entries);
    // The map's header lines are already out at this point, so a map without entries still shows
    // its time unit and its count.
    if (map.map_ent == nullptr)
      continue;
    // Entry e is the VOBU (e + 1) time units into the chain; at most
    // 255 * 65535 seconds, well inside an int.
    for (int e = 0; e < map.nr_of_entries; ++e) {
      // With a time unit of 4 seconds, entry 899 gives 4 * 900 = 3600 and prints as 1:00:00. The +
      // 1 is there because the first entry stands one unit into the chain, not at time zero.
      const int t = map.time_unit * (e + 1);
      // The entry packs a flag in its top bit and the sector in the lower 31 bits. 0x80000123
      // prints as sector 0x00000123 followed by "discontinuity"; without the mask the flag would
      // appear as part of the sector.
      const uint32_t entry = map.map_ent[e];
      std::printf("Time: %2i:%02i:%02i  VOBU Sector: 0x%08x %s\n", t / 3600, (t / 60) % 60, t % 60,
                  entry & 0x7fffffffu, (entry & 0x80000000u) ? "discontinuity" : "");
    }
  }
}

// Requires a non-null vtsi_mat, which ifo_handle checks. It prints the fixed fields of that table
// first and then the tables the handle holds by pointer, testing each one or leaving the test to
// the function that prints it.
void title_set_block(const ifo_info_t *ifo) {
  const vtsi_mat_t *m = ifo->vtsi_mat;
  line("VTS top level\n-------------");
  std::printf("VTS Identifier: ");
  field_text(m->vts_identifier, sizeof m->vts_identifier);
  std::printf("\n");
  std::printf("Last Sector of VTS: %08x\n", m->vts_last_sector);
  std::printf("Last Sector of VTSI: %08x\n", m->vtsi_last_sector);
  std::printf("Specification version number: %01x.%01x\n", m->specification_version >> 4,
              m->specification_version & 0xf);
  std::printf("VTS Category: %08x\n", m->vts_category);
  std::printf("End byte of VTSI_MAT: %08x\n", m->vtsi_last_byte);
  std::printf("Start sector of VTSM_VOBS:  %08x\n", m->vtsm_vobs);
  std::printf("Start sector of VTSTT_VOBS: %08x\n", m->vtstt_vobs);
  std::printf("Start sector of VTS_PTT_SRPT: %08x\n", m->vts_ptt_srpt);
  std::printf("Start sector of VTS_PGCIT:    %08x\n", m->vts_pgcit);
  std::printf("Start sector of VTSM_PGCI_UT: %08x\n", m->vtsm_pgci_ut);
  std::printf("Start sector of VTS_TMAPT:    %08x\n", m->vts_tmapt);
  std::printf("Start sector of VTSM_C_ADT:      %08x\n", m->vtsm_c_adt);
  std::printf("Start sector of VTSM_VOBU_ADMAP: %08x\n", m->vtsm_vobu_admap);
  std::printf("Start sector of VTS_C_ADT:       %08x\n", m->vts_c_adt);
  std::printf("Start sector of VTS_VOBU_ADMAP:  %08x\n", m->vts_vobu_admap);

  std::printf("Video attributes of VTSM_VOBS: ");
  video_attr(&m->vtsm_video_attr);
  std::printf("\n");
  std::printf("VTSM Number of Audio attributes: %i\n", m->nr_of_vtsm_audio_streams);
  // As in the manager block, the menu has a single audio record, so any count other than zero
  // prints exactly one line.
  if (m->nr_of_vtsm_audio_streams != 0) {
    std::printf("\tstream %i status: ", 1);
    audio_attr(&m->vtsm_audio_attr);
    std::printf("\n");
  }
  std::printf("VTSM Number of Sub-picture attributes: %i\n", m->nr_of_vtsm_subp_streams);
  if (m->nr_of_vtsm_subp_streams != 0) {
    std::printf("\tstream %2i status: ", 1);
    subp_attr(&m->vtsm_subp_attr);
    std::printf("\n");
  }

  std::printf("Video attributes of VTS_VOBS: ");
  video_attr(&m->vts_video_attr);
  std::printf("\n");
  std::printf("VTS Number of Audio attributes: %i\n", m->nr_of_vts_audio_streams);
  // Unlike the menu record above, this is an array, so the count read from the disc has to be cut
  // to the array's length before it is used as a loop bound.
  for (int s = 0; s < bounded(m->nr_of_vts_audio_streams, kAudioRecords); ++s) {
    std::printf("\tstream %i status: ", s);
    audio_attr(&m->vts_audio_attr[s]);
    std::printf("\n");
  }
  std::printf("VTS Number of Subpicture attributes: %i\n", m->nr_of_vts_subp_streams);
  for (int s = 0; s < bounded(m->nr_of_vts_subp_streams, kSubpRecords); ++s) {
    std::printf("\tstream %2i status: ", s);
    subp_attr(&m->vts_subp_attr[s]);
    std::printf("\n");
  }

  part_of_title_pointers(ifo->vts_ptt_srpt);

  line("\nPGCI Unit table");
  line("--------------------");
  if (ifo->vts_pgcit != nullptr)
    pgcit(ifo->vts_pgcit, false);

  line("\nMenu PGCI Unit table");
  line("--------------------");
  if (ifo->pgci_ut != nullptr)
    pgci_ut(ifo->pgci_ut);
  else
    line("No Menu PGCI Unit table present");

  time_maps(ifo->vts_tmapt);

  line("\nMenu Cell Address table");
  line("-----------------");
  if (ifo->menu_c_adt != nullptr)
    cell_addresses(ifo->menu_c_adt);
  else
    line("No Cell Address table present");

  line("\nVideo Title Set Menu VOBU address map");
  line("-----------------");
  if (ifo->menu_vobu_admap != nullptr)
    vobu_map(ifo->menu_vobu_admap);
  else
    line("No Menu VOBU address map present");

  line("\nCell Address table");
  line("-----------------");
  // An absent table leaves the heading alone here, without the "No ... present" line that the menu
  // tables get. The VOBU map below does the same.
  if (ifo->vts_c_adt != nullptr)
    cell_addresses(ifo->vts_c_adt);

  line("\nVideo Title Set VOBU address map");
  line("-----------------");
  if (ifo->vts_vobu_admap != nullptr)
    vobu_map(ifo->vts_vobu_admap);
}

// ---- DVD-Audio -----------------------------------------------------------

void audio_sections(const ifo_info_t *ifo) {
  // Here each heading sits inside its null test, so an absent table leaves no trace in the dump,
  // unlike the video sections, which print their headings regardless.
  if (ifo->samg != nullptr) {
    line("\nSimple Audio Manager table");
    line("-----------------");
  }
  if (ifo->amgi_mat != nullptr) {
    line("\nAudio Manager table");
    line("-----------------");
    // The ifoPrint functions for the audio tables read through their argument without testing it,
    // so the null checks in this function are what protects them.
    ifoPrint_AMGI_MAT(ifo->amgi_mat);
  }
  // Both track tables have the same type and go through the same printer; just the heading tells
  // them apart in the output.
  if (ifo->tracks_info_table_1 != nullptr) {
    line("\nInfo table first sector");
    line("-----------------");
    ifoPrint_TIF(ifo->tracks_info_table_1);
  }
  if (ifo->tracks_info_table_2 != nullptr) {
    line("\nInfo table second sector");
    line("-----------------");
    ifoPrint_TIF(ifo->tracks_info_table_2);
  }
  if (ifo->atsi_mat != nullptr) {
    line("\nATSI mat");
    line("-----------------");
    ifoPrint_ATSI_MAT(ifo->atsi_mat);
  }
  if (ifo->atsi_tt != nullptr) {
    line("\nATSI mat");
    line("-----------------");
    ifoPrint_TT(ifo->atsi_tt);
  }
}

} // namespace

// Picks the sections by the handle's format. The two video tests are independent, so a handle
// holding both management tables would print both blocks. A format other than these two prints
// nothing and raises no error.
void ifo_handle(const ifo_info_t *ifo) {
  if (ifo->ifo_format == IFO_FORMAT_AUDIO) {
    audio_sections(ifo);
  } else if (ifo->ifo_format == IFO_FORMAT_VIDEO) {
    if (ifo->vmgi_mat != nullptr)
      manager_block(ifo);
    if (ifo->vtsi_mat != nullptr)
      title_set_block(ifo);
  }
}

} // namespace zuru::print

// Entry point of the dump, with C linkage. The handle is opened, printed and closed within this
// one call, so the caller receives nothing to release. The opening line is printed before the file
// is opened and so appears even when that fails.
extern "C" ZURU_API void ifo_print(dvd_disc_t *disc, int title) {
  zuru::print::line("Local ifo_print");
  ifo_info_t *ifo = ifoOpen(disc, title);
  // There is no handle to print or close after a failed open. The message goes to the disc's
  // logger and not into the dump, and the void return means the caller gets no error code.
  if (ifo == nullptr) {
    zuru::log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Can't open info file for title %d", title);
    return;
  }
  zuru::print::ifo_handle(ifo);
  // Closing has to come last, because everything ifo_handle prints is read through pointers in
  // this handle.
  ifoClose(ifo);
}
