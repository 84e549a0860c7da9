// SPDX-License-Identifier: MIT
// The report page in a real browser: Chromium, headless, loads the page of
// the sample and of builder discs (a hostile one among them) from a file
// and prints the document it built. A section missing from that document,
// an element the page did not write itself (a second script, an image), or
// any console message fails: the page's policy reports each blocked script,
// style or request as one. Skipped, saying so, where no chromium is found
// (ZURU_CHROMIUM or chromium on PATH).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_disc.hpp"
#include "support/hostile_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

std::string slurp(const std::string &path) {
  const std::vector<uint8_t> bytes = zuru_test::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string find_chromium() {
  if (const char *set = std::getenv("ZURU_CHROMIUM"); set != nullptr && *set != '\0')
    return ::access(set, X_OK) == 0 ? set : "";
  const char *path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    for (const char *name : {"chromium", "chromium-browser"}) {
      const std::string file = (dir.empty() ? "." : dir) + "/" + name;
      if (::access(file.c_str(), X_OK) == 0)
        return file;
    }
  return "";
}

int shell(const std::string &command) {
  const int st = std::system(command.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class ReportBrowser : public ::testing::Test {
protected:
  void SetUp() override {
    chromium_ = find_chromium();
    if (chromium_.empty())
      GTEST_SKIP() << "no chromium on PATH (Debian package chromium) nor in ZURU_CHROMIUM: the "
                      "report is not checked in a browser";
  }

  // Chromium with a new profile and none of its own network traffic; as
  // root it needs --no-sandbox to start at all.
  std::string browser(const std::string &what) const {
    const std::string profile = dir_.at("profile-" + std::to_string(++runs_));
    return "timeout 120 '" + chromium_ +
           "' --headless --disable-gpu --no-first-run --disable-background-networking "
           "--disable-component-update --disable-sync --disable-quic --user-data-dir='" +
           profile + "'" + (::geteuid() == 0 ? " --no-sandbox" : "") +
           " --enable-logging=stderr --v=0 " + what;
  }

  // The page of `disc`, loaded; returns the document Chromium built.
  std::string load(const std::string &disc, const std::string &name) {
    const std::string page = dir_.at(name + ".html");
    EXPECT_EQ(shell(std::string(ZURU_CLI_PATH) + " report '" + disc + "' -o '" + page + "'"), 0);
    const std::string dom = dir_.at(name + ".dom"), log = dir_.at(name + ".log");
    EXPECT_EQ(shell(browser("--dump-dom 'file://" + page + "' >'" + dom + "' 2>'" + log + "'")), 0)
        << slurp(log);
    std::stringstream lines(slurp(log));
    std::string line;
    while (std::getline(lines, line))
      EXPECT_EQ(line.find(":CONSOLE"), std::string::npos) << name << ": " << line;
    return slurp(dom);
  }

  static size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }

  static void expect_page(const std::string &dom, std::vector<std::string> sections) {
    for (const std::string &id : sections)
      EXPECT_NE(dom.find("<section id=\"" + id + "\""), std::string::npos) << id;
    EXPECT_EQ(count(dom, "<script"), 1u);
    for (const char *tag : {"<img", "<iframe", "<object", "<embed", "<link", "<base", "<form"})
      EXPECT_EQ(dom.find(tag), std::string::npos) << tag;
  }

  zuru_test::TempDir dir_;
  std::string chromium_;
  mutable int runs_ = 0;
};

const std::vector<std::string> kVideoSections = {"disc",  "titles", "chapters", "map",
                                                 "graph", "menus",  "commands", "play"};

TEST_F(ReportBrowser, SamplePageLoadsWholeAndItsScriptRuns) {
  const std::string dom = load(zuru_test::sample_path("sample.iso"), "sample");
  expect_page(dom, kVideoSections);
  // The script ran: the headers became sort buttons, the filter shows.
  EXPECT_NE(dom.find("<th scope=\"col\"><button type=\"button\">Title</button></th>"),
            std::string::npos);
  EXPECT_NE(dom.find("<p id=\"title-filter\"><label>"), std::string::npos);
  const std::string png = dir_.at("sample.png");
  ASSERT_EQ(shell(browser("--window-size=1280,1600 --screenshot='" + png + "' 'file://" +
                          dir_.at("sample.html") + "' >/dev/null 2>&1")),
            0);
  EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(ReportBrowser, HostileDiscTextBuildsNoElement) {
  const std::string image = dir_.write(
      "hostile.iso", zuru_test::hostile_text_image(
                         "<script>document.title='x'</script><img src=x onerror=alert(1)><b>"));
  const std::string dom = load(image, "hostile");
  expect_page(dom, kVideoSections);
  EXPECT_EQ(dom.find("<b>"), std::string::npos);
  EXPECT_NE(dom.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(ReportBrowser, MenuDiscShowsItsButtons) {
  using namespace zuru_test;
  TempDir disc;
  CommandDisc d;
  ChainPlan menu;
  menu.entry_id = 0x82;
  CellPlan cell;
  cell.still_time = 255;
  cell.menu = MenuPlan{{cmd("30 02 00 00 00 02 00 00"), cmd("30 02 00 00 00 01 00 00")}};
  menu.cells = {cell};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  d.write(disc);
  const std::string dom = load(disc.path(), "menu");
  expect_page(dom, kVideoSections);
  EXPECT_EQ(count(dom, "<g><title>button "), 2u);
}

} // namespace
