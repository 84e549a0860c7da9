// SPDX-License-Identifier: MIT
// The disc catalogue's model: plain records that the library's own modules
// may read (a title reader walks a title's cells in playback order from
// it; a navigation engine adds evidence to the main-title ranking).
//
// The C API of zurudovoru/catalog.h hands these records out as opaque
// handles: zurudovoru_title_t is a Title, zurudovoru_cell_t a PlayCell, and
// so on (see catalog_api.cpp).
//
// Times are frame counts at a rate code: 25 for 25 frames per second, 30
// for the NTSC time codes, which count 30 frames per second of a clock that
// runs at 30000/1001 frames per second; 0 for a time whose rate code names
// neither. Frames are kept exact and converted to milliseconds only at the
// end, from a total.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/vec.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/disc.h"

namespace zuru::catalog {

using zuru::Vec;

// Frame rate codes of a time, as frames per displayed second.
constexpr uint8_t kRateNone = 0;
constexpr uint8_t kRatePal = 25;
constexpr uint8_t kRateNtsc = 30;

// round(frames * 1000 / rate) with rate 25 or 30000/1001; -1 for rate 0.
// 25 fps: 40 ms a frame exactly. NTSC time codes count 30 frames a second
// of a clock running at 30000/1001: a frame lasts 1001/30 ms. Rounded half
// up. Inline: the ranking converts every cell.
inline int64_t frames_to_ms(uint64_t frames, uint8_t rate) {
  if (rate == kRatePal)
    return static_cast<int64_t>(frames * 40);
  if (rate == kRateNtsc)
    return static_cast<int64_t>((frames * 1001 + 15) / 30);
  return -1;
}

// An owned, terminated text (UTF-8 inside the catalogue), or null.
class Text {
public:
  Text() = default;
  Text(const Text &) = delete;
  Text &operator=(const Text &) = delete;
  Text(Text &&o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Text &operator=(Text &&o) noexcept {
    if (this != &o) {
      mem_free(s_);
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }
  ~Text() { mem_free(s_); }
  const char *c_str() const { return s_; }
  // Takes ownership of a mem_alloc'ed string.
  void adopt(char *s) {
    mem_free(s_);
    s_ = s;
  }

private:
  char *s_ = nullptr;
};

// The disc identifier: the MD5 of the manager's information file and the
// first title sets' files, whole. Digesting them costs more than reading
// and parsing every information file, and most programs that list a disc
// never ask for it, so the catalogue keeps copies of the files' bytes when
// it is built (they are read then anyway, from the handles it has open)
// and digests them the first time the identifier is asked for.
//
// The catalogue keeps no reference to the disc, which may be closed before
// the identifier is asked for: hence copies, not a later read. The digest
// is computed once, under a once-flag, so that threads reading one
// catalogue at the same time (a const object to them) see one result; the
// copies are released then. Nothing the first request does can fail.
class DiscIdentity {
public:
  static constexpr int kMaxFiles = 10;

  DiscIdentity() = default;
  DiscIdentity(const DiscIdentity &) = delete;
  DiscIdentity &operator=(const DiscIdentity &) = delete;
  ~DiscIdentity() { release(); }

  // Takes a mem_alloc'ed copy of the next file the identifier covers
  // (`data` may be null for an empty file). At most kMaxFiles; false, the
  // copy freed, beyond that.
  bool keep(uint8_t *data, size_t size);
  // Drops what was kept: the disc has no identifier after all.
  void clear() { release(); }
  // True when at least one file was kept.
  bool pending() const { return count_ > 0; }

  // 32 lower-case hexadecimal digits, or null when the disc has none.
  // Safe from any number of threads at once.
  const char *hex() const;

private:
  void release() const;
  void digest() const;

  mutable std::once_flag once_;
  mutable uint8_t *files_[kMaxFiles] = {};
  mutable size_t sizes_[kMaxFiles] = {};
  mutable int count_ = 0;
  mutable bool known_ = false;
  mutable char hex_[33] = {};
};

enum class SetState : uint8_t { ok = 0, from_backup = 1, missing = 2, damaged = 3 };

struct TitleSet {
  uint16_t number = 0;
  SetState state = SetState::missing;
  bool audio = false;      // an audio title set (ATS_nn)
  int64_t vob_blocks = -1; // title objects as the management table places them; -1 unknown
  // Audio title sets: the first audio format record.
  uint8_t audio_encoding = 0xff; // 0 LPCM, 1 MLP, 5 DTS; 0xff none read
  int audio_sample_rate = 0;     // Hz, 0 not named
  int audio_channels = 0;        // 0 not named
};

// One entry of a title's playback: a cell of one of its program chains.
struct PlayCell {
  uint16_t title_set = 0;
  uint16_t pgcn = 0;    // program chain number in the title set's PGCIT
  uint16_t cell = 0;    // cell number in that chain, 1-based
  uint16_t chapter = 0; // the chapter (part of title) it belongs to, 1-based
  uint32_t first_sector = 0;
  uint32_t last_sector = 0;
  uint8_t block_mode = 0; // 0 none, 1 first, 2 middle, 3 last cell of a block
  uint8_t block_type = 0; // 0 none, 1 angle block
  bool seamless = false;
  bool interleaved = false;
  bool stc_discontinuity = false;
  bool seamless_angle = false;
  uint8_t still_time = 0; // seconds; 255 infinite
  uint8_t cell_id = 0;
  uint16_t vob_id = 0;
  uint8_t rate = kRateNone;
  uint64_t frames = 0; // playback time at `rate`
  // Played with angle 1: outside angle blocks, or a block's first cell.
  bool angle_1() const { return block_type != 1 || block_mode == 1; }
  uint64_t blocks() const {
    return last_sector >= first_sector ? uint64_t{last_sector} - first_sector + 1 : 0;
  }
};
// A title of 99 one-cell chapters holds thousands of these: kept small.
static_assert(sizeof(PlayCell) <= 40, "a play cell grew");

// A part of title: its entry point and the cells it spans.
struct Chapter {
  uint16_t number = 0;      // 1-based
  uint16_t pgcn = 0;        // entry program chain
  uint16_t program = 0;     // entry program in that chain
  uint8_t rate = kRateNone; // the title's
  int32_t first_entry = -1; // index into Title::cells; -1 when it points at no cell
  int32_t last_entry = -1;
  uint64_t start_frames = 0; // at the title's rate
  uint64_t frames = 0;
  uint64_t blocks = 0; // angle-1 blocks
};
static_assert(sizeof(Chapter) <= 40, "a chapter grew");

struct VideoInfo {
  bool known = false;       // the title set's table was read
  uint8_t mpeg_version = 0; // as read: 0 MPEG-1, 1 MPEG-2
  uint8_t standard = 0;     // 0 NTSC, 1 PAL, other codes as read
  uint8_t aspect = 0;       // 0 4:3, 3 16:9
  uint8_t display_format = 0;
  uint8_t picture_size = 0;
  bool cc_field1 = false;
  bool cc_field2 = false;
  bool letterboxed = false;
  bool film_mode = false;
};

struct AudioStream {
  uint8_t index = 0;  // stream number 0-7
  uint8_t format = 0; // audio_format code
  bool has_language = false;
  char language[3] = {0, 0, 0};
  uint8_t code_extension = 0;
  uint8_t channels = 0; // count (the field + 1)
  uint8_t sample_frequency = 0;
  uint8_t quantization = 0;
  uint8_t application_mode = 0;
  bool multichannel_extension = false;
  bool available = false;   // the PGC's audio control word
  uint8_t demux_number = 0; // the control word's stream number (the index when unavailable)
};

struct SubpStream {
  uint8_t index = 0; // stream number 0-31
  bool has_language = false;
  char language[3] = {0, 0, 0};
  uint8_t code_extension = 0;
  bool available = false;
  uint8_t id_4_3 = 0, id_wide = 0, id_letterbox = 0, id_pan_scan = 0; // stream numbers 0-31
};

struct PaletteEntry {
  uint32_t ycrcb = 0; // 0x00YYCrCb as stored
  uint32_t rgb = 0;   // 0x00RRGGBB
};

// Reasons of the main-title ranking (the zurudovoru_rank_reason_t bits).
enum RankReason : uint32_t {
  kRankLongest = 1u << 0,
  kRankReordered = 1u << 1,
  kRankRepeated = 1u << 2,
  kRankImplausible = 1u << 3,
  kRankOutsideVobs = 1u << 4,
  kRankEmpty = 1u << 5,
  kRankFirstPlayed = 1u << 6,
  kRankPlayAll = 1u << 7, // plays an episode run's titles one after another
  kRankEpisode = 1u << 8, // the first episode of the run the longest title belongs to
};

struct Title {
  uint16_t number = 0; // TT_SRPT order, 1-based (without a manager: within its set)
  uint16_t title_set = 0;
  uint16_t title_in_set = 0;
  uint16_t entry_pgcn = 0; // program chain of the first part, 0 unknown
  uint8_t angles = 0;
  uint16_t declared_parts = 0; // parts the title search table declares
  bool set_readable = false;   // its title set's information file was read
  uint64_t frames = 0;         // angle-1 duration at `rate`
  uint8_t rate = kRateNone;
  uint64_t blocks = 0; // angle-1 blocks
  Vec<PlayCell> cells; // playback order, every angle's cells
  Vec<Chapter> chapters;
  VideoInfo video;
  Vec<AudioStream> audio;
  Vec<SubpStream> subpictures;
  bool has_palette = false;
  PaletteEntry palette[16];

  // Ranking results.
  uint32_t rank = 0;         // 1 = main title; 0 excluded or unranked
  uint32_t rank_reasons = 0; // RankReason bits
  uint16_t rank_related = 0; // the title a reordering/repetition refers to
  Text rank_text;

  // Relations to the other titles of its title set (title numbers; see
  // relations.cpp): titles playing exactly the same cells, the titles this
  // one plays one after another (in order), the titles that play this one
  // among others, the titles whose cells hold this one's as a strict
  // ordered subset.
  Vec<uint16_t> same_as;
  Vec<uint16_t> play_all_of;
  Vec<uint16_t> part_of;
  Vec<uint16_t> subset_of;
  uint16_t episode = 0;     // place in its episode run, 1-based; 0 none
  uint16_t episode_run = 0; // its run, 1-based index into Model::episodes

  uint64_t size_bytes() const { return blocks * DVD_BLOCK_LEN; }
};

struct Menu {
  uint16_t pgcn = 0; // in its language unit's PGCIT
  uint8_t type = 0;  // entry_id bits 3-0 of an entry chain, else 0
  bool entry = false;
  uint64_t frames = 0;
  uint8_t rate = kRateNone;
  uint16_t cells = 0;
};

// A language code as the disc stores it (ISO 639, two letters in two
// bytes) names a language only when both bytes are letters: 0xFFFF, control
// bytes and digits are unknown languages, not text to show.
constexpr bool is_language_code(uint16_t code) {
  auto letter = [](unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return letter(code >> 8) && letter(code & 0xffu);
}

struct MenuLanguage {
  uint16_t lang_code = 0;
  uint8_t lang_extension = 0;
  uint8_t exists = 0;
  char lang_text[3] = {0, 0, 0}; // lang_code as two characters
  Vec<Menu> menus;
};

struct MenuDomain {
  uint16_t title_set = 0; // 0: the video manager
  Vec<MenuLanguage> languages;
};

struct AudioTrack {
  uint16_t number = 0;
  uint64_t start_pts = 0;
  uint64_t length_pts = 0;
  int64_t first_sector = -1;
  int64_t last_sector = -1;
};

struct AudioTitle {
  uint16_t title_set = 0;
  uint16_t number = 0; // within its audio title set
  uint64_t length_pts = 0;
  Vec<AudioTrack> tracks;
};

// Two or more titles of one title set, in number order, of similar length,
// none a play-all or a duplicate: the episodes of a series disc.
struct EpisodeRun {
  uint16_t title_set = 0;
  Vec<uint16_t> titles;
  uint16_t play_all = 0; // a title playing them one after another, 0 none
};

// Evidence beyond the information tables that the ranking may use. A
// navigation-command engine that knows which title the disc starts
// (first-play chain, then the commands it runs) sets first_played.
struct RankEvidence {
  uint16_t first_played = 0; // title number, 0 unknown
};

struct Model {
  int kind = 0; // zurudovoru_kind_t
  bool has_manager = false;
  SetState manager_state = SetState::missing; // of VIDEO_TS.IFO (AUDIO_TS.IFO), as title sets'
  DiscIdentity disc_id;                       // computed on first request
  Vec<Text> warnings;
  Vec<TitleSet> title_sets; // video title sets
  Vec<TitleSet> audio_title_sets;
  Vec<Title> titles;
  Vec<MenuDomain> menus;
  Vec<AudioTitle> audio_titles;
  Vec<EpisodeRun> episodes;
  RankEvidence evidence;
  uint16_t main_title = 0;
  uint16_t longest_title = 0;
};

// Builds the model of a disc. Returns a zurudovoru_status_t; on failure
// the model may hold part of the result and is to be discarded.
int build_model(dvd_disc_t *disc, Model *model);

// Ranks the titles: the ordered signals of catalog.h (first played, when
// the evidence names a title; exclusions; the longest). Sets rank,
// rank_reasons, rank_related and rank_text of every title, and the model's
// main_title and longest_title. Runs again whenever the evidence changes.
// False when memory runs out for a text.
bool rank_titles(Model *model);

// Finds the relations between titles (same_as, play_all_of, part_of,
// subset_of) and the episode runs, from scratch. Titles the ranking has
// excluded (rank_reasons set) are no episodes: run after the exclusions.
// False when memory runs out.
bool relate_titles(Model *model);
// The episode runs; needs relate_titles' relations and the exclusions.
bool find_episodes(Model *model);

// Records the title the disc plays first and ranks again. A title number
// that is not in the model clears the evidence.
bool set_first_played(Model *model, uint16_t title);

// The title with this number, or null.
const Title *find_title(const Model &model, uint16_t number);

// The model as a JSON document (mem_alloc'ed), or null without memory.
char *model_json(const Model &model);

// The model behind a catalogue handle of the C API.
Model *catalog_model(zurudovoru_catalog_t *cat);
const Model *catalog_model(const zurudovoru_catalog_t *cat);

} // namespace zuru::catalog
