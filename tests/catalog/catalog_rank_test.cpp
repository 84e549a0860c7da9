// SPDX-License-Identifier: MIT
// The main-title ranking on a disc built like a protected one: the real
// feature among shuffled, repeated, implausible and out-of-range decoys,
// each of which the plain "longest title" rule would fall for.
#include "catalog/catalog_fixture.hpp"
#include "catalog/model.hpp"

namespace {

using namespace zuru_cat_test;
using zuru_test::cell;
using zuru_test::CellPlayback;
using zuru_test::chain;
using zuru_test::hmsf;
using zuru_test::Ptt;
using zuru_test::VideoDisc;
using zuru_test::VideoTitleSet;

constexpr uint32_t kCellBlocks = 150000; // ten minutes at about 4 Mbit/s

CellPlayback pool(int i) {
  const uint32_t first = kCellBlocks * static_cast<uint32_t>(i - 1);
  return cell(first, first + kCellBlocks - 1, hmsf(0, 10, 0));
}

std::vector<CellPlayback> pool_cells(const std::vector<int> &order) {
  std::vector<CellPlayback> v;
  for (int i : order)
    v.push_back(pool(i));
  return v;
}

std::vector<Ptt> parts(uint16_t pgcn, size_t programs) {
  std::vector<Ptt> p;
  for (size_t k = 1; k <= programs; ++k)
    p.push_back(Ptt{pgcn, static_cast<uint16_t>(k)});
  return p;
}

VideoDisc decoy_disc() {
  const std::vector<int> in_order = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<int> twice = in_order;
  twice.insert(twice.end(), in_order.begin(), in_order.end());
  const uint32_t vobs = 9 * kCellBlocks;
  std::vector<zuru_test::Pgc> chains = {
      chain(pool_cells({3, 1, 2, 5, 4, 8, 7, 6})), // 1: the cells shuffled
      chain(pool_cells(in_order)),                 // 2: the feature
      chain(pool_cells(twice)),                    // 3: played twice over
      // 4: five hours claimed over a hundred blocks
      chain({cell(8 * kCellBlocks, 8 * kCellBlocks + 99, hmsf(5, 0, 0))}),
      // 5: two plausible hours past the end of the title objects
      chain({cell(vobs, vobs + 3000000, hmsf(2, 0, 0))}),
      // 6: a short bonus from the rest of the objects
      chain({cell(8 * kCellBlocks + 100, 9 * kCellBlocks - 1, hmsf(0, 5, 0))}),
  };
  std::vector<std::vector<Ptt>> titles = {parts(1, 8), parts(2, 8), parts(3, 16), parts(4, 1),
                                          parts(5, 1), parts(6, 1), {Ptt{9, 1}}};
  return VideoDisc::of({VideoTitleSet::of(std::move(chains), std::move(titles), vobs)});
}

struct Want {
  int rank;
  unsigned reasons;
  int related;
};

TEST(Ranking, DecoysAreExcluded) {
  auto o = open_video(decoy_disc(), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 7);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 2);
  EXPECT_EQ(zurudovoru_catalog_longest_title(o->cat), 4);
  const Want want[] = {
      {0, ZURUDOVORU_REASON_REORDERED, 2},    {1, ZURUDOVORU_REASON_LONGEST, 0},
      {0, ZURUDOVORU_REASON_REPEATED, 2},     {0, ZURUDOVORU_REASON_IMPLAUSIBLE, 0},
      {0, ZURUDOVORU_REASON_OUTSIDE_VOBS, 0}, {2, 0, 0},
      {0, ZURUDOVORU_REASON_EMPTY, 0},
  };
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("title " + std::to_string(i + 1));
    const zurudovoru_title_t *t = o->title(i);
    EXPECT_EQ(zurudovoru_title_rank(t), want[i].rank);
    EXPECT_EQ(zurudovoru_title_rank_reasons(t), want[i].reasons);
    EXPECT_EQ(zurudovoru_title_rank_related(t), want[i].related);
  }
  EXPECT_STREQ(zurudovoru_title_rank_text(o->title(0)),
               "excluded: its cells are a reordering of another title's (title 2)");
  EXPECT_STREQ(zurudovoru_title_rank_text(o->title(1)),
               "main title: the longest of the titles kept");
  EXPECT_STREQ(zurudovoru_title_rank_text(o->title(5)), "kept: rank 2 by duration");
  nlohmann::json doc = o->json();
  EXPECT_EQ(doc["main_title"], 2);
  EXPECT_EQ(doc["titles"][0]["ranking"]["reasons"], nlohmann::json::array({"reordered-cells"}));
  EXPECT_TRUE(doc["titles"][0]["ranking"]["rank"].is_null());
}

// A title that plays the feature's cells in another order, with no title
// in order beside it, is not excluded: only a closer-to-disc-order title
// makes a reordering a decoy.
TEST(Ranking, ReorderingNeedsAnOrderedTitle) {
  VideoDisc d =
      VideoDisc::of({VideoTitleSet::of({chain(pool_cells({2, 1, 3})), chain(pool_cells({3, 2, 1}))},
                                       {parts(1, 3), parts(2, 3)}, 4 * kCellBlocks)});
  auto o = open_video(d, Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  // Title 1 steps back once, title 2 twice: title 2 is title 1 reordered.
  EXPECT_EQ(zurudovoru_title_rank(o->title(0)), 1);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(1)), unsigned{ZURUDOVORU_REASON_REORDERED});
  EXPECT_EQ(zurudovoru_title_rank_related(o->title(1)), 1);
}

// The first-played evidence a navigation engine adds is the strongest
// signal; evidence naming no title, or a title that cannot play, changes
// nothing.
TEST(Ranking, FirstPlayedEvidence) {
  auto o = open_video(decoy_disc(), Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  zuru::catalog::Model *m = zuru::catalog::catalog_model(o->cat);
  ASSERT_TRUE(zuru::catalog::set_first_played(m, 6));
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 6);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(5)), unsigned{ZURUDOVORU_REASON_FIRST_PLAYED});
  EXPECT_EQ(zurudovoru_title_rank(o->title(1)), 2);
  EXPECT_STREQ(zurudovoru_title_rank_text(o->title(5)),
               "main title: the title the disc plays first");
  ASSERT_TRUE(zuru::catalog::set_first_played(m, 5)); // past the title objects
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 2);
  ASSERT_TRUE(zuru::catalog::set_first_played(m, 42));
  EXPECT_EQ(m->evidence.first_played, 0);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 2);
}

} // namespace
