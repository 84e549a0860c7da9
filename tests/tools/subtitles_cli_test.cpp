// SPDX-License-Identifier: MIT
// The inspector's `subtitles`: the VobSub pair of a builder disc read back
// through ffmpeg (streams, languages, packets, every unit decoded, the
// palette), the stream choice, forced units only, the scan and its JSON,
// `info --scan-subtitles`, damaged units, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffmpeg_check.hpp"
#include "support/spu_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

using zuru_test::SpuDisc;

// Turns the file's bytes into a string one for one, so that a test can search an idx for text and
// print it whole when a check fails.
std::string text_of(const std::string &path) {
  const std::vector<uint8_t> b = zuru_test::read_file(path);
  return std::string(b.begin(), b.end());
}

// googletest builds a new fixture and calls SetUp for every test, so each starts from a freshly
// written image. Title 1 of the sample declares three streams, and the expected counts below rest
// on them: en with three units, none forced; fr with two, both forced; de with none.
struct SubtitlesCli : ::testing::Test {
  void SetUp() override { iso = dir.write("spu.iso", zuru_test::spu_sample_disc().image()); }
  zuru_test::TempDir dir;
  std::string iso;
};

TEST_F(SubtitlesCli, WritesAPairFfmpegReads) {
  const std::string base = dir.at("title1");
  const Result r = run({"subtitles", iso, "--title", "1", "-o", base});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole of stderr is compared, so any further warning fails here too. A declared stream
  // without units is reported but is no error: the status stays 0.
  EXPECT_EQ(r.err, "zurudovoru: title 1, subpictures entry 3 (stream 0x22, de) has no units on "
                   "the disc: " +
                       base + ".idx lists it empty\n");
  const std::string idx = text_of(base + ".idx");
  // rfind with position 0 can match only at the start of the text, so this asks whether the idx
  // begins with these two lines.
  EXPECT_EQ(idx.rfind("# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n", 0), 0u)
      << idx;
  // The chain's colour table, converted: black, white, red, grey, black...
  EXPECT_NE(idx.find("\npalette: 000000, ffffff, fe0000, 7f7f7f, 000000, 000000,"),
            std::string::npos);
  // Times on the title's timeline: the second cell's units follow the
  // first cell's second although its PTS jumped to 100 s.
  EXPECT_NE(idx.find("id: en, index: 0\ntimestamp: 00:00:00:100, filepos: 000000800\n"
                     "timestamp: 00:00:00:500, filepos: 000001000\n"
                     "timestamp: 00:00:01:100, filepos: 000001800\n"),
            std::string::npos)
      << idx;
  // filepos is the hexadecimal byte offset of a unit's first pack in the .sub, and its order need
  // not be that of the times: the fr unit at 200 ms lies at 0, ahead of the en unit at 100 ms at
  // 0x800.
  EXPECT_NE(idx.find("id: fr, index: 1\ntimestamp: 00:00:00:200, filepos: 000000000\n"
                     "timestamp: 00:00:01:300, filepos: 000002000\n"),
            std::string::npos)
      << idx;
  EXPECT_NE(idx.find("id: de, index: 2\n"), std::string::npos);
  // Each of the five units fits one 2048-byte pack, which makes 10240 bytes; the last pack starts
  // at 0x2000, the highest filepos above.
  EXPECT_EQ(zuru_test::read_file(base + ".sub").size(), 5u * 2048);

  // Placed after the checks on the raw files, so that those run on a machine without ffmpeg as
  // well.
  SKIP_WITHOUT_FFMPEG();
  std::string err;
  const std::vector<ProbedStream> s = probe(base + ".idx", &err);
  ASSERT_EQ(s.size(), 2u) << err; // a stream without units has no timestamp to make it
  EXPECT_EQ(s[0].language, "en");
  EXPECT_EQ(s[0].packets, 3);
  // Equal to the packet count: each unit not only arrives as a packet but decodes to a picture.
  EXPECT_EQ(s[0].with_bitmap, 3);
  EXPECT_EQ(s[1].language, "fr");
  EXPECT_EQ(s[1].packets, 2);
  EXPECT_EQ(s[1].with_bitmap, 2);
  const std::vector<std::string> extradata = remux_extradata(base + ".idx", dir.at("x.mks"), &err);
  ASSERT_EQ(extradata.size(), 2u) << err;
  EXPECT_NE(extradata[0].find("palette: 000000, ffffff, fe0000, 7f7f7f"), std::string::npos);
}

TEST_F(SubtitlesCli, StreamChoiceAndForcedOnly) {
  // --stream takes the entry number counted from 1, so 2 is stream 0x21. Written alone, the stream
  // becomes index 0 in the idx. The empty stderr shows that de, not chosen here, is not reported
  // either.
  Result r = run({"subtitles", iso, "--title", "1", "--stream", "2", "-o", dir.at("fr")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string idx = text_of(dir.at("fr.idx"));
  EXPECT_NE(idx.find("# subpictures entry 2, stream 0x21\nid: fr, index: 0\n"), std::string::npos)
      << idx;
  EXPECT_EQ(idx.find("id: en"), std::string::npos);

  r = run({"subtitles", iso, "--title", "1", "--forced-only", "-o", dir.at("forced")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("subpictures entry 1 (stream 0x20, en) has no forced units"),
            std::string::npos)
      << r.err;
  idx = text_of(dir.at("forced.idx"));
  EXPECT_NE(idx.find("forced subs: ON\n"), std::string::npos);
  // Unlike with --stream, fr keeps index 1 here: the filter drops units and leaves the numbering
  // of the streams alone.
  EXPECT_NE(idx.find("id: fr, index: 1\ntimestamp: 00:00:00:200"), std::string::npos) << idx;
  EXPECT_EQ(zuru_test::read_file(dir.at("forced.sub")).size(), 2u * 2048);
  SKIP_WITHOUT_FFMPEG();
  const std::vector<ProbedStream> s = probe(dir.at("forced.idx"));
  // en has lost all its units and de never had any, so only fr has a timestamp from which ffmpeg
  // makes a stream.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].language, "fr");
  EXPECT_EQ(s[0].with_bitmap, 2);
}

TEST_F(SubtitlesCli, ScanAndInfoCounts) {
  Result r = run({"subtitles", iso, "--title", "1", "--scan", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Both sides are compared as parsed JSON, so key order and spacing do not matter, but a missing
  // or an extra key fails. Stream ids are decimal here (32 is 0x20), and a stream without units
  // has null times, not 0, which would be a real time.
  const nlohmann::json want = nlohmann::json::parse(R"({
    "schema": "zurudovoru-subtitles/1", "title": 1, "streams": [
      {"number": 1, "stream_id": 32, "language": "en", "units": 3, "events": 3,
       "forced_events": 0, "first_ms": 100, "last_ms": 1100},
      {"number": 2, "stream_id": 33, "language": "fr", "units": 2, "events": 2,
       "forced_events": 2, "first_ms": 200, "last_ms": 1300},
      {"number": 3, "stream_id": 34, "language": "de", "units": 0, "events": 0,
       "forced_events": 0, "first_ms": null, "last_ms": null}]})");
  EXPECT_EQ(nlohmann::json::parse(r.out), want);

  r = run({"subtitles", iso, "--title", "1", "--scan", "--stream", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Title 1: 1 sub-picture stream\n"
                   "   2  0x21  fr   units 2  events 2  forced 2  first 0:00:00.200  last "
                   "0:00:01.300\n");

  r = run({"info", iso, "--json", "--scan-subtitles"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The array counts from 0 while the entries are numbered from 1: subs[2] is entry 3, de.
  const nlohmann::json subs = nlohmann::json::parse(r.out)["titles"][0]["subpictures"];
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[0]["units"], 3);
  EXPECT_EQ(subs[0]["forced_events"], 0);
  EXPECT_EQ(subs[1]["units"], 2);
  EXPECT_EQ(subs[1]["forced_events"], 2);
  EXPECT_EQ(subs[2]["units"], 0);
  // Without the flag the document stays as it was.
  r = run({"info", iso, "--json"});
  EXPECT_FALSE(nlohmann::json::parse(r.out)["titles"][0]["subpictures"][0].contains("units"));
}

TEST_F(SubtitlesCli, DamagedUnitsAreSkippedAndNamed) {
  SpuDisc d = zuru_test::spu_sample_disc();
  std::vector<uint8_t> loop = zuru_test::spu_unit(zuru_test::SpuSpec{});
  // Bytes 2 and 3 of a unit hold the offset of its first control sequence, high byte first. Bytes
  // 2 and 3 of a sequence hold the offset of the next one in the same way, which gives the second
  // sequence.
  const size_t table = size_t{loop[2]} << 8 | loop[3];
  const size_t second = size_t{loop[table + 2]} << 8 | loop[table + 3];
  // Points the second sequence back at the first. A sound unit ends with a sequence that points at
  // itself; this chain never gets to one, so a reader that only waits for that end would not stop.
  loop[second + 2] = loop[2], loop[second + 3] = loop[3];
  // The cell's PTS starts at 18000, so the unit lies 70000 ticks of the 90 kHz clock into the
  // title: 777.8 ms, reported as 0:00:00.778. That is between the sound en units at 500 and 1100
  // ms, so the checks below can show that reading goes on after the bad one.
  d.put_unit(0, 18000 + 70000, loop, {d.data_blocks(0)[7]});
  const std::string bad = dir.write("bad.iso", d.image());
  Result r = run({"subtitles", bad, "--title", "1", "--stream", "1", "-o", dir.at("en")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zurudovoru: title 1, subpictures entry 1 (stream 0x20, en) at 0:00:00.778: "
                   "sub-picture unit skipped: its control sequences loop\n");
  const std::string idx = text_of(dir.at("en.idx"));
  EXPECT_EQ(idx.find("00:00:00:778"), std::string::npos);
  EXPECT_NE(idx.find("timestamp: 00:00:01:100"), std::string::npos);
  r = run({"subtitles", bad, "--title", "1", "--scan", "--stream", "1"});
  EXPECT_NE(r.err.find("its control sequences loop"), std::string::npos);
  // Three, as on the undamaged disc: the skipped unit is not counted.
  EXPECT_NE(r.out.find("units 3"), std::string::npos) << r.out;
}

// A unit above a player's 53,220-byte decoder buffer is written and
// counted all the same, with a warning naming its stream, time and size;
// one at the buffer's size is not named.
TEST_F(SubtitlesCli, UnitsPastTheDecoderBufferAreKeptAndNamed) {
  SpuDisc d;
  const size_t cell = d.title.layout.add_cell(1, 1, 1, 70);
  d.title.pgcs.push_back(zuru_test::PgcSpec{{cell}, {1}});
  d.title.titles.push_back(zuru_test::TitleSpec{});
  d.streams = {{"en", 1, 0}};
  d.cell_pts = {18000};
  const std::vector<uint32_t> blocks = d.data_blocks(cell);
  // Builds a unit of a chosen size. The filler goes at the end, so the offsets of the control
  // sequences stay valid, and only the 16-bit size field has to follow: 60000 is 0xEA60, stored as
  // EA 60. A size above 65535 would not fit the field.
  auto grown = [](size_t size) {
    std::vector<uint8_t> u = zuru_test::spu_unit(zuru_test::SpuSpec{});
    u.resize(size, 0); // bytes after the last control sequence
    u[0] = static_cast<uint8_t>(size >> 8), u[1] = static_cast<uint8_t>(size);
    return u;
  };
  // At 2048 bytes a block, 53220 bytes need at least 26 blocks and 60000 at least 30, so each unit
  // gets 32 of its own. The cell must therefore offer 64 data blocks.
  d.put_unit(0, 18000 + 9000, grown(53220), {blocks.begin(), blocks.begin() + 32});
  d.put_unit(0, 18000 + 45000, grown(60000), {blocks.begin() + 32, blocks.begin() + 64});
  const std::string big = dir.write("big.iso", d.image());
  Result r = run({"subtitles", big, "--title", "1", "--scan"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Matching all of stderr also proves that the unit of exactly 53220 bytes draws no warning. The
  // named one starts 45000 ticks after the cell's first PTS, which is 0.5 s.
  EXPECT_EQ(r.err, "zurudovoru: title 1, subpictures entry 1 (stream 0x20, en) at 0:00:00.500: "
                   "sub-picture unit of 60000 bytes is larger than a player's 53220-byte "
                   "decoder buffer; a player may not show it\n");
  EXPECT_NE(r.out.find("units 2"), std::string::npos) << r.out;
}

TEST_F(SubtitlesCli, Failures) {
  // An empty err means that only the status is compared. Status 2 stands for options that do not
  // go together, such as -o with --scan, or --json without --scan; the other cases end with 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Written ahead of the table for the overwrite checks at the end; no case in the table uses this
  // base name.
  dir.write("old.idx", std::string("keep"));
  const std::vector<Case> cases = {
      {{"--title", "1"},
       1,
       "zurudovoru: give -o BASE to write BASE.idx and BASE.sub, or --scan to count the units\n"},
      {{"--title", "1", "--stream", "4", "--scan"},
       1,
       "zurudovoru: subpictures entry 4 is out of range (title 1 has 3 sub-picture streams)\n"},
      {{"--title", "2", "--scan"},
       1,
       "zurudovoru: title 2 is out of range (the disc has 1 title)\n"},
      {{"--title", "1", "--angle", "2", "--scan"},
       1,
       "zurudovoru: angle 2 is out of range (title 1 has 1 angles)\n"},
      {{"--title", "1", "-o", "-"},
       1,
       "zurudovoru: -o takes a base name: BASE.idx and BASE.sub are written\n"},
      {{"--title", "1", "-o", dir.at("x"), "--scan"}, 2, ""},
      {{"--title", "1", "--json"}, 2, ""},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {"subtitles", iso};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, c.status) << c.args[c.args.size() - 1] << ": " << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  // An existing name is kept without --force, and nothing is written.
  Result r = run({"subtitles", iso, "--title", "1", "-o", dir.at("old")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("old.idx"), std::string::npos) << r.err;
  EXPECT_EQ(text_of(dir.at("old.idx")), "keep");
  // The name that was still free must not be filled either: one existing file of the pair stops
  // both from being written.
  EXPECT_TRUE(zuru_test::read_file(dir.at("old.sub")).empty());
  r = run({"subtitles", iso, "--title", "1", "-o", dir.at("old"), "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(text_of(dir.at("old.idx")), "keep");
}

} // namespace
