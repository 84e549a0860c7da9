// SPDX-License-Identifier: MIT
// Relations between the titles of a title set, as the users of series and
// special-edition discs meet them:
//
//   same_as      the title plays exactly the cells of another (a copy
//                reached from another menu or language);
//   play_all_of  its cells, in order, are the cells of two or more other
//                titles one after another (a series disc's "play all");
//   part_of      the reverse: the play-all titles that play this one;
//   subset_of    its cells are a strict ordered subset of another's (a cut
//                that leaves scenes out), unless it is one of that title's
//                parts;
//   episodes     a run of two or more titles of one set, in number order,
//                each at least 80 % as long as the run's longest, none a
//                play-all, a duplicate of a lower-numbered title, a subset
//                or excluded by the ranking.
//
// Cells are compared by what a player reads: their sector range and the
// angle they play in (0 outside angle blocks, else their place in the
// block), never by their durations, which decoys and authoring tools set
// freely. Sectors count from the title set's title objects, so only titles
// of one set are compared.
//
// Cost: each cell gets a 64-bit hash, each title the prefix hashes of its
// cell sequence. Duplicates are found by comparing the titles' whole-
// sequence hashes (a match confirmed key by key). A play-all is found by a walk over its own cells
// in which each position tries each shorter title of the set by comparing a prefix-hash difference:
// titles x cells x titles steps, about a million on a disc of 99 titles of 99 cells, and never
// cells x cells. A decomposition the hashes propose is confirmed cell by cell before it is
// recorded, so a collision can only hide a relation, never invent one. The ordered-subset test
// walks the two titles' cells once per pair. The format allows 99 titles; a damaged table may claim
// thousands, and the pairwise relations are then left out for a set of more than kMaxPairwise
// titles.
#include "catalog/model.hpp"
#include "catalog/sort.hpp"

namespace zuru::catalog {

namespace {

constexpr size_t kMaxPairwise = 99;
constexpr uint64_t kBase = 0x100000001b3ull * 2 + 1; // odd: invertible modulo 2^64

struct Key {
  uint32_t first = 0, last = 0;
  uint8_t angle = 0;
  bool operator==(const Key &o) const {
    return first == o.first && last == o.last && angle == o.angle;
  }
};

uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint64_t key_hash(const Key &k) { return mix((uint64_t{k.first} << 32 | k.last) ^ mix(k.angle)); }

// A title's cell sequence: keys, their hashes, and prefix hashes
// (prefix[i] covers keys [0, i)).
struct Seq {
  Vec<Key> keys;
  Vec<uint64_t> hashes;
  Vec<uint64_t> prefix;
  size_t size() const { return keys.size(); }
  uint64_t whole() const { return prefix[keys.size()]; }
};

bool make_seq(const Title &t, Seq *s) {
  const size_t n = t.cells.size();
  if (!s->keys.reserve(n) || !s->hashes.reserve(n) || !s->prefix.reserve(n + 1))
    return false;
  uint8_t angle = 0;
  uint64_t h = 0;
  s->prefix.push_back(0);
  for (const PlayCell &c : t.cells) {
    if (c.block_type != 1)
      angle = 0;
    else if (c.block_mode == 1 || angle == 0)
      angle = 1;
    else if (angle < 255)
      ++angle;
    const Key k{c.first_sector, c.last_sector, angle};
    const uint64_t kh = key_hash(k);
    s->keys.push_back(k);
    s->hashes.push_back(kh);
    h = h * kBase + kh;
    s->prefix.push_back(h);
  }
  return true;
}

// Powers of kBase up to n.
bool make_powers(size_t n, Vec<uint64_t> *pow) {
  if (!pow->reserve(n + 1))
    return false;
  uint64_t p = 1;
  for (size_t i = 0; i <= n; ++i) {
    pow->push_back(p);
    p *= kBase;
  }
  return true;
}

// Hash of keys [from, from + len) of s.
uint64_t range_hash(const Seq &s, const Vec<uint64_t> &pow, size_t from, size_t len) {
  return s.prefix[from + len] - s.prefix[from] * pow[len];
}

bool same_keys(const Seq &a, size_t from, const Seq &b) {
  for (size_t i = 0; i < b.size(); ++i)
    if (!(a.keys[from + i] == b.keys[i]))
      return false;
  return true;
}

// a is a subsequence of b.
bool ordered_subset(const Seq &a, const Seq &b) {
  size_t j = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    while (j < b.size() && !(b.keys[j] == a.keys[i]))
      ++j;
    if (j == b.size())
      return false;
    ++j;
  }
  return true;
}

bool contains(const Vec<uint16_t> &v, uint16_t x) {
  for (uint16_t y : v)
    if (y == x)
      return true;
  return false;
}

// Calls f with the indices of each title set's titles, in title order
// (sets of more than kMaxPairwise titles are left out); false when f is or
// memory runs out.
template <typename F> bool for_each_set(const Model &model, F f) {
  const Vec<Title> &t = model.titles;
  Vec<uint32_t> order, set;
  if (!order.reserve(t.size()) || !set.reserve(t.size() < kMaxPairwise ? t.size() : kMaxPairwise))
    return false;
  for (size_t i = 0; i < t.size(); ++i)
    order.push_back(static_cast<uint32_t>(i));
  heap_sort(order, [&](uint32_t a, uint32_t b) {
    return t[a].title_set != t[b].title_set ? t[a].title_set < t[b].title_set : a < b;
  });
  for (size_t g = 0; g < order.size();) {
    size_t end = g + 1;
    while (end < order.size() && t[order[end]].title_set == t[order[g]].title_set)
      ++end;
    if (end - g <= kMaxPairwise) {
      set.clear();
      for (size_t k = g; k < end; ++k)
        set.push_back(order[k]);
      if (!f(set))
        return false;
    }
    g = end;
  }
  return true;
}

struct Relating {
  Model *model;
  Vec<Seq> seqs;
  Vec<uint64_t> pow;
  Vec<uint16_t> canon; // per title: the lowest-numbered title it is the same as (itself)

  Vec<Title> &titles() { return model->titles; }

  // Pairs of equal whole-sequence hashes, confirmed key by key.
  bool same_as(const Vec<uint32_t> &set) {
    Vec<Title> &t = titles();
    for (uint32_t i : set) {
      for (uint32_t j : set) {
        if (i == j || seqs[i].size() == 0 || seqs[i].size() != seqs[j].size() ||
            seqs[i].whole() != seqs[j].whole() || !same_keys(seqs[i], 0, seqs[j]))
          continue;
        if (!t[i].same_as.push_back(t[j].number))
          return false;
        if (t[j].number < canon[i])
          canon[i] = t[j].number;
      }
    }
    return true;
  }

  // Titles of the set of title i that may be a play-all's parts: not
  // empty, shorter than it, the first of their duplicates.
  // Title q of the set may be a part of title i at cell k: shorter, not
  // empty, the first of its duplicates, and its cells' hash is that of i's
  // cells from k on.
  bool part_at(size_t i, uint32_t q, size_t k) const {
    const Seq &p = seqs[i], &s = seqs[q];
    const size_t len = s.size();
    if (q == i || len == 0 || len >= p.size() || k + len > p.size() ||
        canon[q] != model->titles[q].number)
      return false;
    return s.hashes[0] == p.hashes[k] && range_hash(p, pow, k, len) == s.whole();
  }

  // The walk over title i's cells: best[k], the most parts that cover its
  // cells before k (-1: none do), from[k] the part that ends there.
  bool walk(size_t i, const Vec<uint32_t> &set, Vec<int32_t> &best, Vec<uint32_t> &from) const {
    const size_t n = seqs[i].size();
    if (!best.reserve(n + 1) || !from.reserve(n + 1))
      return false;
    for (size_t k = 0; k <= n; ++k) {
      best.push_back(k == 0 ? 0 : -1);
      from.push_back(0);
    }
    for (size_t k = 0; k < n; ++k) {
      if (best[k] < 0)
        continue;
      for (uint32_t q : set) {
        if (!part_at(i, q, k))
          continue;
        const size_t end = k + seqs[q].size();
        if (best[k] + 1 > best[end]) {
          best[end] = best[k] + 1;
          from[end] = q;
        }
      }
    }
    return true;
  }

  // Records title i as the play-all of `parts` (last part first).
  bool record(size_t i, const Vec<uint32_t> &parts) {
    Vec<Title> &t = titles();
    Title &x = t[i];
    if (!x.play_all_of.reserve(parts.size()))
      return false;
    for (size_t k = parts.size(); k > 0; --k)
      x.play_all_of.push_back(t[parts[k - 1]].number);
    for (size_t k = parts.size(); k > 0; --k) {
      Title &part = t[parts[k - 1]];
      if (!contains(part.part_of, x.number) && !part.part_of.push_back(x.number))
        return false;
    }
    return true;
  }

  bool play_all(size_t i, const Vec<uint32_t> &set) {
    const Seq &p = seqs[i];
    const size_t n = p.size();
    if (n < 2)
      return true;
    Vec<int32_t> best;
    Vec<uint32_t> from;
    if (!walk(i, set, best, from))
      return false;
    if (best[n] < 2)
      return true;
    // Back from the end, confirmed cell by cell.
    Vec<uint32_t> parts;
    if (!parts.reserve(static_cast<size_t>(best[n])))
      return false;
    for (size_t k = n; k > 0;) {
      const uint32_t q = from[k];
      const size_t len = seqs[q].size();
      if (!same_keys(p, k - len, seqs[q]))
        return true;
      parts.push_back(q);
      k -= len;
    }
    return record(i, parts);
  }

  bool subsets(const Vec<uint32_t> &set) {
    Vec<Title> &t = titles();
    for (uint32_t a : set) {
      if (seqs[a].size() == 0)
        continue;
      for (uint32_t b : set) {
        if (a == b || seqs[a].size() >= seqs[b].size())
          continue;
        if (contains(t[b].play_all_of, canon[a]))
          continue; // one of its parts: part_of says more
        if (ordered_subset(seqs[a], seqs[b]) && !t[a].subset_of.push_back(t[b].number))
          return false;
      }
    }
    return true;
  }

  bool run() {
    Vec<Title> &t = titles();
    size_t longest = 0;
    if (!seqs.reserve(t.size()) || !canon.reserve(t.size()))
      return false;
    for (const Title &x : t) {
      Seq *s = seqs.push();
      if (s == nullptr || !make_seq(x, s))
        return false;
      canon.push_back(x.number);
      if (x.cells.size() > longest)
        longest = x.cells.size();
    }
    if (!make_powers(longest, &pow))
      return false;
    return for_each_set(*model, [&](const Vec<uint32_t> &set) {
      if (!same_as(set))
        return false;
      for (uint32_t i : set)
        heap_sort(t[i].same_as, [](uint16_t a, uint16_t b) { return a < b; });
      for (uint32_t p : set)
        if (!play_all(p, set))
          return false;
      return subsets(set);
    });
  }
};

int64_t duration_ms(const Title &t) {
  return t.rate == kRateNone || t.frames == 0 ? 0 : frames_to_ms(t.frames, t.rate);
}

// A title that may be an episode.
bool episode_like(const Title &t) {
  if (duration_ms(t) <= 0 || t.rank_reasons != 0 || !t.play_all_of.empty() || !t.subset_of.empty())
    return false;
  return t.same_as.empty() || t.same_as[0] > t.number;
}

bool close_run(Model *model, const Vec<uint32_t> &run) {
  if (run.size() < 2)
    return true;
  Vec<Title> &t = model->titles;
  EpisodeRun *r = model->episodes.push();
  if (r == nullptr || !r->titles.reserve(run.size()))
    return false;
  r->title_set = t[run[0]].title_set;
  const auto index = static_cast<uint16_t>(model->episodes.size());
  for (size_t k = 0; k < run.size(); ++k) {
    Title &x = t[run[k]];
    r->titles.push_back(x.number);
    x.episode = static_cast<uint16_t>(k + 1);
    x.episode_run = index;
  }
  // The first title of the set playing only episodes of this run.
  for (const Title &x : t) {
    if (x.title_set != r->title_set || x.play_all_of.empty())
      continue;
    bool all = true;
    for (uint16_t part : x.play_all_of)
      all = all && contains(r->titles, part);
    if (all) {
      r->play_all = x.number;
      break;
    }
  }
  return true;
}

} // namespace

bool relate_titles(Model *model) {
  model->episodes.clear();
  for (Title &t : model->titles) {
    t.same_as.clear();
    t.play_all_of.clear();
    t.part_of.clear();
    t.subset_of.clear();
    t.episode = t.episode_run = 0;
  }
  Relating r{model, {}, {}, {}};
  return r.run();
}

namespace {

// The episode runs of one title set (`set`, in title order).
bool episodes_of_set(Model *model, const Vec<uint32_t> &set, Vec<uint32_t> &run) {
  const Vec<Title> &t = model->titles;
  run.clear();
  int64_t lo = 0, hi = 0;
  for (uint32_t j : set) {
    if (!episode_like(t[j]))
      continue;
    const int64_t ms = duration_ms(t[j]);
    const int64_t nlo = run.empty() || ms < lo ? ms : lo;
    const int64_t nhi = run.empty() || ms > hi ? ms : hi;
    // Within 20 %: the shortest at least 80 % as long as the longest.
    if (!run.empty() && nlo * 5 < nhi * 4) {
      if (!close_run(model, run))
        return false;
      run.clear();
      lo = hi = ms;
    } else {
      lo = nlo;
      hi = nhi;
    }
    if (!run.push_back(j))
      return false;
  }
  return close_run(model, run);
}

} // namespace

bool find_episodes(Model *model) {
  model->episodes.clear();
  for (Title &x : model->titles)
    x.episode = x.episode_run = 0;
  Vec<uint32_t> run;
  return for_each_set(*model,
                      [&](const Vec<uint32_t> &set) { return episodes_of_set(model, set, run); });
}

} // namespace zuru::catalog
