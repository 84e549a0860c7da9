// SPDX-License-Identifier: MIT
// Whole runs: what a disc plays first, through first play, menus, buttons,
// calls and resumes, and how hostile command tables end.
#include <gtest/gtest.h>

#include <string>

#include "play_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/capture_log.hpp"
#include "support/handles.hpp"
#include "support/temp_dir.hpp"

namespace zuru_test {
namespace {

Command mov(int g, uint16_t v) {
  return Command{0x71,
                 0x00,
                 0x00,
                 static_cast<uint8_t>(g),
                 static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v),
                 0x00,
                 0x00};
}
Command jump_tt(int t) {
  return Command{0x30, 0x02, 0x00, 0x00, 0x00, static_cast<uint8_t>(t), 0x00, 0x00};
}
const Command kExit = cmd("30 01 00 00 00 00 00 00");
const Command kJumpTitleMenu = cmd("30 06 00 00 00 42 00 00"); // JumpSS VMGM title
const Command kTailPgc = cmd("20 01 00 00 00 00 00 0D");

ChainPlan menu_chain(uint8_t entry_id, std::vector<Command> buttons) {
  ChainPlan m;
  m.entry_id = entry_id;
  CellPlan cell;
  cell.still_time = 255;
  if (!buttons.empty())
    cell.menu = MenuPlan{std::move(buttons)};
  m.cells = {cell};
  return m;
}

std::vector<int> played_cells(const PlayView &v) {
  std::vector<int> cells;
  for (const StepView &s : v.steps)
    if (s.kind == ZURUDOVORU_STEP_CELL && s.domain == ZURUDOVORU_DOMAIN_TITLE)
      cells.push_back(s.cell);
  return cells;
}

TEST(PlayDisc, SampleDiscStartsTitleOne) {
  DiscPtr disc(DVDOpen(sample_path("sample.iso").c_str()));
  ASSERT_NE(disc, nullptr);
  zurudovoru_play_t *p = zurudovoru_play(disc, nullptr);
  const PlayView v = view(p);
  zurudovoru_play_free(p);
  EXPECT_EQ(v.end, ZURUDOVORU_END_TITLE);
  EXPECT_EQ(v.kinds(), "enter pre enter cell title end") << v.dump();
  EXPECT_EQ(v.steps[1].text, "JumpTT 1");
  ASSERT_EQ(v.titles.size(), 1u);
  const TitleView t = v.titles[0];
  EXPECT_EQ(t.title, 1);
  EXPECT_EQ(t.vts, 1);
  EXPECT_EQ(t.ttn, 1);
  EXPECT_EQ(t.pgc, 1);
  EXPECT_EQ(t.chapter, 1);
  EXPECT_EQ(t.cell, 1);

  // Past its end the title calls the manager's menu (resume cell 1), whose
  // pack shows no buttons; its endless still is skipped, and its post
  // command starts title 1 again.
  PlayOptions o;
  o.title_limit = 2;
  p = play_disc(disc, o);
  const PlayView more = view(p);
  zurudovoru_play_free(p);
  ASSERT_EQ(more.titles.size(), 2u) << more.dump();
  EXPECT_EQ(more.titles[1].title, 1);
  bool called = false;
  for (const StepView &s : more.steps)
    called = called || s.text == "CallSS VMGM pgc 1, resume cell 1";
  EXPECT_TRUE(called) << more.dump();
}

// First play sets registers and jumps to the manager's title menu; the
// menu highlights button 2, whose command jumps to title 3. Title 1 is the
// longest.
CommandDisc menu_to_title_three() {
  CommandDisc d;
  d.first_play->pre = {mov(0, 7), mov(1, 0x0800), kJumpTitleMenu};
  ChainPlan menu = menu_chain(0x82, {jump_tt(1), jump_tt(3), jump_tt(2)});
  menu.pre = {cmd("46 00 00 00 00 01 00 00")}; // SetHL_BTNN g1
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(3, 60));
  d.title_sets[0].chains[0].cells[0].seconds = 5400;
  return d;
}

TEST(PlayDisc, MenuDefaultButtonDecidesTheFirstTitle) {
  const PlayView v = play(menu_to_title_three());
  ASSERT_EQ(v.first_title(), 3) << v.dump();
  EXPECT_TRUE(v.log.empty()) << v.log.front(); // the builder's disc is sound
  EXPECT_EQ(v.last(0), 7);
  EXPECT_EQ(v.end, ZURUDOVORU_END_TITLE);
  const StepView *menu = nullptr;
  for (const StepView &s : v.steps)
    if (s.kind == ZURUDOVORU_STEP_MENU)
      menu = &s;
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->index, 2);
  EXPECT_EQ(menu->reason, "the highlighted button");

  // A scripted press overrides the highlight.
  PlayOptions o;
  o.presses = {3};
  EXPECT_EQ(play(menu_to_title_three(), o).first_title(), 2);
  // A press of a button the menu lacks is used up and ignored.
  o.presses = {9};
  EXPECT_EQ(play(menu_to_title_three(), o).first_title(), 3);
}

TEST(PlayDisc, ForcedSelectionOverridesTheHighlight) {
  CommandDisc d = menu_to_title_three();
  d.vmg_menus[0].cells[0].menu->forced_select = 1;
  const PlayView v = play(d);
  EXPECT_EQ(v.first_title(), 1) << v.dump();
}

TEST(PlayDisc, MenuBranchesOnTheAudioLanguage) {
  CommandDisc d;
  d.first_play->pre = {kJumpTitleMenu};
  ChainPlan menu = menu_chain(0x82, {});
  menu.pre = {cmd("61 00 00 00 00 90 00 00"), // g0 = s16
              mov(1, 0x6672),                 // 'fr'
              cmd("30 22 00 00 00 02 00 01"), // if (g0 == g1) JumpTT 2
              jump_tt(1)};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  EXPECT_EQ(play(d).first_title(), 1);
  PlayOptions french;
  french.sprm = {{16, 0x6672}};
  EXPECT_EQ(play(d, french).first_title(), 2);
}

TEST(PlayDisc, CounterModeLoopWaitsThreeSeconds) {
  CommandDisc d;
  d.first_play->pre = {cmd("53 00 00 00 00 85 00 00"),  // SetGPRMMD g5 = 0 (counter)
                       cmd("30 06 00 01 00 C0 00 00")}; // JumpSS VMGM pgc 1
  ChainPlan wait;
  wait.entry_id = 0x82;
  wait.cells = {CellPlan::of(1)};
  wait.post = {cmd("20 F1 00 05 00 03 00 09"), // if (g5 < 3) LinkTopPGC
               jump_tt(2)};
  d.vmg_menus = {wait};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  const PlayView v = play(d);
  EXPECT_EQ(v.first_title(), 2) << v.dump();
  int menu_cells = 0;
  for (const StepView &s : v.steps)
    menu_cells += s.kind == ZURUDOVORU_STEP_CELL && s.domain == ZURUDOVORU_DOMAIN_VMG_MENU;
  EXPECT_EQ(menu_cells, 3);
}

// Title 1 has three cells; the command of cell 2 calls the manager's menu
// PGC 1, which counts the call in g1 and resumes.
CommandDisc call_and_resume(const Command &call) {
  CommandDisc d;
  d.first_play->pre = {jump_tt(1)};
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.cells.clear();
  menu.pre = {cmd("73 00 00 01 00 01 00 00"),             // g1 += 1
              mov(2, 1), cmd("20 01 00 00 00 00 00 10")}; // RSM
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(1));
  ChainPlan &title = d.title_sets[0].chains[0];
  title.cells = {CellPlan{}, CellPlan{}, CellPlan{}};
  title.cells[1].cell_cmd_nr = 1;
  title.cell_cmds = {call};
  title.post = {kExit};
  return d;
}

TEST(PlayDisc, CallAndResumeReturnIntoTheTitle) {
  PlayOptions o;
  o.title_limit = 3;
  // Resume cell 0: back where the call was made, after cell 2.
  PlayView v = play(call_and_resume(cmd("30 08 00 01 00 C0 00 00")), o);
  EXPECT_EQ(played_cells(v), (std::vector<int>{1, 2, 3})) << v.dump();
  EXPECT_EQ(v.last(1), 1);
  EXPECT_EQ(v.end, ZURUDOVORU_END_EXIT);
  EXPECT_EQ(v.titles.size(), 1u); // resuming is not a new start
  EXPECT_NE(v.kinds().find("cell_command enter pre pre pre resume cell"), std::string::npos)
      << v.kinds();
  // Resume cell 2: cell 2 from its start; the second time g2 is set and
  // the cell command's compare keeps it from calling again.
  v = play(call_and_resume(cmd("30 28 00 01 02 C0 02 03")), o); // if (g2 == g3) CallSS ..
  EXPECT_EQ(played_cells(v), (std::vector<int>{1, 2, 2, 3})) << v.dump();
  // RSM with nothing to resume does nothing: playback goes on.
  CommandDisc no_record = first_play_disc({cmd("30 06 00 00 00 42 00 00")});
  ChainPlan menu = menu_chain(0x82, {});
  menu.pre = {cmd("20 01 00 00 00 00 00 10"), jump_tt(1)};
  no_record.vmg_menus = {menu};
  v = play(no_record);
  EXPECT_EQ(v.first_title(), 1) << v.dump();
  EXPECT_EQ(v.steps.at(3).reason, "RSM without a resume record: nothing happens");
}

// The worked example of the command set's descriptions: a region check in
// first play, a root menu with three buttons, a title whose end calls the
// menu back.
CommandDisc worked_example() {
  CommandDisc d;
  d.first_play->pre = {cmd("61 00 00 00 00 94 00 00"), cmd("79 00 00 00 00 02 00 00"),
                       cmd("00 A1 00 00 00 00 00 05"), cmd("30 06 00 01 01 83 00 00"),
                       cmd("30 06 00 02 00 C0 00 00")};
  ChainPlan notice;
  notice.entry_id = 0x03;
  notice.cells.clear();
  notice.pre = {mov(9, 1), kExit};
  d.vmg_menus = {menu_chain(0x82, {}), notice};
  TitleSetPlan set;
  ChainPlan title;
  title.entry_id = 0x81;
  title.cells = {CellPlan{}, CellPlan{}, CellPlan{}, CellPlan{}};
  title.post = {cmd("30 08 00 00 01 83 00 00")};
  set.chains = {title};
  set.titles = {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}, Ptt{1, 4}}};
  ChainPlan root = menu_chain(0x83, {cmd("71 01 00 04 00 01 00 0D"), cmd("71 01 00 04 00 02 00 0D"),
                                     cmd("20 01 00 00 00 00 00 10")});
  root.pre = {cmd("00 B1 00 03 00 00 00 03"), cmd("71 00 00 03 04 00 00 00"),
              cmd("46 00 00 00 00 03 00 00")};
  root.post = {cmd("61 00 00 03 00 88 00 00"), cmd("00 A1 00 04 00 01 00 05"),
               cmd("00 A1 00 04 00 02 00 06"), cmd("20 04 00 00 00 00 00 01"),
               cmd("30 03 00 00 00 01 00 00"), cmd("30 05 00 03 00 01 00 00")};
  set.menus = {root};
  d.title_sets = {set};
  return d;
}

TEST(PlayDisc, WorkedExampleOnARegionTwoPlayer) {
  PlayOptions o;
  o.sprm = {{20, 0x0002}};
  o.presses = {2};
  const PlayView v = play(worked_example(), o);
  ASSERT_EQ(v.titles.size(), 1u) << v.dump();
  EXPECT_TRUE(v.log.empty()) << v.log.front();
  EXPECT_EQ(v.titles[0].title, 1);
  EXPECT_EQ(v.titles[0].chapter, 3);
  EXPECT_EQ(v.titles[0].cell, 3);
  EXPECT_EQ(v.last(3), 2048);    // the post commands remembered button 2
  EXPECT_EQ(v.last(0x87, 1), 3); // the part that plays
  EXPECT_EQ(v.kinds(), "enter pre pre pre pre enter pre pre pre cell menu button post post post "
                       "post enter cell title end");
}

TEST(PlayDisc, WorkedExampleOnARegionOnePlayer) {
  PlayOptions o;
  o.sprm = {{20, 0x0001}};
  const PlayView v = play(worked_example(), o);
  EXPECT_EQ(v.end, ZURUDOVORU_END_EXIT) << v.dump();
  EXPECT_EQ(v.last(9), 1);
  EXPECT_TRUE(v.titles.empty());
}

TEST(PlayDisc, WorkedExampleFollowedPastTheFirstTitle) {
  // After part 3 the title calls the root menu back; the menu highlights
  // button 2 again (g3), the press of button 3 resumes title 1 at its
  // resume cell 1; its end calls the menu once more, button 2 jumps to
  // part 3 again, and from there the whole state repeats.
  PlayOptions o;
  o.sprm = {{20, 0x0002}};
  o.presses = {2, 3};
  o.title_limit = 5;
  const PlayView v = play(worked_example(), o);
  EXPECT_EQ(v.end, ZURUDOVORU_END_CYCLE) << v.dump();
  ASSERT_EQ(v.titles.size(), 2u);
  EXPECT_EQ(v.titles[1].chapter, 3);
  EXPECT_EQ(played_cells(v), (std::vector<int>{3, 4, 1, 2, 3, 4, 3, 4}));
}

TEST(PlayDisc, DecoysAreSkippedByTheMenuPath) {
  // 30 titles of the same length; the menu's second button, the one it
  // highlights, sets g2 and goes to the post commands, which pick title
  // 17; a straight jump (button 1) goes to title 1, whose pre commands
  // send a player that skipped the menu back to it.
  CommandDisc d;
  d.first_play->pre = {mov(2, 0), kJumpTitleMenu};
  ChainPlan menu = menu_chain(0x82, {jump_tt(1), cmd("71 01 00 02 00 01 00 0D")});
  menu.pre = {cmd("56 00 00 00 08 00 00 00")};            // SetHL_BTNN button 2
  menu.post = {mov(3, 1), cmd("30 22 00 00 00 11 02 03"), // if (g2 == g3) JumpTT 17
               jump_tt(1)};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(30, 1800));
  for (int i = 0; i < 30; ++i)
    if (i != 16)
      d.title_sets[0].chains[i].pre = {cmd("30 08 00 00 00 42 00 00")}; // CallSS VMGM title
  const PlayView v = play(d);
  EXPECT_EQ(v.first_title(), 17) << v.dump();
  EXPECT_EQ(v.titles[0].vts, 1);
  EXPECT_EQ(v.titles[0].ttn, 17);
}

struct Hostile {
  const char *name;
  std::vector<Command> first_play;
  zurudovoru_play_end_t end;
  const char *reason;
};

TEST(PlayDisc, HostileCommandsEndTheRunWithAReason) {
  const Hostile cases[] = {
      {"goto loop",
       {cmd("00 01 00 00 00 00 00 01")},
       ZURUDOVORU_END_CYCLE,
       "the player state repeats: an endless loop"},
      {"missing title", {jump_tt(9)}, ZURUDOVORU_END_NO_TARGET, "the title is not on the disc"},
      {"title 0", {jump_tt(0)}, ZURUDOVORU_END_NO_TARGET, "the title is not on the disc"},
      {"missing title set",
       {cmd("30 06 00 01 04 83 00 00")},
       ZURUDOVORU_END_NO_TARGET,
       "the title set is not on the disc"},
      {"title set 0",
       {cmd("30 06 00 01 00 83 00 00")},
       ZURUDOVORU_END_NO_TARGET,
       "the title set is not on the disc"},
      {"missing menu",
       {cmd("30 06 00 01 01 87 00 00")},
       ZURUDOVORU_END_NO_TARGET,
       "the title set has no such menu"},
      {"manager menu",
       {cmd("30 06 00 09 00 C0 00 00")},
       ZURUDOVORU_END_NO_TARGET,
       "the manager has no such menu"},
      {"set jump outside a set",
       {cmd("30 03 00 00 00 01 00 00")},
       ZURUDOVORU_END_NO_TARGET,
       "a title set jump outside a title set"},
      {"link in first play",
       {cmd("20 04 00 00 00 00 00 02")},
       ZURUDOVORU_END_NO_TARGET,
       "first play has no other chain to link to"},
      {"missing cell",
       {cmd("20 07 00 00 00 00 00 05")},
       ZURUDOVORU_END_NO_TARGET,
       "the cell is not in the chain"},
      {"exit", {kExit}, ZURUDOVORU_END_EXIT, "Exit: playback stops"},
      {"no branch", {mov(1, 1)}, ZURUDOVORU_END_PGC_END, "the chain ended without a branch"},
      {"counting loop",
       {cmd("73 00 00 01 00 01 00 00"), cmd("00 01 00 00 00 00 00 01")},
       ZURUDOVORU_END_STEP_LIMIT,
       "step limit reached"},
      {"invalid only",
       {cmd("FF FF FF FF FF FF FF FF")},
       ZURUDOVORU_END_PGC_END,
       "the chain ended without a branch"},
  };
  for (const Hostile &c : cases) {
    PlayOptions o;
    o.step_limit = 2000;
    const PlayView v = play(first_play_disc(c.first_play), o);
    ASSERT_TRUE(v.ok) << c.name;
    EXPECT_EQ(v.end, c.end) << c.name << "\n" << v.dump();
    ASSERT_FALSE(v.steps.empty());
    EXPECT_EQ(v.steps.back().kind, ZURUDOVORU_STEP_END) << c.name;
    EXPECT_EQ(v.steps.back().reason, c.reason) << c.name;
    EXPECT_LE(v.steps.size(), 2001u) << c.name; // the limit and the end
  }
}

TEST(PlayDisc, MotionMenuWithoutButtonsLoopsForever) {
  CommandDisc d = first_play_disc({kJumpTitleMenu});
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.post = {cmd("20 01 00 00 00 00 00 09")}; // LinkTopPGC
  d.vmg_menus = {menu};
  EXPECT_EQ(play(d).end, ZURUDOVORU_END_CYCLE);
}

TEST(PlayDisc, WithoutFirstPlayTitleOneStarts) {
  CommandDisc d;
  d.first_play.reset();
  d.title_sets.push_back(TitleSetPlan::plain(2));
  const PlayView v = play(d);
  EXPECT_EQ(v.first_title(), 1) << v.dump();
  EXPECT_EQ(v.steps.at(0).reason, "disc start without a first-play chain: title 1");
}

TEST(PlayDisc, ChainEndWithoutBranchFollowsItsNextChain) {
  CommandDisc d = first_play_disc({jump_tt(1)});
  d.title_sets[0].chains[0].next_pgc = 2;
  ChainPlan second;
  second.entry_id = 0x01;
  second.pre = {mov(4, 4), kExit};
  d.title_sets[0].chains.push_back(second);
  PlayOptions o;
  o.title_limit = 2;
  const PlayView v = play(d, o);
  EXPECT_EQ(v.last(4), 4) << v.dump();
  EXPECT_EQ(v.end, ZURUDOVORU_END_EXIT);
  d.title_sets[0].chains[0].next_pgc = 0;
  EXPECT_EQ(play(d, o).end, ZURUDOVORU_END_PGC_END);
}

TEST(PlayDisc, UnreadableManagerIsADiscError) {
  TempDir dir;
  dir.write("VIDEO_TS/VIDEO_TS.IFO", std::vector<uint8_t>(2048, 0));
  dir.write("VIDEO_TS/VIDEO_TS.BUP", std::vector<uint8_t>(2048, 0));
  DiscPtr disc(DVDOpen(dir.path().c_str()));
  ASSERT_NE(disc, nullptr);
  zurudovoru_play_t *p = zurudovoru_play(disc, nullptr);
  EXPECT_EQ(zurudovoru_play_ended(p), ZURUDOVORU_END_DISC_ERROR);
  EXPECT_EQ(zurudovoru_play_title_count(p), 0u);
  EXPECT_EQ(zurudovoru_play_title(p, 0), nullptr);
  EXPECT_EQ(zurudovoru_play_step(p, 99), nullptr);
  zurudovoru_play_free(p);
  EXPECT_EQ(zurudovoru_play(nullptr, nullptr), nullptr);
}

TEST(PlayDisc, AllocationFailuresLeakNothing) {
  TempDir dir;
  worked_example().write(dir);
  for (const std::string &path : {sample_path("sample.iso"), dir.path()}) {
    CaptureLog log;
    DiscPtr disc(DVDOpen2(log.priv(), log.cb(), path.c_str()));
    ASSERT_NE(disc, nullptr);
    PlayOptions o;
    o.presses = {2, 3};
    o.title_limit = 5;
    // A first run fills the disc's own caches, which live as long as it.
    zurudovoru_play_free(play_disc(disc, o));
    const uint64_t made = sweep_allocation_failures([&](uint64_t) {
      zurudovoru_play_t *p = play_disc(disc, o);
      if (p != nullptr) {
        EXPECT_FALSE(view(p).steps.empty());
      }
      zurudovoru_play_free(p);
    });
    EXPECT_GT(made, 5u);
  }
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

TEST(MenuButtons, ReadThroughTheCApi) {
  CommandDisc d;
  d.first_play->pre = {kJumpTitleMenu};
  ChainPlan menu = menu_chain(0x82, {jump_tt(2), jump_tt(1), kExit});
  ChainPlan dark = menu_chain(0x03, {jump_tt(2)});
  dark.cells[0].menu->highlight_status = 0; // buttons written, but no highlight shown
  d.vmg_menus = {menu, dark};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  TempDir dir;
  d.write(dir);
  CaptureLog log;
  DiscPtr disc(DVDOpen2(log.priv(), log.cb(), dir.path().c_str()));
  ASSERT_NE(disc, nullptr);
  cmd_t cmds[36];
  // The first menu cell is block 0 of VIDEO_TS.VOB, the second block 1.
  ASSERT_EQ(zurudovoru_menu_buttons(disc, 0, 0, cmds, 36), 3);
  EXPECT_EQ(cmds[2].bytes[1], 0x01);                          // Exit
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 0, 0, cmds, 1), 3); // the count, one copied
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 0, 1, cmds, 36), 0);
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 0, 2, cmds, 36), 0); // past the file
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 1, 0, cmds, 36), 0); // no menu objects
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 0, 0, nullptr, 0), 3);
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 0, 0, nullptr, 4), -1);
  EXPECT_EQ(zurudovoru_menu_buttons(disc, 100, 0, cmds, 36), -1);
  EXPECT_EQ(zurudovoru_menu_buttons(nullptr, 0, 0, cmds, 36), -1);
}

TEST(MenuButtons, AMenuWithoutHighlightIsAStillToSkip) {
  CommandDisc d;
  d.first_play->pre = {kJumpTitleMenu};
  ChainPlan menu = menu_chain(0x82, {jump_tt(2)});
  menu.cells[0].menu->highlight_status = 0;
  menu.post = {jump_tt(1)};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  const PlayView v = play(d);
  EXPECT_EQ(v.first_title(), 1) << v.dump();
  EXPECT_EQ(v.kinds().find("menu"), std::string::npos);
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

TEST(PlayDisc, MenuLanguageUnitFollowsTheMenuLanguage) {
  // The English title menu starts title 1, the French one title 2; a
  // player set to German gets the first unit.
  CommandDisc d;
  d.first_play->pre = {kJumpTitleMenu};
  d.vmg_menus = {menu_chain(0x82, {jump_tt(1)})};
  d.more_vmg_menu_units = {MenuUnitPlan{0x6672, {menu_chain(0x82, {jump_tt(2)})}}};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  EXPECT_EQ(play(d).first_title(), 1);
  PlayOptions o;
  o.sprm = {{0, 0x6672}};
  const PlayView french = play(d, o);
  EXPECT_EQ(french.first_title(), 2) << french.dump();
  EXPECT_TRUE(french.log.empty()) << french.log.front();
  o.sprm = {{0, 0x6465}};
  EXPECT_EQ(play(d, o).first_title(), 1);
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

TEST(PlayDisc, RunsAreDeterministic) {
  PlayOptions o;
  o.sprm = {{20, 0x0002}};
  o.presses = {2, 3};
  o.title_limit = 5;
  const PlayView a = play(worked_example(), o);
  const PlayView b = play(worked_example(), o);
  EXPECT_GT(a.steps.size(), 40u);
  EXPECT_EQ(a.dump(), b.dump());
}

} // namespace
} // namespace zuru_test
