// SPDX-License-Identifier: MIT
// Chapter files: every format's text for a PAL title and an NTSC title
// whose frames fall between milliseconds, the chapters of another angle,
// names of three digits, chapters of no duration, the escaping of each
// format, errors, and allocation failure.
#include <regex>
#include <set>

#include "catalog/catalog_fixture.hpp"
#include "catalog/chapters.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using namespace zuru_cat_test;
using zuru_test::cell;
using zuru_test::chain;
using zuru_test::hmsf;
using zuru_test::Ptt;
using zuru_test::VideoDisc;
using zuru_test::VideoTitleSet;

// Passed as the last argument of hmsf to make an NTSC time; the calls that leave it out give the
// 25 frames per second times of title 1.
constexpr uint8_t kNtsc = 0xC0;

// What one write left behind. The status starts at -1 and the count at 0, so a test can tell a
// refused write, which has a status but no call, from one that delivered text.
struct Written {
  int status = -1;
  int calls = 0;
  std::string text;
};

// The writer callback: opaque must point to a Written. It appends by size, so the text need not
// end in a zero, and its return of 0 accepts the data, where refuse below returns -1 to stop the
// write.
int append(void *opaque, const char *data, size_t size) {
  auto *w = static_cast<Written *>(opaque);
  ++w->calls;
  w->text.append(data, size);
  return 0;
}

// Runs one export and gathers its result. Title and angle both count from 1 here, unlike the
// indices taken by the catalogue's own accessors.
Written write(const zurudovoru_catalog_t *cat, int title, int angle, int format) {
  Written w;
  w.status = zurudovoru_chapters_write(cat, title, angle, format, append, &w);
  return w;
}

// Title 1 at 25 frames per second: chapters of 10 s, 62.48 s and 5 s.
// Title 2 in NTSC time codes: 31 frames (1034.367 ms) and 2 frames.
VideoDisc two_rates() {
  // Each inner list of Ptt gives one title's chapters as chain and program, so title 1 plays chain
  // 1 and title 2 chain 2. The time 0:01:02 with 12 frames is 62 s + 12 x 40 ms = 62.48 s; 1 s and
  // 1 frame in NTSC is 30 + 1 = 31 frames.
  return VideoDisc::of({VideoTitleSet::of(
      {chain({cell(0, 99, hmsf(0, 0, 10)), cell(100, 199, hmsf(0, 1, 2, 12)),
              cell(200, 299, hmsf(0, 0, 5))}),
       chain({cell(300, 399, hmsf(0, 0, 1, 1, kNtsc)), cell(400, 499, hmsf(0, 0, 0, 2, kNtsc))})},
      {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}, {Ptt{2, 1}, Ptt{2, 2}}})});
}

// The UIDs vary with the disc identifier; the rest of the text does not.
std::string without_uids(const std::string &text) {
  // The captured word is put back by $1, so an EditionUID swapped for a ChapterUID would still
  // show up as a difference. Only the digits are lost.
  static const std::regex uid("<(Edition|Chapter)UID>[0-9]+</");
  return std::regex_replace(text, uid, "<$1UID>N</");
}

// One expected export: want is the full text after without_uids has run over it, hence the N in
// place of each UID.
struct FormatCase {
  int title;
  int format;
  const char *want;
};

// Title 1's boundaries are running sums of its durations: 0, 10000, 10000 + 62480 = 72480 and
// 72480 + 5000 = 77480 ms. Each chapter ends where the next one starts. Title 2 has no Matroska or
// JSON row, as the next test looks at those two.
const FormatCase kFormats[] = {
    {1, ZURUDOVORU_CHAPTERS_OGM,
     "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Chapter 01\n"
     "CHAPTER02=00:00:10.000\nCHAPTER02NAME=Chapter 02\n"
     "CHAPTER03=00:01:12.480\nCHAPTER03NAME=Chapter 03\n"},
    {1, ZURUDOVORU_CHAPTERS_FFMETADATA,
     ";FFMETADATA1\n"
     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=Chapter 01\n"
     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=72480\ntitle=Chapter 02\n"
     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=72480\nEND=77480\ntitle=Chapter 03\n"},
    {1, ZURUDOVORU_CHAPTERS_CSV,
     "number,start_ms,end_ms,name\n1,0,10000,Chapter 01\n2,10000,72480,Chapter 02\n"
     "3,72480,77480,Chapter 03\n"},
    {1, ZURUDOVORU_CHAPTERS_JSON,
     "{\n  \"schema\": \"zurudovoru-chapters/1\",\n  \"title\": 1,\n  \"chapters\": [\n"
     "    {\"number\": 1, \"start_ms\": 0, \"end_ms\": 10000, \"name\": \"Chapter 01\"},\n"
     "    {\"number\": 2, \"start_ms\": 10000, \"end_ms\": 72480, \"name\": \"Chapter 02\"},\n"
     "    {\"number\": 3, \"start_ms\": 72480, \"end_ms\": 77480, \"name\": \"Chapter 03\"}\n"
     "  ]\n}\n"},
    {1, ZURUDOVORU_CHAPTERS_WEBVTT,
     "WEBVTT\n\n1\n00:00:00.000 --> 00:00:10.000\nChapter 01\n\n"
     "2\n00:00:10.000 --> 00:01:12.480\nChapter 02\n\n"
     "3\n00:01:12.480 --> 00:01:17.480\nChapter 03\n"},
    {1, ZURUDOVORU_CHAPTERS_MATROSKA,
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapters>\n  <EditionEntry>\n"
     "    <EditionUID>N</EditionUID>\n    <EditionFlagHidden>0</EditionFlagHidden>\n"
     "    <EditionFlagDefault>1</EditionFlagDefault>\n"
     "    <ChapterAtom>\n      <ChapterUID>N</ChapterUID>\n"
     "      <ChapterTimeStart>00:00:00.000000000</ChapterTimeStart>\n"
     "      <ChapterTimeEnd>00:00:10.000000000</ChapterTimeEnd>\n"
     "      <ChapterFlagHidden>0</ChapterFlagHidden>\n"
     "      <ChapterFlagEnabled>1</ChapterFlagEnabled>\n      <ChapterDisplay>\n"
     "        <ChapterString>Chapter 01</ChapterString>\n"
     "        <ChapterLanguage>und</ChapterLanguage>\n      </ChapterDisplay>\n"
     "    </ChapterAtom>\n"
     "    <ChapterAtom>\n      <ChapterUID>N</ChapterUID>\n"
     "      <ChapterTimeStart>00:00:10.000000000</ChapterTimeStart>\n"
     "      <ChapterTimeEnd>00:01:12.480000000</ChapterTimeEnd>\n"
     "      <ChapterFlagHidden>0</ChapterFlagHidden>\n"
     "      <ChapterFlagEnabled>1</ChapterFlagEnabled>\n      <ChapterDisplay>\n"
     "        <ChapterString>Chapter 02</ChapterString>\n"
     "        <ChapterLanguage>und</ChapterLanguage>\n      </ChapterDisplay>\n"
     "    </ChapterAtom>\n"
     "    <ChapterAtom>\n      <ChapterUID>N</ChapterUID>\n"
     "      <ChapterTimeStart>00:01:12.480000000</ChapterTimeStart>\n"
     "      <ChapterTimeEnd>00:01:17.480000000</ChapterTimeEnd>\n"
     "      <ChapterFlagHidden>0</ChapterFlagHidden>\n"
     "      <ChapterFlagEnabled>1</ChapterFlagEnabled>\n      <ChapterDisplay>\n"
     "        <ChapterString>Chapter 03</ChapterString>\n"
     "        <ChapterLanguage>und</ChapterLanguage>\n      </ChapterDisplay>\n"
     "    </ChapterAtom>\n  </EditionEntry>\n</Chapters>\n"},
    // 31 NTSC frames are 1034.367 ms, 33 frames 1101.1 ms: each boundary
    // rounded on its own, the same in every format.
    {2, ZURUDOVORU_CHAPTERS_OGM,
     "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Chapter 01\n"
     "CHAPTER02=00:00:01.034\nCHAPTER02NAME=Chapter 02\n"},
    {2, ZURUDOVORU_CHAPTERS_CSV,
     "number,start_ms,end_ms,name\n1,0,1034,Chapter 01\n2,1034,1101,Chapter 02\n"},
    {2, ZURUDOVORU_CHAPTERS_WEBVTT,
     "WEBVTT\n\n1\n00:00:00.000 --> 00:00:01.034\nChapter 01\n\n"
     "2\n00:00:01.034 --> 00:00:01.101\nChapter 02\n"},
    {2, ZURUDOVORU_CHAPTERS_FFMETADATA,
     ";FFMETADATA1\n"
     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1034\ntitle=Chapter 01\n"
     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1034\nEND=1101\ntitle=Chapter 02\n"},
};

TEST(Chapters, EveryFormat) {
  auto o = open_video(two_rates(), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  for (const FormatCase &c : kFormats) {
    SCOPED_TRACE(std::string(zurudovoru_chapters_format_name(c.format)) + " of title " +
                 std::to_string(c.title));
    const Written w = write(o->cat, c.title, 1, c.format);
    ASSERT_EQ(w.status, ZURUDOVORU_OK) << zurudovoru_strerror(w.status);
    // The text must arrive in a single call, not line by line; the allocation test relies on the
    // same rule to show that no partial text is delivered.
    EXPECT_EQ(w.calls, 1);
    EXPECT_EQ(without_uids(w.text), c.want);
  }
}

TEST(Chapters, NtscNanoseconds) {
  auto o = open_video(two_rates(), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  // Matroska times carry nine decimals, so the rounding to milliseconds seen in the other formats
  // must not happen before this text is made: 1.034366667 here, not 1.034000000.
  const std::string xml = write(o->cat, 2, 1, ZURUDOVORU_CHAPTERS_MATROSKA).text;
  // 31 x 1001/30 ms = 1034366666.7 ns; 33 frames = 1101100000 ns exactly.
  for (const char *want : {"<ChapterTimeStart>00:00:00.000000000</ChapterTimeStart>\n"
                           "      <ChapterTimeEnd>00:00:01.034366667</ChapterTimeEnd>",
                           "<ChapterTimeStart>00:00:01.034366667</ChapterTimeStart>\n"
                           "      <ChapterTimeEnd>00:00:01.101100000</ChapterTimeEnd>"})
    EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
  // JSON goes back to whole milliseconds: 1034.367 gives 1034 and 1101.1 gives 1101.
  const nlohmann::json doc =
      nlohmann::json::parse(write(o->cat, 2, 1, ZURUDOVORU_CHAPTERS_JSON).text);
  EXPECT_EQ(doc["title"], 2);
  EXPECT_EQ(doc["chapters"][1]["start_ms"], 1034);
  EXPECT_EQ(doc["chapters"][1]["end_ms"], 1101);
  // The catalogue's own figures, which round the same frames the same way.
  const zurudovoru_chapter_t *ch = zurudovoru_title_chapter(o->title(1), 1);
  // The accessors count from zero: title(1) is the title written as 2 above, and chapter index 1
  // is its second chapter.
  EXPECT_EQ(zurudovoru_chapter_start_ms(ch), 1034);
}

// Edition and chapter UIDs: none zero, none twice, the same for the same
// disc however often it is asked.
TEST(Chapters, MatroskaUids) {
  // The same disc opened once as an image and once as a directory tree must give identical text,
  // so the UIDs may not depend on the way it was opened.
  auto o = open_video(two_rates(), Mode::image);
  auto again = open_video(two_rates(), Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  ASSERT_EQ(again->status, ZURUDOVORU_OK);
  std::set<std::string> uids;
  size_t total = 0;
  // Digits are required right after the tag, so the closing tag, which also ends in UID>, is not
  // counted a second time.
  static const std::regex uid("UID>([0-9]+)</");
  for (int title : {1, 2}) {
    const std::string xml = write(o->cat, title, 1, ZURUDOVORU_CHAPTERS_MATROSKA).text;
    EXPECT_EQ(write(again->cat, title, 1, ZURUDOVORU_CHAPTERS_MATROSKA).text, xml);
    for (std::sregex_iterator i(xml.begin(), xml.end(), uid), e; i != e; ++i) {
      EXPECT_NE((*i)[1], "0");
      uids.insert((*i)[1]);
      ++total;
    }
  }
  // One edition and three chapters for title 1, one edition and two chapters for title 2: seven
  // UIDs. The set spans both titles, so a value shared between them would make it smaller than
  // total.
  EXPECT_EQ(total, 1u + 3 + 1 + 2);
  EXPECT_EQ(uids.size(), total);
}

// Of an angle block each angle plays its own cell: chapter times follow
// the chosen angle's durations. Angle 1 gives the catalogue's own times.
TEST(Chapters, Angles) {
  // Five cells: a common one of 10 s, three alternatives of 20, 25 and 30 s forming the angle
  // block, and a common one of 10 s. The modes 1, 2 and 3 run in order through the block, and each
  // cell has its own sector range.
  std::vector<zuru_test::CellPlayback> cells = {cell(0, 99, hmsf(0, 0, 10))};
  const int seconds[] = {20, 25, 30};
  for (unsigned mode = 1; mode <= 3; ++mode) {
    auto c = cell(100 * mode, 100 * mode + 99, hmsf(0, 0, seconds[mode - 1]));
    c.block_mode = mode;
    c.block_type = 1;
    cells.push_back(c);
  }
  cells.push_back(cell(400, 499, hmsf(0, 0, 10)));
  // The program map {1, 2, 5} starts chapter 2 at the block's first cell and chapter 3 at the cell
  // after the block, so the three alternatives together make up one chapter.
  VideoDisc d = VideoDisc::of(
      {VideoTitleSet::of({chain(cells, {1, 2, 5})}, {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}})});
  // The title's angle count is kept in step with the three cells of the block; below, angles 1 to
  // 3 are written and 4 is refused.
  d.manager.tt_srpt->titles[0].nr_of_angles = 3;
  auto o = open_video(d, Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  // Only chapter 2's length changes with the angle, and chapter 3 moves with it. For angle 2 it
  // runs from 10000 to 10000 + 25000 = 35000, and the last chapter ends at 45000.
  const char *want[] = {
      "number,start_ms,end_ms,name\n1,0,10000,Chapter 01\n2,10000,30000,Chapter 02\n"
      "3,30000,40000,Chapter 03\n",
      "number,start_ms,end_ms,name\n1,0,10000,Chapter 01\n2,10000,35000,Chapter 02\n"
      "3,35000,45000,Chapter 03\n",
      "number,start_ms,end_ms,name\n1,0,10000,Chapter 01\n2,10000,40000,Chapter 02\n"
      "3,40000,50000,Chapter 03\n"};
  for (int angle = 1; angle <= 3; ++angle)
    EXPECT_EQ(write(o->cat, 1, angle, ZURUDOVORU_CHAPTERS_CSV).text, want[angle - 1])
        << "angle " << angle;
  const zurudovoru_title_t *t = o->title(0);
  EXPECT_EQ(zurudovoru_chapter_start_ms(zurudovoru_title_chapter(t, 2)), 30000);
  EXPECT_EQ(write(o->cat, 1, 4, ZURUDOVORU_CHAPTERS_CSV).status, ZURUDOVORU_NO_SUCH_ANGLE);
  EXPECT_EQ(write(o->cat, 1, 0, ZURUDOVORU_CHAPTERS_CSV).status, ZURUDOVORU_NO_SUCH_ANGLE);
}

// From 100 chapters on, names and ogm keys have three digits throughout.
TEST(Chapters, ThreeDigits) {
  // One title of 100 chapters lasting 1 s each, so chapter 100 starts after 99 s, at 00:01:39.
  auto o = open_video(VideoDisc::simple(1, 100, 1), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  const std::string ogm = write(o->cat, 1, 1, ZURUDOVORU_CHAPTERS_OGM).text;
  // The first 48 characters are the 24 of the time line, newline included, and 24 of the name
  // line, which cuts the name off after its first digit.
  EXPECT_EQ(ogm.substr(0, 48), "CHAPTER001=00:00:00.000\nCHAPTER001NAME=Chapter 0");
  EXPECT_NE(ogm.find("CHAPTER100=00:01:39.000\nCHAPTER100NAME=Chapter 100\n"), std::string::npos);
  const std::string csv = write(o->cat, 1, 1, ZURUDOVORU_CHAPTERS_CSV).text;
  // The number column is not padded, only the name. The leading newline ties the match to the
  // start of a row, so a 9 ending a larger number cannot match.
  EXPECT_NE(csv.find("\n9,8000,9000,Chapter 009\n"), std::string::npos);
}

// A part that points at no cell lasts no time (the part before it runs to
// the end of its chain, the part after re-enters it): kept where a chapter
// may be empty, left out of WebVTT, whose cues must end after they start.
TEST(Chapters, ChapterOfNoDuration) {
  // The disc has a single chain, so the part pointing at chain 7 finds no cell. Chapter 1 plays
  // the whole chain, 10 + 5 = 15 s, and chapter 3 plays the second cell again, from 15 s to 20 s.
  VideoDisc d = VideoDisc::of(
      {VideoTitleSet::of({chain({cell(0, 99, hmsf(0, 0, 10)), cell(100, 199, hmsf(0, 0, 5))})},
                         {{Ptt{1, 1}, Ptt{7, 1}, Ptt{1, 2}}})});
  auto o = open_video(d, Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  EXPECT_EQ(write(o->cat, 1, 1, ZURUDOVORU_CHAPTERS_CSV).text,
            "number,start_ms,end_ms,name\n1,0,15000,Chapter 01\n2,15000,15000,Chapter 02\n"
            "3,15000,20000,Chapter 03\n");
  // The cue after the gap keeps its chapter number 3 and is not renumbered to 2, so cue numbers
  // still match the other formats.
  EXPECT_EQ(write(o->cat, 1, 1, ZURUDOVORU_CHAPTERS_WEBVTT).text,
            "WEBVTT\n\n1\n00:00:00.000 --> 00:00:15.000\nChapter 01\n\n"
            "3\n00:00:15.000 --> 00:00:20.000\nChapter 03\n");
}

// Names as a format must carry them. The library's names need none of
// it; these go through the same writers.
TEST(Chapters, Escaping) {
  // One name that holds characters special to XML, CSV, JSON, ffmetadata and WebVTT, among them
  // the cue arrow and a line break.
  const char *hostile = "Fish & <chips> \"a\"='b';#1\\2, -->\nnext";
  // The list is built by hand to get such a name into the writers without a disc. Mark times are
  // in frames: an end of 25 at the PAL rate is the 1000 ms expected below.
  zuru::catalog::ChapterList list;
  list.title = 4;
  list.rate = zuru::catalog::kRatePal;
  zuru::catalog::ChapterMark *m = list.marks.push();
  ASSERT_NE(m, nullptr);
  m->number = 1;
  m->end = 25;
  m->name = hostile;
  struct Want {
    int format;
    const char *line;
  };
  const Want wants[] = {
      {ZURUDOVORU_CHAPTERS_OGM, "\nCHAPTER01NAME=Fish & <chips> \"a\"='b';#1\\2, --> next\n"},
      {ZURUDOVORU_CHAPTERS_MATROSKA,
       "<ChapterString>Fish &amp; &lt;chips&gt; &quot;a&quot;=&apos;b&apos;;#1\\2, --&gt;\n"
       "next</ChapterString>"},
      {ZURUDOVORU_CHAPTERS_FFMETADATA,
       "\ntitle=Fish & <chips> \"a\"\\='b'\\;\\#1\\\\2, -->\\\nnext\n"},
      {ZURUDOVORU_CHAPTERS_CSV, "\n1,0,1000,\"Fish & <chips> \"\"a\"\"='b';#1\\2, -->\nnext\"\n"},
      {ZURUDOVORU_CHAPTERS_JSON,
       "\"name\": \"Fish & <chips> \\\"a\\\"='b';#1\\\\2, -->\\u000anext\"}"},
      {ZURUDOVORU_CHAPTERS_WEBVTT,
       "\n00:00:00.000 --> 00:00:01.000\nFish &amp; &lt;chips&gt; \"a\"='b';#1\\2, --&gt; next\n"},
  };
  for (const Want &w : wants) {
    SCOPED_TRACE(zurudovoru_chapters_format_name(w.format));
    size_t length = 0;
    char *text = zuru::catalog::chapter_text(list, w.format, &length);
    ASSERT_NE(text, nullptr);
    const std::string s(text, length);
    // The caller owns the returned text. It is copied by length and released before the checks,
    // one of which can leave the test early.
    zuru::mem_free(text);
    EXPECT_NE(s.find(w.line), std::string::npos) << s;
    if (w.format == ZURUDOVORU_CHAPTERS_JSON) {
      const nlohmann::json doc = nlohmann::json::parse(s, nullptr, false);
      ASSERT_FALSE(doc.is_discarded()) << s;
      // Parsing must give back the very name that went in, line break included, so the JSON
      // escaping loses nothing.
      EXPECT_EQ(doc["chapters"][0]["name"], hostile);
    }
  }
}

// Formats are numbered from 1 in the order of this array, and the two lookups must be inverses of
// each other.
TEST(Chapters, FormatNames) {
  const char *names[] = {"ogm", "matroska", "ffmetadata", "csv", "json", "webvtt"};
  for (int f = 1; f <= 6; ++f) {
    EXPECT_STREQ(zurudovoru_chapters_format_name(f), names[f - 1]);
    EXPECT_EQ(zurudovoru_chapters_format_from_name(names[f - 1]), f);
  }
  // Names match exactly: another case or a trailing space is refused. The answer 0 can stand for
  // no format because valid numbers start at 1.
  for (const char *bad : {"OGM", "xml", "", "ogm "})
    EXPECT_EQ(zurudovoru_chapters_format_from_name(bad), 0) << bad;
  EXPECT_EQ(zurudovoru_chapters_format_from_name(nullptr), 0);
  EXPECT_EQ(zurudovoru_chapters_format_name(0), nullptr);
  EXPECT_EQ(zurudovoru_chapters_format_name(7), nullptr);
}

// A writer that fails at once. It ignores its opaque pointer, so the test can pass null for it.
int refuse(void *, const char *, size_t) { return -1; }

TEST(Chapters, Errors) {
  auto o = open_video(two_rates(), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  struct Case {
    const char *what;
    int title, angle, format, want;
  };
  // Each row has one bad argument and is otherwise valid for title 1's single angle, so the
  // expected status can come from that argument alone.
  const Case cases[] = {
      {"title 0", 0, 1, ZURUDOVORU_CHAPTERS_OGM, ZURUDOVORU_NO_SUCH_TITLE},
      {"title 3", 3, 1, ZURUDOVORU_CHAPTERS_OGM, ZURUDOVORU_NO_SUCH_TITLE},
      {"title 70000", 70000, 1, ZURUDOVORU_CHAPTERS_OGM, ZURUDOVORU_NO_SUCH_TITLE},
      {"angle 2 of 1", 1, 2, ZURUDOVORU_CHAPTERS_OGM, ZURUDOVORU_NO_SUCH_ANGLE},
      {"format 0", 1, 1, 0, ZURUDOVORU_INVALID_ARGUMENT},
      {"format 7", 1, 1, 7, ZURUDOVORU_INVALID_ARGUMENT},
  };
  for (const Case &c : cases) {
    const Written w = write(o->cat, c.title, c.angle, c.format);
    EXPECT_EQ(w.status, c.want) << c.what;
    // Arguments are checked before any output, so a caller that opened a file for the text finds
    // nothing written to it.
    EXPECT_EQ(w.calls, 0) << c.what;
  }
  Written w;
  EXPECT_EQ(zurudovoru_chapters_write(nullptr, 1, 1, 1, append, &w), ZURUDOVORU_INVALID_ARGUMENT);
  EXPECT_EQ(zurudovoru_chapters_write(o->cat, 1, 1, 1, nullptr, &w), ZURUDOVORU_INVALID_ARGUMENT);
  // The text itself is made without trouble here; the status comes from the writer's nonzero
  // return.
  EXPECT_EQ(zurudovoru_chapters_write(o->cat, 1, 1, 1, refuse, nullptr), ZURUDOVORU_IO);
}

// Every allocation of every format fails once: a status and no call of
// the writer, or the whole text.
TEST(Chapters, AllocationFailure) {
  // The disc is opened once, outside the sweep, so the failures hit the export and not the opening
  // of the catalogue.
  auto o = open_video(VideoDisc::simple(1, 40, 1), Mode::image);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  for (int f = 1; f <= 6; ++f) {
    // The reference text is taken before any failure is armed, separately for each format.
    const std::string whole = write(o->cat, 1, 1, f).text;
    zuru_test::sweep(zurudovoru_chapters_format_name(f), [&](uint64_t k) {
      zuru_test::FailAt fail(k);
      const Written w = write(o->cat, 1, 1, f);
      // Stopped right after the write, before the checks run, and the count is handed back to the
      // sweep as the lambda's result.
      const uint64_t made = fail.stop();
      if (w.status == ZURUDOVORU_OK)
        EXPECT_EQ(w.text, whole);
      else
        EXPECT_EQ(w.status, ZURUDOVORU_NO_MEMORY);
      // Success means exactly one call and failure none, so running out of memory never leaves the
      // caller with half a chapter file.
      EXPECT_EQ(w.calls, w.status == ZURUDOVORU_OK ? 1 : 0);
      return made;
    });
  }
}

} // namespace
