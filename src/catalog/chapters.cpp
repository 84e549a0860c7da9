// SPDX-License-Identifier: MIT
// Chapter files: a title's chapters as frame boundaries for an angle, and
// their text in the formats of zurudovoru/chapters.h.
//
// A boundary is kept in frames at the title's rate until it is written, and
// each is converted on its own: the end of one chapter and the start of the
// next are the same frame count, so they come out as the same digits in
// every format, and no rounding is ever summed.
#include "catalog/chapters.hpp"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/alloc.hpp"
#include "catalog/build.hpp"
#include "zurudovoru/chapters.h"

namespace zuru::catalog {

namespace {

// A text being made, through the library's allocation point. After a
// failed allocation every put is ignored and finish() gives null.
class Out {
public:
  Out() = default;
  Out(const Out &) = delete;
  Out &operator=(const Out &) = delete;
  ~Out() { mem_free(buf_); }

  void put(const char *s, size_t n) {
    if (failed_)
      return;
    if (len_ + n + 1 > cap_ && !grow(len_ + n + 1))
      return;
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
  }
  void put(const char *s) { put(s, std::strlen(s)); }
  void put(char c) { put(&c, 1); }
  // A short formatted piece (numbers, times, fixed words).
  void format(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
    char piece[160];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(piece, sizeof piece, fmt, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= sizeof piece) {
      failed_ = true;
      return;
    }
    put(piece, static_cast<size_t>(n));
  }

  // The text, terminated, owned by the caller; null when memory ran out.
  char *finish(size_t *length) {
    if (failed_ || (buf_ == nullptr && !grow(1)))
      return nullptr;
    buf_[len_] = '\0';
    *length = len_;
    char *s = buf_;
    buf_ = nullptr;
    len_ = cap_ = 0;
    return s;
  }

private:
  bool grow(size_t need) {
    size_t want = cap_ < 1024 ? 1024 : cap_;
    while (want < need)
      want *= 2;
    char *grown = static_cast<char *>(mem_realloc(buf_, want));
    if (grown == nullptr) {
      failed_ = true;
      return false;
    }
    buf_ = grown;
    cap_ = want;
    return true;
  }

  char *buf_ = nullptr;
  size_t len_ = 0, cap_ = 0;
  bool failed_ = false;
};

// Frame n at its rate in milliseconds (rounded half up) and nanoseconds
// (rounded; n * 100100000 / 3 never falls on a half). PAL: 40 ms a frame.
// NTSC: 1001/30 ms a frame. Split into thirds so that the largest title the
// catalogue can hold (99 x 255 cells of 99:59:59) stays within 64 bits.
uint64_t ms_of(uint64_t frames, uint8_t rate) {
  const int64_t ms = frames_to_ms(frames, rate);
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

uint64_t ns_of(uint64_t frames, uint8_t rate) {
  if (rate == kRatePal)
    return frames * 40000000u;
  if (rate == kRateNtsc)
    return frames / 3 * 100100000u + (frames % 3 * 100100000u + 1) / 3;
  return 0;
}

void put_clock_ms(Out &o, uint64_t ms) {
  o.format("%02" PRIu64 ":%02u:%02u.%03u", ms / 3600000, static_cast<unsigned>(ms / 60000 % 60),
           static_cast<unsigned>(ms / 1000 % 60), static_cast<unsigned>(ms % 1000));
}

void put_clock_ns(Out &o, uint64_t ns) {
  const uint64_t s = ns / 1000000000u;
  o.format("%02" PRIu64 ":%02u:%02u.%09u", s / 3600, static_cast<unsigned>(s / 60 % 60),
           static_cast<unsigned>(s % 60), static_cast<unsigned>(ns % 1000000000u));
}

bool line_break(char c) { return c == '\n' || c == '\r'; }

// The escapings, one per format. Names end at their line in ogm (the value
// runs to the end of the line) and in WebVTT (a blank line would end the
// cue): a line break there becomes a space.
void put_line_text(Out &o, const char *s) {
  for (; *s != '\0'; ++s)
    o.put(line_break(*s) ? ' ' : *s);
}

void put_xml(Out &o, const char *s) {
  for (; *s != '\0'; ++s) {
    const auto c = static_cast<unsigned char>(*s);
    switch (c) {
    case '&':
      o.put("&amp;");
      break;
    case '<':
      o.put("&lt;");
      break;
    case '>':
      o.put("&gt;");
      break;
    case '"':
      o.put("&quot;");
      break;
    case '\'':
      o.put("&apos;");
      break;
    default:
      // XML 1.0 allows no control character but tab and the line breaks.
      o.put(c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ' ' : static_cast<char>(c));
    }
  }
}

void put_webvtt(Out &o, const char *s) {
  for (; *s != '\0'; ++s) {
    if (*s == '&')
      o.put("&amp;");
    else if (*s == '<')
      o.put("&lt;");
    else if (*s == '>')
      o.put("&gt;"); // also keeps "-->" out of the payload
    else
      o.put(line_break(*s) ? ' ' : *s);
  }
}

void put_ffmetadata(Out &o, const char *s) {
  for (; *s != '\0'; ++s) {
    if (*s == '=' || *s == ';' || *s == '#' || *s == '\\' || *s == '\n')
      o.put('\\');
    o.put(*s);
  }
}

void put_csv(Out &o, const char *s) {
  if (std::strpbrk(s, ",\"\r\n") == nullptr) {
    o.put(s);
    return;
  }
  o.put('"');
  for (; *s != '\0'; ++s) {
    if (*s == '"')
      o.put('"');
    o.put(*s);
  }
  o.put('"');
}

void put_json_string(Out &o, const char *s) {
  o.put('"');
  for (; *s != '\0'; ++s) {
    const auto c = static_cast<unsigned char>(*s);
    if (c == '"' || c == '\\') {
      o.put('\\');
      o.put(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7f) {
      o.format("\\u%04x", c);
    } else {
      o.put(static_cast<char>(c));
    }
  }
  o.put('"');
}

// The UIDs: a 64-bit mixing function that is a bijection, over the seed
// and (title, chapter), so distinct chapters get distinct UIDs.
uint64_t mix64(uint64_t z) {
  z += 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

uint64_t uid(const ChapterList &l, unsigned chapter) {
  const uint64_t v = mix64(l.uid_seed ^ (uint64_t{l.title} << 32 | chapter));
  return v != 0 ? v : 1;
}

// What each format writes of one chapter.
struct Mark {
  unsigned number;
  uint64_t start_ms, end_ms;
  const char *name;
};

class Writer {
public:
  Writer(const ChapterList &l, Out &o) : list_(l), out_(o) {
    digits_ = l.marks.size() >= 100 ? 3 : 2;
  }

  void write(int format) {
    begin(format);
    for (const ChapterMark &m : list_.marks)
      chapter(format, m);
    end(format);
  }

private:
  void begin(int format) {
    switch (format) {
    case ZURUDOVORU_CHAPTERS_MATROSKA:
      out_.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapters>\n");
      if (!list_.marks.empty())
        out_.format("  <EditionEntry>\n    <EditionUID>%" PRIu64 "</EditionUID>\n"
                    "    <EditionFlagHidden>0</EditionFlagHidden>\n"
                    "    <EditionFlagDefault>1</EditionFlagDefault>\n",
                    uid(list_, 0));
      break;
    case ZURUDOVORU_CHAPTERS_FFMETADATA:
      out_.put(";FFMETADATA1\n");
      break;
    case ZURUDOVORU_CHAPTERS_CSV:
      out_.put("number,start_ms,end_ms,name\n");
      break;
    case ZURUDOVORU_CHAPTERS_JSON:
      out_.format("{\n  \"schema\": \"zurudovoru-chapters/1\",\n  \"title\": %u,\n"
                  "  \"chapters\": [",
                  static_cast<unsigned>(list_.title));
      break;
    case ZURUDOVORU_CHAPTERS_WEBVTT:
      out_.put("WEBVTT\n");
      break;
    default:
      break;
    }
  }

  void end(int format) {
    if (format == ZURUDOVORU_CHAPTERS_MATROSKA)
      out_.put(list_.marks.empty() ? "</Chapters>\n" : "  </EditionEntry>\n</Chapters>\n");
    else if (format == ZURUDOVORU_CHAPTERS_JSON)
      out_.put(list_.marks.empty() ? "]\n}\n" : "\n  ]\n}\n");
  }

  void chapter(int format, const ChapterMark &cm) {
    char own[32];
    const char *name = cm.name;
    if (name == nullptr) {
      std::snprintf(own, sizeof own, "Chapter %0*u", digits_, static_cast<unsigned>(cm.number));
      name = own;
    }
    const Mark m{cm.number, ms_of(cm.start, list_.rate), ms_of(cm.end, list_.rate), name};
    switch (format) {
    case ZURUDOVORU_CHAPTERS_OGM:
      out_.format("CHAPTER%0*u=", digits_, m.number);
      put_clock_ms(out_, m.start_ms);
      out_.format("\nCHAPTER%0*uNAME=", digits_, m.number);
      put_line_text(out_, m.name);
      out_.put('\n');
      break;
    case ZURUDOVORU_CHAPTERS_MATROSKA:
      matroska(cm, m);
      break;
    case ZURUDOVORU_CHAPTERS_FFMETADATA:
      out_.format("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%" PRIu64 "\nEND=%" PRIu64 "\ntitle=",
                  m.start_ms, m.end_ms);
      put_ffmetadata(out_, m.name);
      out_.put('\n');
      break;
    case ZURUDOVORU_CHAPTERS_CSV:
      out_.format("%u,%" PRIu64 ",%" PRIu64 ",", m.number, m.start_ms, m.end_ms);
      put_csv(out_, m.name);
      out_.put('\n');
      break;
    case ZURUDOVORU_CHAPTERS_JSON:
      out_.format("%s\n    {\"number\": %u, \"start_ms\": %" PRIu64 ", \"end_ms\": %" PRIu64
                  ", \"name\": ",
                  first_ ? "" : ",", m.number, m.start_ms, m.end_ms);
      put_json_string(out_, m.name);
      out_.put('}');
      break;
    case ZURUDOVORU_CHAPTERS_WEBVTT:
      if (m.end_ms <= m.start_ms)
        break; // a cue must end after it starts
      out_.format("\n%u\n", m.number);
      put_clock_ms(out_, m.start_ms);
      out_.put(" --> ");
      put_clock_ms(out_, m.end_ms);
      out_.put('\n');
      put_webvtt(out_, m.name);
      out_.put('\n');
      break;
    default:
      break;
    }
    first_ = false;
  }

  void matroska(const ChapterMark &cm, const Mark &m) {
    out_.format("    <ChapterAtom>\n      <ChapterUID>%" PRIu64 "</ChapterUID>\n"
                "      <ChapterTimeStart>",
                uid(list_, m.number));
    put_clock_ns(out_, ns_of(cm.start, list_.rate));
    out_.put("</ChapterTimeStart>\n      <ChapterTimeEnd>");
    put_clock_ns(out_, ns_of(cm.end, list_.rate));
    out_.put("</ChapterTimeEnd>\n      <ChapterFlagHidden>0</ChapterFlagHidden>\n"
             "      <ChapterFlagEnabled>1</ChapterFlagEnabled>\n"
             "      <ChapterDisplay>\n        <ChapterString>");
    put_xml(out_, m.name);
    out_.put("</ChapterString>\n        <ChapterLanguage>und</ChapterLanguage>\n"
             "      </ChapterDisplay>\n    </ChapterAtom>\n");
  }

  const ChapterList &list_;
  Out &out_;
  int digits_ = 2;
  bool first_ = true;
};

bool in_angle_block(const PlayCell &c) { return c.block_type == 1 && c.block_mode != 0; }

} // namespace

int chapter_marks(const Title &t, int angle, ChapterList *out) {
  const int angles = t.angles == 0 ? 1 : t.angles;
  if (angle < 1 || angle > angles)
    return ZURUDOVORU_NO_SUCH_ANGLE;
  out->title = t.number;
  out->rate = t.rate;
  const size_t n = t.chapters.size();
  if (n == 0)
    return ZURUDOVORU_OK;
  if (!out->marks.reserve(n))
    return ZURUDOVORU_NO_MEMORY;
  for (const Chapter &ch : t.chapters) {
    ChapterMark *m = out->marks.push();
    m->number = ch.number;
    m->start = ch.start_frames;
    m->end = ch.start_frames + ch.frames;
  }
  if (angle == 1)
    return ZURUDOVORU_OK; // the catalogue's own times
  // Another angle: the cells the title reader plays for it. Outside angle
  // blocks every cell; of a block (its first cell to its last, or to the
  // next block's first) the angle's cell, or the first where the block
  // has fewer cells than the title has angles. Each chapter lasts what its
  // chosen cells last, at the title's rate.
  for (ChapterMark &m : out->marks)
    m.end = 0; // the chapter's frames, then its end
  const Vec<PlayCell> &cells = t.cells;
  auto add = [&](const PlayCell &c) {
    if (c.chapter >= 1 && c.chapter <= n)
      out->marks[c.chapter - 1u].end += convert_frames(c.frames, c.rate, t.rate);
  };
  for (size_t i = 0; i < cells.size();) {
    if (!in_angle_block(cells[i])) {
      add(cells[i++]);
      continue;
    }
    size_t end = i + 1;
    while (end < cells.size() && in_angle_block(cells[end]) && cells[end].block_mode != 1) {
      ++end;
      if (cells[end - 1].block_mode == 3)
        break;
    }
    const auto a = static_cast<size_t>(angle);
    add(cells[a <= end - i ? i + a - 1 : i]);
    i = end;
  }
  uint64_t at = 0;
  for (ChapterMark &m : out->marks) {
    m.start = at;
    at += m.end;
    m.end = at;
  }
  return ZURUDOVORU_OK;
}

uint64_t chapter_uid_seed(const char *disc_id) {
  uint64_t seed = 0;
  for (int i = 0; disc_id != nullptr && i < 16 && disc_id[i] != '\0'; ++i) {
    const char c = disc_id[i];
    const unsigned v = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                       : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                              : 0u;
    seed = seed << 4 | v;
  }
  return seed;
}

char *chapter_text(const ChapterList &list, int format, size_t *length) {
  if (zurudovoru_chapters_format_name(format) == nullptr)
    return nullptr;
  Out out;
  Writer(list, out).write(format);
  return out.finish(length);
}

} // namespace zuru::catalog

extern "C" {

ZURU_API int zurudovoru_chapters_format_from_name(const char *name) {
  if (name == nullptr)
    return 0;
  for (int f = ZURUDOVORU_CHAPTERS_OGM; f <= ZURUDOVORU_CHAPTERS_WEBVTT; ++f)
    if (std::strcmp(name, zurudovoru_chapters_format_name(f)) == 0)
      return f;
  return 0;
}

ZURU_API const char *zurudovoru_chapters_format_name(int format) {
  switch (format) {
  case ZURUDOVORU_CHAPTERS_OGM:
    return "ogm";
  case ZURUDOVORU_CHAPTERS_MATROSKA:
    return "matroska";
  case ZURUDOVORU_CHAPTERS_FFMETADATA:
    return "ffmetadata";
  case ZURUDOVORU_CHAPTERS_CSV:
    return "csv";
  case ZURUDOVORU_CHAPTERS_JSON:
    return "json";
  case ZURUDOVORU_CHAPTERS_WEBVTT:
    return "webvtt";
  default:
    return nullptr;
  }
}

ZURU_API int zurudovoru_chapters_write(const zurudovoru_catalog_t *cat, int title, int angle,
                                       int format, zurudovoru_chapters_write_fn write,
                                       void *opaque) {
  using namespace zuru::catalog;
  if (cat == nullptr || write == nullptr || zurudovoru_chapters_format_name(format) == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  const Model *model = catalog_model(cat);
  const Title *t = title >= 1 && title <= UINT16_MAX
                       ? find_title(*model, static_cast<uint16_t>(title))
                       : nullptr;
  if (t == nullptr)
    return ZURUDOVORU_NO_SUCH_TITLE;
  ChapterList list;
  const int status = chapter_marks(*t, angle, &list);
  if (status != ZURUDOVORU_OK)
    return status;
  if (format == ZURUDOVORU_CHAPTERS_MATROSKA)
    list.uid_seed = chapter_uid_seed(model->disc_id.hex());
  size_t length = 0;
  char *text = chapter_text(list, format, &length);
  if (text == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  const int rc = write(opaque, text, length);
  zuru::mem_free(text);
  return rc == 0 ? ZURUDOVORU_OK : ZURUDOVORU_IO;
}

} // extern "C"
