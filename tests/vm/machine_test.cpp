// SPDX-License-Identifier: MIT
// What single commands do to the registers and to playback: arithmetic,
// compares, the order of set, compare and link in the combined types, and
// the choices made where players are not described (division by zero,
// rnd(0), a Goto past the group).
#include <gtest/gtest.h>

#include <set>

#include "play_fixture.hpp"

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
const Command kExit = cmd("30 01 00 00 00 00 00 00");

struct Arith {
  uint16_t g1, g2;
  const char *op;
  uint16_t want_g1, want_g2;
};

TEST(Machine, ArithmeticIsSixteenBitUnsigned) {
  const Arith cases[] = {
      {65534, 0, "73 00 00 01 00 06 00 00", 4, 0},       // g1 += 6 wraps
      {3, 0, "74 00 00 01 00 07 00 00", 65532, 0},       // g1 -= 7 wraps
      {300, 300, "65 00 00 01 00 02 00 00", 24464, 300}, // g1 *= g2 keeps 16 bits
      {268, 0, "76 00 00 01 01 00 00 00", 1, 0},         // g1 /= 256
      {268, 0, "77 00 00 01 01 00 00 00", 12, 0},        // g1 %= 256
      {256, 0, "6A 00 00 01 00 87 00 00", 257, 0},       // g1 |= s7 (s7 = 1)
      {10, 19, "62 00 00 01 00 02 00 00", 19, 10},       // g1 <-> g2
      {0x0F0F, 0, "79 00 00 01 00 FF 00 00", 0x000F, 0}, // g1 &= 255
      {0x0F0F, 0, "7B 00 00 01 FF FF 00 00", 0xF0F0, 0}, // g1 ^= 65535
      {7, 0, "66 00 00 01 00 02 00 00", 7, 0},           // g1 /= g2, g2 = 0: kept
      {7, 0, "67 00 00 01 00 02 00 00", 7, 0},           // g1 %= g2, g2 = 0: kept
      {7, 0, "78 00 00 01 00 00 00 00", 7, 0},           // g1 = rnd(0): kept
  };
  for (const Arith &c : cases) {
    const PlayView v = play(first_play_disc({mov(1, c.g1), mov(2, c.g2), cmd(c.op), kExit}));
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.last(1), c.want_g1) << c.op << "\n" << v.dump();
    EXPECT_EQ(v.last(2), c.want_g2) << c.op;
    EXPECT_EQ(v.end, ZURUDOVORU_END_EXIT) << c.op;
  }
}

TEST(Machine, DivisionByZeroSaysSo) {
  const PlayView v = play(first_play_disc({mov(1, 7), cmd("66 00 00 01 00 02 00 00"), kExit}));
  EXPECT_EQ(v.steps.at(2).reason, "division by zero: the register keeps its value") << v.dump();
}

TEST(Machine, RandomStaysWithinOneToLimitAndFollowsTheSeed) {
  std::set<uint16_t> seen;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    PlayOptions o;
    o.seed = seed;
    const PlayView v = play(first_play_disc({cmd("78 00 00 01 00 06 00 00"), kExit}), o);
    const uint16_t g1 = v.last(1);
    ASSERT_GE(g1, 1);
    ASSERT_LE(g1, 6);
    seen.insert(g1);
    EXPECT_EQ(play(first_play_disc({cmd("78 00 00 01 00 06 00 00"), kExit}), o).last(1), g1);
  }
  EXPECT_EQ(seen.size(), 6u);
}

struct Compare {
  uint16_t g1;
  const char *test; // sets g3 = 1 when true
  bool want;
};

TEST(Machine, ComparesAreUnsignedAndBitwiseTestIsAnd) {
  const Compare cases[] = {
      {0x8000, "71 D0 01 03 00 01 00 01", true}, // if (g1 > 1)
      {268, "71 90 01 03 00 01 FF 00", true},    // if (g1 & 65280)
      {12, "71 90 01 03 00 01 FF 00", false},    // if (g1 & 65280)
      {5, "71 A0 01 03 00 01 00 05", true},      // if (g1 == 5)
      {5, "71 F0 01 03 00 01 00 05", false},     // if (g1 < 5)
      {5, "71 E0 01 03 00 01 00 05", true},      // if (g1 <= 5)
      {4, "71 C0 01 03 00 01 00 05", false},     // if (g1 >= 5)
      {4, "71 B0 01 03 00 01 00 05", true},      // if (g1 != 5)
      {0, "71 20 01 03 00 01 00 80", false},     // if (g1 == s0)
  };
  for (const Compare &c : cases) {
    const PlayView v = play(first_play_disc({mov(1, c.g1), cmd(c.test), kExit}));
    EXPECT_EQ(v.last(3), c.want ? 1 : 0) << c.test << " with g1 = " << c.g1;
  }
}

// A manager menu chain running `setup` and the command under test in its
// pre commands, then g14 = 1 (the command did not leave); its post
// commands set g15 (LinkTailPGC reached them); its next chain, PGC 2,
// sets g13.
CommandDisc order_disc(const std::vector<Command> &pre) {
  CommandDisc d;
  d.first_play->pre = {cmd("30 06 00 01 00 C0 00 00")}; // JumpSS VMGM pgc 1
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.cells.clear();
  menu.pre = pre;
  menu.pre.push_back(mov(14, 1));
  menu.pre.push_back(kExit);
  menu.post = {mov(15, 1), kExit};
  menu.next_pgc = 2;
  ChainPlan second;
  second.entry_id = 0x03;
  second.cells.clear();
  second.pre = {mov(13, 1), kExit};
  d.vmg_menus = {menu, second};
  d.title_sets.push_back(TitleSetPlan::plain(1));
  return d;
}

struct OrderCase {
  std::vector<Command> pre;
  int reg;
  uint16_t want;
  int flag; // 13 next chain, 14 fell through, 15 post commands
};

TEST(Machine, CombinedCommandsSetCompareAndLinkInTheirOrder) {
  const OrderCase cases[] = {
      // compare false: no set
      {{mov(2, 4), cmd("73 A0 02 03 00 01 00 05")}, 3, 0, 14},
      // SetCLnk: set, then compare the new value; link when true
      {{mov(1, 10), cmd("93 D1 00 01 00 0A 00 0D")}, 1, 11, 15},
      // the set happens whatever the compare gives
      {{mov(1, 5), cmd("93 D1 00 01 00 0A 00 0D")}, 1, 6, 14},
      // CSetCLnk: compare false, neither set nor link
      {{mov(1, 2), mov(2, 9), cmd("A1 A5 02 01 00 03 00 0D")}, 5, 0, 14},
      // CSetCLnk: compare true, set and link
      {{mov(1, 3), mov(2, 9), cmd("A1 A5 02 01 00 03 00 0D")}, 5, 9, 15},
      // CSetLnk: compare false (g2 == g5), no set, the link runs
      {{mov(3, 8), cmd("C1 31 03 02 00 05 00 0A")}, 1, 0, 13},
      // CSetLnk: compare true, set, link
      {{mov(3, 8), mov(2, 1), cmd("C1 31 03 02 00 05 00 0A")}, 1, 8, 13},
      // a set before its link
      {{cmd("71 04 00 03 08 00 00 02")}, 3, 2048, 13},
      // Break ends the group: the next line does not run
      {{cmd("00 02 00 00 00 00 00 00"), mov(1, 1)}, 1, 0, 15},
      // a Goto past the group ends it too
      {{cmd("00 01 00 00 00 00 00 09"), mov(1, 1)}, 1, 0, 15},
      // a Goto inside it skips
      {{cmd("00 01 00 00 00 00 00 03"), mov(1, 1), mov(2, 1)}, 1, 0, 14},
      // an encoding no command has is skipped
      {{cmd("E0 00 00 00 00 00 00 00"), mov(1, 1)}, 1, 1, 14},
      // SetHL_BTNN writes SPRM 8
      {{cmd("56 00 00 00 0C 00 00 00")}, 0x88, 0x0C00, 14},
      // SetSTN: the 7-bit values, the sub-picture's display flag kept
      {{cmd("51 00 00 81 C1 00 00 00")}, 0x81, 1, 14},
      {{cmd("51 00 00 81 C1 00 00 00")}, 0x82, 0x41, 14},
      {{mov(3, 2), cmd("41 00 00 00 00 83 00 00")}, 0x83, 2, 14},
      // SetAMXMD writes SPRM 11
      {{cmd("54 00 00 00 04 04 00 00")}, 0x8B, 0x0404, 14},
      // SetTmpPML: the level is accepted and the Goto taken
      {{cmd("00 03 00 00 00 00 04 03"), mov(1, 1)}, 0x8D, 4, 14},
      {{cmd("00 03 00 00 00 00 04 03"), mov(1, 1)}, 1, 0, 14},
      // a conditional link on a register compare
      {{mov(2, 1), cmd("20 A4 00 02 00 01 00 02")}, 13, 1, 13},
  };
  for (const OrderCase &c : cases) {
    const PlayView v = play(order_disc(c.pre));
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.last(c.reg), c.want) << v.dump();
    for (int flag : {13, 14, 15})
      EXPECT_EQ(v.last(flag), flag == c.flag ? 1 : 0) << "flag g" << flag << "\n" << v.dump();
  }
}

TEST(Machine, CounterModeCountsPlayingTimeAndFreezesInRegisterMode) {
  CommandDisc d = first_play_disc({cmd("53 00 00 00 00 85 00 00"), // SetGPRMMD g5 = 0 (counter)
                                   cmd("30 02 00 00 00 01 00 00")});
  d.title_sets[0].chains[0].cells = {CellPlan::of(2), CellPlan::of(1)};
  d.title_sets[0].chains[0].cell_cmds = {cmd("61 00 00 07 00 05 00 00")}; // g7 = g5
  d.title_sets[0].chains[0].cells[0].cell_cmd_nr = 1;
  d.title_sets[0].chains[0].post = {cmd("61 00 00 06 00 05 00 00"), // g6 = g5
                                    cmd("43 00 00 05 00 05 00 00"), // back to register mode
                                    kExit};
  PlayOptions o;
  o.title_limit = 5;
  const PlayView v = play(d, o);
  EXPECT_EQ(v.last(7), 2) << v.dump();
  EXPECT_EQ(v.last(6), 3);
  EXPECT_EQ(v.end, ZURUDOVORU_END_EXIT);
}

TEST(Machine, LinkToAProgramSkipsThePreCommandsAndSetsTheButton) {
  CommandDisc d = first_play_disc({cmd("30 02 00 00 00 01 00 00")});
  ChainPlan &title = d.title_sets[0].chains[0];
  title.cells = {CellPlan{}, CellPlan{}, CellPlan{}};
  title.pre = {cmd("20 06 00 00 00 00 08 03")}; // LinkPGN 3 (button 2)
  title.post = {kExit};
  PlayOptions o;
  o.title_limit = 2;
  const PlayView v = play(d, o);
  EXPECT_EQ(v.last(0x88), 0x0800) << v.dump();
  int cells = 0;
  for (const StepView &s : v.steps)
    if (s.kind == ZURUDOVORU_STEP_CELL) {
      ++cells;
      EXPECT_EQ(s.cell, 3);
    }
  EXPECT_EQ(cells, 1);
  ASSERT_EQ(v.titles.size(), 1u);
  EXPECT_EQ(v.titles[0].cell, 3);
  EXPECT_EQ(v.titles[0].chapter, 1); // the title's only part starts at program 1
}

TEST(Machine, AngleBlockPlaysTheCellOfTheSelectedAngle) {
  CommandDisc d = first_play_disc({cmd("30 02 00 00 00 01 00 00")});
  ChainPlan &title = d.title_sets[0].chains[0];
  title.cells = {CellPlan{}, CellPlan{}, CellPlan{}, CellPlan{}};
  title.cells[1].block_mode = 1;
  title.cells[1].block_type = 1;
  title.cells[2].block_mode = 3;
  title.cells[2].block_type = 1;
  title.programs = {1, 2, 4};
  title.post = {kExit};
  PlayOptions o;
  o.title_limit = 2;
  o.sprm = {{3, 2}};
  const PlayView v = play(d, o);
  std::vector<int> played;
  for (const StepView &s : v.steps)
    if (s.kind == ZURUDOVORU_STEP_CELL)
      played.push_back(s.cell);
  EXPECT_EQ(played, (std::vector<int>{1, 3, 4})) << v.dump();
}

TEST(Machine, NavigationTimerStartsItsChainWhenItRunsOut) {
  CommandDisc d = first_play_disc({cmd("30 02 00 00 00 01 00 00")});
  TitleSetPlan &set = d.title_sets[0];
  set.chains[0].pre = {cmd("52 00 00 05 00 02 00 00")}; // SetNVTMR 5, pgc 2
  set.chains[0].cells = {CellPlan::of(3), CellPlan::of(3), CellPlan::of(3)};
  set.chains[0].post = {kExit};
  ChainPlan timeout;
  timeout.entry_id = 0x01;
  timeout.cells.clear();
  timeout.pre = {mov(1, 7), kExit};
  set.chains.push_back(timeout);
  PlayOptions o;
  o.title_limit = 2;
  const PlayView v = play(d, o);
  EXPECT_EQ(v.last(1), 7) << v.dump();
  int cells = 0;
  for (const StepView &s : v.steps)
    cells += s.kind == ZURUDOVORU_STEP_CELL;
  EXPECT_EQ(cells, 2); // 3 s, then 6 s: past the 5 s
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

Command mov2(int g, uint16_t v) {
  return Command{0x71,
                 0x00,
                 0x00,
                 static_cast<uint8_t>(g),
                 static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v),
                 0x00,
                 0x00};
}
const Command kExit2 = cmd("30 01 00 00 00 00 00 00");

// Where the descriptions of players leave the behaviour open, the
// machine's choices (listed at the top of src/vm/machine.cpp).
TEST(MachineChoices, CounterWrapsAtSixteenBits) {
  CommandDisc d = first_play_disc({cmd("53 00 FF FF 00 85 00 00"), // SetGPRMMD g5 = 65535 (counter)
                                   cmd("30 02 00 00 00 01 00 00")});
  d.title_sets[0].chains[0].cells = {CellPlan::of(2)};
  d.title_sets[0].chains[0].post = {cmd("61 00 00 06 00 05 00 00"), kExit2};
  PlayOptions o;
  o.title_limit = 2;
  EXPECT_EQ(play(d, o).last(6), 1);
}

TEST(MachineChoices, LinkTopPgcRunsThePreCommandsAgain) {
  CommandDisc d = first_play_disc({cmd("30 06 00 01 00 C0 00 00")});
  ChainPlan menu = ChainPlan::commands_only(0x82);
  menu.pre = {cmd("73 00 00 01 00 01 00 00")}; // g1 += 1
  menu.post = {cmd("20 F1 00 01 00 03 00 09"),
               cmd("30 02 00 00 00 01 00 00")}; // if (g1 < 3) LinkTopPGC
  d.vmg_menus = {menu};
  const PlayView v = play(d);
  EXPECT_EQ(v.last(1), 3) << v.dump();
  EXPECT_EQ(v.first_title(), 1);
}

TEST(MachineChoices, LinkNextCellPastTheLastGoesToThePostCommands) {
  CommandDisc d = first_play_disc({cmd("30 02 00 00 00 01 00 00")});
  ChainPlan &t = d.title_sets[0].chains[0];
  t.cells = {CellPlan{}, CellPlan{}};
  t.cells[1].cell_cmd_nr = 1;
  t.cell_cmds = {cmd("20 01 00 00 00 00 00 02")}; // LinkNextC
  t.post = {mov2(15, 1), kExit2};
  PlayOptions o;
  o.title_limit = 2;
  EXPECT_EQ(play(d, o).last(15), 1);
}

TEST(MachineChoices, ResumeAfterACallFromThePostCommandsGoesOnWithTheNextLine) {
  CommandDisc d =
      first_play_disc({cmd("30 08 00 01 00 C0 00 00"), // CallSS in first play: no record
                       cmd("30 02 00 00 00 01 00 00")});
  ChainPlan menu = ChainPlan::commands_only(0x82);
  menu.pre = {cmd("73 00 00 02 00 01 00 00"), cmd("20 01 00 00 00 00 00 10"), // g2 += 1; RSM
              cmd("30 02 00 00 00 01 00 00")};
  d.vmg_menus = {menu};
  d.title_sets[0].chains[0].post = {cmd("30 08 00 01 00 C0 00 00"), mov2(5, 5), kExit2};
  PlayOptions o;
  o.title_limit = 2;
  const PlayView v = play(d, o);
  EXPECT_EQ(v.last(5), 5) << v.dump();
  EXPECT_EQ(v.last(2), 2);
  EXPECT_EQ(v.end, ZURUDOVORU_END_EXIT);
}

TEST(MachineChoices, HighlightOfAButtonTheMenuLacksFallsBackToTheFirst) {
  CommandDisc d = first_play_disc({cmd("30 06 00 00 00 42 00 00")});
  d.title_sets[0] = TitleSetPlan::plain(2);
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.pre = {cmd("56 00 00 00 24 00 00 00")}; // SetHL_BTNN button 9
  menu.cells[0].still_time = 255;
  menu.cells[0].menu = MenuPlan{{cmd("30 02 00 00 00 02 00 00"), cmd("30 02 00 00 00 01 00 00")}};
  d.vmg_menus = {menu};
  const PlayView v = play(d);
  EXPECT_EQ(v.first_title(), 2) << v.dump();
  EXPECT_EQ(v.last(0x88), 0x0400);
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

TEST(MachineLimits, TheStepLimitIsExactWhateverTheStepsAre) {
  // A menu loop whose every pass makes several steps (enter, pre, cell,
  // menu, button): the run stops at the limit, plus its end step.
  CommandDisc d = first_play_disc({cmd("30 06 00 00 00 42 00 00")});
  ChainPlan menu;
  menu.entry_id = 0x82;
  menu.pre = {cmd("73 00 00 01 00 01 00 00")};                     // g1 += 1: never the same state
  menu.cells[0].menu = MenuPlan{{cmd("20 01 00 00 00 00 00 09")}}; // LinkTopPGC
  d.vmg_menus = {menu};
  for (uint32_t limit : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 50u, 333u}) {
    PlayOptions o;
    o.step_limit = limit;
    const PlayView v = play(d, o);
    EXPECT_EQ(v.end, ZURUDOVORU_END_STEP_LIMIT) << limit;
    EXPECT_EQ(v.steps.size(), limit + 1) << limit;
  }
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

TEST(MachineChoices, ResumeIntoThePreCommandsKeepsThePartsProgram) {
  // JumpVTS_PTT 1:3 enters the title's pre commands, which call the menu;
  // the resume goes on with the next pre command and then part 3's cell.
  CommandDisc d = first_play_disc({cmd("30 06 00 01 01 83 00 00")}); // JumpSS VTSM vts 1 root
  TitleSetPlan &set = d.title_sets[0];
  set.chains[0].cells = {CellPlan{}, CellPlan{}, CellPlan{}};
  set.titles = {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}};
  set.chains[0].pre = {cmd("71 00 00 03 00 01 00 00"), // g3 = 1
                       cmd("30 38 00 00 00 83 01 02"), // if (g1 != g2) CallSS VTSM root
                       cmd("71 00 00 05 00 05 00 00")};
  ChainPlan root = ChainPlan::commands_only(0x83);
  root.pre = {cmd("71 00 00 01 00 01 00 00"), cmd("00 A1 00 03 00 01 00 04"), // if (g3 == 1) Goto 4
              cmd("30 05 00 03 00 01 00 00"),                                 // JumpVTS_PTT 1:3
              cmd("71 00 00 03 00 01 00 00"), cmd("20 01 00 00 00 00 00 10")}; // g3 = 1; RSM
  set.menus = {root};
  const PlayView v = play(d);
  ASSERT_EQ(v.titles.size(), 1u) << v.dump();
  EXPECT_EQ(v.titles[0].cell, 3);
  EXPECT_EQ(v.titles[0].chapter, 3);
  EXPECT_EQ(v.last(5), 5);
  EXPECT_NE(v.kinds().find("resume pre cell title"), std::string::npos) << v.kinds();
}

} // namespace
} // namespace zuru_test

namespace zuru_test {
namespace {

struct LinkCase {
  const char *cell2_command; // runs once, after cell 2
  std::vector<uint8_t> programs;
  std::vector<int> cells;
  zurudovoru_play_end_t end;
};

std::vector<int> title_cells(const PlayView &v) {
  std::vector<int> cells;
  for (const StepView &s : v.steps)
    if (s.kind == ZURUDOVORU_STEP_CELL && s.domain == ZURUDOVORU_DOMAIN_TITLE)
      cells.push_back(s.cell);
  return cells;
}

TEST(MachineLinks, CellAndProgramLinksMovePlaybackWithinTheChain) {
  // "g1 += 1; if (g1 == 1) <link>": the link is taken the first time only.
  const LinkCase cases[] = {
      {"93 A1 00 01 00 01 00 01", {}, {1, 2, 2, 3, 4}, ZURUDOVORU_END_EXIT},        // LinkTopC
      {"93 A1 00 01 00 01 00 02", {}, {1, 2, 3, 4}, ZURUDOVORU_END_EXIT},           // LinkNextC
      {"93 A1 00 01 00 01 00 03", {}, {1, 2, 1, 2, 3, 4}, ZURUDOVORU_END_EXIT},     // LinkPrevC
      {"93 A1 00 01 00 01 00 05", {1, 3}, {1, 2, 1, 2, 3, 4}, ZURUDOVORU_END_EXIT}, // LinkTopPG
      {"93 A1 00 01 00 01 00 06", {1, 4}, {1, 2, 4}, ZURUDOVORU_END_EXIT},          // LinkNextPG
      {"93 A1 00 01 00 01 00 06", {1, 2}, {1, 2}, ZURUDOVORU_END_EXIT},             // past the last
      {"93 A1 00 01 00 01 00 07", {1, 2, 3}, {1, 2, 1, 2, 3, 4}, ZURUDOVORU_END_EXIT}, // PrevPG
      {"93 A1 00 01 00 01 00 09", {}, {1, 2, 1, 2, 3, 4}, ZURUDOVORU_END_EXIT},        // LinkTopPGC
      {"93 A1 00 01 00 01 00 0D", {}, {1, 2}, ZURUDOVORU_END_EXIT},       // LinkTailPGC
      {"93 A1 00 01 00 01 00 0A", {}, {1, 2}, ZURUDOVORU_END_NO_TARGET},  // no next chain
      {"93 A1 00 01 00 01 00 0B", {}, {1, 2}, ZURUDOVORU_END_NO_TARGET},  // no previous
      {"93 A1 00 01 00 01 00 0C", {}, {1, 2}, ZURUDOVORU_END_NO_TARGET},  // no go-up
      {"20 A5 00 01 00 00 00 04", {}, {1, 2, 4}, ZURUDOVORU_END_EXIT},    // if (g1 == 0) LinkPTTN 4
      {"20 07 00 00 00 00 00 04", {}, {1, 2, 4}, ZURUDOVORU_END_EXIT},    // LinkCN 4
      {"00 01 00 00 00 00 00 01", {}, {1, 2, 3, 4}, ZURUDOVORU_END_EXIT}, // Goto: ignored here
  };
  for (const LinkCase &c : cases) {
    CommandDisc d = first_play_disc({cmd("30 02 00 00 00 01 00 00")});
    TitleSetPlan &set = d.title_sets[0];
    ChainPlan &t = set.chains[0];
    t.cells = {CellPlan{}, CellPlan{}, CellPlan{}, CellPlan{}};
    t.cells[1].cell_cmd_nr = 1;
    t.cell_cmds = {cmd(c.cell2_command)};
    t.programs = c.programs;
    t.post = {kExit};
    set.titles = {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}, Ptt{1, 4}}};
    if (!c.programs.empty()) {
      set.titles[0].clear();
      for (size_t i = 0; i < c.programs.size(); ++i)
        set.titles[0].push_back(Ptt{1, static_cast<uint16_t>(i + 1)});
    }
    PlayOptions o;
    o.title_limit = 2;
    const PlayView v = play(d, o);
    EXPECT_EQ(title_cells(v), c.cells) << c.cell2_command << "\n" << v.dump();
    EXPECT_EQ(v.end, c.end) << c.cell2_command;
  }
}

TEST(MachineLinks, AngleOneSkipsTheRestOfTheBlock) {
  CommandDisc d = first_play_disc({cmd("30 02 00 00 00 01 00 00")});
  ChainPlan &title = d.title_sets[0].chains[0];
  title.cells = {CellPlan{}, CellPlan{}, CellPlan{}, CellPlan{}, CellPlan{}};
  for (int i : {1, 2, 3})
    title.cells[i].block_type = 1;
  title.cells[1].block_mode = 1;
  title.cells[2].block_mode = 2;
  title.cells[3].block_mode = 3;
  title.programs = {1, 2, 5};
  title.post = {kExit};
  d.title_sets[0].titles = {{Ptt{1, 1}}};
  PlayOptions o;
  o.title_limit = 2;
  for (const auto &[angle, cells] : std::vector<std::pair<uint16_t, std::vector<int>>>{
           {1, {1, 2, 5}}, {2, {1, 3, 5}}, {3, {1, 4, 5}}, {4, {1, 2, 5}}}) {
    o.sprm = {{3, angle}};
    EXPECT_EQ(title_cells(play(d, o)), cells) << "angle " << angle;
  }
}

TEST(MachineLinks, JumpToFirstPlayRunsItAgain) {
  // First play counts its runs in g1 and jumps to the title menu, which
  // jumps back to first play once.
  CommandDisc d = first_play_disc({cmd("73 00 00 01 00 01 00 00"), cmd("30 06 00 00 00 42 00 00")});
  ChainPlan menu = ChainPlan::commands_only(0x82);
  menu.pre = {cmd("71 00 00 02 00 01 00 00"),  // g2 = 1
              cmd("30 26 00 00 00 00 01 02"),  // if (g1 == g2) JumpSS FP
              cmd("30 02 00 00 00 01 00 00")}; // JumpTT 1
  d.vmg_menus = {menu};
  const PlayView v = play(d);
  EXPECT_EQ(v.last(1), 2) << v.dump();
  EXPECT_EQ(v.first_title(), 1);
}

} // namespace
} // namespace zuru_test
