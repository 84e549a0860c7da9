// SPDX-License-Identifier: MIT
// The catalogue as lines of text: the overview the inspector's `info` and
// the Python package's `info` print after their own lines about the path
// and how it was opened. Built from the catalogue's accessors alone, so
// that both front ends show the same facts in the same words.
//
// Disc text (language codes) goes through the printable-text rule
// (base/text.hpp) and is then written as UTF-8, its bytes taken as
// Latin-1, as every other printer of the inspector shows disc text.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/alloc.hpp"
#include "base/text.hpp"
#include "zurudovoru/catalog.h"

namespace zuru::catalog {

namespace {

// Lines of text grown through the allocation point; once memory runs out
// every later piece is dropped and finish() gives null.
class Lines {
public:
  Lines() = default;
  // buf_ is a raw pointer that the destructor frees, so a copy would free the same block twice.
  Lines(const Lines &) = delete;
  Lines &operator=(const Lines &) = delete;
  ~Lines() { mem_free(buf_); }

  // Formats into a small stack buffer first, which tells the length; text that does not fit is
  // formatted a second time, straight into the grown buffer. The attribute counts from 2 because
  // `this` is argument 1.
  void add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    char small[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
      failed_ = true;
      return;
    }
    // n leaves out the terminating NUL, so 255 characters still fit and 256 are already cut short.
    if (static_cast<size_t>(n) < sizeof small) {
      put(small, static_cast<size_t>(n));
      return;
    }
    if (!reserve(static_cast<size_t>(n)))
      return;
    // The first vsnprintf has used up args, so the second pass must start the list afresh.
    va_start(args, format);
    // The size is n + 1 for the NUL that vsnprintf writes; reserve() counts that byte in. len_
    // then grows by n alone, so the next piece overwrites the NUL.
    std::vsnprintf(buf_ + len_, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    len_ += static_cast<size_t>(n);
  }

  // Disc text: the printable form, Latin-1 written as UTF-8.
  void disc_text(const char *latin1) {
    for (const char *p = latin1; *p != '\0'; ++p) {
      char one[kPrintableMaxPerByte + 1];
      // The cast keeps bytes from 0x80 up from turning negative where char is signed.
      const size_t n = printable_byte(static_cast<uint8_t>(*p), one);
      // A single byte from 0x80 up is a Latin-1 character, which takes two bytes in UTF-8: 0xE9
      // becomes 0xC3 0xA9. ASCII and longer printable forms go in unchanged.
      if (n == 1 && static_cast<uint8_t>(one[0]) >= 0x80) {
        const auto c = static_cast<uint8_t>(one[0]);
        const char utf8[2] = {static_cast<char>(0xC0 | (c >> 6)),
                              static_cast<char>(0x80 | (c & 0x3F))};
        put(utf8, 2);
      } else {
        put(one, n);
      }
    }
  }

  // Hands the text over to the caller. Nothing may be added afterwards, since cap_ keeps its value
  // while buf_ is null.
  char *finish() {
    // reserve(0) gets room for the NUL even when nothing was added, so an empty text is still a
    // string and not null.
    if (failed_ || !reserve(0))
      return nullptr;
    buf_[len_] = '\0';
    char *out = buf_;
    // Without this the destructor would free the text just handed out.
    buf_ = nullptr;
    return out;
  }

private:
  // Makes room for `more` bytes and a NUL after them. That spare byte is what lets finish()
  // terminate the text without growing it again.
  bool reserve(size_t more) {
    if (failed_)
      return false;
    if (len_ + more + 1 <= cap_)
      return true;
    // Doubling keeps the number of reallocations low. With len_ 4000 and 200 more bytes, 4201 are
    // needed, so 4096 becomes 8192.
    size_t cap = cap_ == 0 ? 4096 : cap_;
    while (cap < len_ + more + 1)
      cap *= 2;
    // The result is held apart from buf_ until it is checked, so a failure does not lose the
    // pointer the destructor has to free.
    char *grown = static_cast<char *>(mem_realloc(buf_, cap));
    if (grown == nullptr) {
      failed_ = true;
      return false;
    }
    buf_ = grown;
    cap_ = cap;
    return true;
  }
  // Takes a length, so s needs no NUL; the two UTF-8 bytes of disc_text() have none.
  void put(const char *s, size_t n) {
    if (!reserve(n))
      return;
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
  }

  char *buf_ = nullptr;
  // len_ counts the text without its NUL; once a buffer exists, len_ + 1 <= cap_ holds.
  size_t len_ = 0, cap_ = 0;
  bool failed_ = false;
};

// Zero takes the plural too: "0 chapters", "1 chapter", "2 chapters".
const char *plural_s(int64_t n) { return n == 1 ? "" : "s"; }

// h:mm:ss.mmm, "-" when unknown.
void clock(Lines &out, int64_t ms) {
  if (ms < 0) {
    out.add("-");
    return;
  }
  // Whole-number division cuts and never rounds up: 5025678 ms gives 1:23:45.678. The hours are
  // neither padded nor wrapped.
  out.add("%" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3600000, ms / 60000 % 60,
          ms / 1000 % 60, ms % 1000);
}

void size(Lines &out, uint64_t bytes) {
  // Decimal units, not powers of 1024: 4700000000 bytes print as "4.70 GB", 350000000 as "350.0
  // MB".
  if (bytes >= 1000000000u)
    out.add("%.2f GB", static_cast<double>(bytes) / 1e9);
  else
    out.add("%.1f MB", static_cast<double>(bytes) / 1e6);
}

void rate(Lines &out, int hz) {
  if (hz <= 0)
    return;
  // Whole kilohertz lose the decimal: 48000 gives "48 kHz", 44100 gives "44.1 kHz".
  if (hz % 1000 == 0)
    out.add("%d kHz", hz / 1000);
  else
    out.add("%.1f kHz", hz / 1000.0);
}

void audio_brief(Lines &out, const zurudovoru_audio_t *a) {
  // A stream whose code is not two letters has no language: "unknown".
  if (const char *l = zurudovoru_audio_language(a))
    out.disc_text(l);
  else
    out.add("unknown");
  out.add(" ");
  out.add("%s %dch", zurudovoru_audio_format(a), zurudovoru_audio_channels(a));
  // The test for zero stands here as well as in rate(), so that an unknown rate leaves no stray
  // blank behind.
  if (const int hz = zurudovoru_audio_sample_rate(a)) {
    out.add(" ");
    rate(out, hz);
  }
  if (const char *c = zurudovoru_audio_content(a))
    out.add(" (%s)", c);
  if (!zurudovoru_audio_available(a))
    out.add(" [unavailable]");
}

void subpicture_brief(Lines &out, const zurudovoru_subpicture_t *s) {
  if (const char *l = zurudovoru_subpicture_language(s))
    out.disc_text(l);
  else
    out.add("unknown");
  if (const char *c = zurudovoru_subpicture_content(s))
    out.add(" (%s)", c);
  if (!zurudovoru_subpicture_available(s))
    out.add(" [unavailable]");
}

void video_brief(Lines &out, const zurudovoru_title_t *t) {
  const char *standard = zurudovoru_title_video_standard(t);
  // Without a standard the picture size and aspect are left out too. The piece brings its own
  // leading comma, so the line still reads well when it is missing.
  if (standard == nullptr)
    return;
  out.add(", %s", standard);
  if (zurudovoru_title_video_width(t) > 0 && zurudovoru_title_video_height(t) > 0)
    out.add(" %dx%d", zurudovoru_title_video_width(t), zurudovoru_title_video_height(t));
  if (const char *a = zurudovoru_title_video_aspect(t))
    out.add(" %s", a);
}

// Searches by the set's number, which need not match its index. Null means that no listed set
// bears the number; title_line() shows that as missing.
const zurudovoru_title_set_t *set_of(const zurudovoru_catalog_t *cat, int number) {
  for (int i = 0; i < zurudovoru_catalog_title_set_count(cat); ++i)
    if (zurudovoru_title_set_number(zurudovoru_catalog_title_set(cat, i)) == number)
      return zurudovoru_catalog_title_set(cat, i);
  return nullptr;
}

// "1-4, 6": title numbers, runs of three or more as ranges; at(i) gives
// the i-th of n.
template <class At> void number_list(Lines &out, int n, At at) {
  // i moves on by whole runs at the foot of the loop. For 1, 2, 3, 4, 6 the first pass stops at j
  // = 3 and writes "1-4", the second writes ", 6".
  for (int i = 0; i < n;) {
    int j = i;
    // Only a step of exactly one extends a run, so the order given is kept: 3, 2 prints as "3, 2",
    // and a repeated number is printed again.
    while (j + 1 < n && at(j + 1) == at(j) + 1)
      ++j;
    out.add("%s%d", i != 0 ? ", " : "", at(i));
    // A run of two is written as a pair, "1, 2", and a run of one has nothing more to add.
    if (j > i)
      out.add("%s%d", j == i + 1 ? ", " : "-", at(j));
    i = j + 1;
  }
}

void episode_titles(Lines &out, const zurudovoru_episodes_t *e) {
  number_list(out, zurudovoru_episodes_title_count(e),
              [e](int i) { return zurudovoru_episodes_title(e, i); });
}

// "  [episode 2 of titles 1-4; part of 5]": how the title relates to
// others; nothing when it relates to none.
void relation_marks(Lines &out, const zurudovoru_catalog_t *cat, const zurudovoru_title_t *t) {
  bool any = false;
  // Opens the bracket before the first mark and separates the later ones; `any` also tells the end
  // of the function whether a bracket needs closing.
  auto next = [&]() {
    out.add("%s", any ? "; " : "  [");
    any = true;
  };
  const int episode = zurudovoru_title_episode(t);
  // Episode 0 means that the title is in no run, so the loop is not entered.
  for (int i = 0; episode != 0 && i < zurudovoru_catalog_episodes_count(cat); ++i) {
    const zurudovoru_episodes_t *e = zurudovoru_catalog_episodes(cat, i);
    // The episode number is a place within a run, counted from 1, and several runs may have that
    // place; comparing the title number finds the right one. With runs 1-3 and 7-9, title 8 is
    // episode 2, and only the second run has 8 there. The count is tested first to keep the index
    // in range.
    if (episode <= zurudovoru_episodes_title_count(e) &&
        zurudovoru_episodes_title(e, episode - 1) == zurudovoru_title_number(t)) {
      next();
      out.add("episode %d of titles ", episode);
      episode_titles(out, e);
    }
  }
  // The order of this table is the order of the marks on the line.
  static const struct {
    int relation;
    const char *words;
  } kinds[] = {{ZURUDOVORU_RELATION_SAME_AS, "same as"},
               {ZURUDOVORU_RELATION_PLAY_ALL_OF, "play all of"},
               {ZURUDOVORU_RELATION_PART_OF, "part of"},
               {ZURUDOVORU_RELATION_SUBSET_OF, "subset of"}};
  for (const auto &k : kinds) {
    const int n = zurudovoru_title_relation_count(t, k.relation);
    if (n <= 0)
      continue;
    next();
    out.add("%s ", k.words);
    number_list(out, n, [t, &k](int i) { return zurudovoru_title_relation(t, k.relation, i); });
  }
  if (any)
    out.add("]");
}

// "episode disc: titles 1-4 (play all: 5)", a line for each run.
void episode_lines(Lines &out, const zurudovoru_catalog_t *cat) {
  for (int i = 0; i < zurudovoru_catalog_episodes_count(cat); ++i) {
    const zurudovoru_episodes_t *e = zurudovoru_catalog_episodes(cat, i);
    out.add("episode disc: titles ");
    episode_titles(out, e);
    // 0 stands for no play-all title.
    if (zurudovoru_episodes_play_all(e) != 0)
      out.add(" (play all: %d)", zurudovoru_episodes_play_all(e));
    out.add("\n");
  }
}

void title_line(Lines &out, const zurudovoru_catalog_t *cat, const zurudovoru_title_t *t) {
  const int number = zurudovoru_title_number(t);
  const int set = zurudovoru_title_title_set(t);
  out.add("  title %d: ", number);
  // A title whose title set could not be read has no streams to show.
  const zurudovoru_title_set_t *ts = set_of(cat, set);
  // A set that is not found counts as missing, so one test covers it and the sets that could not
  // be read. A set read from its backup is listed like any other.
  const int state = ts != nullptr ? zurudovoru_title_set_state(ts) : ZURUDOVORU_SET_MISSING;
  if (state != ZURUDOVORU_SET_OK && state != ZURUDOVORU_SET_FROM_BACKUP) {
    out.add("title set %d %s, not listed\n", set,
            ts != nullptr ? zurudovoru_set_state_name(state) : "missing");
    return;
  }
  clock(out, zurudovoru_title_duration_ms(t));
  const int chapters = zurudovoru_title_chapter_count(t);
  const int angles = zurudovoru_title_angles(t);
  out.add(", %d chapter%s, %d angle%s, title set %d, ", chapters, plural_s(chapters), angles,
          plural_s(angles), set);
  size(out, zurudovoru_title_size_bytes(t));
  video_brief(out, t);
  // The main title gets the fixed mark; its rank text appears in the heading instead, through
  // deciding_signal(). Of the others, only a title of rank 0 shows its rank text here.
  if (zurudovoru_catalog_main_title(cat) == number)
    out.add("  [main title]");
  else if (zurudovoru_title_rank(t) == 0)
    out.add("  [%s]", zurudovoru_title_rank_text(t));
  relation_marks(out, cat, t);
  out.add("\n    audio:");
  const int na = zurudovoru_title_audio_count(t);
  if (na == 0)
    out.add(" none");
  for (int i = 0; i < na; ++i) {
    // The blank belongs to the format, so the first stream follows "audio:" with a blank and the
    // later ones follow ", ".
    out.add("%s ", i != 0 ? "," : "");
    audio_brief(out, zurudovoru_title_audio(t, i));
  }
  out.add("\n    subpictures:");
  const int ns = zurudovoru_title_subpicture_count(t);
  if (ns == 0)
    out.add(" none");
  for (int i = 0; i < ns; ++i) {
    out.add("%s ", i != 0 ? "," : "");
    subpicture_brief(out, zurudovoru_title_subpicture(t, i));
  }
  out.add("\n");
}

// One language unit of a menu domain: "; en: root 0:00:10.000, 2 other chains".
void menu_language(Lines &out, const zurudovoru_menu_language_t *lu, bool first) {
  // The first unit gets just a blank after the domain's name, the later ones "; ".
  out.add("%s ", first ? "" : ";");
  if (const char *code = zurudovoru_menu_language_code(lu))
    out.disc_text(code);
  else
    out.add("unknown");
  out.add(":");
  // Counts the menus that have a type name. Those without one are passed over in the loop and
  // summed up after it: three menus with one named end in "2 other chains".
  int shown = 0;
  for (int m = 0; m < zurudovoru_menu_language_menu_count(lu); ++m) {
    const zurudovoru_menu_t *menu = zurudovoru_menu_language_menu(lu, m);
    const char *type = zurudovoru_menu_type_name(menu);
    if (type == nullptr)
      continue;
    out.add("%s %s ", shown++ != 0 ? "," : "", type);
    clock(out, zurudovoru_menu_duration_ms(menu));
  }
  const int others = zurudovoru_menu_language_menu_count(lu) - shown;
  if (others > 0)
    out.add("%s %d other chain%s", shown != 0 ? "," : "", others, plural_s(others));
}

void menus(Lines &out, const zurudovoru_catalog_t *cat) {
  const int nd = zurudovoru_catalog_menu_domain_count(cat);
  // With no menu domains the heading is left out as well.
  if (nd == 0)
    return;
  out.add("menus:\n");
  for (int i = 0; i < nd; ++i) {
    const zurudovoru_menu_domain_t *d = zurudovoru_catalog_menu_domain(cat, i);
    const int set = zurudovoru_menu_domain_title_set(d);
    // Set 0 is not a title set but the manager's own menu domain.
    if (set == 0)
      out.add("  manager:");
    else
      out.add("  title set %d:", set);
    for (int l = 0; l < zurudovoru_menu_domain_language_count(d); ++l)
      menu_language(out, zurudovoru_menu_domain_language(d, l), l == 0);
    out.add("\n");
  }
}

void audio_side(Lines &out, const zurudovoru_catalog_t *cat) {
  const int sets = zurudovoru_catalog_audio_title_set_count(cat);
  out.add("audio title sets: %d\n", sets);
  for (int i = 0; i < sets; ++i) {
    const zurudovoru_title_set_t *ts = zurudovoru_catalog_audio_title_set(cat, i);
    out.add("  audio title set %d: ", zurudovoru_title_set_number(ts));
    const char *format = zurudovoru_title_set_audio_format(ts);
    // Without a format there are no stream facts to print, so the set's state takes their place.
    if (format == nullptr) {
      out.add("%s\n", zurudovoru_set_state_name(zurudovoru_title_set_state(ts)));
      continue;
    }
    out.add("%s", format);
    if (const int hz = zurudovoru_title_set_audio_sample_rate(ts)) {
      out.add(" ");
      rate(out, hz);
    }
    if (const int ch = zurudovoru_title_set_audio_channels(ts))
      out.add(" %dch", ch);
    out.add("\n");
  }
  out.add("audio titles: %d\n", zurudovoru_catalog_audio_title_count(cat));
  for (int i = 0; i < zurudovoru_catalog_audio_title_count(cat); ++i) {
    const zurudovoru_audio_title_t *t = zurudovoru_catalog_audio_title(cat, i);
    const int nt = zurudovoru_audio_title_track_count(t);
    out.add("  title set %d title %d: ", zurudovoru_audio_title_title_set(t),
            zurudovoru_audio_title_number(t));
    clock(out, zurudovoru_audio_title_duration_ms(t));
    out.add(", %d track%s\n", nt, plural_s(nt));
    for (int k = 0; k < nt; ++k) {
      const zurudovoru_audio_track_t *tr = zurudovoru_audio_title_track(t, k);
      out.add("    track %d: starts ", zurudovoru_audio_track_number(tr));
      clock(out, zurudovoru_audio_track_start_ms(tr));
      out.add(", length ");
      clock(out, zurudovoru_audio_track_duration_ms(tr));
      const int64_t first = zurudovoru_audio_track_first_sector(tr);
      const int64_t last = zurudovoru_audio_track_last_sector(tr);
      // A negative sector is not printed; the two ends are tested apart, so either may appear
      // without the other.
      if (first >= 0)
        out.add(", from sector %" PRId64, first);
      if (last >= 0)
        out.add(" to %" PRId64, last);
      out.add("\n");
    }
  }
}

// " (the title the disc plays first)": the ranking signal that made the
// main title, from its verdict.
void deciding_signal(Lines &out, const zurudovoru_catalog_t *cat, int number) {
  static const char kPrefix[] = "main title: ";
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    if (zurudovoru_title_number(t) != number)
      continue;
    const char *text = zurudovoru_title_rank_text(t);
    // The caller has just written "main title: N", so the same words at the start of the rank text
    // are skipped. sizeof counts the NUL, hence the - 1; a text without the prefix is printed
    // whole.
    if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) == 0)
      text += sizeof kPrefix - 1;
    out.add(" (%s)", text);
    return;
  }
}

} // namespace

} // namespace zuru::catalog

using namespace zuru::catalog;

// The caller owns the returned text. Null means a null catalogue or that memory ran out.
extern "C" ZURU_API char *zurudovoru_catalog_overview(const zurudovoru_catalog_t *cat) {
  if (cat == nullptr)
    return nullptr;
  // No step below checks for failure: Lines remembers it, and finish() reports it once at the end.
  Lines out;
  const int kind = zurudovoru_catalog_kind(cat);
  const char *id = zurudovoru_catalog_disc_id(cat);
  out.add("disc id: %s\n", id != nullptr ? id : "-");
  // This test and the one for audio_side() are separate on purpose: a kind that is neither audio
  // nor video gets both parts.
  if (kind != ZURUDOVORU_KIND_AUDIO) {
    out.add("title sets: %d\n", zurudovoru_catalog_title_set_count(cat));
    const int n = zurudovoru_catalog_title_count(cat);
    out.add("titles: %d", n);
    const int main_title = zurudovoru_catalog_main_title(cat);
    // 0 means that no main title was chosen; the heading then ends after the count.
    if (main_title != 0) {
      out.add(", main title: %d", main_title);
      deciding_signal(out, cat, main_title);
    }
    out.add("\n");
    episode_lines(out, cat);
    for (int i = 0; i < n; ++i)
      title_line(out, cat, zurudovoru_catalog_title(cat, i));
    menus(out, cat);
  }
  if (kind != ZURUDOVORU_KIND_VIDEO)
    audio_side(out, cat);
  return out.finish();
}
