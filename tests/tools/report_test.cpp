// SPDX-License-Identifier: MIT
// The inspector's report page: its sections on the sample and on builder
// discs, the same bytes for the same disc, nothing that fetches anything,
// and disc text that can never become markup.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "../../tools/zurudovoru/sha256.hpp"
#include "support/catalog_disc.hpp"
#include "support/command_disc.hpp"
#include "support/hostile_disc.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs the inspector through the shell (`env` before it); standard error
// goes to a file read afterwards.
Result run(const std::vector<std::string> &args, const std::string &env = "") {
  zuru_test::TempDir tmp;
  const std::string err_path = tmp.at("stderr");
  std::string command = env + " " + ZURU_CLI_PATH;
  for (const std::string &a : args)
    command += " '" + a + "'";
  command += " 2>'" + err_path + "'";
  Result r;
  FILE *p = ::popen(command.c_str(), "r");
  if (p == nullptr)
    return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
    r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  const std::vector<uint8_t> err = zuru_test::read_file(err_path);
  r.err.assign(err.begin(), err.end());
  return r;
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// What every page must be: whole, with its policy, and nothing on it that
// loads from elsewhere (the only URL is the SVG namespace, which is a name).
void expect_sound_page(const std::string &page) {
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                      "'none'; style-src 'sha256-"),
            std::string::npos);
  EXPECT_EQ(count(page, "<script"), 1u);
  EXPECT_EQ(count(page, "<style"), 1u);
  for (const char *tag : {"<img", "<iframe", "<object", "<embed", "<link", "<base", "<form",
                          "<meta http-equiv=\"refresh", "javascript:"})
    EXPECT_EQ(page.find(tag), std::string::npos) << tag;
  // No event handler attribute in any tag (scanned by hand: std::regex
  // recurses once per character, and a still frame's data: URI is long).
  for (size_t lt = page.find('<'); lt != std::string::npos; lt = page.find('<', lt + 1)) {
    const size_t gt = page.find('>', lt);
    ASSERT_NE(gt, std::string::npos);
    const std::string tag = page.substr(lt, gt - lt);
    for (size_t on = tag.find(" on"); on != std::string::npos; on = tag.find(" on", on + 1)) {
      size_t end = on + 3;
      while (end < tag.size() && std::islower(static_cast<unsigned char>(tag[end])))
        ++end;
      EXPECT_FALSE(end > on + 3 && end < tag.size() && tag[end] == '=') << tag.substr(0, 200);
    }
  }
  // The only URLs are namespace names, which nothing loads; every link
  // points into the page or is a data: image.
  std::string rest = page;
  for (const char *ns : {"http://www.w3.org/2000/svg", "http://www.w3.org/1999/xlink"})
    for (size_t at = rest.find(ns); at != std::string::npos; at = rest.find(ns))
      rest.erase(at, std::string(ns).size());
  EXPECT_EQ(rest.find("://"), std::string::npos) << rest.substr(rest.find("://") - 40, 80);
  for (const std::string attr : {"href=\"", "src=\""})
    for (size_t at = page.find(attr); at != std::string::npos; at = page.find(attr, at + 1)) {
      const std::string value = page.substr(at + attr.size(), 40);
      EXPECT_TRUE(value.rfind('#', 0) == 0 || value.rfind("data:image/png;base64,", 0) == 0)
          << value;
    }
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

TEST(Report, SampleHasEverySectionAndIsTheSameEachTime) {
  const std::string iso = zuru_test::sample_path("sample.iso");
  const Result a = run({"report", iso});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "");
  expect_sound_page(a.out);
  for (const char *id : {"disc", "titles", "chapters", "map", "graph", "menus", "commands", "play"})
    EXPECT_NE(a.out.find(std::string("<section id=\"") + id + "\""), std::string::npos) << id;
  EXPECT_NE(a.out.find("<th scope=\"col\">Title</th>"), std::string::npos);
  EXPECT_NE(a.out.find("Main title: "), std::string::npos);
  EXPECT_NE(a.out.find("first played title:"), std::string::npos);
  // Nothing relates, nothing is scrambled, and no mapfile was given.
  for (const char *id : {"relations", "forced-subtitles", "unreadable-blocks", "scrambled-sets"}) {
    EXPECT_EQ(a.out.find(std::string("<section id=\"") + id + "\""), std::string::npos) << id;
    EXPECT_EQ(a.out.find(std::string("href=\"#") + id + "\""), std::string::npos) << id;
  }
  const Result b = run({"report", iso, "-o", "-"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(a.out == b.out) << "two runs gave different pages";
}

TEST(Report, PolicyHashesNameTheStyleAndScriptOnThePage) {
  const Result r = run({"report", zuru_test::sample_path("sample.iso")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::smatch style, script, policy;
  ASSERT_TRUE(std::regex_search(r.out, style, std::regex("<style>([\\s\\S]*?)</style>")));
  ASSERT_TRUE(std::regex_search(r.out, script, std::regex("<script>([\\s\\S]*?)</script>")));
  ASSERT_TRUE(std::regex_search(r.out, policy,
                                std::regex("style-src 'sha256-([^']*)'; script-src "
                                           "'sha256-([^']*)'")));
  EXPECT_EQ(policy[1].str(), inspector::sha256_base64(style[1].str()));
  EXPECT_EQ(policy[2].str(), inspector::sha256_base64(script[1].str()));
}

TEST(Report, Sha256MatchesTheStandardVectors) {
  struct Case {
    std::string in, base64;
  };
  const std::string million(1000000, 'a');
  for (const Case &c :
       std::vector<Case>{{"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
                         {"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
                         {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                          "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
                         {million, "zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA="}})
    EXPECT_EQ(inspector::sha256_base64(c.in), c.base64) << c.in.size() << " bytes";
}

// Markup in the volume names and control bytes in every text field of the
// disc (languages, menu units, provider) come out as text.
TEST(Report, HostileDiscTextStaysText) {
  zuru_test::TempDir dir;
  for (const std::string &volume :
       {std::string(), std::string("<script>alert(1)</script><img src=x onerror=alert(2)>\"'&")}) {
    const std::string image = dir.write("hostile.iso", zuru_test::hostile_text_image(volume));
    const Result r = run({"report", image});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_sound_page(r.out);
    EXPECT_EQ(zuru_test::terminal_control_in(r.out, true), "");
    if (!volume.empty()) {
      EXPECT_NE(r.out.find("&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x "
                           "onerror=alert(2)&gt;&quot;&apos;&amp;"),
                std::string::npos)
          << r.out.substr(0, 2000);
    }
  }
}

// A title menu of two buttons: drawn as two numbered rectangles with the
// command each runs.
TEST(Report, MenuButtonsAreDrawnWithTheirCommands) {
  using namespace zuru_test;
  TempDir dir;
  CommandDisc d;
  ChainPlan menu;
  menu.entry_id = 0x82;
  CellPlan cell;
  cell.still_time = 255;
  cell.menu = MenuPlan{{cmd("30 02 00 00 00 02 00 00"), cmd("30 02 00 00 00 01 00 00")}};
  menu.cells = {cell};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(2));
  d.write(dir);
  const Result r = run({"report", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_sound_page(r.out);
  EXPECT_NE(r.out.find("manager menu chain 1, language unit 1 (en): 2 buttons"), std::string::npos);
  EXPECT_EQ(count(r.out, "<g><title>button "), 2u);
  EXPECT_NE(r.out.find("<title>button 1: JumpTT 2</title>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<title>button 2: JumpTT 1</title>"), std::string::npos);
}

// The relations between titles of builder series discs: a row for each
// title that relates to another (same as, play all of, part of, subset
// of, its place in a run of episodes) and a line for each run.
TEST(Report, RelationsSectionListsEachRelatedTitle) {
  struct Case {
    const char *name;
    zuru_test::VideoDisc disc;
    std::vector<std::string> want; // each on the page
    std::vector<std::string> not_want;
  };
  const std::string td = "</td><td>";
  auto row = [&td](int title, const std::string &same, const std::string &play_all,
                   const std::string &part, const std::string &subset, const std::string &episode) {
    return "<tr><td><a href=\"#title-" + std::to_string(title) + "\">" + std::to_string(title) +
           "</a>" + td + same + td + play_all + td + part + td + subset + td + episode +
           "</td></tr>\n";
  };
  const std::vector<Case> cases = {
      {"four episodes and their play-all",
       zuru_test::episode_disc({1300, 1320, 1400, 1310}),
       {row(1, "-", "-", "5", "-", "1"), row(2, "-", "-", "5", "-", "2"),
        row(4, "-", "-", "5", "-", "4"), row(5, "-", "1-4", "-", "-", "-"),
        "<li>episode disc: titles 1-4 (play all: 5), title set 1</li>"},
       {}},
      {"two episodes, no play-all, each copied",
       zuru_test::episode_disc({600, 610}, false, true),
       {row(1, "3", "-", "-", "-", "1"), row(3, "1", "-", "-", "-", "-"),
        row(4, "2", "-", "-", "-", "-"), "<li>episode disc: titles 1, 2, title set 1</li>"},
       {"(play all:"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zuru_test::TempDir dir;
    c.disc.write_tree(dir);
    const Result r = run({"report", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_sound_page(r.out);
    const size_t at = r.out.find("<section id=\"relations\"");
    ASSERT_NE(at, std::string::npos);
    const std::string sec = r.out.substr(at, r.out.find("</section>", at) - at);
    EXPECT_NE(sec.find("<th scope=\"col\">Play all of</th>"), std::string::npos);
    for (const std::string &w : c.want)
      EXPECT_NE(sec.find(w), std::string::npos) << w << "\n" << sec;
    for (const std::string &w : c.not_want)
      EXPECT_EQ(sec.find(w), std::string::npos) << w << "\n" << sec;
    EXPECT_NE(r.out.find("<li><a href=\"#relations\">relations</a></li>"), std::string::npos);
    // The section stands between the titles and their chapters.
    EXPECT_LT(r.out.find("<section id=\"titles\""), at);
    EXPECT_GT(r.out.find("<section id=\"chapters\""), at);
  }
}

TEST(Report, WithoutDotTheGraphSectionSaysSo) {
  const Result r = run({"report", zuru_test::sample_path("sample.iso")}, "PATH=/nonexistent");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Not drawn: the graph needs Graphviz's <code>dot</code>"),
            std::string::npos);
}

TEST(Report, KeepsAnExistingFileWithoutForce) {
  zuru_test::TempDir dir;
  const std::string out = dir.write("page.html", std::vector<uint8_t>{'x'});
  const std::string iso = zuru_test::sample_path("sample.iso");
  const Result refused = run({"report", iso, "-o", out});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  EXPECT_EQ(zuru_test::read_file(out).size(), 1u);
  const Result forced = run({"report", iso, "-o", out, "--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_GT(zuru_test::read_file(out).size(), 1000u);
}

// With ffmpeg on PATH, a menu cell whose video follows its navigation pack
// shows its first picture under the buttons, as a data: URI, the same each
// time; without ffmpeg the buttons stand on a plain frame.
TEST(Report, MenuStillFrameFromFfmpeg) {
  using namespace zuru_test;
  TempDir dir;
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no ffmpeg on PATH: the menu's still frame is not checked";
  const std::string vob = dir.at("menu.vob");
  ASSERT_EQ(std::system(("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "
                         "testsrc=size=720x480:rate=25 -frames:v 1 -c:v mpeg2video -f vob -y '" +
                         vob + "'")
                            .c_str()),
            0);
  CommandDisc d;
  ChainPlan menu;
  menu.entry_id = 0x82;
  CellPlan cell;
  cell.still_time = 255;
  cell.menu = MenuPlan{{cmd("30 02 00 00 00 01 00 00")}};
  cell.menu_video = read_file(vob);
  menu.cells = {cell};
  d.vmg_menus = {menu};
  d.title_sets.push_back(TitleSetPlan::plain(1));
  TempDir disc;
  d.write(disc);
  const Result a = run({"report", disc.path()});
  ASSERT_EQ(a.status, 0) << a.err;
  expect_sound_page(a.out);
  EXPECT_EQ(
      count(a.out, "<image width=\"720\" height=\"576\" href=\"data:image/png;base64,iVBORw0KGgo"),
      1u);
  EXPECT_TRUE(a.out == run({"report", disc.path()}).out) << "two runs gave different pages";
  const Result plain = run({"report", disc.path()}, "PATH=/nonexistent");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("<image "), std::string::npos);
  EXPECT_EQ(count(plain.out, "<g><title>button "), 1u);
}

} // namespace
