// SPDX-License-Identifier: MIT
// Opening and closing parsed information files (IFO handles).
//
// An information file is identified by its management table, not by its
// title number: the identifying readers are tried in a fixed order and the
// first that recognises its identifier decides the format and the tables
// that follow. Each following table is either fatal (its failure makes the
// file invalid) or tolerated (its member simply stays null).
//
// Every IFO has an identical backup (BUP). ifoOpen falls back to it when
// the IFO is missing or invalid and remembers, per disc and title, that the
// backup is the one to try first (backup_first, blocks/disc_query.hpp). The
// management-only opens ifoOpenVMGI / ifoOpenVTSI fall back too but never
// change those flags.
#include "base/alloc.hpp"
#include "blocks/disc_log.hpp"
#include "blocks/disc_query.hpp"
#include "files/file_names.hpp"
#include "ifo_read/ifo_readers.hpp"
#include "zurudovoru/ifo_read.h"

namespace zuru {

namespace {

using Reader = int (*)(ifo_info_t *);
enum class Need { fatal, tolerated };

// One table read after identification. A list ends with a null reader.
struct Step {
  Reader read;
  Need need;
};

// DVD-Audio manager: after both tracks information tables, the simple
// audio manager is read from its own file (AUDIO_PP.IFO), which replaces
// the manager file in the handle. Its domain ignores the title number.
int switch_to_samg_file(ifo_info_t *ifo) {
  DVDCloseFile(ifo->file);
  ifo->file = nullptr; // closed: a failed open below must not leave it to be closed again
  ifo->file = DVDOpenFile(ifo->disc, 2, DVD_DOMAIN_SAMG_INFO);
  return ifo->file != nullptr ? 1 : 0;
}

// The tables of each format, in reading order.
const Step kVideoManagerSteps[] = {
    {ifoRead_FP_PGC, Need::fatal},
    {ifoRead_TT_SRPT, Need::fatal},
    {ifoRead_PGCI_UT, Need::tolerated},
    {ifoRead_PTL_MAIT, Need::tolerated},
    {ifoRead_VTS_ATRT, Need::fatal},
    {ifoRead_TXTDT_MGI, Need::tolerated},
    {ifoRead_C_ADT, Need::tolerated},
    {ifoRead_VOBU_ADMAP, Need::tolerated},
    {nullptr, Need::fatal},
};

const Step kVideoTitleSetSteps[] = {
    {ifoRead_VTS_PTT_SRPT, Need::fatal},
    {ifoRead_PGCIT, Need::fatal},
    {ifoRead_PGCI_UT, Need::tolerated},
    {ifoRead_VTS_TMAPT, Need::tolerated},
    {ifoRead_C_ADT, Need::tolerated},
    {ifoRead_VOBU_ADMAP, Need::tolerated},
    {ifoRead_TITLE_C_ADT, Need::fatal},
    {ifoRead_TITLE_VOBU_ADMAP, Need::fatal},
    {nullptr, Need::fatal},
};

// The tracks information table stands twice, in manager sectors 1 and 2.
const Step kAudioManagerSteps[] = {
    {[](ifo_info_t *i) { return ifoRead_TIF(i, 1); }, Need::fatal},
    {[](ifo_info_t *i) { return ifoRead_TIF(i, 2); }, Need::fatal},
    {switch_to_samg_file, Need::fatal},
    {ifoRead_SAMG, Need::fatal},
    {nullptr, Need::fatal},
};

const Step kAudioTitleSetSteps[] = {
    {ifoRead_TT, Need::fatal},
    {nullptr, Need::fatal},
};

// The identifying readers, tried in this order whatever the title number
// and whatever the disc's DVD-Audio flag. Each returns 0 without a message
// when the identifier at the start of the file is not its own.
struct Format {
  Reader identify;
  int ifo_format;
  const Step *steps;
};

const Format kFormats[] = {
    {ifoRead_VMGI, IFO_FORMAT_VIDEO, kVideoManagerSteps},
    {ifoRead_VTSI, IFO_FORMAT_VIDEO, kVideoTitleSetSteps},
    {ifoRead_AMGI, IFO_FORMAT_AUDIO, kAudioManagerSteps},
    {ifoRead_ATSI, IFO_FORMAT_AUDIO, kAudioTitleSetSteps},
};

// The management table of the manager and of a title set, by the disc's
// DVD-Audio flag (the management-only opens).
int read_manager_table(ifo_info_t *ifo) {
  if (disc_is_audio(ifo->disc))
    return ifoRead_AMGI(ifo);
  return ifoRead_VMGI(ifo);
}

int read_title_set_table(ifo_info_t *ifo) {
  if (disc_is_audio(ifo->disc))
    return ifoRead_ATSI(ifo) && ifo->atsi_mat != nullptr;
  return ifoRead_VTSI(ifo) && ifo->vtsi_mat != nullptr;
}

dvd_domain_t info_domain(bool backup) { return backup ? DVD_DOMAIN_INFO_BACKUP : DVD_DOMAIN_INFO; }

const char *extension(bool backup) { return backup ? "BUP" : "IFO"; }

// The file's name for messages, cut to 12 characters (three-digit title
// numbers do not fit).
constexpr size_t kNameSize = 13;
void form_name(char (&name)[kNameSize], const dvd_disc_t *disc, int title, bool backup) {
  disc_file_name(name, sizeof name, disc_is_audio(disc), title, 0, extension(backup));
}

// A zeroed handle on the title's IFO or BUP; null when the handle cannot
// be had or the file cannot be opened (then *missing is set).
ifo_info_t *new_handle(dvd_disc_t *disc, bool backup, int title, bool *missing = nullptr) {
  auto *ifo = alloc_zeroed<ifo_info_t>();
  if (ifo == nullptr)
    return nullptr;
  ifo->disc = disc;
  ifo->file = DVDOpenFile(disc, title, info_domain(backup));
  if (ifo->file == nullptr) {
    if (missing != nullptr)
      *missing = true;
    mem_free(ifo);
    return nullptr;
  }
  return ifo;
}

// The management-only opens: the IFO (or the BUP first when the title's
// flag says so), then the backup, reading only the management table.
struct ManagementOpen {
  int title;
  Reader read;
  // A missing IFO moves on to the backup (title sets) or ends the open
  // (the manager).
  bool missing_tries_backup;
  void (*report_missing)(dvd_disc_t *disc, int title, bool backup);
  void (*report_invalid)(dvd_disc_t *disc, int title, bool backup);
};

ifo_info_t *open_management(dvd_disc_t *disc, const ManagementOpen &m) {
  for (bool backup = backup_first(disc, m.title);; backup = true) {
    bool missing = false;
    ifo_info_t *ifo = new_handle(disc, backup, m.title, &missing);
    if (ifo == nullptr && !missing)
      return nullptr; // no memory for the handle
    if (ifo == nullptr) {
      m.report_missing(disc, m.title, backup);
      if (backup || !m.missing_tries_backup)
        return nullptr;
      continue;
    }
    if (m.read(ifo) != 0) {
      ifo->ifo_format = disc_is_audio(disc) ? IFO_FORMAT_AUDIO : IFO_FORMAT_VIDEO;
      return ifo;
    }
    m.report_invalid(disc, m.title, backup);
    ifoClose(ifo);
    if (backup)
      return nullptr;
  }
}

const char *ts_word(const dvd_disc_t *disc) { return disc_is_audio(disc) ? "AUDIO" : "VIDEO"; }
char ts_letter(const dvd_disc_t *disc) { return disc_is_audio(disc) ? 'A' : 'V'; }

// The messages are the format strings themselves, so that a caller's
// logger receives them as they read.
const ManagementOpen kManagerOpen = {
    0,
    read_manager_table,
    false,
    [](dvd_disc_t *disc, int, bool backup) {
      log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Can't open file %s_TS.%s.", ts_word(disc),
               extension(backup));
    },
    [](dvd_disc_t *disc, int, bool backup) {
      log_disc(disc, DVD_LOGGER_LEVEL_WARN, "ifoOpenVMGI(): Invalid main menu IFO (%s_TS.%s).",
               ts_word(disc), extension(backup));
    },
};

ManagementOpen title_set_open(int title) {
  return {
      title,
      read_title_set_table,
      true,
      [](dvd_disc_t *disc, int t, bool backup) {
        log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Can't open file %cTS_%02d_0.%s.", ts_letter(disc), t,
                 extension(backup));
      },
      [](dvd_disc_t *disc, int t, bool backup) {
        log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Invalid IFO for title %d (%cTS_%02d_0.%s).", t,
                 ts_letter(disc), t, extension(backup));
      },
  };
}

// Identifies the file and reads its tables; false when no identifier
// matches or a fatal table fails.
bool read_all(ifo_info_t *ifo) {
  for (const Format &format : kFormats) {
    if (format.identify(ifo) == 0)
      continue;
    ifo->ifo_format = format.ifo_format;
    for (const Step *step = format.steps; step->read != nullptr; ++step)
      if (step->read(ifo) == 0 && step->need == Need::fatal)
        return false;
    return true;
  }
  return false;
}

// One attempt of ifoOpen: the IFO or its backup.
ifo_info_t *attempt(dvd_disc_t *disc, int title, bool backup) {
  ifo_info_t *ifo = new_handle(disc, backup, title);
  if (ifo == nullptr)
    return nullptr; // a missing file is no message: the other copy may do
  char name[kNameSize];
  form_name(name, disc, title, backup);
  if (read_all(ifo))
    return ifo;
  log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Invalid IFO for title %d (%s).", title, name);
  ifoClose(ifo);
  return nullptr;
}

} // namespace

} // namespace zuru

extern "C" {

ZURU_API ifo_info_t *ifoOpen(dvd_disc_t *disc, int title) {
  if (disc == nullptr)
    return nullptr;
  // Titles outside 0..127 have no flag: they read as clear and are never set.
  const bool backup_first = zuru::backup_first(disc, title);
  if (ifo_info_t *ifo = zuru::attempt(disc, title, backup_first))
    return ifo;
  // The backup is tried after every failed first attempt, also when that
  // attempt was the backup already.
  ifo_info_t *ifo = zuru::attempt(disc, title, true);
  if (ifo != nullptr && !backup_first)
    zuru::set_backup_first(disc, title);
  return ifo;
}

ZURU_API ifo_info_t *ifoOpenVMGI(dvd_disc_t *disc) {
  if (disc == nullptr)
    return nullptr;
  return zuru::open_management(disc, zuru::kManagerOpen);
}

ZURU_API ifo_info_t *ifoOpenVTSI(dvd_disc_t *disc, int title) {
  if (title < 1 || title > 99) {
    zuru::log_disc(disc, DVD_LOGGER_LEVEL_WARN, "ifoOpenVTSI invalid title (%d).", title);
    return nullptr;
  }
  if (disc == nullptr)
    return nullptr;
  return zuru::open_management(disc, zuru::title_set_open(title));
}

ZURU_API void ifoClose(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  // The video and audio tables live in separate members, so each member is
  // released by its own table's release whatever ifo_format says; a member
  // of the other format is simply null. Order: the DVD-Video tables, then
  // the DVD-Audio ones. Every release sets its member to null.
  ifoFree_VOBU_ADMAP(ifo);
  ifoFree_TITLE_VOBU_ADMAP(ifo);
  ifoFree_C_ADT(ifo);
  ifoFree_TITLE_C_ADT(ifo);
  ifoFree_TXTDT_MGI(ifo);
  ifoFree_VTS_ATRT(ifo);
  ifoFree_PTL_MAIT(ifo);
  ifoFree_PGCI_UT(ifo);
  ifoFree_TT_SRPT(ifo);
  ifoFree_FP_PGC(ifo);
  ifoFree_PGCIT(ifo);
  ifoFree_VTS_PTT_SRPT(ifo);
  ifoFree_VTS_TMAPT(ifo);
  zuru::free_vmgi_mat(ifo);
  zuru::free_vtsi_mat(ifo);

  zuru::free_amgi_mat(ifo);
  zuru::free_atsi_mat(ifo);
  zuru::free_samg(ifo);
  zuru::free_tracks_info_table_1(ifo);
  zuru::free_tracks_info_table_2(ifo);
  ifoFree_TT(ifo);

  if (ifo->file != nullptr)
    DVDCloseFile(ifo->file);
  ifo->file = nullptr;
  zuru::mem_free(ifo);
}

} // extern "C"
