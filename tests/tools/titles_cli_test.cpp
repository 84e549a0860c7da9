// SPDX-License-Identifier: MIT
// The inspector on series discs: episode runs, play-all titles and
// duplicates in `info`, its one-title view and its JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_cli.hpp"
#include "support/audio_disc.hpp"
#include "support/catalog_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

// The disc has nine titles: episodes 1 to 4, title 5 playing them all, and titles 6 to 9 repeating
// the episodes in order, so that title 6 is the same as 1 and title 9 the same as 4. The text, the
// one-title view and the JSON must all tell these relations alike.
TEST(CliTitles, EpisodeDiscGroupsItsTitles) {
  zuru_test::TempDir dir;
  zuru_test::episode_disc({1300, 1320, 1400, 1310}, true, true).write_tree(dir);
  Result r = run({"info", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each piece is searched for on its own, so their order in the output is not checked, but line
  // breaks inside a piece are.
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
  // Index 8 is title 9, the copy of episode 4.
  EXPECT_EQ(j["titles"][8]["relations"]["same_as"], nlohmann::json::array({4}));
}

// --title main is the same as the main title's number, in every command
// that takes --title.
TEST(CliTitles, MainInEveryCommand) {
  const std::string iso = zuru_test::sample_path("sample.iso");
  // Each entry starts with the command and the disc, because the title option is inserted right
  // after these two. In the entry with two discs it thus lands between them and has to apply to
  // both.
  const std::vector<std::vector<std::string>> commands = {{"info", iso},
                                                          {"info", iso, "--json"},
                                                          {"dump", iso},
                                                          {"nav", iso},
                                                          {"chapters", iso},
                                                          {"copy", iso, "-o", "-", "--quiet"},
                                                          {"info", iso, iso},
                                                          {"subtitles", iso, "--scan"},
                                                          {"audio", iso, "-o", "-"}};
  for (const std::vector<std::string> &c : commands) {
    SCOPED_TRACE(c[0] + (c.size() > 2 ? " " + c[2] : ""));
    std::vector<std::string> by_number = c, by_main = c;
    // Title 1 is the sample's main title; with another sample this number would have to change
    // along with it.
    by_number.insert(by_number.begin() + 2, {"--title", "1"});
    by_main.insert(by_main.begin() + 2, {"--title", "main"});
    const Result n = run(by_number), m = run(by_main);
    // The run by number is the reference, so the entry ends here if it fails. The run by main is
    // then checked for status, for some output, and against the reference.
    ASSERT_EQ(n.status, 0) << n.err;
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_FALSE(m.out.empty());
    const std::string runner_up = "runner-up: none (no other title is kept)\n";
    // Only the plain text of one disc has two arguments; the entry with --json has three and falls
    // to the last branch, where both outputs must be equal.
    if (c[0] == "info" && c.size() == 2) {
      // info --title main adds the runner-up after the title in full.
      EXPECT_EQ(m.out, n.out + runner_up);
    } else if (c[0] == "info" && c.size() == 3 && c[2] == iso) {
      // The output is the same text twice with a newline between. With a text of n bytes that is
      // 2n + 1, and the integer division drops the odd byte: 201 / 2 gives 100. The next check
      // confirms that the split was right.
      const std::string one = n.out.substr(0, n.out.size() / 2); // the text of one disc
      EXPECT_EQ(n.out, one + "\n" + one);
      EXPECT_EQ(m.out, one + runner_up + "\n" + one + runner_up);
    } else {
      // For copy and audio, -o - sends the data itself to stdout, so this compares the written
      // bytes, not just messages.
      EXPECT_EQ(m.out, n.out);
    }
    EXPECT_EQ(m.err, n.err);
  }
}

// The lengths given to the builder are seconds: title 3 has 1400, which is 23 min 20 s, the
// runner-up's 0:23:20. Title 1 is chosen although title 3 is longer, and the ranking line has to
// name the reason.
TEST(CliTitles, MainTitleWithItsSignalAndRunnerUp) {
  zuru_test::TempDir dir;
  zuru_test::episode_disc({1300, 1320, 1400, 1310}).write_tree(dir);
  Result r = run({"info", dir.path(), "--title", "main"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("title 1: title set 1", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("  ranking: main title: the first episode of an episode disc\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("runner-up: title 3, 0:23:20.000 (kept: rank 2 by duration)\n"),
            std::string::npos)
      << r.out;
}

// A disc on which no title can be chosen says why, with status 1; a value
// that is neither a number nor main is a usage error.
TEST(CliTitles, NoMainTitleSaysWhy) {
  // Two ways to have no main title: a video disc whose single title is excluded by the ranking,
  // and a disc with only an AUDIO_TS directory, where there is no video title to rank.
  zuru_test::TempDir video, audio;
  // One title claiming a second for ten minutes' worth of blocks.
  zuru_test::VideoDisc::of({zuru_test::pool_set({{zuru_test::PoolCell{0, 1, 0, 0}}})})
      .write_tree(video);
  for (const zuru_test::DiscFile &f : zuru_test::AudioDisc::small().files())
    audio.write("AUDIO_TS/" + f.name, f.bytes);
  // An empty err leaves only the status, the empty stdout and the check on the words "no main
  // title" at the end of the loop.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"info", video.path(), "--title", "main"},
       1,
       "zurudovoru: " + video.path() +
           ": no main title: the ranking excludes every title (title 1: excluded: cell durations "
           "disagree with their sizes)\n"},
      {{"dump", video.path(), "--title", "main"}, 1, ""},
      {{"chapters", video.path(), "--title", "main"}, 1, ""},
      {{"info", audio.path(), "--title", "main"},
       1,
       "zurudovoru: " + audio.path() +
           ": no main title: the disc has no DVD-Video titles (give a DVD-Audio title by its "
           "number)\n"},
      {{"copy", audio.path(), "--title", "main", "-o", "-"}, 1, ""},
      {{"audio", audio.path(), "--title", "main", "-o", "-"}, 1, ""},
      {{"subtitles", video.path(), "--title", "main", "--scan"}, 1, ""},
      {{"nav", video.path(), "--title", "mian"},
       2,
       "--title: title numbers run from 1 to 99 (not mian); or main for the main title\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // No command may have begun its output before it finds that there is no title, not even copy
    // and audio, which write to stdout here.
    EXPECT_EQ(r.out, "");
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Works in both directions: each case with status 1 must give this reason, and the misspelt
    // value, a usage error with status 2, must not be reported as a missing main title.
    EXPECT_EQ(r.err.find("no main title") != std::string::npos, c.status == 1) << r.err;
  }
}

// A DVD-Audio disc shows its N-th audio title with --title N; a hybrid
// disc numbers its sides apart, --title for video and --audio-title for
// audio.
TEST(CliTitles, AudioTitleInFull) {
  // Both discs get the same audio files, and the hybrid gets a video side as well. What --title 2
  // means can therefore differ between them, while the audio titles must read the same.
  zuru_test::TempDir audio, hybrid;
  for (const zuru_test::DiscFile &f : zuru_test::AudioDisc::small().files()) {
    audio.write("AUDIO_TS/" + f.name, f.bytes);
    hybrid.write("AUDIO_TS/" + f.name, f.bytes);
  }
  zuru_test::VideoDisc::simple(2, 2, 30).write_tree(hybrid);
  const std::string second =
      "audio title 2: title set 1, title 2 of the set, 0:00:01.000, 1 track\n";
  Result a = run({"info", audio.path(), "--title", "2"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out.rfind(second, 0), 0u) << a.out;
  EXPECT_NE(a.out.find("  title set: ok, LPCM 96 kHz 2ch"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("  tracks: 1\n    track 1: starts 0:00:00.000"), std::string::npos) << a.out;
  Result same = run({"info", audio.path(), "--audio-title", "2"});
  // With no video side, --title and --audio-title choose from the same list.
  EXPECT_EQ(same.out, a.out);
  Result video = run({"info", hybrid.path(), "--title", "2"});
  ASSERT_EQ(video.status, 0) << video.err;
  EXPECT_EQ(video.out.rfind("title 2: title set 1", 0), 0u) << video.out;
  Result side = run({"info", hybrid.path(), "--audio-title", "2"});
  ASSERT_EQ(side.status, 0) << side.err;
  // Byte for byte the text from the audio-only disc, so neither the path nor the presence of video
  // titles may show in it.
  EXPECT_EQ(side.out, a.out);
  Result js = run({"info", hybrid.path(), "--audio-title", "3", "--json"});
  ASSERT_EQ(js.status, 0) << js.err;
  const nlohmann::json j = nlohmann::json::parse(js.out);
  // Audio titles are numbered across the whole disc: titles 1 and 2 belong to title set 1, so
  // number 3 is in set 2.
  EXPECT_EQ(j["title_set"], 2);
  EXPECT_EQ(j["tracks"].size(), 3u);
  Result far = run({"info", audio.path(), "--title", "4"});
  EXPECT_EQ(far.status, 1);
  EXPECT_NE(far.err.find("audio title 4 is out of range (the disc has 3 audio titles)"),
            std::string::npos)
      << far.err;
  Result both = run({"info", hybrid.path(), "--title", "1", "--audio-title", "1"});
  // Each option is valid alone on this disc; giving both is a usage error, hence 2 and not 1.
  EXPECT_EQ(both.status, 2) << both.err;
  // nav has nothing to walk on an audio title, and says why in one line.
  Result nav = run({"nav", audio.path(), "--title", "1"});
  EXPECT_EQ(nav.status, 1);
  EXPECT_EQ(nav.err, "zurudovoru: " + audio.path() +
                         ": a DVD-Audio disc: its objects carry no navigation packs\n");
}

} // namespace
