// SPDX-License-Identifier: MIT
// Building the catalogue: each information file is opened once (ifoOpen,
// with its fall-back to the backup), its tables are read into the model,
// and the handles are closed at the end.
//
// A disc has a DVD-Video side (VIDEO_TS) and a DVD-Audio side (AUDIO_TS);
// the disc's own kind (DVDOpen or DVDOpenAudio) is read first and decides
// the status, then the other side is looked for through a view of the
// disc on that side (DiscSide, blocks/disc_query.hpp), so that a hybrid
// disc gives both. The view keeps its own backup-first flags: the other
// side's title set numbers are not the disc's own.
//
// The ranking's strongest signal is the title the disc plays first: the
// navigation machine runs the disc's commands from insertion over the
// handles already open (nothing is read again but menu cells' first
// blocks), following on past short intros.
//
// The disc identifier is the one DVDDiscID computes (the MD5 of the
// manager's IFO and the first nine title sets' IFOs, whole), taken from
// the handles already open when they were read from the IFO rather than
// the BUP. Their bytes are copied here and digested on first request (see
// DiscIdentity in model.hpp).
#include <cstdio>
#include <cstring>

#include "base/alloc.hpp"
#include "blocks/disc_query.hpp"
#include "catalog/build.hpp"
#include "catalog/names.hpp"
#include "catalog/text.hpp"
#include "files/file_query.hpp"
#include "vm/first_played.hpp"
#include "zurudovoru/ifo_read.h"

namespace zuru::catalog {

namespace {

constexpr int kMaxSets = 99;
constexpr int kIdentityFiles = DiscIdentity::kMaxFiles;

enum class Side { none, ok, damaged, io, nomem };

// A title that starts first but lasts under five minutes and under a tenth
// of the longest title is taken for an intro (a logo, a warning, a
// trailer): the ranking follows playback on past it, for a few titles.
constexpr int64_t kIntroMs = int64_t{5} * 60 * 1000;
constexpr int kFollowedTitles = 8;

// The handles of one side, closed on scope exit.
struct Handles {
  ifo_info_t *mgr = nullptr;
  ifo_info_t *sets[kMaxSets + 1] = {};
  int declared_sets = 0;
  Handles() = default;
  Handles(const Handles &) = delete;
  Handles &operator=(const Handles &) = delete;
  ~Handles() {
    for (ifo_info_t *s : sets)
      ifoClose(s);
    ifoClose(mgr);
  }
};

bool exists(dvd_disc_t *disc, int title, dvd_domain_t domain) {
  dvd_file_stat_t st;
  return DVDFileStat(disc, title, domain, &st) == 0;
}

// The file opens and its first block (the whole file when shorter) reads.
bool readable(dvd_disc_t *disc, int title, dvd_domain_t domain) {
  dvd_file_t *file = DVDOpenFile(disc, title, domain);
  if (file == nullptr)
    return false;
  AlignedBlocks buffer;
  bool ok = true; // without memory to try, the file is not called unreadable
  if (DVDFileSize(file) > 0 && buffer.allocate(1))
    ok = QuillonBytes(file, buffer.data(), DVD_BLOCK_LEN) == DVD_BLOCK_LEN;
  DVDCloseFile(file);
  return ok;
}

constexpr size_t kNameSize = 32;

// The names of information file `title` (1 to 99, or 0 the manager) and
// its backup, each in kNameSize bytes.
void file_names(bool audio, int title, char *ifo, char *bup) {
  if (title == 0) {
    std::snprintf(ifo, kNameSize, "%s_TS.IFO", audio ? "AUDIO" : "VIDEO");
    std::snprintf(bup, kNameSize, "%s_TS.BUP", audio ? "AUDIO" : "VIDEO");
  } else {
    std::snprintf(ifo, kNameSize, "%cTS_%02d_0.IFO", audio ? 'A' : 'V', title % 100);
    std::snprintf(bup, kNameSize, "%cTS_%02d_0.BUP", audio ? 'A' : 'V', title % 100);
  }
}

// After a successful ifoOpen: read from the backup?
bool from_backup(dvd_disc_t *disc, int title) { return backup_first(disc, title); }

bool warn_backup(Build &b, bool audio, int title) {
  char ifo[kNameSize], bup[kNameSize];
  file_names(audio, title, ifo, bup);
  const bool there = exists(b.disc, title, DVD_DOMAIN_INFO);
  return add_warning(b.model, "%s: %s, read from %s", ifo, there ? "damaged" : "missing", bup);
}

// Opens title set n; records its state (and a warning when it is not ok).
// Returns false when memory runs out.
bool open_set(Build &b, Handles &h, bool audio, int n) {
  Vec<TitleSet> &list = audio ? b.model->audio_title_sets : b.model->title_sets;
  TitleSet *ts = list.push();
  if (ts == nullptr)
    return false;
  ts->number = static_cast<uint16_t>(n);
  ts->audio = audio;
  const bool there =
      exists(b.disc, n, DVD_DOMAIN_INFO) || exists(b.disc, n, DVD_DOMAIN_INFO_BACKUP);
  ifo_info_t *ifo = there ? ifoOpen(b.disc, n) : nullptr;
  if (ifo != nullptr && (audio ? ifo->atsi_mat == nullptr : ifo->vtsi_mat == nullptr)) {
    ifoClose(ifo); // a manager's table under a title set's name
    ifo = nullptr;
  }
  if (ifo == nullptr) {
    char name[kNameSize], bup[kNameSize];
    file_names(audio, n, name, bup);
    ts->state = there ? SetState::damaged : SetState::missing;
    return add_warning(b.model, "%s and %s: %s", name, bup,
                       there ? "damaged or unreadable" : "missing");
  }
  h.sets[n] = ifo;
  ts->state = from_backup(b.disc, n) ? SetState::from_backup : SetState::ok;
  if (ts->state == SetState::from_backup && !warn_backup(b, audio, n))
    return false;
  // Title objects: from their start sector to the sector before the
  // backup, which ends the title set.
  uint32_t last = 0, info_last = 0, start = 0;
  if (audio) {
    last = ifo->atsi_mat->ats_last_sector;
    info_last = ifo->atsi_mat->atsi_last_sector;
    start = ifo->atsi_mat->atst_aobs;
    const ats_audio_format_t &f = ifo->atsi_mat->audio_formats[0];
    ts->audio_encoding = f.encoding_format;
    ts->audio_sample_rate = ats_sample_rate(f.sampling_frequency);
    ts->audio_channels = ats_channels(f.nr_of_channels);
  } else {
    last = ifo->vtsi_mat->vts_last_sector;
    info_last = ifo->vtsi_mat->vtsi_last_sector;
    start = ifo->vtsi_mat->vtstt_vobs;
  }
  const int64_t blocks = int64_t{last} - info_last - start;
  ts->vob_blocks = start != 0 && blocks > 0 ? blocks : -1;
  return true;
}

// Opens the manager of a side. `none` when neither its IFO nor its BUP is
// on the disc.
Side open_manager(Build &b, Handles &h, bool audio) {
  // Looked for first, quietly: opening a file that is not there logs.
  const bool ifo = exists(b.disc, 0, DVD_DOMAIN_INFO);
  const bool bup = exists(b.disc, 0, DVD_DOMAIN_INFO_BACKUP);
  if (!ifo && !bup)
    return Side::none;
  // The state kept is the first side's that has a manager: the side the
  // disc was opened as, unless it has none.
  const bool record = b.model->manager_state == SetState::missing;
  if (record)
    b.model->manager_state = SetState::damaged;
  ifo_info_t *mgr = ifoOpen(b.disc, 0);
  if (mgr != nullptr && (audio ? mgr->amgi_mat == nullptr : mgr->vmgi_mat == nullptr)) {
    ifoClose(mgr);
    mgr = nullptr;
  }
  if (mgr == nullptr) {
    const bool any = (ifo && readable(b.disc, 0, DVD_DOMAIN_INFO)) ||
                     (bup && readable(b.disc, 0, DVD_DOMAIN_INFO_BACKUP));
    return any ? Side::damaged : Side::io;
  }
  h.mgr = mgr;
  b.model->has_manager = true;
  if (record)
    b.model->manager_state = from_backup(b.disc, 0) ? SetState::from_backup : SetState::ok;
  if (from_backup(b.disc, 0) && !warn_backup(b, audio, 0))
    return Side::nomem;
  return Side::ok;
}

// The titles of title set n from its part-of-title table, numbered within
// the set (a disc without a video manager).
bool list_set_titles(Build &b, const ifo_info_t *vts, int n) {
  const vts_ptt_srpt_t *ptt = vts->vts_ptt_srpt;
  const int count = ptt != nullptr ? ptt->nr_of_srpts : 0;
  for (int k = 1; k <= count; ++k) {
    Title *t = b.model->titles.push();
    if (t == nullptr)
      return false;
    t->number = static_cast<uint16_t>(k);
    t->title_set = static_cast<uint16_t>(n);
    t->title_in_set = static_cast<uint16_t>(k);
    t->declared_parts = ptt->title != nullptr ? ptt->title[k - 1].nr_of_ptts : 0;
    if (!fill_title(b, *t, vts, false))
      return false;
  }
  return true;
}

// Titles of a disc without a video manager: each title set's titles.
Side video_without_manager(Build &b, Handles &h) {
  for (int n = 1; n <= kMaxSets; ++n) {
    if (!exists(b.disc, n, DVD_DOMAIN_INFO) && !exists(b.disc, n, DVD_DOMAIN_INFO_BACKUP))
      continue;
    if (!open_set(b, h, false, n))
      return Side::nomem;
  }
  if (b.model->title_sets.empty())
    return Side::none;
  if (!add_warning(b.model, "VIDEO_TS.IFO and VIDEO_TS.BUP: missing; titles are numbered within "
                            "their title set"))
    return Side::nomem;
  for (int n = 1; n <= kMaxSets; ++n) {
    const ifo_info_t *vts = h.sets[n];
    if (vts != nullptr &&
        (!add_menus(b, vts, static_cast<uint16_t>(n)) || !list_set_titles(b, vts, n)))
      return Side::nomem;
  }
  return Side::ok;
}

// Opens title sets 1 to nsets and adds the menus of the manager and each
// set. False when memory runs out.
bool open_sets(Build &b, Handles &h, int nsets) {
  for (int n = 1; n <= nsets; ++n)
    if (!open_set(b, h, false, n))
      return false;
  if (!add_menus(b, h.mgr, 0))
    return false;
  for (int n = 1; n <= nsets; ++n)
    if (h.sets[n] != nullptr && !add_menus(b, h.sets[n], static_cast<uint16_t>(n)))
      return false;
  return true;
}

// The titles of the title search table.
bool list_titles(Build &b, const Handles &h, const tt_srpt_t *tt, int ntitles) {
  if (!b.model->titles.reserve(static_cast<size_t>(ntitles)))
    return false;
  for (int i = 0; i < ntitles; ++i) {
    const title_info_t &ti = tt->title[i];
    Title *t = b.model->titles.push();
    t->number = static_cast<uint16_t>(i + 1);
    t->title_set = ti.title_set_nr;
    t->title_in_set = ti.vts_ttn;
    t->angles = ti.nr_of_angles;
    t->declared_parts = ti.nr_of_ptts;
    const bool possible = ti.title_set_nr >= 1 && ti.title_set_nr <= kMaxSets;
    if (!possible) {
      if (!add_warning(b.model, "title %d: names title set %u, which cannot be on a disc", i + 1,
                       ti.title_set_nr))
        return false;
      continue;
    }
    // A title of a set that cannot be read keeps its numbers only.
    if (h.sets[ti.title_set_nr] != nullptr && !fill_title(b, *t, h.sets[ti.title_set_nr], true))
      return false;
  }
  return true;
}

Side build_video(Build &b, Handles &h) {
  const Side mgr = open_manager(b, h, false);
  if (mgr == Side::none)
    return video_without_manager(b, h);
  if (mgr != Side::ok)
    return mgr;
  const tt_srpt_t *tt = h.mgr->tt_srpt;
  const int ntitles = tt != nullptr && tt->title != nullptr ? tt->nr_of_srpts : 0;
  // Every set the manager declares or a title names.
  int nsets = h.mgr->vmgi_mat->vmg_nr_of_title_sets;
  h.declared_sets = nsets;
  for (int i = 0; i < ntitles; ++i)
    nsets = tt->title[i].title_set_nr > nsets ? tt->title[i].title_set_nr : nsets;
  nsets = nsets > kMaxSets ? kMaxSets : nsets;
  if (!open_sets(b, h, nsets))
    return Side::nomem;
  if (tt == nullptr && !add_warning(b.model, "VIDEO_TS.IFO: the title search table cannot be read"))
    return Side::nomem;
  return list_titles(b, h, tt, ntitles) ? Side::ok : Side::nomem;
}

bool add_audio_titles(Build &b, const ifo_info_t *ats, uint16_t set) {
  const atsi_tt_t *tt = ats->atsi_tt;
  if (tt == nullptr || tt->title_row_tables == nullptr)
    return true;
  for (int i = 0; i < tt->nr_of_titles; ++i) {
    const atsi_title_row_table_t &row = tt->title_row_tables[i];
    AudioTitle *at = b.model->audio_titles.push();
    if (at == nullptr)
      return false;
    at->title_set = set;
    at->number = static_cast<uint16_t>(i + 1);
    at->length_pts = row.length_pts;
    const int ntracks = row.atsi_track_timestamp_rows != nullptr ? row.nr_tracks : 0;
    const int npointers = row.atsi_track_pointer_rows != nullptr ? row.nr_pointer_rows : 0;
    if (!at->tracks.reserve(static_cast<size_t>(ntracks)))
      return false;
    for (int k = 0; k < ntracks; ++k) {
      const atsi_track_timestamp_t &ts = row.atsi_track_timestamp_rows[k];
      AudioTrack *track = at->tracks.push();
      track->number = ts.track_nr;
      track->start_pts = ts.start_pts;
      track->length_pts = ts.length_pts;
      if (k < npointers) {
        track->first_sector = row.atsi_track_pointer_rows[k].start_sector;
        if (k + 1 < npointers) {
          const int64_t next = row.atsi_track_pointer_rows[k + 1].start_sector;
          if (next > track->first_sector)
            track->last_sector = next - 1;
        }
      }
    }
  }
  return true;
}

Side build_audio(Build &b, Handles &h) {
  const Side mgr = open_manager(b, h, true);
  if (mgr != Side::ok)
    return mgr;
  int nsets = h.mgr->amgi_mat->amg_nr_of_title_sets;
  h.declared_sets = nsets;
  if (nsets > kMaxSets)
    nsets = kMaxSets;
  for (int n = 1; n <= nsets; ++n) {
    if (!open_set(b, h, true, n))
      return Side::nomem;
    if (h.sets[n] != nullptr && !add_audio_titles(b, h.sets[n], static_cast<uint16_t>(n)))
      return Side::nomem;
  }
  return Side::ok;
}

enum class Kept { yes, skipped, no_id, nomem };

// Copies information file `title` for the disc identifier, from the side's
// handle when it holds the IFO itself, else from the IFO opened again (a
// title read from its backup, or the audio manager, whose handle ends its
// open holding AUDIO_PP.IFO). As DVDDiscID: a file that is not there is
// skipped; one that cannot be read whole leaves the disc without an
// identifier. The file is read whole in blocks, straight into the copy,
// from the disc's block cache where the open handles left them.
Kept keep_one(Build &b, const Handles &h, int title) {
  ifo_info_t *ifo = title == 0 ? h.mgr : h.sets[title];
  const bool reuse = ifo != nullptr && ifo->file != nullptr && !from_backup(b.disc, title) &&
                     (title > 0 || ifo->ifo_format == IFO_FORMAT_VIDEO);
  dvd_file_t *file = reuse ? ifo->file : DVDOpenFile(b.disc, title, DVD_DOMAIN_INFO);
  if (file == nullptr)
    return Kept::skipped;
  const int32_t blocks = DVDFileSize(file);
  const uint64_t length = blocks < 0 ? 0 : static_cast<uint64_t>(blocks) * DVD_BLOCK_LEN;
  Kept result = Kept::no_id; // too long, or not read whole
  uint8_t *copy = nullptr;
  // A size the medium cannot hold (a damaged or hostile extent length)
  // cannot be read whole: refused before it sizes the copy.
  if (length < kMaxIdentityFileBytes && length <= file_medium_bytes(file)) {
    copy = static_cast<uint8_t *>(mem_alloc(static_cast<size_t>(length)));
    if (copy == nullptr)
      result = Kept::nomem;
    else if (blocks == 0 || QuillonBlocks(file, 0, blocks, copy) == blocks)
      result = b.model->disc_id.keep(copy, static_cast<size_t>(length)) ? Kept::yes : Kept::no_id;
    else
      mem_free(copy);
  }
  if (!reuse)
    DVDCloseFile(file);
  return result;
}

// What the identifier DVDDiscID gives needs: the manager and the first
// nine title sets it declares, kept for the digest on first request. False
// only when memory runs out.
bool disc_identity(Build &b, const Handles &h) {
  if (h.mgr == nullptr)
    return true;
  const int files = h.declared_sets + 1 < kIdentityFiles ? h.declared_sets + 1 : kIdentityFiles;
  for (int title = 0; title < files; ++title) {
    const Kept r = keep_one(b, h, title);
    if (r == Kept::nomem)
      return false;
    if (r == Kept::no_id) {
      b.model->disc_id.clear();
      return true;
    }
  }
  return true;
}

int status_of(Side s) {
  switch (s) {
  case Side::damaged:
    return ZURUDOVORU_MANAGER_DAMAGED;
  case Side::io:
    return ZURUDOVORU_IO;
  case Side::nomem:
    return ZURUDOVORU_NO_MEMORY;
  default:
    return ZURUDOVORU_OK;
  }
}

} // namespace

namespace {

// The other side, read through `side`, a view of the disc on that side.
Side other_side(Build &b, bool primary_audio, DiscSide &side, Handles &h) {
  Build other = b;
  other.disc = side.side();
  const Side found = primary_audio ? build_video(other, h) : build_audio(other, h);
  b.entries = other.entries;
  return found;
}

// The status from both sides once the primary one was found usable or
// absent; the kind of disc.
int settle(Model *model, bool primary_audio, Side primary, Side other) {
  if (other == Side::nomem)
    return ZURUDOVORU_NO_MEMORY;
  if (primary == Side::none && other != Side::ok)
    return other == Side::none ? ZURUDOVORU_NOT_A_DVD : status_of(other);
  if (other == Side::damaged || other == Side::io) {
    const char *name = primary_audio ? "VIDEO_TS" : "AUDIO_TS";
    if (!add_warning(model, "%s.IFO and %s.BUP: %s; the %s side is not listed", name, name,
                     other == Side::io ? "unreadable" : "damaged",
                     primary_audio ? "DVD-Video" : "DVD-Audio"))
      return ZURUDOVORU_NO_MEMORY;
  }
  const bool video = (primary_audio ? other : primary) == Side::ok;
  const bool audio = (primary_audio ? primary : other) == Side::ok;
  model->kind = video && audio ? ZURUDOVORU_KIND_HYBRID
                : audio        ? ZURUDOVORU_KIND_AUDIO
                               : ZURUDOVORU_KIND_VIDEO;
  return ZURUDOVORU_OK;
}

bool is_intro(void *ctx, int number) {
  const Model &model = *static_cast<const Model *>(ctx);
  const Title *t = find_title(model, static_cast<uint16_t>(number));
  if (t == nullptr)
    return false;
  const int64_t ms = frames_to_ms(t->frames, t->rate);
  int64_t longest = 0;
  for (const Title &other : model.titles) {
    const int64_t other_ms = frames_to_ms(other.frames, other.rate);
    longest = other_ms > longest ? other_ms : longest;
  }
  return ms >= 0 && ms < kIntroMs && ms * 10 < longest;
}

// The evidence of the title the disc plays first. False when memory runs
// out.
bool first_played(Build &b, const Handles &h) {
  if (h.mgr == nullptr)
    return true;
  ifo_info_t *ifos[kMaxSets + 1] = {};
  ifos[0] = h.mgr;
  for (int n = 1; n <= kMaxSets; ++n)
    ifos[n] = h.sets[n];
  const int title =
      zuru::vm::first_played_feature(b.disc, is_intro, b.model, kFollowedTitles, nullptr, ifos);
  if (title < 0)
    return false;
  const bool known = title > 0 && find_title(*b.model, static_cast<uint16_t>(title)) != nullptr;
  b.model->evidence.first_played = known ? static_cast<uint16_t>(title) : 0;
  return true;
}

} // namespace

int build_model(dvd_disc_t *disc, Model *model) {
  Build b;
  b.disc = disc;
  b.model = model;
  const bool primary_audio = disc_is_audio(disc);
  DiscSide side(disc, !primary_audio); // outlives the handles opened on it
  Handles primary_handles, other_handles;
  const Side primary =
      primary_audio ? build_audio(b, primary_handles) : build_video(b, primary_handles);
  if (primary == Side::damaged || primary == Side::io || primary == Side::nomem)
    return status_of(primary);
  if (primary == Side::ok && !disc_identity(b, primary_handles))
    return ZURUDOVORU_NO_MEMORY;
  const Side other = other_side(b, primary_audio, side, other_handles);
  const int status = settle(model, primary_audio, primary, other);
  if (status != ZURUDOVORU_OK)
    return status;
  if (!primary_audio && primary == Side::ok && !first_played(b, primary_handles))
    return ZURUDOVORU_NO_MEMORY;
  return rank_titles(model) ? ZURUDOVORU_OK : ZURUDOVORU_NO_MEMORY;
}

} // namespace zuru::catalog
