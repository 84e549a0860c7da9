// SPDX-License-Identifier: MIT
// End-to-end tests of the zurudovoru inspector on the bundled sample.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zurudovoru/version.h"

#include "run_cli.hpp"
#include "support/audio_disc.hpp"
#include "support/catalog_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/hostile_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

// Drives the built inspector as a user would and judges it by exit status, standard output,
// standard error and the files it leaves. A test reads the bundled sample, as image kIso or
// directory tree kTree, or writes a small disc into a temporary folder, then passes arguments to
// run and matches text or parsed JSON in the Result. The tests share one convention: status 0 for
// success, warnings included, 1 for a disc or title that cannot be used, 2 for a wrong command
// line. The literal disc id, sizes and times belong to the sample and must change with it.
const std::string kIso = zuru_test::sample_path("sample.iso");
const std::string kTree = zuru_test::sample_path("sample");

// With no arguments the inspector falls back to the bundled sample and shows it as info would. The
// expected text pins the sample's figures, so a change in how durations, sizes or languages are
// formatted fails here first.
TEST(Cli, BareCommandShowsTheBundledSample) {
  Result r = run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("opened as: image, DVD-Video"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("disc id: 3747869b4ab56124b14044430e6af1b6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("title 1: 0:00:05.000, 3 chapters, 1 angle, title set 1, 1.4 MB, "
                       "PAL 720x576 4:3  [main title]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("audio: en AC-3 1ch 48 kHz"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(Cli, InfoJsonCarriesTheFactsInBothModes) {
  // The image and the tree hold the same disc, so both passes must give the same id, titles and
  // streams. What may differ is the mode and the volume names tested at the end of the loop.
  for (const std::string &disc : {kIso, kTree}) {
    Result r = run({"info", disc, "--json"});
    // ASSERT stops the test here on failure, because parsing the output of a failed run as JSON
    // would throw and hide the error text.
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["schema"], "zurudovoru-info/2");
    EXPECT_EQ(j["mode"], disc == kIso ? "image" : "tree");
    EXPECT_EQ(j["kind"], "dvd-video");
    EXPECT_EQ(j["disc_id"], "3747869b4ab56124b14044430e6af1b6");
    // The sizes of arrays are asserted before their first element is read, so a missing title or
    // stream ends the test instead of indexing past the end.
    ASSERT_EQ(j["titles"].size(), 1u);
    const auto &t = j["titles"][0];
    EXPECT_EQ(t["chapters"].size(), 3u);
    EXPECT_EQ(t["title_set"], 1);
    EXPECT_EQ(t["duration_ms"], 5000);
    EXPECT_EQ(j["main_title"], 1);
    EXPECT_DOUBLE_EQ(t["frame_rate"].get<double>(), 25.0);
    ASSERT_EQ(t["audio"].size(), 1u);
    EXPECT_EQ(t["audio"][0]["format"], "AC-3");
    EXPECT_EQ(t["audio"][0]["language"], "en");
    EXPECT_EQ(t["subpictures"][0]["language"], "en");
    // Volume names live in the ISO 9660 and UDF structures of an image. A directory tree has
    // neither, so there both entries are null rather than objects with blank names.
    if (disc == kIso) {
      EXPECT_EQ(j["iso9660"]["volume_id"], "ZURU_SAMPLE");
      EXPECT_EQ(j["iso9660"]["volume_set_id"], "ZURU SET sample");
      EXPECT_EQ(j["udf"]["volume_id"], "ZURU_SAMPLE");
      EXPECT_EQ(j["udf"]["volume_set_id"], "6B2A755100001A2F");
    } else {
      EXPECT_TRUE(j["iso9660"].is_null());
      EXPECT_TRUE(j["udf"].is_null());
    }
  }
}

// Disc text as the JSON document must carry it: Latin-1 decoded to UTF-8.
std::string latin1(const std::string &bytes) {
  std::string out;
  // The loop variable is unsigned because plain char may be signed: 0xE9 would then be negative,
  // pass the test for below 0x80 and be copied undecoded.
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // A Latin-1 byte from 0x80 up becomes two UTF-8 bytes, the top two bits in the first and the
      // low six in the second. For 0xE9, 0xE9 >> 6 is 3 and gives 0xC3, and 0xE9 & 0x3f is 0x29
      // and gives 0xA9.
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

// One image whose names carry terminal escape sequences goes through three outputs. The two for
// reading must show control bytes as visible \x escapes, while the JSON must still decode to the
// exact text on the disc.
TEST(Cli, HostileDiscTextReachesNoTerminal) {
  zuru_test::TempDir dir;
  const std::string image = dir.write("hostile.iso", zuru_test::hostile_text_image());
  const std::string &hostile = zuru_test::hostile_text();

  Result info = run({"info", image});
  ASSERT_EQ(info.status, 0) << info.err;
  // The text is UTF-8: the Latin-1 letters of disc text are decoded.
  EXPECT_EQ(zuru_test::terminal_control_in(info.out, true), "");
  // The doubled backslash in the literal means the output holds the four characters \x1b, not an
  // ESC byte that a terminal would obey.
  EXPECT_NE(info.out.find("ISO 9660 volume: \"\\x1b]0;owned\\x07\""), std::string::npos)
      << info.out;
  // Each disc byte is decoded by itself. The bytes C2 9B would be one character if read as UTF-8,
  // but here C2 becomes a letter (C3 82) and 9B an escape. A backslash from the disc is doubled,
  // so it cannot be mistaken for the start of an escape the inspector wrote.
  EXPECT_NE(info.out.find("\\x9b\xc3\x82\\x9b\\x85\xc3\xa9\\\\\\x1b[2J"), std::string::npos)
      << info.out;

  Result json = run({"info", image, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(zuru_test::terminal_control_in(json.out, true), "");
  // JSON has its own escapes for control characters, so parsing gives the original text back. That
  // lets the output be free of control bytes without losing any of the name.
  nlohmann::json j = nlohmann::json::parse(json.out);
  // The document still says exactly what the disc holds.
  EXPECT_EQ(j["iso9660"]["volume_id"], "\x1b]0;owned\x07");
  EXPECT_EQ(j["udf"]["volume_set_id"], latin1(hostile));
  // Zeros inside a name are part of it, as in every d-string.
  EXPECT_EQ(j["udf"]["volume_id"], latin1(hostile));

  // The dump reaches standard output by a different route than the info text, with its own field
  // labels, so its escaping is checked separately.
  Result dump = run({"dump", image});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(zuru_test::terminal_control_in(dump.out), "");
  EXPECT_NE(dump.out.find("Provider ID: \\x1b]0;owned\\x07\n"), std::string::npos);
}

TEST(Cli, JsonEscapesEveryControlOfLatin1Text) {
  // Every byte value in a volume name: the document parses, carries no
  // control byte, and decodes to the name's Latin-1 text.
  zuru_test::TempDir dir;
  // The byte values are spread over several names of at most 31 bytes. The runs start at 1, 32, 63
  // and so on up to 249, where the second bound cuts the last run to the seven bytes 249 to 255.
  for (int first = 1; first < 256; first += 31) {
    std::string name;
    // The counter is an int, not a char, so that it can reach 256 and end the loop.
    for (int b = first; b < first + 31 && b < 256; ++b)
      name += static_cast<char>(b);
    const std::string image = dir.write("bytes.iso", zuru_test::hostile_text_image(name));
    Result r = run({"info", image, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The starting byte is added to the message because the image has the same file name on each
    // pass, and would not tell which run of bytes failed.
    EXPECT_EQ(zuru_test::terminal_control_in(r.out, true), "") << "bytes from " << first;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["udf"]["volume_set_id"], latin1(name)) << "bytes from " << first;
  }
}

TEST(Cli, UdfNamesAboveLatin1ShowAsTheirCharacters) {
  // The volume set identifier in 16-bit characters: a C1 control, a Latin-1
  // letter and one above 0xFF (U+0414). The terminal text and the document
  // both carry the character itself; the control stays escaped.
  zuru_test::TempDir dir;
  const std::string path = dir.write("wide.iso", zuru_test::wide_udf_names_image());
  Result info = run({"info", path});
  ASSERT_EQ(info.status, 0) << info.err;
  // U+0414 is D0 94 in UTF-8: 0x414 >> 6 is 0x10, giving D0, and the low six bits 0x14 give 94. It
  // sits next to an escaped control, so the text shows both treatments in one name.
  EXPECT_NE(info.out.find("UDF volume: \"SETNAME\", volume set: \"S\\x9b\xc3\xa9\xd0\x94\"\n"),
            std::string::npos)
      << info.out;
  Result json = run({"info", path, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json j = nlohmann::json::parse(json.out);
  // The document carries the control as the character U+009B, which is C2 9B in UTF-8, where the
  // terminal text had the visible escape \x9b.
  EXPECT_EQ(j["udf"]["volume_set_id"], "S\xc2\x9b\xc3\xa9\xd0\x94");
}

TEST(Cli, IdAndDump) {
  // The id is taken from the tree here, and equals the one the other tests expect from the image:
  // it does not depend on how the disc is opened.
  Result id = run({"id", kTree});
  EXPECT_EQ(id.status, 0);
  EXPECT_EQ(id.out, "3747869b4ab56124b14044430e6af1b6\n");
  Result dump = run({"dump", kIso, "--title", "1"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("Local ifo_print"), std::string::npos);
  // Without --title the dump covers more of the disc than the one title's part, so its output must
  // be longer.
  Result all = run({"dump", kIso});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_GT(all.out.size(), dump.out.size());
}

TEST(Cli, NavWalksTheTitlesVobus) {
  Result sum = run({"nav", kIso, "--title", "1", "--summary"});
  ASSERT_EQ(sum.status, 0) << sum.err;
  // Searching backwards from position 0 can match only at position 0, so this asks whether the
  // output starts with the text. The same idiom serves for prefixes elsewhere in these tests.
  EXPECT_EQ(sum.out.rfind("vobu 1: block 0,", 0), 0u) << sum.out;
  Result lim = run({"nav", kTree, "--title", "1", "--limit", "1"});
  ASSERT_EQ(lim.status, 0) << lim.err;
  // A limit of one must print the first unit and stop before the second; without the second check
  // an ignored --limit would pass.
  EXPECT_NE(lim.out.find("vobu 1 at block 0"), std::string::npos);
  EXPECT_EQ(lim.out.find("vobu 2 at block"), std::string::npos);
  EXPECT_NE(lim.out.find("nv_pck_lbn"), std::string::npos);
}

TEST(Cli, CopyWritesTheTitleWithProgressInBothModes) {
  zuru_test::TempDir dir;
  // The reference is the VOB file of the tree, while the copies below are made from the image, so
  // equality also shows that both forms of the sample hold the same title data.
  std::vector<uint8_t> vob = zuru_test::read_file(kTree + "/VIDEO_TS/VTS_01_1.VOB");
  for (const char *style : {"lines", "bar"}) {
    std::string out = dir.at(std::string("title-") + style + ".vob");
    Result r = run({"copy", kIso, "--title", "1", "-o", out, "--progress", style});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> copied = zuru_test::read_file(out);
    ASSERT_FALSE(copied.empty());
    // The sample's single title plays the whole title VOB set.
    EXPECT_EQ(copied, vob);
    // The styles differ in how they redraw. Lines are written one after another and must hold no
    // carriage return, so they suit a log, while the bar returns to the start of its line to
    // overwrite itself.
    if (std::string(style) == "lines") {
      EXPECT_NE(r.err.find("copied 0 of"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("(100%, 1.4 MB)"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\r'), std::string::npos);
    } else {
      EXPECT_NE(r.err.find('\r'), std::string::npos);
      EXPECT_NE(r.err.find("100.0%"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("MB/s"), std::string::npos);
      EXPECT_NE(r.err.find("left"), std::string::npos);
    }
  }
}

TEST(Cli, CopyReadErrorLeavesNoFileThatLooksComplete) {
  // The four info files are copied whole, so the disc opens and the title is found. The failure
  // then comes in the middle of the copy, after output has begun, and not at the start.
  zuru_test::TempDir dir;
  // A tree whose title VOB is cut short: the title's last cells cannot be read.
  for (const char *f : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"})
    dir.write(std::string("VIDEO_TS/") + f, zuru_test::read_file(kTree + "/VIDEO_TS/" + f));
  std::vector<uint8_t> vob = zuru_test::read_file(kTree + "/VIDEO_TS/VTS_01_1.VOB");
  // Halves the file and rounds down to whole 2048-byte blocks, so that the error comes from
  // missing blocks and not from a partial one. The title has 696 blocks (its last cell is sectors
  // 392-695), which leaves 348 and puts that cell beyond the end.
  vob.resize(vob.size() / 2 / 2048 * 2048);
  dir.write("VIDEO_TS/VTS_01_1.VOB", vob);
  std::string out = dir.at("out.vob");
  Result r = run({"copy", dir.path(), "--title", "1", "-o", out, "--progress", "none"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VTS_01_1.VOB: read error at block "), std::string::npos) << r.err;
  // Neither the final name nor the .part name may remain after the error, so a later step cannot
  // take a truncated title for a finished one.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
}

// The inspector and its library copied elsewhere, keeping their relative
// places (as an install moved to another prefix does): the inspector finds
// the library through its relative run path and the sample from its own
// place, or says in one line that the sample is missing.
TEST(Cli, MovedInspectorFindsItsSampleFromItsOwnPlace) {
  namespace fs = std::filesystem;
  zuru_test::TempDir dir;
  const fs::path cli(ZURU_CLI_PATH), lib(ZURU_LIB_PATH);
  const fs::path moved = fs::path(dir.at("moved/tools")) / cli.filename();
  // Rebuilds the library's position relative to the program under the new root. If the library is
  // in ../src as seen from the program, it must be in ../src as seen from the copy, or the
  // relative run path would not reach it.
  const fs::path lib_dir = moved.parent_path() / fs::relative(lib.parent_path(), cli.parent_path());
  fs::create_directories(moved.parent_path());
  fs::create_directories(lib_dir);
  // The file copy carries the permissions along, which keeps the moved program executable.
  fs::copy_file(cli, moved);
  fs::copy_file(lib, lib_dir / lib.filename());

  // The normalized path is for creating the sample below. The expected error message joins the
  // folder and the relative path by hand, because the inspector prints the path with its parent
  // steps still in it.
  const std::string sample = (moved.parent_path() / ZURU_SAMPLE_RELATIVE).lexically_normal();
  // This run must come before the sample is copied in; it is what proves that the moved program
  // does not fall back to the original location.
  Result missing = run_program(moved, {});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "zurudovoru: no DISC given, and the bundled sample is not installed "
                         "(looked for " +
                             (moved.parent_path().string() + "/" + ZURU_SAMPLE_RELATIVE) + ")\n");

  // The same binary is run again with just the sample added, so the change from failure to success
  // comes from that file alone.
  fs::create_directories(fs::path(sample).parent_path());
  fs::copy_file(kIso, sample);
  Result found = run_program(moved, {"info"});
  EXPECT_EQ(found.status, 0) << found.err;
  // The inspector prints the resolved path. canonical gives the same form, with symbolic links
  // followed, which matters where the temporary folder is itself reached through a link. It needs
  // the file to exist.
  EXPECT_EQ(found.out.rfind("disc: " + fs::canonical(sample).string() + "\n", 0), 0u) << found.out;
  EXPECT_NE(found.out.find("disc id: 3747869b4ab56124b14044430e6af1b6"), std::string::npos);
}

TEST(Cli, ErrorsAreOneLineWithStatus) {
  zuru_test::TempDir dir;
  std::string junk = dir.write("junk.bin", std::vector<uint8_t>(4096, 0));
  // This info file has the right name but meaningless content, and no BUP is written beside it to
  // take its place, so the disc is recognized and then refused.
  dir.write("tree/VIDEO_TS/VIDEO_TS.IFO", std::vector<uint8_t>(2048, 0x55));
  // A row holds the arguments, the exit status and a piece of the error text. Failures of a disc
  // or title expect 1; a missing required option and an unknown command expect 2.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string fragment;
  } cases[] = {
      {{"info", "/nonexistent/disc"}, 1, "/nonexistent/disc: No such file or directory"},
      {{"info", junk}, 1, junk + ": no VIDEO_TS or AUDIO_TS manager"},
      {{"info", dir.at("tree")}, 1, "VIDEO_TS.IFO and VIDEO_TS.BUP are both damaged"},
      {{"nav", kIso, "--title", "7"}, 1, "title 7 is out of range (the disc has 1 titles)"},
      {{"copy", kIso, "--title", "2", "-o", dir.at("x")}, 1, "title 2 is out of range"},
      {{"nav", kIso}, 2, "--title is required"},
      {{"frobnicate"}, 2, "zurudovoru: frobnicate: no such command (the commands: info, "},
  };
  for (const Case &c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    // Errors about a disc or title must be exactly one line that starts with the program's name,
    // so scripts can rely on the form. Usage errors are not held to this here.
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind("zurudovoru: ", 0), 0u) << r.err;
    }
  }
}

TEST(Cli, VerboseShowsLibraryLogLinesOnStandardError) {
  zuru_test::TempDir dir;
  // A damaged info file is used because reading it makes the library log something. The two runs
  // differ in -v alone, so the library lines can be put down to that option.
  dir.write("tree/VIDEO_TS/VIDEO_TS.IFO", std::vector<uint8_t>(2048, 0x55));
  Result quiet = run({"info", dir.at("tree")});
  Result loud = run({"-v", "info", dir.at("tree")});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(loud.status, 1);
  EXPECT_EQ(quiet.out, "");
  EXPECT_NE(loud.err.find("zurudovoru: library: "), std::string::npos) << loud.err;
  EXPECT_EQ(quiet.err.find("library:"), std::string::npos);
}

// A failed check of a navigation packet concerns no disc: it follows -v
// like every other library message and never lands in the dump on
// standard output.
TEST(Cli, NavPacketChecksFollowVerbose) {
  zuru_test::TempDir dir;
  for (const char *name :
       {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"}) {
    std::vector<uint8_t> bytes =
        zuru_test::read_file(zuru_test::sample_path(std::string("sample/VIDEO_TS/") + name));
    // The VOB gets one byte changed and the info files are copied as they are. Index 51 is six
    // bytes into the PCI, in the field that the expected message names as pci_gi.zero1.
    if (std::string(name) == "VTS_01_1.VOB")
      bytes[45 + 6] = 1; // the first pack's PCI: a reserved word that must be 0
    dir.write(std::string("tree/VIDEO_TS/") + name, bytes);
  }
  Result quiet = run({"nav", dir.at("tree"), "--title", "1", "--limit", "1"});
  Result loud = run({"-v", "nav", dir.at("tree"), "--title", "1", "--limit", "1"});
  // A failed check is not fatal: both runs succeed, and their standard output is identical, so the
  // message can have gone nowhere but standard error.
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(loud.status, 0) << loud.err;
  EXPECT_EQ(quiet.out, loud.out);
  EXPECT_EQ(quiet.out.find("CHECK_VALUE"), std::string::npos) << quiet.out;
  EXPECT_EQ(quiet.err, "");
  EXPECT_NE(loud.err.find("zurudovoru: library: CHECK_VALUE failed in ../src/nav_read:"),
            std::string::npos)
      << loud.err;
  EXPECT_NE(loud.err.find("for pci->pci_gi.zero1 == 0"), std::string::npos) << loud.err;
}

TEST(Cli, AudioDiscShowsItsTitlesAndTracksInBothModes) {
  const zuru_test::AudioDisc fixture = zuru_test::AudioDisc::small();
  // The same fixture is written once as a tree and once as an image, so the loop below can put
  // equal demands on both.
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  fixture.write_tree(tree);
  zuru_test::TempDir dir;
  const std::string image = dir.write("audio.img", fixture.image());
  for (const std::string &disc : {tree.root(), image}) {
    Result text = run({"info", disc});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("DVD-Audio"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("title sets: 2"), std::string::npos) << text.out;
    Result js = run({"info", disc, "--json"});
    ASSERT_EQ(js.status, 0) << js.err;
    nlohmann::json j = nlohmann::json::parse(js.out);
    EXPECT_EQ(j["kind"], "dvd-audio");
    // A disc with audio alone keeps the video list present but empty, and its titles go in
    // audio_titles, so a reader of the JSON need not test for the key.
    EXPECT_TRUE(j["titles"].empty());
    ASSERT_FALSE(j["audio_titles"].empty());
    // Tracks are summed over the titles, since the test asks that tracks are listed at all and not
    // how they are divided.
    size_t tracks = 0;
    for (const auto &t : j["audio_titles"])
      tracks += t["tracks"].size();
    EXPECT_GT(tracks, 0u);
    // Title set 0 stands for the disc's manager, which is why the option accepts 0 while title
    // numbers start at 1.
    Result dump = run({"dump", disc, "--title-set", "0"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("Local ifo_print"), std::string::npos);
  }
}

TEST(Cli, InfoShowsOneTitleInFull) {
  Result r = run({"info", kIso, "--title", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The figures agree with each other: 125 frames at 25 fps are 5 s, and chapter 2 starts at 1.2 s
  // and lasts 1.8 s, which leaves the 2 s of cell 3 up to the end.
  for (const char *line :
       {"title 1: title set 1, title 1 of the set, entry PGC 1, 1 angle",
        "  duration: 0:00:05.000 (125 frames at 25 fps)",
        "  video: MPEG-2 PAL 720x576 4:3, letterbox not allowed",
        "    0: stream 0x80, en AC-3 1ch 48 kHz",
        "    2: start 0:00:01.200, length 0:00:01.800, PGC 1 program 2, cells 2-2",
        "    3: PGC 1 cell 3, chapter 3, sectors 392-695, 0:00:02.000"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // With --title the JSON document is the title object itself, so number and cells are read from
  // the top level and not from a titles array.
  Result js = run({"info", kTree, "--title", "1", "--json"});
  ASSERT_EQ(js.status, 0) << js.err;
  nlohmann::json t = nlohmann::json::parse(js.out);
  EXPECT_EQ(t["number"], 1);
  EXPECT_EQ(t["cells"].size(), 3u);
}

TEST(Cli, OptionDetails) {
  // The inspector's version (the library's beside it only when another).
  const std::string version = std::string("zurudovoru ") + zurudovoru_version() + "\n";
  // The rows separate two kinds of bad number. Title 0 or title set 100 can exist on no disc and
  // is a usage error, status 2; title 2 is possible but absent from this disc, status 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_fragment, err_fragment;
  } cases[] = {
      {{"info", kIso, "--title", "0"}, 2, "", "title numbers run from 1 to 99 (not 0)"},
      {{"nav", kIso, "--title", "0"}, 2, "", "title numbers run from 1 to 99 (not 0)"},
      {{"copy", kIso, "--title", "x", "-o", "/dev/null"}, 2, "", "title numbers run from 1 to 99"},
      {{"dump", kIso, "--title-set", "100"}, 2, "", "title set numbers run from 0 to 99 (not 100)"},
      {{"dump", kIso, "--title", "1", "--title-set", "0"}, 2, "", "excludes"},
      {{"dump", kIso, "--title", "2"}, 1, "", "title 2 is out of range (the disc has 1 titles)"},
      {{"dump", kIso, "--title-set", "3"}, 1, "", "title set 3 is out of range (the disc has 1)"},
      {{"info", kIso, "--title", "3"}, 1, "", "title 3 is out of range (the disc has 1 title)"},
      {{"-V"}, 0, version, ""},
      {{"--version"}, 0, version, ""},
      // A program option after the subcommand.
      {{"info", kIso, "-v"}, 0, "disc id: 3747869b4ab56124b14044430e6af1b6", ""},
      {{"dump", kIso, "--title", "1"}, 0, "VTS Identifier: DVDVIDEO-VTS", ""},
  };
  for (const Case &c : cases) {
    Result r = run(c.args);
    // The arguments are joined into a label, because several rows share a status and the failure
    // message must tell them apart.
    std::string label;
    for (const std::string &a : c.args)
      label += a + " ";
    EXPECT_EQ(r.status, c.status) << label << r.err;
    EXPECT_NE(r.out.find(c.out_fragment), std::string::npos) << label << r.out;
    EXPECT_NE(r.err.find(c.err_fragment), std::string::npos) << label << r.err;
    // The largest double prints as about 1.8e+308. Seeing that here would mean an option's range
    // was reported with the number type's limit instead of the real bound.
    EXPECT_EQ(r.err.find("e+308"), std::string::npos) << label << r.err;
  }
}

TEST(Cli, UnusableManagerFailsDumpAndInfo) {
  zuru_test::TempDir dir;
  dir.write("VIDEO_TS/VIDEO_TS.IFO", std::vector<uint8_t>(2048, 0x55));
  dir.write("VIDEO_TS/VIDEO_TS.BUP", std::vector<uint8_t>(2048, 0x55));
  // A good title set is present, yet the run must fail: a manager that exists but is damaged is an
  // error, unlike one that is absent, which the next test accepts with a warning.
  dir.write("VIDEO_TS/VTS_01_0.IFO", zuru_test::read_file(kTree + "/VIDEO_TS/VTS_01_0.IFO"));
  for (const char *sub : {"dump", "info"}) {
    Result r = run({sub, dir.path()});
    EXPECT_EQ(r.status, 1) << sub;
    EXPECT_EQ(r.err, "zurudovoru: " + dir.path() +
                         ": VIDEO_TS.IFO and VIDEO_TS.BUP are both damaged or unreadable\n");
  }
}

// Title set files without their manager, given as the folder or as one of
// the files: the titles of each set, and a warning.
TEST(Cli, TitleSetFilesWithoutManager) {
  zuru_test::TempDir dir;
  for (const char *f : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
    dir.write(std::string("VIDEO_TS/") + f, zuru_test::read_file(kTree + "/VIDEO_TS/" + f));
  // The warning is compared as the whole of standard error, so a second message or a repeated
  // warning also fails.
  const std::string warning = "zurudovoru: warning: VIDEO_TS.IFO and VIDEO_TS.BUP: missing; "
                              "titles are numbered within their title set\n";
  // Naming one info file must open the same title set as naming its folder, with the same warning
  // and numbering.
  for (const std::string &disc : {dir.path(), dir.at("VIDEO_TS/VTS_01_0.IFO")}) {
    Result r = run({"info", disc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, warning);
    EXPECT_NE(r.out.find("titles: 1, main title: 1 (the longest of the titles kept)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("title 1: 0:00:05.000, 3 chapters"), std::string::npos) << r.out;
    Result dump = run({"dump", disc});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("VTS Identifier: DVDVIDEO-VTS"), std::string::npos);
  }
}

// A title set the manager names but the disc lacks is a warning on
// standard error, and its titles show no streams rather than "none".
TEST(Cli, MissingTitleSetIsAWarning) {
  // The builder's first set is duplicated and a title in set 2 is listed in the manager, but just
  // the manager and set 1 are written below. The manager therefore promises a title whose files
  // are absent.
  zuru_test::VideoDisc d = zuru_test::VideoDisc::simple(1, 2, 10);
  d.sets.push_back(d.sets[0]);
  d.list_title(2, 1);
  zuru_test::TempDir dir;
  zuru_test::write_info(dir, 0, zuru_test::InfoPair(d.manager_file()));
  zuru_test::write_info(dir, 1, zuru_test::InfoPair(d.sets[0].file()));
  const std::string warning = "zurudovoru: warning: VTS_02_0.IFO and VTS_02_0.BUP: missing\n";
  Result r = run({"info", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, warning);
  EXPECT_NE(r.out.find("  title 2: title set 2 missing, not listed\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("audio: none"), std::string::npos) << r.out;
  Result js = run({"info", dir.path(), "--json"});
  ASSERT_EQ(js.status, 0);
  nlohmann::json j = nlohmann::json::parse(js.out);
  EXPECT_EQ(j["warnings"][0], "VTS_02_0.IFO and VTS_02_0.BUP: missing");
  // Null means the streams are unknown, where an empty array would claim that the title has no
  // audio.
  EXPECT_TRUE(j["titles"][1]["audio"].is_null());
  Result dump = run({"dump", dir.path()});
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, warning);
  // Dumping the whole disc succeeds with a warning, but asking for the missing set by number
  // leaves nothing to show, so that is an error with status 1.
  Result one = run({"dump", dir.path(), "--title-set", "2"});
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.err.find("zurudovoru: title set 2: missing"), std::string::npos) << one.err;
}

TEST(Cli, HybridDiscShowsBothSides) {
  zuru_test::TempDir dir;
  // The audio files and the video tree go into the same root folder, and having both sides there
  // is what makes the disc a hybrid.
  for (const zuru_test::DiscFile &f : zuru_test::AudioDisc::small().files())
    dir.write("AUDIO_TS/" + f.name, f.bytes);
  zuru_test::VideoDisc::simple(2, 2, 30).write_tree(dir);
  Result r = run({"info", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each side has its own counts, two video titles beside three audio titles, so neither list may
  // absorb the other.
  for (const char *line :
       {"opened as: directory tree, DVD-Video and DVD-Audio (hybrid)\n",
        "titles: 2, main title: 1 (the longest of the titles kept)\n", "audio title sets: 2\n",
        "  audio title set 1: LPCM 96 kHz 2ch\n", "audio titles: 3\n",
        "    track 2: starts 0:00:02.000, length 0:00:02.000, from sector 2\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(Cli, EverySubcommandHasHelp) {
  for (const char *sub : {"info", "dump", "nav", "copy", "id"}) {
    Result r = run({sub, "--help"});
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << sub << r.out;
  }
}

TEST(CliUsage, UsageLinesNameTheProgramNotItsPath) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--help"}, {"copy", "--help"}, {"map", "--help"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0);
    // A usage line made from the program's invocation path would vary with the build folder; the
    // next check rules the full path out.
    EXPECT_NE(r.out.find("Usage: zurudovoru "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(ZURU_CLI_PATH), std::string::npos) << r.out;
  }
}

TEST(CliUsage, CommandWordsAndDiscsWithoutOne) {
  // A word that is neither a command nor a path: one line, a usage error.
  Result r = run({"-v", "inf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zurudovoru: inf: no such command (the commands: info, dump, nav, copy, id, "
                   "commands, play, map, sectors, graph, subtitles, chapters, audio, scan)\n");
  r = run({kIso});
  EXPECT_EQ(r.status, 0) << r.err;
  // A disc given without a command must produce exactly the output of info, compared with a fresh
  // run so the expectation follows any change in that text.
  EXPECT_EQ(r.out, run({"info", kIso}).out);
  // A path that does not exist is a disc that cannot be read, not a command.
  r = run({"missing.iso"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: missing.iso: No such file or directory\n");
}

TEST(CliUsage, MalformedOrReversedChaptersAreUsageErrors) {
  zuru_test::TempDir dir;
  // Covers a reversed range, zero as number and as start, missing ends, letters and a doubled
  // dash.
  for (const char *chapters : {"3-1", "0", "0-2", "x", "1-", "-2", "2-x", "1--2"}) {
    for (const char *cmd : {"copy", "nav"}) {
      SCOPED_TRACE(std::string(cmd) + " --chapters '" + chapters + "'");
      std::vector<std::string> args = {cmd, kIso, "--title", "1", "--chapters", chapters};
      // copy gets an output path, so that the chapter value is the fault being reported; nav has
      // none to give.
      if (std::string(cmd) == "copy")
        args.insert(args.end(), {"-o", dir.at("out.vob")});
      const Result r = run(args);
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(r.err.rfind("--chapters: ", 0), 0U) << r.err;
      EXPECT_TRUE(r.out.empty());
      // Rejection must come before the output is opened, or a mistyped range would leave or
      // overwrite a file.
      EXPECT_FALSE(std::filesystem::exists(dir.at("out.vob")));
    }
  }
  // A valid range proves that the option itself works. It runs last because it creates out.vob,
  // which the loop requires to be absent.
  EXPECT_EQ(
      run({"copy", kIso, "--title", "1", "--chapters", "2-3", "-o", dir.at("out.vob")}).status, 0);
}

TEST(CliUsage, InfoAndIdTakeSeveralDiscs) {
  const std::string missing = "/nonexistent/disc";
  // Expected texts are built from runs on single discs, so the test fixes how they are joined and
  // not what they contain.
  const std::string one_iso = run({"info", kIso}).out, one_tree = run({"info", kTree}).out;
  const std::string id = "3747869b4ab56124b14044430e6af1b6";
  // A disc that cannot be read costs its own output and makes the status 1, but the discs after it
  // are still shown. Reports are separated by one blank line, with none left for the failed disc.
  // id adds the path when several discs were given, even if just one could be read.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"info", kIso, kTree}, 0, one_iso + "\n" + one_tree, ""},
      {{"info", kIso, missing, kTree},
       1,
       one_iso + "\n" + one_tree,
       "zurudovoru: " + missing + ": No such file or directory\n"},
      {{"info", missing, kIso},
       1,
       one_iso,
       "zurudovoru: " + missing + ": No such file or directory\n"},
      {{"id", kIso, kTree}, 0, id + "  " + kIso + "\n" + id + "  " + kTree + "\n", ""},
      {{"id", missing, kIso},
       1,
       id + "  " + kIso + "\n",
       "zurudovoru: " + missing + ": No such file or directory\n"},
      {{"id", kIso}, 0, id + "\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " with " + std::to_string(c.args.size() - 1) + " discs");
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }

  // --json: one document for one disc, an array of them for several.
  Result r = run({"info", "--json", kIso, missing, kTree});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: " + missing + ": No such file or directory\n");
  const auto docs = nlohmann::json::parse(r.out);
  ASSERT_TRUE(docs.is_array());
  ASSERT_EQ(docs.size(), 2U);
  EXPECT_EQ(docs[0], nlohmann::json::parse(run({"info", "--json", kIso}).out));
  EXPECT_EQ(docs[1]["path"], kTree);
  EXPECT_EQ(docs[1]["mode"], "tree");
  r = run({"info", "--json", kIso, kTree, "--title", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out).size(), 2U);
}

} // namespace
