// SPDX-License-Identifier: MIT
// The main-title ranking: an ordered list of signals, strongest first.
//
//   1. first played: the title the disc starts (evidence from outside the
//      tables, RankEvidence), unless it cannot be played at all or is the
//      play-all of an episode run;
//   2. exclusions, each with its reason:
//      - empty: no cell played with angle 1, or no duration and no blocks;
//      - outside: a cell whose sectors run backwards or past the title
//        set's title objects;
//      - repeated: the title plays one cell (the same sectors) twice;
//      - reordered: its cells are all cells of another title of the same
//        title set, which plays them closer to disc order (fewer steps
//        back); decoy titles of protected discs shuffle the real title's
//        cells;
//      - implausible: cells whose duration disagrees with their size by an
//        order of magnitude (beyond 10 times the format's 10.08 Mbit/s, or
//        below 50 kbit/s for cells of a second or more), making up a tenth
//        or more of the title's duration or blocks;
//      - play-all: it plays the titles of an episode run one after
//        another (relations.cpp finds the runs);
//   3. the longest of the titles kept (ties: more blocks, then the lower
//      number); when that is an episode, the first episode of its run
//      instead: on a series disc the main title is where the series
//      starts, not whichever episode runs a few seconds longer.
// Excluded titles get rank 0; kept titles ranks 1, 2, ... in that order.
#include <cstring>

#include "catalog/model.hpp"
#include "catalog/sort.hpp"
#include "catalog/text.hpp"

namespace zuru::catalog {

namespace {

constexpr double kMaxBitsPerSecond = 10.08e6 * 10;
constexpr double kMinBitsPerSecond = 50e3;

struct Span {
  uint32_t first, last;
  bool operator<(const Span &o) const { return first != o.first ? first < o.first : last < o.last; }
  bool operator==(const Span &o) const { return first == o.first && last == o.last; }
};

// The title's angle-1 cells as sorted spans (duplicates kept), and its
// steps back in play order. Most titles play their cells in disc order:
// their spans are then read from the title's cells as they stand, and only
// a title that plays out of order gets a sorted copy.
struct Shape {
  const Title *title = nullptr;
  Vec<Span> sorted; // the sorted copy, or empty when the cells are in order
  bool copied = false;
  size_t spans = 0; // angle-1 cells
  Span front{0, 0}, back{0, 0};
  size_t steps_back = 0;
  bool repeated = false;
  bool empty() const { return spans == 0; }
};

// Reads a shape's spans in sorted order.
class SpanReader {
public:
  explicit SpanReader(const Shape &s) : s_(s) {}
  bool done() const { return read_ == s_.spans; }
  Span peek() {
    if (s_.copied)
      return s_.sorted[read_];
    const Vec<PlayCell> &cells = s_.title->cells;
    while (!cells[cell_].angle_1())
      ++cell_;
    return Span{cells[cell_].first_sector, cells[cell_].last_sector};
  }
  void next() {
    if (!s_.copied) {
      peek(); // onto the current angle-1 cell
      ++cell_;
    }
    ++read_;
  }

private:
  const Shape &s_;
  size_t read_ = 0, cell_ = 0;
};

bool make_shape(const Title &t, Shape *s) {
  s->title = &t;
  const PlayCell *prev = nullptr;
  bool in_order = true, adjacent_equal = false;
  for (const PlayCell &c : t.cells) {
    if (!c.angle_1())
      continue;
    const Span span{c.first_sector, c.last_sector};
    if (prev != nullptr) {
      const Span before{prev->first_sector, prev->last_sector};
      if (c.first_sector < prev->first_sector)
        ++s->steps_back;
      if (span < before)
        in_order = false;
      else if (span == before)
        adjacent_equal = true;
    } else {
      s->front = span;
    }
    s->back = span;
    ++s->spans;
    prev = &c;
  }
  if (in_order) {
    s->repeated = adjacent_equal;
    return true;
  }
  if (!s->sorted.reserve(s->spans))
    return false;
  for (const PlayCell &c : t.cells)
    if (c.angle_1())
      s->sorted.push_back(Span{c.first_sector, c.last_sector});
  s->copied = true;
  heap_sort(s->sorted, [](const Span &a, const Span &b) { return a < b; });
  s->front = s->sorted[0];
  s->back = s->sorted.back();
  for (size_t i = 1; i < s->sorted.size(); ++i)
    if (s->sorted[i] == s->sorted[i - 1])
      s->repeated = true;
  return true;
}

// Every span of a (duplicates folded) is in b.
bool subset(const Shape &a, const Shape &b) {
  if (a.empty() || b.empty() || a.front < b.front || b.back < a.back)
    return a.empty();
  SpanReader ra(a), rb(b);
  bool first = true;
  Span last{0, 0};
  for (; !ra.done(); ra.next()) {
    const Span span = ra.peek();
    if (!first && span == last)
      continue;
    first = false;
    last = span;
    while (!rb.done() && rb.peek() < span)
      rb.next();
    if (rb.done() || !(rb.peek() == span))
      return false;
  }
  return true;
}

bool implausible(const Title &t, int64_t vob_blocks, bool *outside) {
  uint64_t bad_frames = 0, bad_blocks = 0;
  for (const PlayCell &c : t.cells) {
    if (c.last_sector < c.first_sector ||
        (vob_blocks > 0 && c.last_sector >= static_cast<uint64_t>(vob_blocks)))
      *outside = true;
    if (!c.angle_1() || c.rate == kRateNone)
      continue;
    const double seconds = static_cast<double>(frames_to_ms(c.frames, c.rate)) / 1000.0;
    const double bits = static_cast<double>(c.blocks()) * DVD_BLOCK_LEN * 8;
    bool bad = false;
    if (seconds >= 1.0)
      bad = bits / seconds > kMaxBitsPerSecond || bits / seconds < kMinBitsPerSecond;
    else
      bad = bits > kMaxBitsPerSecond; // a second's worth at ten times the top rate, in no time
    if (bad) {
      bad_frames += c.frames;
      bad_blocks += c.blocks();
    }
  }
  return (t.frames > 0 && bad_frames * 10 >= t.frames) ||
         (t.blocks > 0 && bad_blocks * 10 >= t.blocks);
}

int64_t title_ms(const Title &t) {
  return t.rate == kRateNone ? 0 : frames_to_ms(t.frames, t.rate);
}

// Longer first; then more blocks; then the lower number.
bool before(const Title &a, const Title &b) {
  const int64_t ma = title_ms(a), mb = title_ms(b);
  if (ma != mb)
    return ma > mb;
  if (a.blocks != b.blocks)
    return a.blocks > b.blocks;
  return a.number < b.number;
}

bool describe(Title &t) {
  if (t.rank_reasons & kRankFirstPlayed)
    return text_copy(&t.rank_text, "main title: the title the disc plays first");
  if (t.rank_reasons & kRankEpisode)
    return text_copy(&t.rank_text, "main title: the first episode of an episode disc");
  if (t.rank == 1)
    return text_copy(&t.rank_text, "main title: the longest of the titles kept");
  if (t.rank > 1)
    return text_format(&t.rank_text, "kept: rank %u by duration", t.rank);
  char why[256] = "excluded:";
  auto add = [&](const char *s) {
    if (std::strlen(why) > 9)
      std::strncat(why, ";", sizeof why - std::strlen(why) - 1);
    std::strncat(why, " ", sizeof why - std::strlen(why) - 1);
    std::strncat(why, s, sizeof why - std::strlen(why) - 1);
  };
  if (t.rank_reasons & kRankEmpty)
    add("no playable cell");
  if (t.rank_reasons & kRankOutsideVobs)
    add("a cell lies outside the title set's video objects");
  if (t.rank_reasons & kRankRepeated)
    add("it plays a cell more than once");
  if (t.rank_reasons & kRankReordered)
    add("its cells are a reordering of another title's");
  if (t.rank_reasons & kRankImplausible)
    add("cell durations disagree with their sizes");
  if (t.rank_reasons & kRankPlayAll)
    add("it plays the episodes one after another");
  if (t.rank_related != 0)
    return text_format(&t.rank_text, "%s (title %u)", why, t.rank_related);
  return text_copy(&t.rank_text, why);
}

} // namespace

const Title *find_title(const Model &model, uint16_t number) {
  for (const Title &t : model.titles)
    if (t.number == number)
      return &t;
  return nullptr;
}

namespace {

int64_t vob_blocks_of(const Model &model, uint16_t title_set) {
  for (const TitleSet &ts : model.title_sets)
    if (ts.number == title_set)
      return ts.vob_blocks;
  return -1;
}

// The other title of the same set holding all of title i's cells and
// playing them closest to disc order, or n when there is none.
size_t closest_holder(const Vec<Title> &titles, const Vec<Shape> &shapes, size_t i) {
  const size_t n = titles.size();
  size_t best = n;
  for (size_t j = 0; j < n; ++j) {
    const Shape &o = shapes[j];
    if (j == i || titles[j].title_set != titles[i].title_set || o.repeated || o.empty())
      continue;
    if (best < n && o.steps_back >= shapes[best].steps_back)
      continue;
    if (subset(shapes[i], o))
      best = j;
  }
  return best;
}

// The exclusions of title i (signal 2).
void judge(const Model &model, Vec<Title> &titles, const Vec<Shape> &shapes, size_t i) {
  Title &t = titles[i];
  const Shape &s = shapes[i];
  if (s.empty() || (t.frames == 0 && t.blocks == 0)) {
    t.rank_reasons |= kRankEmpty;
    return;
  }
  bool outside = false;
  if (implausible(t, vob_blocks_of(model, t.title_set), &outside))
    t.rank_reasons |= kRankImplausible;
  if (outside)
    t.rank_reasons |= kRankOutsideVobs;
  if (s.repeated)
    t.rank_reasons |= kRankRepeated;
  // Only a title that repeats a cell or steps back can be a decoy. The
  // comparison is quadratic: a disc holds at most 99 titles, a damaged
  // table may claim thousands, which are then not compared.
  if (titles.size() > 1024 || (!s.repeated && s.steps_back == 0))
    return;
  // The title a repetition repeats, or the title this one reorders when
  // that plays the cells closer to disc order.
  const size_t best = closest_holder(titles, shapes, i);
  if (best == titles.size())
    return;
  if (s.repeated) {
    t.rank_related = titles[best].number;
  } else if (shapes[best].steps_back < s.steps_back) {
    t.rank_reasons |= kRankReordered;
    t.rank_related = titles[best].number;
  }
}

// The title the evidence says the disc plays first, when it can play and
// is no episode run's play-all (a series disc that starts its play-all
// starts its first episode, which the episode rule then ranks first).
Title *first_played(Model *model) {
  if (model->evidence.first_played == 0)
    return nullptr;
  for (Title &t : model->titles)
    if (t.number == model->evidence.first_played &&
        (t.rank_reasons & (kRankEmpty | kRankOutsideVobs | kRankPlayAll)) == 0)
      return &t;
  return nullptr;
}

// A title playing only episodes of one run is excluded (signal 2), and
// refers to the run's first episode.
void exclude_play_alls(Model *model) {
  for (Title &t : model->titles) {
    if (t.play_all_of.empty())
      continue;
    const Title *part = find_title(*model, t.play_all_of[0]);
    if (part == nullptr || part->episode_run == 0)
      continue;
    const EpisodeRun &run = model->episodes[part->episode_run - 1];
    bool all = true;
    for (uint16_t n : t.play_all_of) {
      const Title *p = find_title(*model, n);
      all = all && p != nullptr && p->episode_run == part->episode_run;
    }
    if (!all)
      continue;
    t.rank_reasons |= kRankPlayAll;
    if (t.rank_related == 0)
      t.rank_related = run.titles[0];
  }
}

// Ranks 1, 2, ...: the first-played title (signal 1), then the titles kept
// from the longest (signal 3).
bool order(Model *model) {
  Vec<Title> &titles = model->titles;
  uint32_t next_rank = 1;
  if (Title *first = first_played(model)) {
    first->rank_reasons = kRankFirstPlayed;
    first->rank_related = 0;
    first->rank = next_rank++;
  }
  Vec<uint32_t> kept; // indices into titles
  if (!kept.reserve(titles.size()))
    return false;
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i].rank == 0 && titles[i].rank_reasons == 0)
      kept.push_back(static_cast<uint32_t>(i));
  // Sorted so that the best comes last.
  heap_sort(kept, [&](uint32_t a, uint32_t b) { return before(titles[b], titles[a]); });
  if (next_rank == 1 && !kept.empty() && titles[kept.back()].episode > 1) {
    // The longest is a later episode: its run's first episode goes first.
    const EpisodeRun &run = model->episodes[titles[kept.back()].episode_run - 1];
    for (size_t k = 0; k + 1 < kept.size(); ++k)
      if (titles[kept[k]].number == run.titles[0]) {
        Title &first = titles[kept[k]];
        first.rank_reasons |= kRankEpisode;
        first.rank = next_rank++;
        break;
      }
  }
  for (size_t k = kept.size(); k > 0; --k) {
    Title &t = titles[kept[k - 1]];
    if (k == kept.size())
      t.rank_reasons |= kRankLongest;
    if (t.rank == 0)
      t.rank = next_rank++;
  }
  return true;
}

} // namespace

bool rank_titles(Model *model) {
  Vec<Title> &titles = model->titles;
  model->main_title = model->longest_title = 0;
  Vec<Shape> shapes;
  if (!shapes.reserve(titles.size()))
    return false;
  const Title *longest = nullptr; // excluded or not
  for (Title &t : titles) {
    t.rank = 0;
    t.rank_reasons = 0;
    t.rank_related = 0;
    if (!make_shape(t, shapes.push()))
      return false;
    if (!t.cells.empty() && (longest == nullptr || before(t, *longest)))
      longest = &t;
  }
  if (longest != nullptr)
    model->longest_title = longest->number;
  if (!relate_titles(model))
    return false;
  for (size_t i = 0; i < titles.size(); ++i)
    judge(*model, titles, shapes, i);
  if (!find_episodes(model))
    return false;
  exclude_play_alls(model);
  if (!order(model))
    return false;
  for (Title &t : titles) {
    if (t.rank == 1)
      model->main_title = t.number;
    if (!describe(t))
      return false;
  }
  return true;
}

bool set_first_played(Model *model, uint16_t title) {
  model->evidence.first_played = find_title(*model, title) != nullptr ? title : 0;
  return rank_titles(model);
}

} // namespace zuru::catalog
