// SPDX-License-Identifier: MIT
// Stream attributes as the catalogue names them: every value the audio,
// sub-picture and video records can hold, the ids a player demuxes from
// the chain's control words, and the palette's colours.
#include "catalog/catalog_fixture.hpp"

namespace {

using namespace zuru_cat_test;
using zuru_test::AudioAttr;
using zuru_test::SubpAttr;
using zuru_test::VideoDisc;

// One title set whose title streams are set by the test.
std::unique_ptr<Opened>
open_with(const std::function<void(zuru_test::VtsiMat &, zuru_test::Pgc &)> &edit) {
  // The edit has to run before open_video, because the catalogue is built from the tables as they
  // stand at the open.
  VideoDisc d = VideoDisc::simple(1, 1, 10);
  edit(d.sets[0].tables.mat, d.sets[0].tables.pgcit->chains[0]);
  auto o = open_video(d, Mode::tree);
  // ASSERT_EQ contains a plain return and does not compile in a function that returns a value, so
  // a failed open is only recorded here and the object still goes back to the caller.
  EXPECT_EQ(o->status, ZURUDOVORU_OK);
  return o;
}

// One row holds the raw input (attr and control) followed by what the API must answer for it.
// Unknown values are -1 for stream_id and drc, 0 for sample_rate and bits, and a null pointer for
// the strings. Rows are filled by position, so a field inserted here shifts every row of kAudio.
struct AudioCase {
  const char *label;
  AudioAttr attr;
  // The top bit marks the stream as available, and the low bits of the high byte are added to the
  // format's base id: 0x8200 on AC-3 (base 0x80) gives 0x82, and 0x8100 on DTS (base 0x88) gives
  // 0x89.
  uint16_t control;
  int stream_id;
  const char *format;
  int channels, sample_rate, bits, drc;
  const char *language, *content, *mode;
  bool available;
};

// The channels argument is the stored value, one less than the count the catalogue reports: 5
// means 6 channels. An empty lang leaves the language type and code at their defaults; lang must
// not be null, since its first character is read.
AudioAttr audio(unsigned format, unsigned quant, unsigned freq, unsigned channels,
                const char *lang = "", uint8_t ext = 0, unsigned mode = 0) {
  AudioAttr a;
  a.audio_format = format;
  a.quantization = quant;
  a.sample_frequency = freq;
  a.channels = channels;
  if (*lang) {
    a.lang_type = 1;
    a.lang_code = zuru_test::lang_code(lang);
  }
  a.code_extension = ext;
  a.application_mode = mode;
  return a;
}

// What the quantization means depends on the format. For LPCM 0, 1 and 2 give 16, 20 and 24 bits;
// for MPEG audio it is the drc flag, 1 or 0; the AC-3 and DTS rows store 3 and expect neither
// value. The last row keeps its id 0x80 although its control word is 0, so for audio an id alone
// does not mean the stream can be played.
const AudioCase kAudio[] = {
    {"ac3 5.1, stream 2", audio(0, 3, 0, 5, "en", 1), 0x8200, 0x82, "AC-3", 6, 48000, 0, -1, "en",
     "normal", nullptr, true},
    {"dts", audio(6, 3, 0, 5, "de", 2), 0x8100, 0x89, "DTS", 6, 48000, 0, -1, "de",
     "visually impaired", nullptr, true},
    {"lpcm 16", audio(4, 0, 0, 1, "fr", 3), 0x8000, 0xA0, "LPCM", 2, 48000, 16, -1, "fr",
     "director's comments", nullptr, true},
    {"lpcm 20 96k", audio(4, 1, 1, 1, "", 4), 0x8300, 0xA3, "LPCM", 2, 96000, 20, -1, nullptr,
     "alternate director's comments", nullptr, true},
    {"lpcm 24", audio(4, 2, 0, 7), 0x8000, 0xA0, "LPCM", 8, 48000, 24, -1, nullptr, nullptr,
     nullptr, true},
    {"mpeg-1 drc", audio(2, 1, 0, 1, "", 0, 1), 0x8000, 0xC0, "MPEG-1", 2, 48000, 0, 1, nullptr,
     nullptr, "karaoke", true},
    {"mpeg-2 no drc", audio(3, 0, 0, 5, "", 0, 2), 0x8400, 0xC4, "MPEG-2", 6, 48000, 0, 0, nullptr,
     nullptr, "surround", true},
    {"reserved format", audio(1, 0, 2, 0, "", 9, 3), 0x8000, -1, "unknown (1)", 1, 0, 0, -1,
     nullptr, "reserved", "reserved", true},
    {"unavailable", audio(0, 3, 0, 1, "ja"), 0x0000, 0x80, "AC-3", 2, 48000, 0, -1, "ja", nullptr,
     nullptr, false},
};

TEST(Streams, AudioAttributes) {
  for (const AudioCase &c : kAudio) {
    SCOPED_TRACE(c.label);
    // The attributes belong to the title set and the control word to the chain; both must be set
    // for the id to come out. Capturing by reference is fine because open_with calls the edit
    // before it returns.
    auto o = open_with([&](zuru_test::VtsiMat &m, zuru_test::Pgc &p) {
      m.nr_of_vts_audio_streams = 1;
      m.vts_audio_attr[0] = c.attr;
      p.audio_control[0] = c.control;
    });
    const zurudovoru_title_t *t = o->title(0);
    // A wrong count ends the whole test, remaining rows included, before stream 0 is used.
    ASSERT_EQ(zurudovoru_title_audio_count(t), 1);
    const zurudovoru_audio_t *a = zurudovoru_title_audio(t, 0);
    EXPECT_EQ(zurudovoru_audio_stream_id(a), c.stream_id);
    // EXPECT_STREQ takes two null pointers as equal but null and an empty string as different, so
    // a null in the table demands an unknown value.
    EXPECT_STREQ(zurudovoru_audio_format(a), c.format);
    EXPECT_EQ(zurudovoru_audio_channels(a), c.channels);
    EXPECT_EQ(zurudovoru_audio_sample_rate(a), c.sample_rate);
    EXPECT_EQ(zurudovoru_audio_bits(a), c.bits);
    EXPECT_EQ(zurudovoru_audio_drc(a), c.drc);
    EXPECT_STREQ(zurudovoru_audio_language(a), c.language);
    EXPECT_STREQ(zurudovoru_audio_content(a), c.content);
    EXPECT_STREQ(zurudovoru_audio_application_mode(a), c.mode);
    EXPECT_EQ(zurudovoru_audio_available(a), c.available);
    // Absent values are null in the document, never 0.
    const nlohmann::json j = o->json()["titles"][0]["audio"][0];
    EXPECT_EQ(j["sample_rate"].is_null(), c.sample_rate == 0);
    EXPECT_EQ(j["stream_id"].is_null(), c.stream_id < 0);
    EXPECT_EQ(j["language"].is_null(), c.language == nullptr);
  }
}

struct SubpCase {
  uint8_t ext;
  const char *content;
};

// A row's index is also its stream number in SubpictureContentAndIds, which treats rows 0 to 3
// specially, so new rows belong at the end. Beyond 29 rows the pan-scan number, index + 3, would
// no longer fit in 5 bits.
const SubpCase kSubpContent[] = {{0, nullptr},
                                 {1, "normal"},
                                 {2, "large"},
                                 {3, "children"},
                                 {4, "reserved"},
                                 {5, "closed caption"},
                                 {6, "closed caption large"},
                                 {7, "closed caption children"},
                                 {9, "forced"},
                                 {13, "director's comments"},
                                 {14, "director's comments large"},
                                 {15, "director's comments children"},
                                 {16, "reserved"}};

// A language code names a language only when both of its bytes are
// letters; anything else is an unknown language (null), never shown as
// the bytes it holds.
TEST(Streams, LanguageCodesThatAreNotTwoLettersAreUnknown) {
  // The code holds the first letter in its high byte: 0x656e is 'e' then 'n'. 0x4652 shows that
  // upper case is kept, 0x3132 is two digits, and 0x6500 has a letter in only one of its bytes.
  const struct {
    uint16_t code;
    const char *want;
  } cases[] = {
      {0x656e, "en"},    {0x4652, "FR"},    {0xffff, nullptr}, {0x1b22, nullptr},
      {0x3132, nullptr}, {0x6500, nullptr}, {0x85e9, nullptr}, {0x0000, nullptr},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.code);
    auto o = open_with([&](zuru_test::VtsiMat &m, zuru_test::Pgc &) {
      m.nr_of_vts_audio_streams = 1;
      // The "xx" makes the helper set lang_type, without which the code would not count as a
      // language; the next line replaces the code itself.
      m.vts_audio_attr[0] = audio(0, 3, 0, 1, "xx");
      m.vts_audio_attr[0].lang_code = k.code;
      // The sub-picture record gets the same code, so one expected value covers both kinds of
      // stream.
      m.nr_of_vts_subp_streams = 1;
      m.vts_subp_attr[0] = SubpAttr::lang("xx");
      m.vts_subp_attr[0].lang_code = k.code;
    });
    const zurudovoru_title_t *t = o->title(0);
    ASSERT_NE(t, nullptr);
    const char *audio_language = zurudovoru_audio_language(zurudovoru_title_audio(t, 0));
    const char *subp_language = zurudovoru_subpicture_language(zurudovoru_title_subpicture(t, 0));
    if (k.want == nullptr) {
      EXPECT_EQ(audio_language, nullptr);
      EXPECT_EQ(subp_language, nullptr);
    } else {
      EXPECT_STREQ(audio_language, k.want);
      EXPECT_STREQ(subp_language, k.want);
    }
  }
}

TEST(Streams, SubpictureContentAndIds) {
  auto o = open_with([](zuru_test::VtsiMat &m, zuru_test::Pgc &p) {
    m.nr_of_vts_subp_streams = static_cast<uint8_t>(std::size(kSubpContent));
    for (size_t i = 0; i < std::size(kSubpContent); ++i) {
      m.vts_subp_attr[i] = SubpAttr::lang(i % 2 ? "fr" : "en");
      m.vts_subp_attr[i].code_extension = kSubpContent[i].ext;
      // Available, 4:3 stream i, wide i+1, letterbox i+2, pan-scan i+3
      // (stream numbers of 5 bits).
      const uint32_t n = static_cast<uint32_t>(i);
      // For i = 2 the word is 0x82030405, which must come back as ids 0x22, 0x23, 0x24 and 0x25.
      // Four different numbers reveal any mix-up between the display modes.
      p.subp_control[i] = 0x80000000u | (n << 24) | ((n + 1) << 16) | ((n + 2) << 8) | (n + 3);
    }
    // These two overrides must follow the loop, which would overwrite them. Stream 0 still holds
    // the code "en", so the null language expected below proves that the type decides.
    m.vts_subp_attr[0].type = 0; // no language
    p.subp_control[1] = 0;       // unavailable
  });
  const zurudovoru_title_t *t = o->title(0);
  ASSERT_EQ(zurudovoru_title_subpicture_count(t), static_cast<int>(std::size(kSubpContent)));
  for (size_t i = 0; i < std::size(kSubpContent); ++i) {
    SCOPED_TRACE(i);
    const zurudovoru_subpicture_t *s = zurudovoru_title_subpicture(t, static_cast<int>(i));
    EXPECT_STREQ(zurudovoru_subpicture_content(s), kSubpContent[i].content);
    const int n = static_cast<int>(i);
    // The content was already checked above, as it comes from the attributes and does not depend
    // on availability. Unlike the unavailable audio row, a sub-picture with a zero control word
    // has no id.
    if (i == 1) {
      EXPECT_FALSE(zurudovoru_subpicture_available(s));
      EXPECT_EQ(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_4_3), -1);
      continue;
    }
    EXPECT_TRUE(zurudovoru_subpicture_available(s));
    EXPECT_EQ(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_4_3), 0x20 + n);
    EXPECT_EQ(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_WIDE), 0x20 + n + 1);
    EXPECT_EQ(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_LETTERBOX), 0x20 + n + 2);
    EXPECT_EQ(zurudovoru_subpicture_stream_id(s, ZURUDOVORU_SUBP_PAN_SCAN), 0x20 + n + 3);
  }
  EXPECT_EQ(zurudovoru_subpicture_language(zurudovoru_title_subpicture(t, 0)), nullptr);
  EXPECT_STREQ(zurudovoru_subpicture_language(zurudovoru_title_subpicture(t, 3)), "fr");
  // 4:3 video: the document's stream_id is the 4:3 one.
  const nlohmann::json subs = o->json()["titles"][0]["subpictures"];
  EXPECT_EQ(subs[2]["stream_id"], 0x22);
  EXPECT_EQ(subs[2]["stream_ids"]["pan_scan"], 0x25);
  EXPECT_TRUE(subs[1]["stream_id"].is_null());
}

// The first four fields are the raw values written to the record, the rest the expected answers; a
// null name or a height of 0 means unknown.
struct VideoCase {
  unsigned format, aspect, display, size;
  const char *standard, *aspect_name;
  int width, height;
  // Each bit of display forbids one conversion: 0 allows both, 1 only pan-scan, 2 only letterbox,
  // 3 neither.
  bool letterbox, pan_scan;
};

// Width follows from size alone, but height also needs the standard: size 3 is 352 wide and, for
// PAL, 288 high. Format 2 names no standard, so the last row has a width of 720 and no height.
const VideoCase kVideo[] = {
    {0, 0, 0, 0, "NTSC", "4:3", 720, 480, true, true},
    {0, 3, 1, 1, "NTSC", "16:9", 704, 480, false, true},
    {1, 3, 2, 2, "PAL", "16:9", 352, 576, true, false},
    {1, 0, 3, 3, "PAL", "4:3", 352, 288, false, false},
    {2, 1, 3, 0, nullptr, nullptr, 720, 0, false, false},
};

TEST(Streams, VideoAttributes) {
  for (const VideoCase &c : kVideo) {
    SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.aspect) + "/" +
                 std::to_string(c.size));
    auto o = open_with([&](zuru_test::VtsiMat &m, zuru_test::Pgc &) {
      m.vts_video_attr.video_format = c.format;
      m.vts_video_attr.display_aspect_ratio = c.aspect;
      m.vts_video_attr.display_format = c.display;
      m.vts_video_attr.picture_size = c.size;
      m.vts_video_attr.film_mode = c.size & 1;
      m.vts_video_attr.letterboxed = c.display & 1;
      m.vts_video_attr.ntsc_cc_1 = c.aspect & 1;
      m.vts_video_attr.ntsc_cc_2 = (c.aspect >> 1) & 1;
    });
    const zurudovoru_title_t *t = o->title(0);
    EXPECT_STREQ(zurudovoru_title_video_standard(t), c.standard);
    EXPECT_STREQ(zurudovoru_title_video_aspect(t), c.aspect_name);
    EXPECT_EQ(zurudovoru_title_video_width(t), c.width);
    EXPECT_EQ(zurudovoru_title_video_height(t), c.height);
    EXPECT_EQ(zurudovoru_title_video_letterbox_allowed(t), c.letterbox);
    EXPECT_EQ(zurudovoru_title_video_pan_scan_allowed(t), c.pan_scan);
    EXPECT_EQ(zurudovoru_title_video_film_mode(t), static_cast<int>(c.size & 1));
    EXPECT_EQ(zurudovoru_title_video_source_letterboxed(t), static_cast<int>(c.display & 1));
    EXPECT_EQ(zurudovoru_title_video_line21_field1(t), static_cast<int>(c.aspect & 1));
    EXPECT_EQ(zurudovoru_title_video_line21_field2(t), static_cast<int>((c.aspect >> 1) & 1));
    const nlohmann::json v = o->json()["titles"][0]["video"];
    EXPECT_EQ(v["height"].is_null(), c.height == 0);
    EXPECT_EQ(v["standard"].is_null(), c.standard == nullptr);
    // The frame rate follows from the standard, so it is null exactly when the standard is.
    EXPECT_EQ(v["frame_rate"].is_null(), c.standard == nullptr);
    if (c.format == 1) {
      EXPECT_EQ(v["frame_rate"], 25);
    }
  }
}

// BT.601 with studio range: black, white, mid grey, red.
TEST(Streams, Palette) {
  // Each entry packs Y, Cr and Cb from the high byte down. Grey has Y = 0x7e = 126, and (126 - 16)
  // * 255 / 219 is about 128, or 0x80. Red has the large Cr 0xf0 and the small Cb 0x5a; read in
  // the wrong order it would come out blue.
  const uint32_t ycrcb[] = {0x108080, 0xeb8080, 0x7e8080, 0x51f05a};
  const char *rgb[] = {"#000000", "#ffffff", "#808080", "#ff0000"};
  auto o = open_with([&](zuru_test::VtsiMat &, zuru_test::Pgc &p) {
    // The four colours repeat over all 16 entries, so neighbouring entries differ and a shift by
    // one shows.
    for (size_t i = 0; i < 16; ++i)
      p.palette[i] = ycrcb[i % 4];
  });
  const zurudovoru_title_t *t = o->title(0);
  ASSERT_TRUE(zurudovoru_title_has_palette(t));
  const nlohmann::json pal = o->json()["titles"][0]["palette"];
  // The size is asserted first because operator[] on a const json array does not check its index.
  ASSERT_EQ(pal.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(zurudovoru_title_palette_ycrcb(t, i), ycrcb[i % 4]);
    EXPECT_EQ(pal[static_cast<size_t>(i)], rgb[i % 4]) << i;
  }
  // Index 16 is the first past the end and is answered with 0.
  EXPECT_EQ(zurudovoru_title_palette_rgb(t, 16), 0u);
}

} // namespace
