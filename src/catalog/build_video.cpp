// SPDX-License-Identifier: MIT
// The DVD-Video side of the catalogue: titles from the manager's title
// search table (TT_SRPT) or, without a manager, from each title set's
// part-of-title table (VTS_PTT_SRPT); each title's cells in playback order
// from its parts; streams from the title set's management table and the
// entry chain's control words; the menus of the manager and title sets.
//
// A title's playback: part k enters program chain pgcn at program pgn,
// whose entry cell is program_map[pgn - 1]. The part spans the cells from
// there up to the cell before the next part's entry when the next part
// continues the same chain further on, to the end of its own program when
// the next part re-enters the same chain at or before it, and to the end
// of the chain otherwise (the last part, or a next part in another chain).
// Cells of an angle block are all listed; durations and sizes count the
// cells played with angle 1 (outside blocks, or a block's first cell).
//
// Not checked here: the tables' own consistency (the readers report it);
// counts are trusted only as far as the records the readers hold.
#include "catalog/build.hpp"

#include "catalog/names.hpp"
#include "catalog/text.hpp"

namespace zuru::catalog {

namespace {

const pgc_t *chain(const pgcit_t *pgcit, int pgcn) {
  if (pgcit == nullptr || pgcit->pgci_srp == nullptr || pgcn < 1 || pgcn > pgcit->nr_of_pgci_srp)
    return nullptr;
  return pgcit->pgci_srp[pgcn - 1].pgc;
}

// What the walk of a title's parts needs of a chain, read once: the
// chain's counts are bytes, which every byte-sized store of a new cell may
// alias, so read from the chain they would be read again for every part.
struct ChainView {
  const pgc_t *pgc = nullptr;
  const uint8_t *program_map = nullptr; // null when no part can enter the chain
  int programs = 0, cells = 0;
};

ChainView view_of(const pgc_t *pgc) {
  ChainView v;
  v.pgc = pgc;
  if (pgc != nullptr && pgc->program_map != nullptr && pgc->cell_playback != nullptr) {
    v.program_map = pgc->program_map;
    v.programs = pgc->nr_of_programs;
    v.cells = pgc->nr_of_cells;
  }
  return v;
}

// The entry cell (1-based) of program pgn, or 0 when the chain does not
// have it.
int entry_cell(const ChainView &c, int pgn) {
  if (c.program_map == nullptr || pgn < 1 || pgn > c.programs)
    return 0;
  const int cell = c.program_map[pgn - 1];
  return cell >= 1 && cell <= c.cells ? cell : 0;
}

// The last cell of program pgn (the cell before the next program's entry,
// or the chain's last cell).
int program_end(const pgc_t *pgc, int pgn, int entry) {
  int end = pgc->nr_of_cells;
  if (pgn < pgc->nr_of_programs) {
    const int next = pgc->program_map[pgn];
    if (next > entry && next - 1 < end)
      end = next - 1;
  }
  return end;
}

// A title being filled. Its running sums and bounds are kept here, in a
// local of fill_title, and written to the title once at the end: stores of
// the cells' byte-sized fields may alias anything reached through a
// pointer, and would make each sum be read again from memory for every
// cell.
struct TitleBuild {
  Build &b;
  Title &t;
  size_t entries = 0; // the model's entries (Build::entries) so far
  uint64_t frames = 0, blocks = 0;
  uint8_t rate = kRateNone;
  bool mixed_rates = false;
  bool bad_part = false;
  bool cut = false;
  const c_adt_t *c_adt = nullptr; // the title set's cell address table
};

// Entries of cell address tables looked at, per catalogue, to size
// interleaved cells: beyond this, a cell's size is estimated.
constexpr uint64_t kCellAddressBudget = uint64_t{1} << 24;

// The blocks angle 1 plays of an interleaved angle block whose first cell
// is playback[c - 1]. Its sectors span the whole block, every angle's
// units standing one after the other: the cell address table lists the
// cell's own units (each a piece with the cell's VOB and cell ids), and
// their sum is what angle 1 reads. Without such pieces the span is shared
// among the block's cells when they overlap, as the title reader
// estimates; cells of a block that lie apart keep their own span.
// The blocks of the cell's own pieces in the cell address table, within
// its span; 0 when the table lists none (or the budget is spent).
uint64_t listed_pieces(TitleBuild &tb, const PlayCell &pc) {
  const c_adt_t *adt = tb.c_adt;
  if (adt == nullptr || adt->cell_adr_table == nullptr || adt->last_byte < 7 || pc.vob_id == 0)
    return 0;
  const uint64_t entries = (uint64_t{adt->last_byte} + 1 - 8) / 12;
  if (tb.b.c_adt_looked + entries > kCellAddressBudget)
    return 0;
  tb.b.c_adt_looked += entries;
  uint64_t pieces = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    const cell_adr_t &e = adt->cell_adr_table[i];
    if (e.vob_id == pc.vob_id && e.cell_id == pc.cell_id && e.last_sector >= e.start_sector &&
        e.start_sector >= pc.first_sector && e.last_sector <= pc.last_sector)
      pieces += uint64_t{e.last_sector} - e.start_sector + 1;
  }
  return pieces;
}

uint64_t interleaved_blocks(TitleBuild &tb, const pgc_t *pgc, int c, const PlayCell &pc) {
  const uint64_t span = pc.blocks();
  const uint64_t pieces = listed_pieces(tb, pc);
  if (pieces != 0 && pieces <= span)
    return pieces;
  // The block's cells: this one and those after it up to its last cell.
  const cell_playback_t *playback = pgc->cell_playback;
  int cells = 1;
  bool overlap = false;
  for (int k = c + 1; k <= pgc->nr_of_cells; ++k) {
    const cell_playback_t &n = playback[k - 1];
    if (n.block_type != 1 || (n.block_mode != 2 && n.block_mode != 3))
      break;
    ++cells;
    overlap = overlap || (n.first_sector <= pc.last_sector && n.last_sector >= pc.first_sector);
    if (n.block_mode == 3)
      break;
  }
  return overlap ? (span + static_cast<uint64_t>(cells) - 1) / static_cast<uint64_t>(cells) : span;
}

// Adds cells first..last (1-based) of `pgc` to the title and its chapter,
// a new chapter that has no cells yet.
bool add_cells(TitleBuild &tb, Chapter *ch, const pgc_t *pgc, int pgcn, int first, int last) {
  Vec<PlayCell> &cells = tb.t.cells;
  const cell_playback_t *playback = pgc->cell_playback;
  const cell_position_t *position = pgc->cell_position;
  const uint16_t title_set = tb.t.title_set, chapter = ch->number;
  uint64_t frames = 0, blocks = 0; // this call's angle-1 cells
  int32_t first_entry = -1, last_entry = -1;
  bool ok = true;
  for (int c = first; c <= last; ++c) {
    if (cells.size() >= kMaxTitleEntries || tb.entries >= kMaxModelEntries) {
      tb.cut = true;
      break;
    }
    const cell_playback_t &cp = playback[c - 1];
    PlayCell *pc = cells.push();
    if (pc == nullptr) {
      ok = false;
      break;
    }
    pc->title_set = title_set;
    pc->pgcn = static_cast<uint16_t>(pgcn);
    pc->cell = static_cast<uint16_t>(c);
    pc->chapter = chapter;
    pc->first_sector = cp.first_sector;
    pc->last_sector = cp.last_sector;
    pc->block_mode = static_cast<uint8_t>(cp.block_mode);
    pc->block_type = static_cast<uint8_t>(cp.block_type);
    pc->seamless = cp.seamless_play;
    pc->interleaved = cp.interleaved;
    pc->stc_discontinuity = cp.stc_discontinuity;
    pc->seamless_angle = cp.seamless_angle;
    pc->still_time = cp.still_time;
    if (position != nullptr) {
      pc->vob_id = position[c - 1].vob_id;
      pc->cell_id = position[c - 1].cell_id;
    }
    uint64_t cell_frames = 0;
    uint8_t cell_rate = kRateNone;
    dtime_frames(cp.playback_time, &cell_frames, &cell_rate);
    pc->frames = cell_frames;
    pc->rate = cell_rate;
    ++tb.entries;
    const int32_t index = static_cast<int32_t>(cells.size() - 1);
    if (first_entry < 0)
      first_entry = index;
    last_entry = index;
    if (!pc->angle_1())
      continue;
    if (tb.rate == kRateNone)
      tb.rate = cell_rate;
    else if (cell_rate != kRateNone && cell_rate != tb.rate)
      tb.mixed_rates = true;
    frames += convert_frames(cell_frames, cell_rate, tb.rate);
    blocks +=
        pc->interleaved && pc->block_type == 1 ? interleaved_blocks(tb, pgc, c, *pc) : pc->blocks();
  }
  ch->first_entry = first_entry;
  ch->last_entry = last_entry;
  ch->frames = frames;
  ch->blocks = blocks;
  tb.frames += frames;
  tb.blocks += blocks;
  return ok;
}

bool fill_streams(Title &t, const vtsi_mat_t *m, const pgc_t *entry) {
  const video_attr_t &v = m->vts_video_attr;
  t.video.known = true;
  t.video.mpeg_version = static_cast<uint8_t>(v.mpeg_version);
  t.video.standard = static_cast<uint8_t>(v.video_format);
  t.video.aspect = static_cast<uint8_t>(v.display_aspect_ratio);
  t.video.display_format = static_cast<uint8_t>(v.display_format);
  t.video.picture_size = static_cast<uint8_t>(v.picture_size);
  t.video.cc_field1 = v.ntsc_cc_1;
  t.video.cc_field2 = v.ntsc_cc_2;
  t.video.letterboxed = v.letterboxed;
  t.video.film_mode = v.film_mode;

  const int na = m->nr_of_vts_audio_streams > 8 ? 8 : m->nr_of_vts_audio_streams;
  if (!t.audio.reserve(static_cast<size_t>(na)))
    return false;
  for (int i = 0; i < na; ++i) {
    const audio_attr_t &a = m->vts_audio_attr[i];
    AudioStream *s = t.audio.push();
    s->index = static_cast<uint8_t>(i);
    s->format = static_cast<uint8_t>(a.audio_format);
    s->has_language = a.lang_type == 1 && is_language_code(a.lang_code);
    s->language[0] = static_cast<char>(a.lang_code >> 8);
    s->language[1] = static_cast<char>(a.lang_code & 0xff);
    s->code_extension = static_cast<uint8_t>(a.code_extension);
    s->channels = static_cast<uint8_t>(a.channels + 1);
    s->sample_frequency = static_cast<uint8_t>(a.sample_frequency);
    s->quantization = static_cast<uint8_t>(a.quantization);
    s->application_mode = static_cast<uint8_t>(a.application_mode);
    s->multichannel_extension = a.multichannel_extension;
    // Audio control word: bit 15 available, bits 10-8 the stream number
    // the decoder is given.
    const uint16_t control = entry != nullptr ? entry->audio_control[i] : 0;
    s->available = (control & 0x8000) != 0;
    s->demux_number =
        s->available ? static_cast<uint8_t>((control >> 8) & 7) : static_cast<uint8_t>(i);
  }

  const int ns = m->nr_of_vts_subp_streams > 32 ? 32 : m->nr_of_vts_subp_streams;
  if (!t.subpictures.reserve(static_cast<size_t>(ns)))
    return false;
  for (int i = 0; i < ns; ++i) {
    const subp_attr_t &a = m->vts_subp_attr[i];
    SubpStream *s = t.subpictures.push();
    s->index = static_cast<uint8_t>(i);
    s->has_language = a.type == 1 && is_language_code(a.lang_code);
    s->language[0] = static_cast<char>(a.lang_code >> 8);
    s->language[1] = static_cast<char>(a.lang_code & 0xff);
    s->code_extension = static_cast<uint8_t>(a.code_extension);
    // Sub-picture control word: bit 31 available; the stream numbers for
    // 4:3 (bits 28-24), wide (20-16), letterbox (12-8), pan-scan (4-0).
    const uint32_t control = entry != nullptr ? entry->subp_control[i] : 0;
    s->available = (control & 0x80000000u) != 0;
    s->id_4_3 = static_cast<uint8_t>((control >> 24) & 0x1f);
    s->id_wide = static_cast<uint8_t>((control >> 16) & 0x1f);
    s->id_letterbox = static_cast<uint8_t>((control >> 8) & 0x1f);
    s->id_pan_scan = static_cast<uint8_t>(control & 0x1f);
  }

  if (entry != nullptr) {
    t.has_palette = true;
    for (int i = 0; i < 16; ++i) {
      t.palette[i].ycrcb = entry->palette[i] & 0xffffff;
      t.palette[i].rgb = ycrcb_to_rgb(entry->palette[i]);
    }
  }
  return true;
}

// Angles of a title without a title search table: the most cells of one
// angle block.
uint8_t angles_from_blocks(const Title &t) {
  int best = 1, run = 0;
  for (const PlayCell &c : t.cells) {
    if (c.block_type != 1) {
      run = 0;
      continue;
    }
    run = c.block_mode == 1 ? 1 : run + 1;
    if (run > best)
      best = run;
  }
  return static_cast<uint8_t>(best > 9 ? 9 : best);
}

} // namespace

namespace {

// Where a part enters its chain: the chain and its entry cell (0 when the
// chain does not have the program).
struct PartEntry {
  ChainView chain;
  int cell = 0;
};

PartEntry part_entry(const pgcit_t *pgcit, const ptt_info_t &part) {
  const ChainView c = view_of(chain(pgcit, part.pgcn));
  return PartEntry{c, entry_cell(c, part.pgn)};
}

// Part j of the title's parts, entering at `at`: a chapter, and the cells
// from its entry to its end (see the top of this file). `next` is where
// part j + 1 enters when it re-enters the same chain (cell 0 otherwise).
// False when memory runs out.
bool add_part(TitleBuild &tb, const ptt_title_t &parts, int j, PartEntry at, int next,
              const pgc_t **entry_pgc) {
  Title &t = tb.t;
  Chapter *ch = t.chapters.push();
  if (ch == nullptr)
    return false;
  ch->number = static_cast<uint16_t>(j + 1);
  ch->pgcn = parts.ptt[j].pgcn;
  ch->program = parts.ptt[j].pgn;
  ch->start_frames = tb.frames;
  ch->rate = tb.rate; // the title's rate once its first cell gave it (see fill_title)
  const pgc_t *pgc = at.chain.pgc;
  const int entry = at.cell;
  if (entry == 0) {
    tb.bad_part = true;
    return true;
  }
  if (*entry_pgc == nullptr) {
    *entry_pgc = pgc;
    t.entry_pgcn = ch->pgcn;
  }
  int end = pgc->nr_of_cells;
  if (next > entry)
    end = next - 1;
  else if (next != 0)
    end = program_end(pgc, ch->program, entry);
  // Most titles play one chain: room for all of its cells at once.
  if (t.cells.empty() && !t.cells.reserve(pgc->nr_of_cells))
    return false;
  return tb.cut || add_cells(tb, ch, pgc, ch->pgcn, entry, end);
}

bool warn_about(Build &b, const TitleBuild &tb) {
  const unsigned number = tb.t.number;
  if (tb.bad_part && !add_warning(b.model, "title %u: a part points at no cell of VTS_%02d_0.IFO",
                                  number, tb.t.title_set % 100))
    return false;
  if (tb.mixed_rates && !add_warning(b.model,
                                     "title %u: cells at both 25 and 29.97 frames per "
                                     "second; durations converted to the first",
                                     number))
    return false;
  return !tb.cut || add_warning(b.model,
                                "title %u: more cell entries than a title can hold; the "
                                "rest are not listed",
                                number);
}

} // namespace

bool fill_title(Build &b, Title &t, const ifo_info_t *vts, bool angles_known) {
  t.set_readable = true;
  TitleBuild tb{b, t, b.entries, t.frames, t.blocks, t.rate};
  tb.c_adt = vts->vts_c_adt;
  const vts_ptt_srpt_t *ptt = vts->vts_ptt_srpt;
  if (ptt == nullptr || ptt->title == nullptr || t.title_in_set < 1 ||
      t.title_in_set > ptt->nr_of_srpts)
    return add_warning(b.model, "title %u: VTS_%02d_0.IFO lists no parts for its title %u",
                       t.number, t.title_set % 100, t.title_in_set);
  const ptt_title_t &parts = ptt->title[t.title_in_set - 1];
  const int nparts = parts.ptt != nullptr ? parts.nr_of_ptts : 0;
  if (!t.chapters.reserve(static_cast<size_t>(nparts)))
    return false;
  const pgc_t *entry_pgc = nullptr;
  // Each part's entry is looked up once: a part's end is found from where
  // the next part enters.
  const pgcit_t *pgcit = vts->vts_pgcit;
  PartEntry at = nparts > 0 ? part_entry(pgcit, parts.ptt[0]) : PartEntry{};
  for (int j = 0; j < nparts; ++j) {
    PartEntry after;
    const bool same_chain = j + 1 < nparts && parts.ptt[j + 1].pgcn == parts.ptt[j].pgcn;
    if (j + 1 < nparts)
      after = same_chain ? PartEntry{at.chain, entry_cell(at.chain, parts.ptt[j + 1].pgn)}
                         : part_entry(pgcit, parts.ptt[j + 1]);
    if (!add_part(tb, parts, j, at, same_chain ? after.cell : 0, &entry_pgc))
      return false;
    at = after;
  }
  b.entries = tb.entries;
  t.frames = tb.frames;
  t.blocks = tb.blocks;
  t.rate = tb.rate;
  // A title's rate is set once, by its first angle-1 cell that has one:
  // only the chapters made before that still lack it.
  for (Chapter &ch : t.chapters) {
    if (ch.rate == t.rate)
      break;
    ch.rate = t.rate;
  }
  if (!angles_known)
    t.angles = angles_from_blocks(t);
  return fill_streams(t, vts->vtsi_mat, entry_pgc) && warn_about(b, tb);
}

bool add_menus(Build &b, const ifo_info_t *ifo, uint16_t title_set) {
  const pgci_ut_t *ut = ifo->pgci_ut;
  if (ut == nullptr || ut->lu == nullptr || ut->nr_of_lus == 0)
    return true;
  MenuDomain *d = b.model->menus.push();
  if (d == nullptr)
    return false;
  d->title_set = title_set;
  if (!d->languages.reserve(ut->nr_of_lus))
    return false;
  for (int i = 0; i < ut->nr_of_lus; ++i) {
    const pgci_lu_t &lu = ut->lu[i];
    MenuLanguage *l = d->languages.push();
    l->lang_code = lu.lang_code;
    l->lang_extension = lu.lang_extension;
    l->exists = lu.exists;
    l->lang_text[0] = static_cast<char>(lu.lang_code >> 8);
    l->lang_text[1] = static_cast<char>(lu.lang_code & 0xff);
    const pgcit_t *pgcit = lu.pgcit;
    if (pgcit == nullptr || pgcit->pgci_srp == nullptr)
      continue;
    if (!l->menus.reserve(pgcit->nr_of_pgci_srp))
      return false;
    for (int k = 0; k < pgcit->nr_of_pgci_srp; ++k) {
      if (b.entries >= kMaxModelEntries)
        return true;
      ++b.entries;
      const pgci_srp_t &srp = pgcit->pgci_srp[k];
      Menu *m = l->menus.push();
      m->pgcn = static_cast<uint16_t>(k + 1);
      m->entry = (srp.entry_id & 0x80) != 0;
      m->type = m->entry ? static_cast<uint8_t>(srp.entry_id & 0x0f) : 0;
      if (srp.pgc != nullptr) {
        dtime_frames(srp.pgc->playback_time, &m->frames, &m->rate);
        m->cells = srp.pgc->nr_of_cells;
      }
    }
  }
  return true;
}

} // namespace zuru::catalog
