// SPDX-License-Identifier: MIT
// The inspector's navigation subcommands: commands and play, on the sample
// and on a builder disc with a menu.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/command_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs the inspector's commands and play subcommands through a shell and checks status, text and
// JSON. run fills a Result from a pipe and a temporary file. The sample serves for exact listings,
// and write_menu_disc builds a disc with a two-button menu for what the sample lacks: button
// commands, odd language codes and a choice of title.
struct Result {
  // Stays at -1 when the command could not be started, and is set to it when the child did not
  // exit normally, so it matches no expected status.
  int status = -1;
  std::string out, err;
};

// Runs the inspector; standard error goes to a file read afterwards.
Result run(std::vector<std::string> args) {
  zuru_test::TempDir tmp;
  const std::string err_path = tmp.at("stderr");
  // popen hands this line to a shell. Single quotes keep spaces and other special characters in an
  // argument intact, so an argument must not contain a single quote itself.
  std::string command = ZURU_CLI_PATH;
  for (const std::string &a : args)
    command += " '" + a + "'";
  // The pipe carries one stream, so standard error goes to a file and the two can be compared
  // separately.
  command += " 2>'" + err_path + "'";
  Result r;
  FILE *p = ::popen(command.c_str(), "r");
  if (p == nullptr)
    return r;
  char buf[4096];
  size_t n;
  // The pipe is drained to its end before pclose; a child with much output would otherwise block
  // or be cut off.
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
    r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // Read after pclose has waited for the child, when the file is complete, and before tmp goes out
  // of scope.
  const std::vector<uint8_t> err = zuru_test::read_file(err_path);
  r.err.assign(err.begin(), err.end());
  return r;
}

const std::string kIso = zuru_test::sample_path("sample.iso");

// A title menu whose two buttons jump to titles 2 and 1; its language
// unit's code holds a control byte, which the listing must escape.
void write_menu_disc(const zuru_test::TempDir &dir, uint16_t language = 0x651B) {
  using namespace zuru_test;
  CommandDisc d;
  d.first_play->pre = {cmd("30 06 00 00 00 42 00 00")};
  ChainPlan menu;
  menu.entry_id = 0x82;
  CellPlan cell;
  // In DVD-Video a still time of 255 holds the picture until a button is pressed, so playback
  // cannot run past the menu.
  cell.still_time = 255;
  // The order is crossed on purpose: button 1 goes to title 2 and button 2 to title 1, so the
  // title reached shows which button was pressed.
  cell.menu = MenuPlan{{cmd("30 02 00 00 00 02 00 00"), cmd("30 02 00 00 00 01 00 00")}};
  menu.cells = {cell};
  d.vmg_menus = {menu};
  d.vmg_menu_language = language;
  d.title_sets.push_back(TitleSetPlan::plain(2));
  d.write(dir);
}

TEST(CliVm, CommandsListsEveryChainOfTheSample) {
  Result r = run({"commands", kIso});
  ASSERT_EQ(r.status, 0) << r.err;
  // The full text is compared, which also fixes the order of chains: first play, manager menus,
  // then title sets.
  EXPECT_EQ(r.out,
            "first-play chain\n"
            "  pre 1            30 02 00 00 00 01 00 00  JumpTT 1\n"
            "manager menu chain 1, language unit 1 (en), entry of the title menu\n"
            "  post 1           30 02 00 00 00 01 00 00  JumpTT 1\n"
            "title set 1 title chain 1, entry of title 1 of the set\n"
            "  post 1           30 08 00 01 01 C0 00 00  CallSS VMGM pgc 1, resume cell 1\n");
  r = run({"commands", kIso, "--title-set", "1", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["schema"], "zurudovoru-commands/1");
  ASSERT_EQ(j["chains"].size(), 1u);
  EXPECT_EQ(j["chains"][0]["domain"], "title");
  EXPECT_EQ(j["chains"][0]["post"][0]["text"], "CallSS VMGM pgc 1, resume cell 1");
  EXPECT_EQ(j["chains"][0]["post"][0]["bytes"], "30 08 00 01 01 C0 00 00");
  // Set 2 could exist but is not on this disc, status 1; 100 is outside the range of set numbers,
  // status 2.
  EXPECT_EQ(run({"commands", kIso, "--title-set", "2"}).status, 1);
  EXPECT_EQ(run({"commands", kIso, "--title-set", "100"}).status, 2);
}

TEST(CliVm, CommandsShowMenuButtonsAndUnknownLanguages) {
  zuru_test::TempDir dir;
  write_menu_disc(dir); // language unit code "e" and ESC: no language
  Result r = run({"commands", dir.path(), "--title-set", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("language unit 1 (unknown)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  cell 1 button 2  30 02 00 00 00 01 00 00  JumpTT 1\n"), std::string::npos)
      << r.out;
  r = run({"commands", dir.path(), "--json"});
  nlohmann::json j = nlohmann::json::parse(r.out);
  // Chain 0 is the first-play chain, so the menu is at index 1. An unusable language code becomes
  // null.
  EXPECT_TRUE(j["chains"][1]["language"].is_null()) << j["chains"][1];
  EXPECT_EQ(j["chains"][1]["buttons"][0]["text"], "JumpTT 2");
  EXPECT_EQ(j["chains"][1]["buttons"][0]["cell"], 1);

  // 0xFFFF, Latin-1 letters and digits are no language either; two letters are.
  const struct {
    // The code packs two characters, high byte first: 0x6672 is 0x66 and 0x72, the letters f and
    // r.
    uint16_t code;
    const char *text;
  } cases[] = {{0xFFFF, nullptr}, {0xE99B, nullptr}, {0x3132, nullptr}, {0x6672, "fr"}};
  for (const auto &k : cases) {
    zuru_test::TempDir other;
    write_menu_disc(other, k.code);
    r = run({"commands", other.path(), "--json", "--title-set", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    if (k.text == nullptr)
      EXPECT_TRUE(j["chains"][1]["language"].is_null()) << k.code;
    else
      EXPECT_EQ(j["chains"][1]["language"], k.text);
    // Byte 0xFF decoded as Latin-1 would appear as this letter, so its absence shows that the raw
    // code was not printed.
    EXPECT_EQ(r.out.find("\u00ff"), std::string::npos);
  }
}

TEST(CliVm, PlayReportsTheFirstTitleAndTheTrace) {
  Result r = run({"play", kIso});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("first played title: 1 (title set 1, title 1 of the set, pgc 1, chapter 1, "
                       "cell 1)\nended: title\n"),
            std::string::npos)
      << r.out;
  zuru_test::TempDir dir;
  write_menu_disc(dir);
  r = run({"play", dir.path(), "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["first_played_title"], 2);
  EXPECT_EQ(j["ended"], "title");
  // One single step must have the kind, text and index together; matches spread over different
  // steps do not count.
  bool pressed = false;
  for (const auto &s : j["steps"])
    pressed = pressed || (s["kind"] == "button" && s["text"] == "JumpTT 2" && s["index"] == 1);
  EXPECT_TRUE(pressed) << r.out;
  // Pressing button 2 leads to title 1, where the default above took button 1 and reached title 2.
  r = run({"play", dir.path(), "--json", "--press", "2"});
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["first_played_title"], 1);
  // A DVD menu has at most 36 buttons, so 37 is a usage error.
  EXPECT_EQ(run({"play", dir.path(), "--press", "37"}).status, 2);
}

TEST(CliVm, PlayFollowsPastTheFirstTitleAndStopsAtTheStepLimit) {
  // The sample has one title, yet two are played: its post command calls the manager menu, whose
  // own post command jumps to title 1 again.
  Result r = run({"play", kIso, "--json", "--titles", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["titles"].size(), 2u);
  EXPECT_EQ(j["titles"][1]["title"], 1);
  // A limit of three steps ends the trace with four entries, before a title plays, so the first
  // title is null.
  r = run({"play", kIso, "--json", "--steps", "3"});
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["ended"], "step_limit");
  EXPECT_EQ(j["steps"].size(), 4u);
  EXPECT_TRUE(j["first_played_title"].is_null());
}

TEST(CliVm, InfoNamesTheSignalThatChoseTheMainTitle) {
  const Result r = run({"info", kIso});
  ASSERT_EQ(r.status, 0) << r.err;
  // The words in parentheses give the reason for the choice; here it is the first-play jump to
  // title 1.
  EXPECT_NE(r.out.find("titles: 1, main title: 1 (the title the disc plays first)\n"),
            std::string::npos)
      << r.out;
}

TEST(CliVm, PlayOnADiscWithoutManagerFails) {
  zuru_test::TempDir dir;
  // The folder exists but is empty, so the disc has nothing to start playing from.
  dir.mkdir("VIDEO_TS");
  const Result r = run({"play", dir.path(), "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("zurudovoru: "), std::string::npos);
}

} // namespace
