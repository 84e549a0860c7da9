// SPDX-License-Identifier: MIT
// The JSON writer: RFC 8259 strings from Latin-1 disc text, with DEL and
// the C1 controls escaped as well, and documents that always parse.
#include "base/alloc.hpp"
#include "catalog/catalog_fixture.hpp"
#include "catalog/json_writer.hpp"

namespace {

using namespace zuru_cat_test;
using zuru::catalog::JsonWriter;

std::string finish(JsonWriter &w) {
  char *s = w.finish();
  std::string out = s != nullptr ? s : "";
  zuru::mem_free(s);
  return out;
}

TEST(Json, StringsFromLatin1) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\n\t\r", "\"\\n\\t\\r\""},
      {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x7f\x80\x85\x9f", "\"\\u007f\\u0080\\u0085\\u009f\""},
      {"\xa0\xe9\xff", "\"\xc2\xa0\xc3\xa9\xc3\xbf\""},
  };
  for (const Case &c : cases) {
    JsonWriter w;
    w.string(c.in.data(), c.in.size());
    EXPECT_EQ(finish(w), c.out + "\n");
    // The document parses back to the Latin-1 text as code points.
    nlohmann::json back = nlohmann::json::parse(c.out);
    std::string utf8;
    for (unsigned char ch : c.in) {
      if (ch < 0x80) {
        utf8 += static_cast<char>(ch);
      } else {
        utf8 += static_cast<char>(0xc0 | (ch >> 6));
        utf8 += static_cast<char>(0x80 | (ch & 0x3f));
      }
    }
    EXPECT_EQ(back.get<std::string>(), utf8);
  }
}

TEST(Json, Structure) {
  JsonWriter w;
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.end_array();
  w.key("b");
  w.begin_array();
  w.number(-1);
  w.null();
  w.boolean(true);
  w.raw_number("29.97");
  w.begin_object();
  w.end_object();
  w.end_array();
  w.key("c");
  w.string(nullptr);
  w.end_object();
  EXPECT_EQ(finish(w), "{\n  \"a\": [],\n  \"b\": [\n    -1,\n    null,\n    true,\n    29.97,\n"
                       "    {}\n  ],\n  \"c\": null\n}\n");
}

// Language codes are disc bytes: control and C1 bytes never reach the
// document, raw or escaped; a code that is not two letters is null.
TEST(Json, DiscTextIsEscaped) {
  zuru_test::VideoDisc d = zuru_test::VideoDisc::simple(1, 1, 10);
  auto &m = d.sets[0].tables.mat;
  m.vts_audio_attr[0].lang_code = 0x85e9;
  m.nr_of_vts_subp_streams = 1;
  m.vts_subp_attr[0].lang_code = 0x1b22; // ESC and a quote
  auto o = open_video(d, Mode::tree);
  ASSERT_EQ(o->status, ZURUDOVORU_OK);
  char *text = zurudovoru_catalog_json(o->cat);
  ASSERT_NE(text, nullptr);
  const std::string doc = text;
  zurudovoru_json_free(text);
  EXPECT_EQ(doc.find("\\u0085"), std::string::npos);
  EXPECT_EQ(doc.find("\\u001b"), std::string::npos);
  EXPECT_EQ(doc.find("\"language\": \""), std::string::npos) << doc;
  EXPECT_NE(doc.find("\"language\": null"), std::string::npos);
  for (unsigned char c : doc)
    EXPECT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
  EXPECT_EQ(doc.find("\xc2\x85"), std::string::npos);
}

} // namespace
