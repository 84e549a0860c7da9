// SPDX-License-Identifier: MIT
// The inspector on discs as they come: ISO 9660-only images, and rescued
// images with their GNU ddrescue mapfiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_cli.hpp"
#include "support/ifo_builder.hpp"
#include "support/iso_image.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/disc.h"

namespace {

// Runs the inspector as a child process on the bundled sample and on images built in a temporary
// directory, then checks its exit status, its printed text and the files it writes. The sample at
// this path is the shared reference: images without UDF must give the same title as it does, and
// the mapfile texts are cut to its size. Block numbers come from looking the title objects up
// through the library, and hole_map() turns them into byte ranges that the commands must report,
// skip or fill in again. Later tests compare the listed sectors with what ddrescue copies, and use
// a small generated disc with one scrambled pack. Checks that need the ddrescue tools depend on
// them being installed under /usr/bin.
const std::string kIso = zuru_test::sample_path("sample.iso");

// The bundled sample's files in an ISO 9660-only image, as a mastering
// tool writes it without UDF (here in lower case, the title objects in two
// extents).
std::string iso_only_sample(const zuru_test::TempDir &dir) {
  zuru_test::IsoImage img;
  img.lower_case = true;
  // add_file() hands back the entry it made, so the extent count is set in the same statement. The
  // title objects get 2 extents and the other files 1, which makes a reader follow a file across
  // an extent boundary.
  for (const char *name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO",
                           "VTS_01_0.BUP", "VTS_01_1.VOB"})
    img.add_file(std::string("/VIDEO_TS/") + name, zuru_test::read_file(zuru_test::sample_path(
                                                       std::string("sample/VIDEO_TS/") + name)))
        .extents = std::string(name) == "VTS_01_1.VOB" ? 2 : 1;
  img.add_dir("/AUDIO_TS");
  return dir.write("plain.iso", img.build());
}

// The text output names the file system just for the image without UDF, while the JSON output
// carries the field for both images. The disc id is a fixed value here, so a change in how it is
// computed shows up as a failure.
TEST(IsoOnlyImage, InfoSaysWhichFileSystemServedAndShowsTheSameDisc) {
  zuru_test::TempDir dir;
  const std::string iso = iso_only_sample(dir);
  Result r = run({"info", iso});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("file system: ISO 9660 (the image has no UDF)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("disc id: 3747869b4ab56124b14044430e6af1b6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("title 1: 0:00:05.000, 3 chapters"), std::string::npos) << r.out;
  Result udf = run({"info", kIso});
  EXPECT_EQ(udf.out.find("file system:"), std::string::npos) << udf.out;

  for (const auto &[disc, fs] : {std::pair{iso, "iso9660"}, std::pair{kIso, "udf"}}) {
    r = run({"info", disc, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["file_system"], fs);
  }
}

// Copies title 1 from both images and compares the files byte for byte. The ISO 9660 side holds
// the title objects in two extents, so a wrong join between them would show as a difference.
TEST(IsoOnlyImage, CopyGivesTheBytesOfTheUdfImage) {
  zuru_test::TempDir dir;
  const std::string iso = iso_only_sample(dir);
  const std::string a = dir.at("a.vob"), b = dir.at("b.vob");
  Result r = run({"copy", iso, "--title", "1", "-o", a, "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"copy", kIso, "--title", "1", "-o", b, "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> got = zuru_test::read_file(a);
  // Two empty files would compare equal, so the copy must be shown to hold something first.
  EXPECT_FALSE(got.empty());
  EXPECT_EQ(got, zuru_test::read_file(b));
}

// ---- Mapfiles ---------------------------------------------------------------

std::string hex(uint64_t v) {
  // At least eight upper-case digits, more when the value needs them: 59 * 2048 = 120832 gives
  // 0x0001D800. The tests search the written maps for this exact form. Even a full 64-bit value
  // takes 18 characters and the terminator, well inside the buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string read_text(const std::string &path) {
  const std::vector<uint8_t> bytes = zuru_test::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

// Reads the whole image to get its length, which is where the last region of a full map has to
// end.
uint64_t sample_bytes() { return zuru_test::read_file(kIso).size(); }

// A map of the sample holding blocks [first, first + count) as `status`
// and the rest as read.
std::string hole_map(uint64_t first, uint64_t count, char status) {
  // Blocks become byte positions here. hole_map(20, 2, '?') gives a = 40960 and b = 45056: read up
  // to 0x0000A000, a hole of 0x00001000 bytes, then read from 0x0000B000 to the end. The hole must
  // end within the image, because end - b is unsigned and would wrap.
  const uint64_t a = first * 2048, b = (first + count) * 2048, end = sample_bytes();
  return "# a test map\n0x00000000     +               1\n" + hex(0) + "  " + hex(a) + "  +\n" +
         hex(a) + "  " + hex(b - a) + "  " + status + "\n" + hex(b) + "  " + hex(end - b) + "  +\n";
}

// The blocks where the sample's title objects start (VTS_01_1.VOB).
uint64_t sample_vob_block() {
  dvd_disc_t *disc = DVDOpen(kIso.c_str());
  uint32_t size = 0;
  const uint64_t b = zurudovoru_find_file(disc, "/VIDEO_TS/VTS_01_1.VOB", &size);
  DVDClose(disc);
  return b;
}

// ddrescuelog's verdict on a mapfile; -1 when it is not installed.
int ddrescuelog_accepts(const std::string &map) {
  // Exit status 0 gives 1, and any other outcome of the run gives 0, including a program ended by
  // a signal. Callers that expect "not 0" therefore also pass where the tool is absent, while
  // those that expect 1 need it installed.
  if (::access("/usr/bin/ddrescuelog", X_OK) != 0)
    return -1;
  Result r = run_program("/usr/bin/ddrescuelog", {"-t", map});
  return r.status == 0 ? 1 : 0;
}

// Places one hole at a known distance into the title objects and follows it through the text, the
// JSON and the drawn map. The JSON chapters are counted from zero, so chapter 2 is entry 1;
// chapter 1 must stay at 0.
TEST(Mapfile, InfoCountsEachTitlesUnreadableBlocksByChapter) {
  zuru_test::TempDir dir;
  const uint64_t vob = sample_vob_block();
  // 50 blocks inside chapter 2 (the sample's cells follow its chapters).
  const std::string map = dir.write("disc.map", hole_map(vob + 300, 50, '-'));
  Result r = run({"info", kIso, "--mapfile", map});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("unreadable blocks (" + map +
                       "):\n  title 1: 50 unreadable blocks, "
                       "chapter 2\n"),
            std::string::npos)
      << r.out;
  r = run({"info", kIso, "--mapfile", map, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json t = nlohmann::json::parse(r.out)["titles"][0];
  EXPECT_EQ(t["unreadable_blocks"], 50);
  EXPECT_EQ(t["chapters"][0]["unreadable_blocks"], 0);
  EXPECT_EQ(t["chapters"][1]["unreadable_blocks"], 50);
  // The map shows them, on the disc's bar and on the title set's.
  r = run({"map", kIso, "--mapfile", map});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t shown = 0;
  // Counts the matches one by one. Searching on from at + 1 steps off the match just found; from
  // at itself the loop would find the same one forever.
  for (size_t at = r.out.find("<title>unreadable ("); at != std::string::npos;
       at = r.out.find("<title>unreadable (", at + 1))
    ++shown;
  EXPECT_EQ(shown, 2u) << r.out;
  // Outside every title: none.
  r = run({"info", kIso, "--mapfile", dir.write("meta.map", hole_map(20, 2, '?'))});
  EXPECT_NE(r.out.find("): none in any title\n"), std::string::npos) << r.out;
}

// The report's section of unreadable blocks: the damaged title and its
// chapter, or none when the map's holes miss every title; no section at
// all without a mapfile (the sample's report test).
TEST(Mapfile, ReportListsEachTitlesUnreadableBlocks) {
  zuru_test::TempDir dir;
  const uint64_t vob = sample_vob_block();
  // The name serves both as the trace text and as the mapfile's file name, so names have to differ
  // between cases.
  const struct {
    const char *name;
    std::string map;
    std::string want;
  } cases[] = {
      {"inside chapter 2", hole_map(vob + 300, 50, '-'),
       "<li>title 1: 50 unreadable blocks, chapter 2</li>"},
      {"outside every title", hole_map(20, 2, '?'), "<p>None in any title, by the mapfile "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string map = dir.write(std::string(c.name) + ".map", c.map);
    const Result r = run({"report", kIso, "--mapfile", map});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t at = r.out.find("<section id=\"unreadable-blocks\"");
    // This must stop the test when the section is absent, since substr() throws when its start is
    // npos.
    ASSERT_NE(at, std::string::npos) << r.out.substr(0, 2000);
    // Cuts out this one section, so the wanted text cannot be matched by another part of the
    // report.
    const std::string sec = r.out.substr(at, r.out.find("</section>", at) - at);
    EXPECT_NE(sec.find(c.want), std::string::npos) << sec;
    EXPECT_NE(r.out.find("<li><a href=\"#unreadable-blocks\">"), std::string::npos);
  }
}

TEST(Mapfile, DamagedMapsAreRefusedWithTheirLine) {
  zuru_test::TempDir dir;
  const struct {
    const char *name;
    std::string text;
    std::string message;
  } cases[] = {
      {"overlap", "0 + 1\n0 4096 +\n2048 4096 -\n",
       "line 3 overlaps the line before (not a ddrescue mapfile)"},
      {"status", "0 + 1\n0 4096 x\n",
       "line 2 has a status other than ?, *, /, - or + (not a ddrescue mapfile)"},
      {"past the disc",
       "0 + 1\n0 " + std::to_string(sample_bytes()) + " +\n" + std::to_string(sample_bytes()) +
           " 2048 -\n",
       "line 3 lies past the end of " + kIso},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string map = dir.write(std::string(c.name) + ".map", c.text);
    for (const char *command : {"info", "copy", "nav"}) {
      std::vector<std::string> args{command, kIso, "--mapfile", map};
      // copy and nav need a title, and copy also needs an output. The map has to be rejected with
      // the same words by each of the three commands, so the error text is compared whole.
      if (std::string(command) != "info")
        args.insert(args.end(), {"--title", "1"});
      if (std::string(command) == "copy")
        args.insert(args.end(), {"-o", dir.at("out.vob"), "--skip-errors"});
      Result r = run(args);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.err, "zurudovoru: " + map + ": " + c.message + "\n") << command;
    }
  }
  // info needs a map that exists, unlike copy, which starts a new one when the file is missing
  // (see ANewMapHoldsWhatTheCopyReadAndTheRestNonTried).
  Result r = run({"info", kIso, "--mapfile", dir.at("missing.map")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: " + dir.at("missing.map") + ": No such file or directory\n");
}

// Runs the same copy twice over one mapfile, so the second run starts from the map the first one
// left. The hole covers blocks vob + 82 to vob + 140. The full copy made first is the measure for
// both results.
TEST(Mapfile, RepeatedCopiesConvergeLikeDdrescue) {
  zuru_test::TempDir dir;
  const uint64_t vob = sample_vob_block();
  const std::string full = dir.at("full.vob");
  ASSERT_EQ(run({"copy", kIso, "--title", "1", "-o", full, "--quiet"}).status, 0);
  // A rescue that missed 59 blocks of the title: without retries nothing
  // of them is asked for, they stay out and the map stays as it was there.
  const std::string map = dir.write("disc.map", hole_map(vob + 82, 59, '-'));
  const std::string part = dir.at("part.vob");
  Result r = run({"copy", kIso, "--title", "1", "-o", part, "--skip-errors", "--retries", "0",
                  "--mapfile", map, "--quiet"});
  // Status 3 tells a copy that finished with blocks left out from a refused one, which gives 1.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_LT(zuru_test::read_file(part).size(), zuru_test::read_file(full).size());
  std::string text = read_text(map);
  // The header shows that the tool wrote the map anew, since the text from hole_map() has no such
  // line. The hole must still be there with its old bounds and status.
  EXPECT_NE(text.find("# Mapfile. Created by zurudovoru"), std::string::npos) << text;
  EXPECT_NE(text.find(hex((vob + 82) * 2048) + "  " + hex(59 * 2048) + "  -\n"), std::string::npos)
      << text;
  EXPECT_NE(ddrescuelog_accepts(map), 0) << text;
  // With a retry the drive (here the image, whole) gives them: the copy is
  // whole and the map says every byte was read.
  r = run({"copy", kIso, "--title", "1", "-o", dir.at("again.vob"), "--skip-errors", "--retries",
           "1", "--mapfile", map, "--quiet"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zuru_test::read_file(dir.at("again.vob")), zuru_test::read_file(full));
  text = read_text(map);
  // One region from 0 to the image's size: the filled hole must be merged with its neighbours.
  // Three adjoining regions all marked + would not match.
  EXPECT_NE(text.find("0x00000000     +               1\n#      pos        size  status\n" +
                      hex(0) + "  " + hex(sample_bytes()) + "  +\n"),
            std::string::npos)
      << text;
  EXPECT_NE(ddrescuelog_accepts(map), 0) << text;
}

TEST(Mapfile, ANewMapHoldsWhatTheCopyReadAndTheRestNonTried) {
  zuru_test::TempDir dir;
  const uint64_t vob = sample_vob_block();
  const std::string map = dir.at("new.map");
  Result r = run({"copy", kIso, "--title", "1", "-o", dir.at("t.vob"), "--skip-errors", "--mapfile",
                  map, "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> bytes = zuru_test::read_file(map);
  const std::string text(bytes.begin(), bytes.end());
  // Two adjoining regions are expected: everything before the title objects as non-tried, then as
  // many bytes read as the copied file holds. This relies on the title's blocks lying in one run
  // from the start of the title objects.
  EXPECT_NE(text.find(hex(0) + "  " + hex(vob * 2048) + "  ?\n" + hex(vob * 2048) + "  " +
                      hex(zuru_test::read_file(dir.at("t.vob")).size()) + "  +\n"),
            std::string::npos)
      << text;
  const int verdict = ddrescuelog_accepts(map);
  // Skipping comes last, so the check of the map's text above counts even where the tool is not
  // installed.
  if (verdict < 0)
    GTEST_SKIP() << "ddrescuelog (Debian's gddrescue) is not installed: the map was not checked";
  EXPECT_EQ(verdict, 1) << text;
}

} // namespace

namespace {

// ---- sectors -----------------------------------------------------------------

TEST(Sectors, ListsTheFileSystemTheInformationFilesAndTheTitlesCells) {
  // Expects two ranges with a gap where VIDEO_TS.VOB lies, as its blocks belong to no listed cell
  // or information file. The image's layout is looked up through the library, so the expected
  // numbers are worked out apart from the command under test.
  const uint64_t vob = sample_vob_block();
  Result r = run({"sectors", kIso, "--format", "ranges"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Everything up to the last backup, then the title's 696 cells' blocks
  // (VTS_01_0.BUP lies after the title objects on this image).
  dvd_disc_t *disc = DVDOpen(kIso.c_str());
  uint32_t size = 0;
  const uint64_t bup = zurudovoru_find_file(disc, "/VIDEO_TS/VTS_01_0.BUP", &size);
  const uint64_t menu = zurudovoru_find_file(disc, "/VIDEO_TS/VIDEO_TS.VOB", &size);
  // size is overwritten by each lookup, so this must directly follow the one for VIDEO_TS.VOB.
  const uint64_t menu_blocks = size / 2048;
  DVDClose(disc);
  // Ranges include both ends, so 696 blocks from vob end at vob + 695. The second range ends at
  // whichever lies later, the title's last block or the backup's.
  EXPECT_EQ(r.out, "0-" + std::to_string(menu - 1) + "\n" + std::to_string(menu + menu_blocks) +
                       "-" + std::to_string(std::max(vob + 695, bup + 5)) + "\n")
      << r.out;
  r = run({"sectors", kIso, "--title", "1", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["schema"], "zurudovoru-sectors/1");
  EXPECT_EQ(j["extents"].size(), 2u);
  r = run({"sectors", kIso, "--title", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: title 2 is out of range (the disc has 1 titles)\n");
  // The path is the sample's folder, not an image, and sectors refuses it.
  r = run({"sectors", zuru_test::sample_path("sample")});
  EXPECT_EQ(r.status, 1);
}

// Hands the command's mapfile to ddrescue as its domain, then holds the rescued image against the
// ranges listed by a second run. Listed blocks must equal the image's and the others must read as
// zero.
TEST(Sectors, DdrescueOverTheImageCopiesExactlyTheListedBlocks) {
  zuru_test::TempDir dir;
  const std::string domain = dir.at("domain.map");
  // Without --format the output is a mapfile, which is the form ddrescue takes as a domain.
  ASSERT_EQ(run({"sectors", kIso, "-o", domain}).status, 0);
  Result listed = run({"sectors", kIso, "--format", "ranges"});
  if (::access("/usr/bin/ddrescue", X_OK) != 0)
    GTEST_SKIP() << "ddrescue (Debian's gddrescue) is not installed: the domain was not tried";
  EXPECT_EQ(ddrescuelog_accepts(domain), 1);
  const std::string out = dir.at("rescued.img");
  Result r = run_program("/usr/bin/ddrescue",
                         {"-q", "--domain-mapfile=" + domain, kIso, out, dir.at("rescue.map")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> image = zuru_test::read_file(kIso), got = zuru_test::read_file(out);
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  std::istringstream in(listed.out);
  uint64_t a = 0, b = 0;
  char dash = 0;
  // For "12-40" this reads a = 12, the dash and b = 40. Line ends are skipped as white space, and
  // the loop ends when no further number can be read.
  while (in >> a >> dash >> b)
    ranges.emplace_back(a, b);
  ASSERT_FALSE(ranges.empty());
  for (uint64_t blk = 0; blk < image.size() / 2048; ++blk) {
    const bool inside = std::any_of(ranges.begin(), ranges.end(), [&](const auto &r2) {
      return r2.first <= blk && blk <= r2.second;
    });
    // Steps of 97 compare 22 bytes of each block, at offsets 0 to 2037, which keeps the check
    // quick and still spreads it over the block.
    for (uint64_t k = 0; k < 2048; k += 97) {
      const uint64_t at = blk * 2048 + k;
      const uint8_t want = inside ? image[at] : 0;
      // The rescued file may be shorter than the image when the last blocks are not listed, so
      // positions past its end count as zero.
      const uint8_t have = at < got.size() ? got[at] : 0;
      ASSERT_EQ(have, want) << "block " << blk << (inside ? " (listed)" : " (not listed)");
    }
  }
}

} // namespace

namespace {

// ---- Scrambled titles ----------------------------------------------------------

// A disc of one title of two cells, the packs after the second cell's
// first navigation pack scrambled when `scrambled`, as an image file.
std::string title_disc_file(const zuru_test::TempDir &dir, bool scrambled) {
  zuru_test::TitleDisc t;
  t.layout.add_cell(1, 1, 3);
  t.layout.add_cell(1, 2, 3);
  t.pgcs = {zuru_test::PgcSpec{{0, 1}, {1, 2}}};
  t.titles = {zuru_test::TitleSpec{1, {zuru_test::Ptt{1, 1}, zuru_test::Ptt{1, 2}}}};
  std::vector<uint8_t> vob = t.layout.bytes();
  if (scrambled) {
    // A video pack whose one PES packet carries scrambling bits 01.
    const uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89,
                            0xC3, 0xF8, 0x00, 0x00, 0x01, 0xE0, 0x07, 0xEC, 0x90, 0x00, 0x00};
    // The target is the block after the second cell's first one, so that cell's navigation pack
    // stays intact. The 23 header bytes are laid over a zeroed block. The packet fills it exactly:
    // 14 bytes of pack header, 6 up to the length field and 0x07EC = 2028 after it make 2048. In
    // 0x90 the two bits after the leading 10 are the scrambling bits, 01.
    uint8_t *block = vob.data() + size_t{t.layout.cells()[1].first + 1} * 2048;
    std::fill(block, block + 2048, 0);
    std::copy(std::begin(pack), std::end(pack), block);
  }
  zuru_test::UdfImage img;
  zuru_test::add_info(img, 0, zuru_test::InfoPair(t.manager_ifo()));
  zuru_test::add_info(img, 1, zuru_test::InfoPair(t.title_set_ifo()));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", vob);
  return dir.write(scrambled ? "scrambled.iso" : "clear.iso", img.build());
}

// The scrambled pack lies in the second cell, so looking at the title's first cell alone would
// miss it. Both commands must give the same refusal and go ahead once --allow-scrambled is given.
TEST(Scrambled, CopyAndNavRefuseATitleUnlessAllowedAndInfoSaysSo) {
  zuru_test::TempDir dir;
  const std::string disc = title_disc_file(dir, true);
  const std::string refusal =
      "zurudovoru: title 1 is scrambled; this tool reads it but does not descramble it\n";
  Result r = run({"copy", disc, "--title", "1", "-o", dir.at("t.vob"), "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refusal);
  // The refused copy must leave no output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.at("t.vob")));
  r = run({"nav", disc, "--title", "1", "--summary"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refusal);
  r = run({"copy", disc, "--title", "1", "-o", dir.at("t.vob"), "--quiet", "--allow-scrambled"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(zuru_test::read_file(dir.at("t.vob")).empty());
  r = run({"nav", disc, "--title", "1", "--summary", "--allow-scrambled"});
  EXPECT_EQ(r.status, 0) << r.err;

  r = run({"info", disc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\ntitle set 1: scrambled\n"), std::string::npos) << r.out;
  r = run({"info", disc, "--json"});
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["titles"][0]["scrambled"], true);
  EXPECT_EQ(j["title_sets"][0]["scrambled"], true);

  // The same disc without the scrambled pack is the counter-check: it must be reported as clear
  // and copied without the extra option.
  const std::string clear = title_disc_file(dir, false);
  r = run({"info", clear, "--json"});
  EXPECT_EQ(nlohmann::json::parse(r.out)["titles"][0]["scrambled"], false);
  r = run({"copy", clear, "--title", "1", "-o", dir.at("c.vob"), "--quiet"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// The report names the scrambled title set in a section of its own, and
// has no such section for the clear disc.
TEST(Scrambled, ReportListsTheScrambledTitleSets) {
  zuru_test::TempDir dir;
  for (const bool scrambled : {true, false}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "clear");
    const Result r = run({"report", title_disc_file(dir, scrambled)});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t at = r.out.find("<section id=\"scrambled-sets\"");
    // Compares presence with the flag, so one line checks both that the section appears and that
    // it stays away. The link to it in the contents is held to the same rule.
    EXPECT_EQ(at != std::string::npos, scrambled);
    EXPECT_EQ(r.out.find("<li><a href=\"#scrambled-sets\">") != std::string::npos, scrambled);
    // A failed EXPECT does not end the test, so the position is checked again before substr() uses
    // it.
    if (scrambled && at != std::string::npos) {
      EXPECT_NE(r.out.find("<li>title set 1</li>", at), std::string::npos) << r.out.substr(at, 600);
    }
  }
}

} // namespace
