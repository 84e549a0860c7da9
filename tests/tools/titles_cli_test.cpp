// SPDX-License-Identifier: MIT
// The inspector on series discs: episode runs, play-all titles and
// duplicates in `info`, its one-title view and its JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_cli.hpp"
#include "support/catalog_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(CliTitles, EpisodeDiscGroupsItsTitles) {
  zuru_test::TempDir dir;
  zuru_test::episode_disc({1300, 1320, 1400, 1310}, true, true).write_tree(dir);
  Result r = run({"info", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *text :
       {"titles: 9, main title: 1 (the first episode of an episode disc)\n"
        "episode disc: titles 1-4 (play all: 5)\n",
        "  [main title]  [episode 1 of titles 1-4; same as 6; part of 5]\n",
        "  [excluded: it plays the episodes one after another (title 1)]  [play all of 1-4]\n",
        "  [same as 4]\n"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
  Result one = run({"info", dir.path(), "--title", "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("  relations: episode 2 of titles 1-4; same as 7; part of 5\n"),
            std::string::npos)
      << one.out;
  Result js = run({"info", dir.path(), "--json"});
  ASSERT_EQ(js.status, 0) << js.err;
  const nlohmann::json j = nlohmann::json::parse(js.out);
  EXPECT_EQ(j["episodes"][0]["titles"], nlohmann::json::array({1, 2, 3, 4}));
  EXPECT_EQ(j["titles"][8]["relations"]["same_as"], nlohmann::json::array({4}));
}

} // namespace
