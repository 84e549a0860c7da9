// SPDX-License-Identifier: MIT
// The ranking's strongest signal: the title a player reaches by running
// the disc's navigation commands from insertion, past short intros.
#include <gtest/gtest.h>

#include "catalog_fixture.hpp"
#include "support/command_disc.hpp"

namespace zuru_cat_test {
namespace {

using zuru_test::CellPlan;
using zuru_test::ChainPlan;
using zuru_test::cmd;
using zuru_test::CommandDisc;
using zuru_test::MenuPlan;
using zuru_test::TitleSetPlan;

std::unique_ptr<Opened> open_commands(const CommandDisc &d) {
  return open_tree([&](const zuru_test::TempDir &dir) { d.write(dir); });
}

// Cells sized for their durations (the ranking excludes cells whose size
// and duration disagree). Three titles, the first the longest; the title
// menu highlights its second button, which starts title 3.
CommandDisc menu_picks_title_three() {
  CommandDisc d;
  d.first_play->pre = {cmd("30 06 00 00 00 42 00 00")}; // JumpSS VMGM title
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.pre = {cmd("56 00 00 00 08 00 00 00")}; // SetHL_BTNN button 2
  menu.cells[0].still_time = 255;
  menu.cells[0].menu = MenuPlan{{cmd("30 02 00 00 00 01 00 00"), cmd("30 02 00 00 00 03 00 00")}};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(3));
  const unsigned seconds[] = {100, 60, 60};
  for (int i = 0; i < 3; ++i)
    d.title_sets[0].chains[i].cells = {CellPlan::of(seconds[i], 5 * seconds[i])};
  return d;
}

TEST(CatalogFirstPlayed, TheMenuPathDecidesTheMainTitle) {
  auto o = open_commands(menu_picks_title_three());
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 3);
  EXPECT_EQ(zurudovoru_catalog_longest_title(o->cat), 1);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(2)), unsigned{ZURUDOVORU_REASON_FIRST_PLAYED});
  EXPECT_STREQ(zurudovoru_title_rank_text(o->title(2)),
               "main title: the title the disc plays first");
  EXPECT_EQ(zurudovoru_title_rank(o->title(0)), 2);
  EXPECT_EQ(o->json()["titles"][2]["ranking"]["reasons"], nlohmann::json::array({"first-played"}));
}

TEST(CatalogFirstPlayed, ShortIntrosAreFollowedPast) {
  // First play starts a 5-second logo (title 2), which jumps to an
  // 8-second trailer (title 4), which jumps to title 3, shorter than
  // title 1 but the one the disc leads to.
  CommandDisc d;
  d.first_play->pre = {cmd("30 02 00 00 00 02 00 00")};
  d.title_sets.push_back(TitleSetPlan::plain(4));
  auto &chains = d.title_sets[0].chains;
  chains[0].cells = {CellPlan::of(100, 500)};
  chains[1].cells = {CellPlan::of(5, 25)};
  chains[1].post = {cmd("30 02 00 00 00 04 00 00")};
  chains[2].cells = {CellPlan::of(60, 300)};
  chains[3].cells = {CellPlan::of(8, 40)};
  chains[3].post = {cmd("30 02 00 00 00 03 00 00")};
  auto o = open_commands(d);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 3);
  // A first title that is no intro (a tenth of the longest or more) wins.
  chains[1].cells = {CellPlan::of(30, 150)};
  o = open_commands(d);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 2);
}

TEST(CatalogFirstPlayed, WithoutCommandsTheLongestDecides) {
  // A first-play chain that leads nowhere, and one that loops forever.
  CommandDisc d = menu_picks_title_three();
  d.first_play->pre.clear();
  EXPECT_EQ(zurudovoru_catalog_main_title(open_commands(d)->cat), 1);
  d.first_play->pre = {cmd("00 01 00 00 00 00 00 01")}; // Goto 1
  auto o = open_commands(d);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(zurudovoru_catalog_main_title(o->cat), 1);
  EXPECT_EQ(zurudovoru_title_rank_reasons(o->title(0)), unsigned{ZURUDOVORU_REASON_LONGEST});
}

} // namespace
} // namespace zuru_cat_test
