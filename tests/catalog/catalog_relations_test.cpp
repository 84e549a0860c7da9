// SPDX-License-Identifier: MIT
// Relations between titles (duplicates, play-all titles and their parts,
// cuts) and the episode runs of series discs, with what the ranking makes
// of them.
#include "catalog/catalog_fixture.hpp"
#include "catalog/model.hpp"

namespace {

using namespace zuru_cat_test;
using zuru_test::episode_disc;
using zuru_test::pool_run;
using zuru_test::pool_set;
using zuru_test::PoolCell;
using zuru_test::VideoDisc;
using Cells = std::vector<PoolCell>;
using Numbers = std::vector<int>;

PoolCell c(int index, int seconds = 600) { return PoolCell{index, seconds, 0, 0}; }

Numbers relation(const zurudovoru_title_t *t, int rel) {
  Numbers v;
  for (int i = 0; i < zurudovoru_title_relation_count(t, rel); ++i)
    v.push_back(zurudovoru_title_relation(t, rel, i));
  return v;
}

struct TitleWant {
  Numbers same_as, play_all_of, part_of, subset_of;
};

struct RelationCase {
  const char *name;
  std::vector<Cells> titles;
  std::vector<TitleWant> want; // one per title
};

const RelationCase kRelationCases[] = {
    {"duplicates",
     {{c(0), c(1), c(2)}, {c(0), c(1), c(2)}, {c(0), c(1), c(2)}},
     {{{2, 3}, {}, {}, {}}, {{1, 3}, {}, {}, {}}, {{1, 2}, {}, {}, {}}}},
    // Durations are not compared: the same sectors are the same cells,
    // other sectors of the same length are not.
    {"same sectors, other durations",
     {{c(0, 600), c(1, 600)}, {c(0, 30), c(1, 900)}},
     {{{2}, {}, {}, {}}, {{1}, {}, {}, {}}}},
    {"same durations, other sectors",
     {{c(0), c(1)}, {c(2), c(3)}},
     {{{}, {}, {}, {}}, {{}, {}, {}, {}}}},
    // The same sectors as angle 1 and 2 of an angle block are other cells
    // than the same sectors outside one.
    {"angle differs",
     {{c(0), c(1)}, {PoolCell{0, 600, 1, 0}, PoolCell{1, 600, 3, 0}}},
     {{{}, {}, {}, {}}, {{}, {}, {}, {}}}},
    {"play all",
     {{c(0), c(1)}, {c(2), c(3)}, {c(0), c(1), c(2), c(3)}},
     {{{}, {}, {3}, {}}, {{}, {}, {3}, {}}, {{}, {1, 2}, {}, {}}}},
    {"play all in another order",
     {{c(0), c(1)}, {c(2), c(3)}, {c(2), c(3), c(0), c(1)}},
     {{{}, {}, {3}, {}}, {{}, {}, {3}, {}}, {{}, {2, 1}, {}, {}}}},
    // Of identical parts the lowest-numbered one is named.
    {"play all of a duplicate",
     {{c(0)}, {c(1)}, {c(0)}, {c(0), c(1)}},
     {{{3}, {}, {4}, {}}, {{}, {}, {4}, {}}, {{1}, {}, {}, {}}, {{}, {1, 2}, {}, {}}}},
    // The finest split into parts, when a shorter play-all is a part too.
    {"play all of the most parts",
     {{c(0)}, {c(1)}, {c(2)}, {c(0), c(1)}, {c(0), c(1), c(2)}},
     {{{}, {}, {4, 5}, {}},
      {{}, {}, {4, 5}, {}},
      {{}, {}, {5}, {}},
      {{}, {1, 2}, {}, {5}},
      {{}, {1, 2, 3}, {}, {}}}},
    // One more cell than the parts: a superset, no play-all.
    {"parts and a cell more",
     {{c(0)}, {c(1)}, {c(0), c(1), c(2)}},
     {{{}, {}, {}, {3}}, {{}, {}, {}, {3}}, {{}, {}, {}, {}}}},
    {"a part twice",
     {{c(0)}, {c(1)}, {c(0), c(1), c(0)}},
     {{{}, {}, {3}, {}}, {{}, {}, {3}, {}}, {{}, {1, 2, 1}, {}, {}}}},
    {"a cut",
     {{c(0), c(1), c(2), c(3)}, {c(0), c(2), c(3)}},
     {{{}, {}, {}, {}}, {{}, {}, {}, {1}}}},
    {"the same cells out of order are no cut",
     {{c(0), c(1), c(2)}, {c(2), c(0)}},
     {{{}, {}, {}, {}}, {{}, {}, {}, {}}}},
};

TEST(TitleRelations, Table) {
  for (const RelationCase &rc : kRelationCases) {
    SCOPED_TRACE(rc.name);
    auto o = open_video(VideoDisc::of({pool_set(rc.titles)}), Mode::tree);
    ASSERT_EQ(o->status, ZURUDOVORU_OK);
    ASSERT_EQ(static_cast<size_t>(zurudovoru_catalog_title_count(o->cat)), rc.want.size());
    for (size_t i = 0; i < rc.want.size(); ++i) {
      SCOPED_TRACE("title " + std::to_string(i + 1));
      const zurudovoru_title_t *t = o->title(static_cast<int>(i));
      EXPECT_EQ(relation(t, ZURUDOVORU_RELATION_SAME_AS), rc.want[i].same_as);
      EXPECT_EQ(relation(t, ZURUDOVORU_RELATION_PLAY_ALL_OF), rc.want[i].play_all_of);
      EXPECT_EQ(relation(t, ZURUDOVORU_RELATION_PART_OF), rc.want[i].part_of);
      EXPECT_EQ(relation(t, ZURUDOVORU_RELATION_SUBSET_OF), rc.want[i].subset_of);
    }
  }
}

// Sectors count from each title set's own objects: equal sectors in two
// sets are other cells.
TEST(TitleRelations, OnlyWithinATitleSet) {
  const std::vector<Cells> titles = {{c(0), c(1)}, {c(2)}};
  auto o = open_video(
      VideoDisc::of({pool_set(titles), pool_set({{c(0), c(1)}, {c(0), c(1), c(2)}})}), Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(zurudovoru_title_relation_count(o->title(i), ZURUDOVORU_RELATION_SAME_AS), 0);
  EXPECT_EQ(relation(o->title(3), ZURUDOVORU_RELATION_PLAY_ALL_OF), Numbers{});
  EXPECT_EQ(relation(o->title(2), ZURUDOVORU_RELATION_SUBSET_OF), (Numbers{4}));
}

TEST(TitleRelations, Accessors) {
  EXPECT_STREQ(zurudovoru_relation_name(ZURUDOVORU_RELATION_SAME_AS), "same_as");
  EXPECT_STREQ(zurudovoru_relation_name(ZURUDOVORU_RELATION_PLAY_ALL_OF), "play_all_of");
  EXPECT_STREQ(zurudovoru_relation_name(ZURUDOVORU_RELATION_PART_OF), "part_of");
  EXPECT_STREQ(zurudovoru_relation_name(ZURUDOVORU_RELATION_SUBSET_OF), "subset_of");
  EXPECT_EQ(zurudovoru_relation_name(4), nullptr);
  EXPECT_EQ(zurudovoru_title_relation_count(nullptr, 0), 0);
  EXPECT_EQ(zurudovoru_title_episode(nullptr), 0);
  EXPECT_EQ(zurudovoru_catalog_episodes_count(nullptr), 0);
  EXPECT_EQ(zurudovoru_catalog_episodes(nullptr, 0), nullptr);
  EXPECT_EQ(zurudovoru_episodes_title_count(nullptr), 0);
  EXPECT_EQ(zurudovoru_episodes_play_all(nullptr), 0);
  auto o = open_video(episode_disc({600, 600}), Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_title_relation_count(o->title(0), 7), 0);
  EXPECT_EQ(zurudovoru_title_relation(o->title(0), ZURUDOVORU_RELATION_PART_OF, 1), 0);
  EXPECT_EQ(zurudovoru_title_relation(o->title(0), ZURUDOVORU_RELATION_PART_OF, -1), 0);
  EXPECT_EQ(zurudovoru_catalog_episodes(o->cat, 1), nullptr);
  EXPECT_EQ(zurudovoru_episodes_title(zurudovoru_catalog_episodes(o->cat, 0), 2), 0);
}

struct EpisodeRun {
  int title_set;
  Numbers titles;
  int play_all;
};

std::vector<EpisodeRun> runs(const Opened &o) {
  std::vector<EpisodeRun> v;
  for (int i = 0; i < zurudovoru_catalog_episodes_count(o.cat); ++i) {
    const zurudovoru_episodes_t *e = zurudovoru_catalog_episodes(o.cat, i);
    EpisodeRun r{zurudovoru_episodes_title_set(e), {}, zurudovoru_episodes_play_all(e)};
    for (int k = 0; k < zurudovoru_episodes_title_count(e); ++k)
      r.titles.push_back(zurudovoru_episodes_title(e, k));
    v.push_back(r);
  }
  return v;
}

bool operator==(const EpisodeRun &a, const EpisodeRun &b) {
  return a.title_set == b.title_set && a.titles == b.titles && a.play_all == b.play_all;
}
void PrintTo(const EpisodeRun &r, std::ostream *os) {
  *os << "set " << r.title_set << " titles";
  for (int n : r.titles)
    *os << ' ' << n;
  *os << " play all " << r.play_all;
}

struct EpisodeCase {
  const char *name;
  std::vector<Cells> titles;
  std::vector<EpisodeRun> want;
};

const EpisodeCase kEpisodeCases[] = {
    {"four episodes and their play-all",
     {pool_run(0, 2), pool_run(2, 2), pool_run(4, 2), pool_run(6, 2), pool_run(0, 8)},
     {{1, {1, 2, 3, 4}, 5}}},
    {"no play-all", {pool_run(0, 2), pool_run(2, 2), pool_run(4, 2)}, {{1, {1, 2, 3}, 0}}},
    {"one title", {pool_run(0, 2)}, {}},
    // The shortest at 80 % of the longest is within 20 %; a frame less
    // is not.
    {"exactly 80 %", {{c(0, 600)}, {c(1, 480)}}, {{1, {1, 2}, 0}}},
    {"a frame under 80 %", {{c(0, 600)}, {PoolCell{1, 479, 0, 24}}}, {}},
    {"a frame under 80 %, longer first",
     {{PoolCell{0, 479, 0, 24}}, {c(1, 600)}, {c(2, 600)}},
     {{1, {2, 3}, 0}}},
    // The copies from another menu are no more episodes.
    {"duplicates",
     {pool_run(0, 2), pool_run(2, 2), pool_run(0, 2), pool_run(2, 2)},
     {{1, {1, 2}, 0}}},
    // A short title between episodes ends one run; the next starts after.
    {"two runs", {{c(0)}, {c(1)}, {c(2, 60)}, {c(3)}, {c(4)}}, {{1, {1, 2}, 0}, {1, {4, 5}, 0}}},
    // A feature and its cut are no series, nor is a decoy that plays the
    // feature's cells out of order.
    {"a cut of the feature", {{c(0), c(1), c(2)}, {c(0), c(2)}}, {}},
    {"a reordering", {{c(0), c(1), c(2)}, {c(0), c(2), c(1)}}, {}},
    // A play-all of other titles than the run's is not the run's.
    {"play-all of two runs",
     {{c(0)}, {c(1)}, {c(2, 60)}, {c(3, 60)}, {c(0), c(1), c(2, 60), c(3, 60)}},
     {{1, {1, 2}, 0}, {1, {3, 4}, 0}}},
};

TEST(Episodes, Table) {
  for (const EpisodeCase &ec : kEpisodeCases) {
    SCOPED_TRACE(ec.name);
    auto o = open_video(VideoDisc::of({pool_set(ec.titles)}), Mode::tree);
    ASSERT_EQ(o->status, ZURUDOVORU_OK);
    EXPECT_EQ(runs(*o), ec.want);
    for (const EpisodeRun &r : ec.want)
      for (size_t k = 0; k < r.titles.size(); ++k)
        EXPECT_EQ(zurudovoru_title_episode(o->title(r.titles[k] - 1)), static_cast<int>(k + 1));
  }
}

TEST(Episodes, EachTitleSetApart) {
  auto o = open_video(VideoDisc::of({pool_set({{c(0)}}), pool_set({{c(0)}, {c(1)}})}), Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(runs(*o), (std::vector<EpisodeRun>{{2, {2, 3}, 0}}));
}

// On a series disc the play-all is not the main title, however long; the
// first episode is, before a longer later one.
TEST(Episodes, Ranking) {
  auto o = open_video(episode_disc({1300, 1320, 1400, 1310}), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 5);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 1);
  EXPECT_EQ(zurudovoru_catalog_longest_title(o->cat), 5);
  const zurudovoru_title_t *all = o->title(4);
  EXPECT_EQ(zurudovoru_title_rank(all), 0);
  EXPECT_EQ(zurudovoru_title_rank_reasons(all), unsigned{ZURUDOVORU_REASON_PLAY_ALL});
  EXPECT_EQ(zurudovoru_title_rank_related(all), 1);
  EXPECT_STREQ(zurudovoru_title_rank_text(all),
               "excluded: it plays the episodes one after another (title 1)");
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(0)), unsigned{ZURUDOVORU_REASON_FIRST_EPISODE});
  EXPECT_STREQ(zurudovoru_title_rank_text(o->title(0)),
               "main title: the first episode of an episode disc");
  EXPECT_EQ(zurudovoru_title_rank(o->title(2)), 2);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(2)), unsigned{ZURUDOVORU_REASON_LONGEST});
  EXPECT_EQ(zurudovoru_title_rank(o->title(1)), 3);
  EXPECT_EQ(zurudovoru_title_rank(o->title(3)), 4);

  nlohmann::json doc = o->json();
  EXPECT_EQ(doc["episodes"],
            nlohmann::json::parse(R"([{"title_set":1,"titles":[1,2,3,4],"play_all":5}])"));
  EXPECT_EQ(
      doc["titles"][4]["relations"],
      nlohmann::json::parse(
          R"({"same_as":[],"play_all_of":[1,2,3,4],"part_of":[],"subset_of":[],"episode":null})"));
  EXPECT_EQ(doc["titles"][1]["relations"]["part_of"], nlohmann::json::array({5}));
  EXPECT_EQ(doc["titles"][1]["relations"]["episode"], 2);
  EXPECT_EQ(doc["titles"][4]["ranking"]["reasons"], nlohmann::json::array({"play-all"}));
  EXPECT_EQ(doc["titles"][0]["ranking"]["reasons"], nlohmann::json::array({"first-episode"}));

  // A disc that starts its play-all starts its first episode.
  zuru::catalog::Model *m = zuru::catalog::catalog_model(o->cat);
  ASSERT_TRUE(zuru::catalog::set_first_played(m, 5));
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 1);
  EXPECT_EQ(zurudovoru_title_rank_reasons(all), unsigned{ZURUDOVORU_REASON_PLAY_ALL});
  ASSERT_TRUE(zuru::catalog::set_first_played(m, 3));
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 3);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(2)), unsigned{ZURUDOVORU_REASON_FIRST_PLAYED});
  // The rest by duration: the first-played title came first already.
  EXPECT_EQ(zurudovoru_title_rank(o->title(1)), 2);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(0)), 0u);
  EXPECT_EQ(runs(*o).size(), 1u);
}

// A film split in two parts of different lengths is no series: the title
// playing both stays the main title.
TEST(Episodes, PlayAllOfAFilmInParts) {
  auto o =
      open_video(VideoDisc::of({pool_set({{c(0, 3600)}, {c(1, 1800)}, {c(0, 3600), c(1, 1800)}})}),
                 Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_catalog_episodes_count(o->cat), 0);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 3);
  EXPECT_EQ(relation(o->title(2), ZURUDOVORU_RELATION_PLAY_ALL_OF), (Numbers{1, 2}));
}

// 99 titles of 99 cells: 98 rotations of one pool of cells (each starts
// with another cell, so that every position of every title is tried
// against every other title) and a copy of the first. Every comparison is
// made and none is mistaken.
TEST(TitleRelations, NinetyNineTitlesOfNinetyNineCells) {
  std::vector<Cells> titles;
  for (int t = 0; t < 98; ++t) {
    Cells cells;
    for (int k = 0; k < 99; ++k)
      cells.push_back(c((t + k) % 99, 10));
    titles.push_back(cells);
  }
  titles.push_back(titles[0]);
  auto o = open_video(VideoDisc::of({pool_set(titles)}), Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(zurudovoru_catalog_title_count(o->cat), 99);
  EXPECT_EQ(relation(o->title(0), ZURUDOVORU_RELATION_SAME_AS), (Numbers{99}));
  EXPECT_EQ(relation(o->title(98), ZURUDOVORU_RELATION_SAME_AS), (Numbers{1}));
  for (int i = 1; i < 98; ++i) {
    const zurudovoru_title_t *t = o->title(i);
    EXPECT_EQ(zurudovoru_title_relation_count(t, ZURUDOVORU_RELATION_SAME_AS), 0);
    EXPECT_EQ(zurudovoru_title_relation_count(t, ZURUDOVORU_RELATION_PLAY_ALL_OF), 0);
    EXPECT_EQ(zurudovoru_title_relation_count(t, ZURUDOVORU_RELATION_SUBSET_OF), 0);
  }
}

} // namespace

// The overview the inspector and the Python package print: a line for the
// episode run, and each title's relations after its ranking mark.
TEST(Episodes, Overview) {
  auto o = open_video(episode_disc({1300, 1320, 1400, 1310}, true, true), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  char *text = zurudovoru_catalog_overview(o->cat);
  ASSERT_NE(text, nullptr);
  const std::string overview = text;
  zurudovoru_json_free(text);
  for (const char *want :
       {"titles: 9, main title: 1 (the first episode of an episode disc)\n"
        "episode disc: titles 1-4 (play all: 5)\n"
        "  title 1: ",
        "  [main title]  [episode 1 of titles 1-4; same as 6; part of 5]\n",
        "  [episode 2 of titles 1-4; same as 7; part of 5]\n",
        "  [excluded: it plays the episodes one after another (title 1)]  [play all of 1-4]\n",
        "  [same as 4]\n"})
    EXPECT_NE(overview.find(want), std::string::npos) << want << overview;
  // A title related to none has no second mark, a disc of one title no
  // episode line.
  auto plain = open_video(VideoDisc::of({pool_set({{c(0), c(1)}})}), Mode::image);
  ASSERT_EQ(plain->status, ZURUDOVORU_OK);
  text = zurudovoru_catalog_overview(plain->cat);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text).find("]  ["), std::string::npos) << text;
  EXPECT_EQ(std::string(text).find("episode disc"), std::string::npos) << text;
  zurudovoru_json_free(text);
}
