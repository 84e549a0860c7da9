// SPDX-License-Identifier: MIT
#include "vm/first_played.hpp"

#include "vm/machine.hpp"

namespace zuru::vm {

int first_played_titles(dvd_disc_t *disc, PlayedTitle *out, int max, uint32_t step_limit,
                        ifo_info_t *const *ifos) {
  if (disc == nullptr || max <= 0 || out == nullptr)
    return 0;
  Settings s;
  default_sprms(s.sprm);
  // With 0 the run would end before recording its first step.
  s.step_limit = step_limit == 0 ? 1 : step_limit;
  // The run stops itself at the max-th title start, so it follows no more than out can hold.
  s.title_limit = static_cast<uint32_t>(max);
  s.ifos = ifos;
  Result r;
  // False means only that memory ran out; a run ending in a loop or at a missing target still
  // yields the titles it started.
  if (!run(disc, s, r))
    return -1;
  int n = 0;
  for (size_t i = 0; i < r.titles.size() && n < max; ++i, ++n) {
    const TitleStart &t = r.titles[i];
    out[n] = PlayedTitle{t.title, t.vts, t.ttn, t.pgc, t.chapter, t.cell};
  }
  return n;
}

int first_played_feature(dvd_disc_t *disc, bool (*is_intro)(void *ctx, int title), void *ctx,
                         int max_titles, int *intros, ifo_info_t *const *ifos) {
  // Cleared first, so each return leaves a defined count.
  if (intros != nullptr)
    *intros = 0;
  constexpr int kMaxFollowed = 16;
  // Larger requests are cut to the size of the local array.
  if (max_titles > kMaxFollowed)
    max_titles = kMaxFollowed;
  PlayedTitle titles[kMaxFollowed];
  const int n = first_played_titles(disc, titles, max_titles, 10000, ifos);
  if (n < 0)
    return -1;
  int passed = 0;
  for (int i = 0; i < n; ++i) {
    const int t = titles[i].title;
    if (t == 0)
      continue;
    if (is_intro == nullptr || !is_intro(ctx, t))
      return t;
    // A title that starts again after itself is not a new candidate.
    if (i == 0 || titles[i - 1].title != t) {
      // Only direct repeats merge: starts 3, 3, 5, 3, all intros, count as 3.
      ++passed;
      if (intros != nullptr)
        *intros = passed;
    }
  }
  return 0;
}

} // namespace zuru::vm
