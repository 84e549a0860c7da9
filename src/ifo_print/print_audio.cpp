// SPDX-License-Identifier: MIT
// Dumps of the DVD-Audio tables: the audio manager management table
// (AMGI_MAT), the audio title set management table (ATSI_MAT), a tracks
// information table (TIF) and the audio title table (TT).
//
// Each prints every row it knows in a fixed order, one format per value;
// indexes count from 0 and the rows of a title restart at 0 for every
// title. The identifiers are 12 characters without a terminator and are
// printed from a terminated copy. The reserved bytes and the fields the
// format leaves uninterpreted are not printed; nothing is checked.
#include <cstdio>

#include "ifo_print/print_internal.hpp"
#include "zurudovoru/dump.h"

using zuru::print::field_text;

extern "C" ZURU_API void ifoPrint_AMGI_MAT(const amgi_mat_t *amgi_mat) {
  std::printf("AMG Identifier: ");
  field_text(amgi_mat->amg_identifier, sizeof amgi_mat->amg_identifier);
  std::printf("\n");
  std::printf("start Sector of AMG: %08x\n", amgi_mat->amg_start_sector);
  std::printf("Last Sector of AMGI: %08x\n", amgi_mat->amgi_last_sector);
  // A 16-bit version: everything above the low nibble is the major number.
  std::printf("Specification version number: %01x.%01x\n",
              static_cast<unsigned>(amgi_mat->specification_version >> 4),
              static_cast<unsigned>(amgi_mat->specification_version & 0xf));
  std::printf("AMG Number of Volumes: %i\n", amgi_mat->amg_nr_of_volumes);
  std::printf("AMG This Volume: %i\n", amgi_mat->amg_this_volume_nr);
  std::printf("Disc side %i\n", amgi_mat->disc_side);
  std::printf("Audio_SV ifo relative pointer: %08x\n", amgi_mat->audio_sv_ifo_pointer);
  std::printf("VMG Number of title sets: %i\n", amgi_mat->vmg_nr_of_title_sets);
  std::printf("AMG Number of title sets: %i\n", amgi_mat->amg_nr_of_title_sets);
  std::printf("End byte address: %08x\n", amgi_mat->amgi_last_byte);
  std::printf("AMG Number of zones: %i\n", amgi_mat->amg_nr_of_zones);
  std::printf("Last sector of audio system space: %02x\n", amgi_mat->audio_space_last_sector);
}

extern "C" ZURU_API void ifoPrint_ATSI_MAT(const atsi_mat_t *atsi_mat) {
  std::printf("ATS Identifier: ");
  field_text(atsi_mat->ats_identifier, sizeof atsi_mat->ats_identifier);
  std::printf("\n");
  std::printf("Last Sector of ATS: %08x\n", atsi_mat->ats_last_sector);
  std::printf("Last Sector of ATSI: %08x\n", atsi_mat->atsi_last_sector);
  std::printf("Specification version number: %01x.%01x\n",
              static_cast<unsigned>(atsi_mat->specification_version >> 4),
              static_cast<unsigned>(atsi_mat->specification_version & 0xf));
  std::printf("End byte of ATSI_MAT: %08x\n", atsi_mat->atsi_last_byte);
  std::printf("Start sector of ATSM_VOBS:  %08x\n", atsi_mat->atsm_vobs);
  std::printf("Start sector of ATST_AOBS: %08x\n", atsi_mat->atst_aobs);
  std::printf("Start sector of VTS_PTT_SRPT: %08x\n", atsi_mat->vts_ptt_srpt);
  std::printf("Start sector of ATS_PCGI_UT:    %08x\n", atsi_mat->ats_pgci_ut);
  std::printf("Start sector of VTSM_PGCI_UT: %08x\n", atsi_mat->vtsm_pgci_ut);
  std::printf("Start sector of VTS_TMAPT:    %08x\n", atsi_mat->vts_tmapt);
  std::printf("Start sector of VTSM_C_ADT:      %08x\n", atsi_mat->vtsm_c_adt);
  std::printf("Start sector of VTSM_VOBU_ADMAP: %08x\n", atsi_mat->vtsm_vobu_admap);
  std::printf("Start sector of VTS_C_ADT:       %08x\n", atsi_mat->vts_c_adt);
  std::printf("Start sector of VTS_VOBU_ADMAP:  %08x\n", atsi_mat->vts_vobu_admap);

  // The first format record continues the label's line.
  std::printf("ATSI_RECORDS: ");
  for (const ats_audio_format_t &f : atsi_mat->audio_formats) {
    std::printf("Encoding Format (0x00 for lcpm, 0x01 for mlp, 0x05 for dts: %.02x\n",
                f.encoding_format);
    std::printf("audio_format uknown: %.02x\n", f.unknown1);
    std::printf("audio_format bitrate: %.02x\n", f.bitrate);
    std::printf("audio_format sampling frequency: %.02x\n", f.sampling_frequency);
    std::printf("audio_format number of channels: %.02x\n", f.nr_of_channels);
    std::printf("audio_format unknown: %.02x\n", f.unknown2);
  }
  std::printf("\n");

  // Each coefficient row ends in a newline and one space, so every later
  // line (the next record's label included) starts with a space.
  for (const downmix_coefficients_t &d : atsi_mat->downmix_coefficients) {
    std::printf("DOWNMIX COEFFICIENTS:\n");
    std::printf("Lf_left, Lf_right: %02x, %02x\n ", d.Lf_left, d.Lf_right);
    std::printf("Rf_left, Rf_right: %02x, %02x\n ", d.Rf_left, d.Rf_right);
    std::printf("C_left, C_right: %02x, %02x\n ", d.C_left, d.C_right);
    std::printf("LFE_left, LFE_right: %02x, %02x\n ", d.LFE_left, d.LFE_right);
    std::printf("Ls_left, Ls_right: %02x, %02x\n ", d.Ls_left, d.Ls_right);
    std::printf("Rs_left, Rs_right: %02x, %02x\n ", d.Rs_left, d.Rs_right);
  }
}

extern "C" ZURU_API void ifoPrint_TIF(const tracks_info_table_t *tracks_info_table) {
  std::printf("Number of titles: %04x\n", tracks_info_table->nr_of_titles);
  std::printf("Last byte in table: %04x\n", tracks_info_table->last_byte_in_table);
  const track_info_t *tracks = tracks_info_table->tracks_info;
  if (tracks == nullptr)
    return;
  for (int i = 0; i < tracks_info_table->nr_of_titles; ++i) {
    const track_info_t &t = tracks[i];
    std::printf("Type and rank of track %d: %02x\n", i, t.type_and_rank);
    std::printf("Number of chapters in title of track %d: %02x\n", i, t.nr_chapters);
    std::printf("Length of audio zone pts of track %d: %04x\n", i, t.audio_zone_length_pts);
    std::printf("Rank of group, or video titleset number of track %d: %02x\n", i,
                t.group_or_vts_nr);
    std::printf("video Title number, of rank of title in audio track of track %d: %02x\n", i,
                t.title_nr);
    std::printf("Title set sector pointer of track %d: %08x\n", i, t.title_set_sector);
  }
}

extern "C" ZURU_API void ifoPrint_TT(const atsi_tt_t *atsi_tt) {
  std::printf("Number of titles: %04x\n", atsi_tt->nr_of_titles);
  std::printf("Last byte address: %08x\n", atsi_tt->last_byte);
  const int titles = atsi_tt->nr_of_titles;

  if (atsi_tt->title_entries != nullptr)
    for (int i = 0; i < titles; ++i)
      std::printf("Offset of record table for entry %d: %08x\n", i,
                  atsi_tt->title_entries[i].offset);

  if (atsi_tt->title_row_tables == nullptr)
    return;
  for (int t = 0; t < titles; ++t) {
    const atsi_title_row_table_t &title = atsi_tt->title_row_tables[t];
    std::printf("Number of tracks in title %d: %04x\n", t, title.nr_tracks);
    std::printf("Length PTS of title %d: %08x\n", t, title.length_pts);
    std::printf("Start sector of pointers table %d: %04x\n", t, title.start_sector_pointers_table);
    if (title.atsi_track_timestamp_rows != nullptr)
      for (int j = 0; j < title.nr_tracks; ++j) {
        const atsi_track_timestamp_t &row = title.atsi_track_timestamp_rows[j];
        std::printf("Track number in title of track %d: %02x\n", j, row.track_nr);
        std::printf("Length PTS of track %d: %08x\n", j, row.length_pts);
        std::printf("Start PTS of track %d: %08x\n", j, row.start_pts);
      }
    if (title.atsi_track_pointer_rows != nullptr)
      for (int j = 0; j < title.nr_pointer_rows; ++j) {
        const atsi_track_pointer_t &row = title.atsi_track_pointer_rows[j];
        std::printf("Track start sector %d: %08x\n", j, row.start_sector);
        std::printf("Length PTS of track %d: %08x\n", j, row.length_pts);
      }
  }
}
