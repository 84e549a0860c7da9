// SPDX-License-Identifier: MIT
#include "reader/reader.hpp"

#include <new>
#include <utility>

#include "base/alloc.hpp"
#include "blocks/bad_blocks.hpp"
#include "files/file_query.hpp"
#include "zurudovoru/ifo_read.h"

namespace zuru::reader {

namespace {
constexpr uint32_t kNone = UINT32_MAX;

uint32_t add_clamped(uint32_t base, uint32_t rel, uint32_t limit) {
  uint64_t t = uint64_t{base} + rel;
  return t > limit ? limit : static_cast<uint32_t>(t);
}
} // namespace

Reader *Reader::create(dvd_disc_t *disc, Plan &&plan, const Options &options) {
  void *p = mem_alloc(sizeof(Reader));
  if (p == nullptr)
    return nullptr;
  return new (p) Reader(disc, std::move(plan), options);
}

void Reader::destroy(Reader *r) {
  if (r == nullptr)
    return;
  r->~Reader();
  mem_free(r);
}

Reader::Reader(dvd_disc_t *disc, Plan &&plan, const Options &options)
    : disc_(disc), plan_(std::move(plan)), options_(options) {
  if (options_.retries < 0)
    options_.retries = 0;
  if (options_.retries > kMaxRetries)
    options_.retries = kMaxRetries;
  for (size_t i = 0; i < plan_.size(); ++i) {
    Entry &m = plan_.at(i);
    if (m.to_end) {
      // Up to the end of the title set's objects: their size bounds it.
      if (dvd_file_t *f = DVDOpenFile(disc_, m.title_set, DVD_DOMAIN_TITLE_VOBS)) {
        int64_t size = DVDFileSize(f);
        DVDCloseFile(f);
        m.to_end = false;
        if (size <= static_cast<int64_t>(m.first)) {
          m.first = 1; // nothing of it is on the disc: an empty stretch
          m.last = 0;
        } else if (static_cast<int64_t>(m.last) >= size)
          m.last = static_cast<uint32_t>(size - 1);
      }
    }
    const Entry &e = plan_[i];
    if (e.last < e.first)
      continue;
    uint64_t span = uint64_t{e.last} - e.first + 1;
    estimate_ += e.interleaved && e.angles > 1 ? (span + e.angles - 1) / e.angles : span;
  }
}

Reader::~Reader() {
  if (file_ != nullptr)
    DVDCloseFile(file_);
  if (map_ifo_ != nullptr)
    ifoClose(map_ifo_);
  mem_free(skipped_);
}

bool Reader::start_entry() {
  while (cur_ < plan_.size()) {
    if (started_)
      return true;
    const Entry &e = plan_[cur_];
    if (file_ == nullptr || file_set_ != e.title_set) {
      if (file_ != nullptr)
        DVDCloseFile(file_);
      file_ = DVDOpenFile(disc_, e.title_set, DVD_DOMAIN_TITLE_VOBS);
      file_set_ = e.title_set;
      file_blocks_ = file_ != nullptr ? DVDFileSize(file_) : -1;
      if (file_ == nullptr) {
        // The title set's objects are missing: nothing of it can be read.
        failed_ = kIo;
        error_block_ = e.first;
        error_set_ = e.title_set;
        return false;
      }
    }
    if (e.to_end) {
      Entry &m = plan_.at(cur_);
      m.to_end = false;
      if (file_blocks_ <= static_cast<int64_t>(m.first)) {
        finish_entry();
        continue;
      }
      if (static_cast<int64_t>(m.last) >= file_blocks_)
        m.last = static_cast<uint32_t>(file_blocks_ - 1);
    }
    pos_ = e.first;
    run_last_ = e.last;
    need_nav_ = e.interleaved && !plan_.audio;
    verify_cell_ = false;
    scanning_ = false;
    next_unit_ = kNone;
    next_size_ = 0;
    unit_last_ = kNone;
    careful_ = false;
    started_ = true;
  }
  return false;
}

void Reader::finish_entry() {
  ++cur_;
  started_ = false;
}

bool Reader::record_skip(uint32_t first, uint32_t last) {
  skipped_blocks_ += uint64_t{last} - first + 1;
  if (skipped_size_ > 0) {
    SkippedRange &prev = skipped_[skipped_size_ - 1];
    if (prev.title_set == file_set_ && first > 0 && prev.last == first - 1) {
      prev.last = last;
      return true;
    }
  }
  if (skipped_size_ == skipped_cap_) {
    size_t cap = skipped_cap_ == 0 ? 8 : skipped_cap_ * 2;
    void *p = cap > SIZE_MAX / sizeof(SkippedRange)
                  ? nullptr
                  : mem_realloc(skipped_, cap * sizeof(SkippedRange));
    if (p == nullptr) {
      failed_ = kNoMemory;
      return false;
    }
    skipped_ = static_cast<SkippedRange *>(p);
    skipped_cap_ = cap;
  }
  skipped_[skipped_size_++] = SkippedRange{file_set_, first, last};
  return true;
}

bool Reader::load_map(uint16_t title_set) {
  if (plan_.audio)
    return false;
  if (map_tried_ && map_set_ == title_set)
    return map_ifo_ != nullptr && map_ifo_->vts_vobu_admap != nullptr;
  if (map_ifo_ != nullptr)
    ifoClose(map_ifo_);
  map_ifo_ = ifoOpenVTSI(disc_, title_set);
  map_set_ = title_set;
  map_tried_ = true;
  if (map_ifo_ != nullptr && map_ifo_->vts_vobu_admap == nullptr &&
      !ifoRead_TITLE_VOBU_ADMAP(map_ifo_)) {
    ifoClose(map_ifo_);
    map_ifo_ = nullptr;
  }
  return map_ifo_ != nullptr;
}

uint32_t Reader::next_vobu(uint32_t after, uint32_t limit) const {
  if (map_ifo_ == nullptr || map_ifo_->vts_vobu_admap == nullptr)
    return kNone;
  const vobu_admap_t *m = map_ifo_->vts_vobu_admap;
  size_t n = m->last_byte >= 3 ? (size_t{m->last_byte} + 1 - 4) / 4 : 0;
  // The map is in disc order: the first entry after `after`.
  size_t lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (m->vobu_first_sectors[mid] <= after)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < n && m->vobu_first_sectors[lo] > after && m->vobu_first_sectors[lo] <= limit)
    return m->vobu_first_sectors[lo];
  return kNone;
}

// The block that an unreadable block at `at` hands over to: the next VOBU
// that this entry plays, found through the VOBU map, or failing that the
// next navigation pack (scanning). Returns 0 (position moved) or -1.
int32_t Reader::fail_or_skip(uint32_t at) {
  const Entry &e = plan_[cur_];
  if (!options_.skip_errors) {
    failed_ = kIo;
    error_block_ = at;
    error_set_ = e.title_set;
    return -1;
  }
  if (file_blocks_ >= 0 && at >= file_blocks_) {
    // Past the end of the title set's objects: the rest of the entry is
    // not on the disc.
    if (!record_skip(at, e.last))
      return -1;
    finish_entry();
    return 0;
  }
  if (plan_.audio) {
    // Audio objects have no navigation packs: resume at the next block.
    return pass_block(at) ? 0 : -1;
  }
  return skip_to_vobu(at);
}

bool Reader::pass_block(uint32_t at) {
  if (!record_skip(at, at))
    return false;
  if (at >= run_last_ || at >= plan_[cur_].last)
    finish_entry_or_unit();
  else
    pos_ = at + 1;
  return true;
}

void Reader::finish_entry_or_unit() {
  if (plan_[cur_].interleaved && next_unit_ != kNone)
    enter_next_unit();
  else
    finish_entry();
}

int32_t Reader::skip_to_vobu(uint32_t at) {
  const Entry &e = plan_[cur_];
  // In a unit of known extent the next VOBU must lie inside it; otherwise
  // anywhere in the entry, but then only a VOBU naming the entry's cell.
  const bool known_unit = e.interleaved && unit_last_ != kNone;
  const uint32_t limit = known_unit && unit_last_ < e.last ? unit_last_ : e.last;
  const bool map_ok = load_map(e.title_set);
  const uint32_t resume = map_ok ? next_vobu(at, limit) : kNone;
  if (resume != kNone) {
    if (!record_skip(at, resume - 1))
      return -1;
    pos_ = resume;
    if (e.interleaved) {
      need_nav_ = true;
      verify_cell_ = !known_unit;
    } else {
      run_last_ = e.last;
    }
    return 0;
  }
  if (known_unit && !map_ok && at < limit) {
    // No map: look for the next navigation pack inside the unit.
    if (!record_skip(at, at))
      return -1;
    pos_ = at + 1;
    scanning_ = need_nav_ = true;
    verify_cell_ = false;
    return 0;
  }
  uint32_t last_lost = at;
  if (known_unit) {
    // The rest of the unit is lost; the next unit is known when its pack was read.
    if (!record_skip(at, limit))
      return -1;
    if (next_unit_ != kNone && next_unit_ > limit && next_unit_ <= e.last) {
      enter_next_unit();
      return 0;
    }
    last_lost = limit;
  } else if (!record_skip(at, at)) {
    return -1;
  }
  if (last_lost >= e.last) {
    finish_entry();
    return 0;
  }
  // Without a map entry: look for the next navigation pack block by block.
  pos_ = last_lost + 1;
  scanning_ = true;
  next_unit_ = kNone;
  next_size_ = 0;
  unit_last_ = kNone;
  run_last_ = e.last;
  if (e.interleaved)
    need_nav_ = verify_cell_ = true;
  return 0;
}

// Attempts at a block count every request that asked for it: a run that
// failed, the block on its own, the retries. An unreadable block is asked
// for 1 + retries times in all while the disc stays open, then the disc's
// record holds it as given up, and every later meeting (a cell played
// twice, another title sharing it) skips it without asking the drive.
int32_t Reader::read_blocks(uint32_t at, int32_t count, uint8_t *dst) {
  if (file_blocks_ >= 0 && at >= file_blocks_)
    return fail_or_skip(at);
  const bool in_failed_run = careful_ && at <= careful_last_;
  if (in_failed_run)
    count = 1;
  else
    careful_ = false;
  if (at > static_cast<uint32_t>(INT32_MAX))
    return fail_or_skip(at);
  if (stopped_short_ && stopped_set_ == file_set_ && stopped_at_ == at) {
    // The last read stopped short here: the drive was asked for this block
    // by that read and by the device layer's attempt at the rest.
    stopped_short_ = false;
    return retry_block(at, dst, 2, true);
  }
  stopped_short_ = false;
  const uint64_t key = file_block_key(file_, file_set_, at);
  BadState state;
  const uint64_t bad = bad_blocks_find(disc_, key, static_cast<uint64_t>(count), &state);
  if (bad == key) {
    if (state == BadState::failed)
      return fail_or_skip(at);
    // The rescue map counts as the first attempt; the retries ask the drive.
    return retry_block(at, dst, 1, false);
  }
  if (bad != UINT64_MAX)
    count = static_cast<int32_t>(bad - key); // up to the block known unreadable
  int32_t got = QuillonBlocks(file_, static_cast<int32_t>(at), count, dst);
  if (got == count)
    return got;
  if (got > 0) {
    stopped_short_ = true;
    stopped_set_ = file_set_;
    stopped_at_ = at + static_cast<uint32_t>(got);
    return got;
  }
  int attempts = in_failed_run ? 2 : 1; // the failed run asked for it too
  if (count > 1) {
    // Somewhere in the run a block is unreadable: read it block by block
    // so that what is readable is kept.
    careful_ = true;
    careful_last_ = at + static_cast<uint32_t>(count) - 1;
    got = QuillonBlocks(file_, static_cast<int32_t>(at), 1, dst);
    if (got == 1)
      return 1;
    attempts = 2;
  }
  return retry_block(at, dst, attempts, true);
}

int32_t Reader::retry_block(uint32_t at, uint8_t *dst, int attempts, bool asked) {
  const uint64_t key = file_block_key(file_, file_set_, at);
  for (int n = attempts; n < 1 + options_.retries; ++n) {
    asked = true;
    if (file_read_blocks_direct(file_, static_cast<int32_t>(at), 1, dst) == 1) {
      bad_blocks_set(disc_, key, key, BadState::none);
      return 1;
    }
  }
  // Given up. A block only the map holds as unreadable stays so until the
  // medium is asked. A full record leaves the block out: it is then asked
  // for again when met again, which costs time but loses nothing.
  if (asked)
    bad_blocks_set(disc_, key, key, BadState::failed);
  return fail_or_skip(at);
}

void Reader::enter_next_unit() {
  const Entry &e = plan_[cur_];
  pos_ = next_unit_;
  unit_last_ = next_size_ > 0 ? add_clamped(pos_, next_size_ - 1u, e.last) : kNone;
  next_unit_ = kNone;
  next_size_ = 0;
  run_last_ = e.last;
  need_nav_ = true;
}

uint32_t Reader::next_unit(const NavInfo &nav, uint32_t at, uint32_t unit_last,
                           uint16_t *size) const {
  const Entry &e = plan_[cur_];
  auto usable = [&](uint32_t rel) -> uint32_t {
    if (rel == 0 || rel >= kEndOfCell)
      return kNone;
    uint64_t t = uint64_t{at} + rel;
    return t > unit_last && t <= e.last ? static_cast<uint32_t>(t) : kNone;
  };
  *size = 0;
  if (nav.nxt_ilvu_sa == kEndOfCell)
    return kNone;
  uint32_t t = usable(nav.nxt_ilvu_sa);
  if (t != kNone) {
    *size = nav.nxt_ilvu_size;
    return t;
  }
  if (e.angle >= 1 && e.angle <= 9) {
    // No next-unit address: the angle tables name where this angle goes
    // on, the seamless one by unit (with its size), the non-seamless one
    // by VOBU.
    t = usable(nav.sml_agl_address[e.angle - 1]);
    if (t != kNone) {
      *size = nav.sml_agl_size[e.angle - 1];
      return t;
    }
    t = usable(nav.nsml_agl_dsta[e.angle - 1]);
  }
  return t;
}

bool Reader::take_nav(const uint8_t *block) {
  NavInfo nav;
  if (!read_nav_pack(block, &nav)) {
    if (scanning_)
      return false;
    // No navigation pack where a VOBU should start: read the rest of the
    // entry as it stands.
    need_nav_ = false;
    run_last_ = plan_[cur_].last;
    next_unit_ = kNone;
    return true;
  }
  return take_nav_info(nav);
}

bool Reader::take_nav_info(const NavInfo &nav) {
  const Entry &e = plan_[cur_];
  scanning_ = false;
  bool ours =
      e.vob_id == 0 || e.cell_id == 0 || (nav.vob_idn == e.vob_id && nav.c_idn == e.cell_id);
  if (nav.in_ilvu() && (ours || !verify_cell_)) {
    run_last_ = add_clamped(pos_, nav.ilvu_ea, e.last);
    next_unit_ = next_unit(nav, pos_, run_last_, &next_size_);
    unit_last_ = run_last_;
    need_nav_ = false;
    verify_cell_ = false;
    return true;
  }
  uint32_t vobu_last = add_clamped(pos_, nav.vobu_ea, e.last);
  if (!ours) {
    // A VOBU of another cell (another angle's unit): pass over it.
    need_nav_ = true;
    if (vobu_last >= e.last) {
      finish_entry();
    } else {
      pos_ = vobu_last + 1;
      run_last_ = e.last;
    }
    return false;
  }
  // A VOBU of this cell outside any unit: read it, then the next VOBU's pack.
  run_last_ = vobu_last;
  next_unit_ = vobu_last < e.last ? vobu_last + 1 : kNone;
  next_size_ = 0;
  unit_last_ = kNone;
  need_nav_ = false;
  verify_cell_ = false;
  return true;
}

// A block that starts a VOBU (or may, while scanning): read it, decode
// its navigation pack, and keep it when it belongs to the output.
int32_t Reader::step_pack(uint8_t *dst) {
  const Entry &e = plan_[cur_];
  const uint32_t at = pos_;
  if (read_blocks(at, 1, dst) <= 0)
    return 0; // skipped (the position moved) or failed
  bool keep = false;
  bool pass = false;
  if (!e.interleaved) {
    // Scanning a plain cell after a skip: output resumes at a pack.
    NavInfo nav;
    keep = read_nav_pack(dst, &nav);
    pass = !keep;
    if (keep)
      scanning_ = false;
  } else {
    const size_t before = cur_;
    const bool scanned = scanning_;
    keep = take_nav(dst);
    pass = !keep && scanned && scanning_ && cur_ == before;
  }
  if (pass && !pass_block(at))
    return 0;
  if (!keep)
    return 0;
  hand_out(at, 1);
  ++pos_;
  return 1;
}

void Reader::resume_after(uint32_t at) {
  const Entry &e = plan_[cur_];
  // The current run is the unit being read, or the rest of the entry.
  const uint32_t limit = run_last_;
  const bool known_unit = e.interleaved && unit_last_ != kNone;
  uint32_t next = at < limit && load_map(e.title_set) ? next_vobu(at, limit) : kNone;
  if (next == kNone) {
    if (at >= limit) {
      finish_entry_or_unit();
      return;
    }
    next = at + 1;
  }
  pos_ = next;
  // Outside a unit of known extent the VOBU found may be another angle's.
  if (e.interleaved)
    verify_cell_ = !known_unit;
}

// Nav-packs mode: one block per VOBU. Its pack names the VOBU's end (and
// in an interleaved block its unit), so the next VOBU is read straight
// after it; the blocks between are never read.
int32_t Reader::step_nav(uint8_t *dst) {
  const Entry &e = plan_[cur_];
  const uint32_t at = pos_;
  if (read_blocks(at, 1, dst) <= 0)
    return 0; // skipped (the position moved) or failed
  NavInfo nav;
  const bool is_pack = read_nav_pack(dst, &nav);
  if (!is_pack && scanning_) {
    // After a skip without a VOBU map: output resumes at the next pack.
    pass_block(at);
    return 0;
  }
  if (!is_pack) {
    // Where a VOBU should start stands another block. It is handed out as
    // it stands, for the caller to see that it is no pack; nothing tells
    // where the VOBU ends.
    hand_out(at, 1);
    resume_after(at);
    return 1;
  }
  if (e.interleaved) {
    if (!take_nav_info(nav))
      return 0; // another angle's VOBU: passed over
  } else {
    scanning_ = false;
    run_last_ = e.last;
  }
  hand_out(at, 1);
  if (nav.vobu_ea == 0) {
    // A VOBU that gives no end: its pack alone, unless the map knows better.
    resume_after(at);
    return 1;
  }
  const uint32_t vobu_last = add_clamped(at, nav.vobu_ea, run_last_);
  if (vobu_last >= run_last_)
    finish_entry_or_unit();
  else
    pos_ = vobu_last + 1;
  return 1;
}

void Reader::hand_out(uint32_t at, uint32_t count) {
  blocks_read_ += count;
  if (!fresh_call_ && last_run_.title_set == file_set_ &&
      uint64_t{last_run_.first} + last_run_.count == at) {
    last_run_.count += count;
    return;
  }
  last_run_ = Run{file_set_, at, count};
  fresh_call_ = false;
}

// Blocks of the current run, as many as fit.
int32_t Reader::step_run(uint8_t *dst, int32_t room) {
  const uint64_t left = uint64_t{run_last_} - pos_ + 1;
  const int32_t count = left < uint64_t(room) ? static_cast<int32_t>(left) : room;
  const int32_t got = read_blocks(pos_, count, dst);
  if (got <= 0)
    return 0;
  hand_out(pos_, static_cast<uint32_t>(got));
  pos_ += static_cast<uint32_t>(got);
  if (pos_ == 0) // wrapped past the last block number
    finish_entry();
  return got;
}

int32_t Reader::read(uint8_t *buffer, int32_t max_blocks) {
  if (failed_ != kOk)
    return -failed_;
  if (buffer == nullptr || max_blocks <= 0)
    return -kInvalid;
  if (options_.nav_packs && plan_.audio)
    return 0; // audio objects carry no navigation packs
  fresh_call_ = true;
  int32_t n = 0;
  while (n < max_blocks && failed_ == kOk && start_entry()) {
    // One run per read: stop where the next block does not follow the last.
    if (options_.one_run && n > 0 &&
        (plan_[cur_].title_set != last_run_.title_set ||
         uint64_t{pos_} != uint64_t{last_run_.first} + last_run_.count))
      break;
    uint8_t *dst = buffer + size_t(n) * DVD_BLOCK_LEN;
    if (pos_ > run_last_)
      finish_entry_or_unit();
    else if (options_.nav_packs)
      n += step_nav(dst);
    else if (need_nav_ || scanning_)
      n += step_pack(dst);
    else
      n += step_run(dst, max_blocks - n);
  }
  if (n > 0)
    return n;
  return failed_ != kOk ? -failed_ : 0;
}

} // namespace zuru::reader
