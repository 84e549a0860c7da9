// SPDX-License-Identifier: MIT
// The internal entry of the catalogue's ranking: the titles a player
// starts, and the first one that is not a short intro.
#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "support/capture_log.hpp"
#include "support/handles.hpp"
#include "support/temp_dir.hpp"
#include "vm/first_played.hpp"

namespace zuru_test {
namespace {

// First play starts title 2, a 10-second logo whose end jumps to title 4,
// a warning of 20 seconds, whose end jumps to title 3, the feature.
CommandDisc intro_chain() {
  CommandDisc d;
  d.first_play->pre = {cmd("30 02 00 00 00 02 00 00")};
  d.title_sets.push_back(TitleSetPlan::plain(4, 3600));
  d.title_sets[0].chains[1].cells = {CellPlan::of(10)};
  d.title_sets[0].chains[1].post = {cmd("30 02 00 00 00 04 00 00")};
  d.title_sets[0].chains[3].cells = {CellPlan::of(20)};
  d.title_sets[0].chains[3].post = {cmd("30 02 00 00 00 03 00 00")};
  return d;
}

bool shorter_than_a_minute(void *, int title) { return title == 2 || title == 4; }

TEST(FirstPlayed, FollowsPastShortIntros) {
  TempDir dir;
  intro_chain().write(dir);
  CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), dir.path().c_str()));
  ASSERT_NE(disc, nullptr);
  zuru::vm::PlayedTitle titles[4];
  ASSERT_EQ(zuru::vm::first_played_titles(disc, titles, 4), 3);
  EXPECT_EQ(titles[0].title, 2);
  EXPECT_EQ(titles[1].title, 4);
  EXPECT_EQ(titles[2].title, 3);
  EXPECT_EQ(titles[2].title_set, 1);
  EXPECT_EQ(titles[2].title_in_set, 3);
  int intros = -1;
  EXPECT_EQ(zuru::vm::first_played_feature(disc, shorter_than_a_minute, nullptr, 5, &intros), 3);
  EXPECT_EQ(intros, 2);
  // Bounded: following only two starts finds no feature.
  EXPECT_EQ(zuru::vm::first_played_feature(disc, shorter_than_a_minute, nullptr, 2, &intros), 0);
  // Without a test for intros the first title wins.
  EXPECT_EQ(zuru::vm::first_played_feature(disc, nullptr, nullptr, 5, &intros), 2);
  EXPECT_EQ(intros, 0);
}

TEST(FirstPlayed, SampleStartsTitleOneAgainAfterItsMenu) {
  DiscPtr disc(DVDOpen(sample_path("sample.iso").c_str()));
  ASSERT_NE(disc, nullptr);
  zuru::vm::PlayedTitle titles[3];
  EXPECT_EQ(zuru::vm::first_played_titles(disc, titles, 3), 2); // then the state repeats
  EXPECT_EQ(titles[0].title, 1);
  EXPECT_EQ(titles[1].title, 1);
  EXPECT_EQ(zuru::vm::first_played_feature(disc, shorter_than_a_minute, nullptr, 3, nullptr), 1);
}

} // namespace
} // namespace zuru_test
