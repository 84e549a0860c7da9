// SPDX-License-Identifier: MIT
// The inspector's chapters: the library's text on standard output, its
// usage and disc errors, and the files read back by the tools they are
// for: ffmpeg muxes the ffmetadata chapters into a Matroska file, reads the
// WebVTT track cue by cue, and xmllint parses the Matroska XML. Where
// ffmpeg or xmllint is not installed the check says so and is skipped (CI
// installs both through scripts/install-deps.sh).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "run_cli.hpp"
#include "support/catalog_disc.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/chapters.h"

namespace {

using zuru_test::cell;
using zuru_test::chain;
using zuru_test::hmsf;
using zuru_test::Ptt;
using zuru_test::VideoDisc;
using zuru_test::VideoTitleSet;

constexpr uint8_t kNtsc = 0xC0;

// Title 1 in NTSC time codes: 31, 2 and 30 frames (1034.367 ms, then
// 1101.1 ms and 2102.1 ms); title 2 at 25 frames per second.
struct Disc {
  zuru_test::TempDir dir;
  Disc() {
    VideoDisc::of(
        {VideoTitleSet::of(
            {chain({cell(0, 99, hmsf(0, 0, 1, 1, kNtsc)), cell(100, 199, hmsf(0, 0, 0, 2, kNtsc)),
                    cell(200, 299, hmsf(0, 0, 1, 0, kNtsc))}),
             chain({cell(300, 399, hmsf(0, 0, 2)), cell(400, 499, hmsf(0, 0, 3))})},
            {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}, {Ptt{2, 1}, Ptt{2, 2}}})})
        .write_tree(dir);
  }
  std::string path() const { return dir.path(); }
};

// The full path of a program on PATH, or empty.
std::string on_path(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

TEST(ChaptersCli, FormatsOnStandardOutput) {
  Disc d;
  Result r = run({"chapters", d.path(), "--title", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Chapter 01\n"
                   "CHAPTER02=00:00:01.034\nCHAPTER02NAME=Chapter 02\n"
                   "CHAPTER03=00:00:01.101\nCHAPTER03NAME=Chapter 03\n");
  const char *starts[] = {"CHAPTER01=",
                          "<?xml",
                          ";FFMETADATA1\n",
                          "number,start_ms",
                          "{\n  \"schema\": \"zurudovoru-chapters/1\"",
                          "WEBVTT\n"};
  for (int f = 1; f <= 6; ++f) {
    const char *name = zurudovoru_chapters_format_name(f);
    r = run({"chapters", d.path(), "--title", "2", "--format", name});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out.rfind(starts[f - 1], 0), 0u) << name << ":\n" << r.out;
  }
  r = run({"chapters", d.path(), "--title", "2", "--format", "json"});
  const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_EQ(doc["title"], 2);
  EXPECT_EQ(doc["chapters"][1]["end_ms"], 5000);
}

TEST(ChaptersCli, Errors) {
  Disc d;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char *message; // the start of the last line of standard error
  };
  const Case cases[] = {
      {{"--title", "1", "--format", "xml"}, 2, "--format: xml not in"},
      {{"--title", "0"}, 2, "--title: title numbers run from 1 to 99"},
      {{}, 2, "--title is required"},
      {{"--title", "1", "--angle", "10"}, 2, "--angle: angle numbers run from 1 to 9"},
      {{"--title", "3"}, 1, "zurudovoru: title 3 is out of range (the disc has 2 titles)"},
      {{"--title", "1", "--angle", "2"},
       1,
       "zurudovoru: angle 2 is out of range (title 1 has 1 angles)"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {"chapters", d.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  const Result r = run({"chapters", d.dir.at("missing"), "--title", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// -o follows the inspector's file rules: a new file, an existing one only
// with --force, "-" for standard output, never the disc being read.
TEST(ChaptersCli, OutputFile) {
  Disc d;
  const std::string csv = run({"chapters", d.path(), "--title", "2", "--format", "csv"}).out;
  const std::string out = d.dir.at("chapters.csv");
  Result r = run({"chapters", d.path(), "--title", "2", "--format", "csv", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::vector<uint8_t> bytes = zuru_test::read_file(out);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), csv);

  r = run({"chapters", d.path(), "--title", "2", "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists (use --force to replace it)"), std::string::npos) << r.err;
  r = run({"chapters", d.path(), "--title", "2", "-o", out, "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> ogm = zuru_test::read_file(out);
  EXPECT_EQ(std::string(ogm.begin(), ogm.end()).rfind("CHAPTER01=", 0), 0u);

  r = run({"chapters", d.path(), "--title", "2", "--format", "csv", "-o", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, csv);
  const std::string ifo = d.dir.at("VIDEO_TS/VTS_01_0.IFO");
  const std::vector<uint8_t> before = zuru_test::read_file(ifo);
  r = run({"chapters", d.path(), "--title", "2", "-o", ifo, "--force"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("of the disc being read"), std::string::npos) << r.err;
  EXPECT_EQ(zuru_test::read_file(ifo), before);
}

// ffmpeg takes the ffmetadata chapters into a Matroska file with the same
// bounds and names; ffprobe lists them.
TEST(ChaptersCli, FfmpegReadsFfmetadata) {
  const std::string ffmpeg = on_path("ffmpeg"), ffprobe = on_path("ffprobe");
  if (ffmpeg.empty() || ffprobe.empty())
    GTEST_SKIP() << "ffmpeg and ffprobe are not installed (Debian package ffmpeg)";
  Disc d;
  const Result meta = run({"chapters", d.path(), "--title", "1", "--format", "ffmetadata"});
  ASSERT_EQ(meta.status, 0) << meta.err;
  const std::string meta_file = d.dir.write("chapters.txt", meta.out);
  const std::string mkv = d.dir.at("chapters.mkv");
  Result r = run_program(ffmpeg, {"-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                  "anullsrc=r=8000:cl=mono", "-i", meta_file, "-map", "0:a",
                                  "-map_chapters", "1", "-t", "3", "-c:a", "pcm_s16le", mkv});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_program(ffprobe, {"-v", "error", "-show_chapters", "-of", "json", mkv});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  const nlohmann::json &ch = doc["chapters"];
  ASSERT_EQ(ch.size(), 3u) << r.out;
  const int64_t bounds[] = {0, 1034, 1101, 2102};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("chapter " + std::to_string(i + 1));
    // time_base "1/1000000000" in Matroska: nanoseconds.
    const std::string base = ch[i]["time_base"];
    const int64_t den = std::stoll(base.substr(base.find('/') + 1));
    EXPECT_EQ(ch[i]["start"].get<int64_t>() * 1000 / den, bounds[i]);
    EXPECT_EQ(ch[i]["end"].get<int64_t>() * 1000 / den, bounds[i + 1]);
    EXPECT_EQ(ch[i]["tags"]["title"], "Chapter 0" + std::to_string(i + 1));
  }
}

// The WebVTT track: its header and cue syntax, and ffmpeg's reader finds
// each cue with its times and text.
TEST(ChaptersCli, WebvttIsValid) {
  Disc d;
  const Result vtt = run({"chapters", d.path(), "--title", "1", "--format", "webvtt"});
  ASSERT_EQ(vtt.status, 0) << vtt.err;
  // WEBVTT, a blank line, then cues of an identifier, a timing line
  // (MM:SS.mmm with hours of two digits or more) and a payload, each cue
  // after a blank line; starts in order, each cue ending after it starts.
  static const std::regex file("WEBVTT\n(\n[^\n-]+\n[0-9]{2,}:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} --> "
                               "[0-9]{2,}:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}\n[^\n]+\n)*");
  EXPECT_TRUE(std::regex_match(vtt.out, file)) << vtt.out;
  static const std::regex timing("([0-9:.]+) --> ([0-9:.]+)");
  std::string last_start;
  for (std::sregex_iterator i(vtt.out.begin(), vtt.out.end(), timing), e; i != e; ++i) {
    EXPECT_LT((*i)[1].str(), (*i)[2].str());
    EXPECT_LE(last_start, (*i)[1].str());
    last_start = (*i)[1];
  }

  const std::string ffprobe = on_path("ffprobe");
  if (ffprobe.empty())
    GTEST_SKIP() << "ffprobe is not installed (Debian package ffmpeg)";
  const std::string file_name = d.dir.write("chapters.vtt", vtt.out);
  const Result r = run_program(ffprobe, {"-v", "error", "-show_packets", "-show_entries",
                                         "packet=pts,duration", "-of", "json", file_name});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json packets = nlohmann::json::parse(r.out)["packets"];
  ASSERT_EQ(packets.size(), 3u) << r.out;
  // WebVTT times are in milliseconds in ffmpeg's reader.
  const int64_t bounds[] = {0, 1034, 1101, 2102};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(packets[i]["pts"], bounds[i]);
    EXPECT_EQ(packets[i]["duration"], bounds[i + 1] - bounds[i]);
  }
}

TEST(ChaptersCli, MatroskaXmlParses) {
  const std::string xmllint = on_path("xmllint");
  if (xmllint.empty())
    GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
  Disc d;
  const Result xml = run({"chapters", d.path(), "--title", "1", "--format", "matroska"});
  ASSERT_EQ(xml.status, 0) << xml.err;
  const std::string file_name = d.dir.write("chapters.xml", xml.out);
  Result r = run_program(xmllint, {"--noout", file_name});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run_program(xmllint, {"--xpath", "count(/Chapters/EditionEntry/ChapterAtom)", file_name});
  EXPECT_EQ(r.out, "3\n");
}

} // namespace
