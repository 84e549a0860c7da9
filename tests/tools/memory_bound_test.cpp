// SPDX-License-Identifier: MIT
// Every command's peak memory is bounded by the disc, not by what its
// tables claim: below 64 MiB plus 20 times the disc's information-file
// bytes, on the sample and on a small disc whose manager menu chain is
// named by many search pointers of a table that many language units name
// (read once, as the bytes are the same, but a listing that ignores the
// sharing grows as pointers x units x commands). info --json and dump list
// a unit's menus however often its table is shared: the catalogue's entry
// ceiling bounds the one, the other streams.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.hpp"
#include "support/command_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A sanitizer build's shadow memory and quarantine say nothing of what a
// command needs: the peaks are measured in the plain builds only.
#ifdef ZURU_SANITIZED
#define SKIP_WHEN_SANITIZED() GTEST_SKIP() << "peak memory is not measured under sanitizers"
#else
#define SKIP_WHEN_SANITIZED() (void)0
#endif

// Runs the inspector with its output thrown away; its exit status and peak
// resident memory in bytes.
std::pair<int, uint64_t> run_measured(std::vector<std::string> args) {
  args.insert(args.begin(), ZURU_CLI_PATH);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char *> argv;
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int st = 0;
  struct rusage use {};
  ::wait4(pid, &st, 0, &use);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, uint64_t(use.ru_maxrss) * 1024};
}

uint64_t info_bytes(const std::string &folder) {
  uint64_t n = 0;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && (name.substr(name.size() - 4) == ".IFO"))
      n += fs::file_size(e.path());
  }
  return n;
}

// A manager menu chain of 120 commands named by 200 search pointers of its
// table, which 200 language units name: a few kilobytes on the disc.
zuru_test::CommandDisc shared_chains() {
  using namespace zuru_test;
  CommandDisc d;
  d.first_play->pre = {cmd("30 06 00 00 00 42 00 00")}; // JumpSS VMGM title menu
  ChainPlan menu;
  menu.entry_id = 0x82;
  for (int i = 0; i < 120; ++i)
    menu.pre.push_back(cmd("71 00 00 01 00 05 00 00")); // Set r1 = 5
  menu.post = {cmd("30 02 00 00 00 01 00 00")};         // JumpTT 1
  d.vmg_menus = {menu};
  d.shared_menu_pointers = 200;
  d.shared_menu_units = 200;
  d.title_sets.push_back(TitleSetPlan::plain(1));
  return d;
}

TEST(MemoryBound, EveryCommandStaysWithinTheDiscsBound) {
  SKIP_WHEN_SANITIZED();
  zuru_test::TempDir dir;
  shared_chains().write(dir);
  const std::string disc = dir.path();
  const uint64_t ifo = info_bytes(disc + "/VIDEO_TS");
  ASSERT_LT(ifo, uint64_t{1} << 20) << "the crafted disc should be small";
  const uint64_t bound = (uint64_t{64} << 20) + 20 * ifo;
  const std::vector<std::vector<std::string>> commands = {
      {"info", disc},
      {"info", "--json", disc},
      {"dump", disc},
      {"id", disc},
      {"nav", disc, "--title", "1", "--summary"},
      {"commands", disc},
      {"commands", disc, "--json"},
      {"play", disc},
      {"play", disc, "--json"},
      {"map", disc, "-o", dir.at("map.svg")},
      {"graph", disc, "-o", dir.at("graph.dot")},
  };
  for (const auto &args : commands) {
    std::string shown;
    for (const std::string &a : args)
      shown += a + " ";
    SCOPED_TRACE(shown);
    const auto [status, peak] = run_measured(args);
    EXPECT_LE(status, 1);
    EXPECT_LT(peak, bound) << "peak " << (peak >> 20) << " MiB, bound " << (bound >> 20) << " MiB";
  }
}

// info --json on a disc naming one table from 1000 units, each naming the
// chain 1000 times: the catalogue holds its entry ceiling of menus, and the
// document is written without being parsed.
TEST(MemoryBound, InfoJsonOfAManyMenuCatalogue) {
  SKIP_WHEN_SANITIZED();
  zuru_test::CommandDisc d = shared_chains();
  d.shared_menu_pointers = 1000;
  d.shared_menu_units = 1000;
  zuru_test::TempDir dir;
  d.write(dir);
  const uint64_t bound = (uint64_t{64} << 20) + 20 * info_bytes(dir.path() + "/VIDEO_TS");
  const auto [status, peak] = run_measured({"info", "--json", dir.path()});
  EXPECT_EQ(status, 0);
  EXPECT_LT(peak, bound) << "peak " << (peak >> 20) << " MiB";
  Result r = run({"info", "--json", dir.path()});
  ASSERT_EQ(r.status, 0);
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["schema"], "zurudovoru-info/2");
  EXPECT_EQ(j["path"], dir.path());
  // The units up to the catalogue's ceiling of 2^17 menu entries.
  EXPECT_GT(j["menus"][0]["languages"].size(), 100u);
}

// commands lists a shared chain once and refers to it: a chain named by a
// second search pointer, and a language unit naming a table already listed.
TEST(SharedChains, ListedOnceAndReferredTo) {
  zuru_test::CommandDisc d = shared_chains();
  d.shared_menu_pointers = 2;
  d.shared_menu_units = 2;
  zuru_test::TempDir dir;
  d.write(dir);
  Result r = run({"commands", dir.path(), "--title-set", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nmanager menu chain 2, language unit 1 (en): the chain of manager menu "
                       "chain 1, language unit 1 (en), entry of the title menu\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("manager menus, language unit 2 (en): the chains of language unit 1\n"),
            std::string::npos)
      << r.out;
  r = run({"commands", dir.path(), "--title-set", "0", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["chains"].size(), 4u) << r.out; // first play, chain 1, chain 2, unit 2
  EXPECT_TRUE(j["chains"][1]["same_as"].is_null());
  EXPECT_EQ(j["chains"][1]["pre"].size(), 120u);
  EXPECT_EQ(j["chains"][2]["same_as"], 1);
  EXPECT_EQ(j["chains"][2]["pgc"], 2);
  EXPECT_TRUE(j["chains"][2]["pre"].empty());
  EXPECT_EQ(j["chains"][3]["same_as"], 1);
  EXPECT_TRUE(j["chains"][3]["pgc"].is_null());
  EXPECT_EQ(j["chains"][3]["language_unit"], 2);
}

} // namespace
