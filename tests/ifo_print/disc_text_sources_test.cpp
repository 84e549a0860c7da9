// SPDX-License-Identifier: MIT
// Every printf-family call of the printers and of the inspector, read from
// the sources: a %c only of character literals (a disc byte printed as a
// character reaches the terminal raw; the codes go through the
// printable-text rule), and a %s
// only for our own text: a literal, a choice between literals, or one of
// the expressions listed below, each known to hold no disc bytes or to be
// made printable already. A new %s on a disc field fails here until it goes
// through zurudovoru_printable_text (or print_disc_text) instead.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// %s arguments that are not literals, by file.
const std::map<std::string, std::set<std::string>> kOwnText = {
    {"src/ifo_print/ifo_print.cpp", {"text"}}, // line(): called with literals only
    {"src/ifo_print/print_attr.cpp", {"kBug"}},
    {"src/ifo_print/print_pgc.cpp",
     {"kModes[cell.block_mode & 3]", "kUopLabels[k]", "menu_type_name(e & 0xf)"}},
    {"src/ifo_print/print_time.cpp", {"kSource", "condition", "rate"}},
    {"tools/zurudovoru/commands.cpp",
     {"r.path.c_str()", // the path the user gave
      "opt_text(r.iso_volume_id).c_str()", "opt_text(r.iso_volume_set_id).c_str()",
      "opt_text(r.udf_volume_id).c_str()", "opt_text(r.udf_volume_set_id).c_str()",
      "r.disc_id.c_str()", // hexadecimal digits
      "t.length.c_str()",  // digits from format_time
      "audio_text(t.audio[i]).c_str()", "printable(t.subpictures[i]).c_str()", "eltm.c_str()",
      "id.c_str()", "escape_c1(doc.dump(2, ' ', false, json::error_handler_t::replace)).c_str()",
      "id_of(paths[0]).c_str()"}}, // hexadecimal digits
    {"tools/zurudovoru/main.cpp",
     {"f.what.c_str()", "e.what()", "inspector::disc_text(word).c_str()",
      "list.c_str()"}}, // the command names
    {"tools/zurudovoru/inspect.cpp", {"f.what.c_str()"}},
    {"tools/zurudovoru/progress.cpp",
     {"line.c_str()", "text.c_str()", "clock_text(left).c_str()",
      "clock_text(elapsed).c_str()"}}, // figures and bars
    // Chains and steps of the navigation commands: places, command bytes in
    // hexadecimal and their disassembly; the language through disc_text.
    {"tools/zurudovoru/cmd_commands.cpp",
     {"label(c).c_str()", "where.c_str()", "l.bytes.c_str()", "l.text.c_str()",
      "to_json(chains).dump(2).c_str()"}},
    {"tools/zurudovoru/copy.cpp",
     {"what.c_str()", "out.name().c_str()"}}, // title words; the path given
    // Title and track words, numbers of the format, the path given, and the
    // library's fixed names and sentences.
    {"tools/zurudovoru/audio.cpp",
     {"what_.c_str()", "format_text_.c_str()", "f.group.c_str()", "f.out->name().c_str()",
      "duration_text(f.writer->periods(), f.format.rate).c_str()",
      "zurudovoru_audio_out_coding_name(coding_)", "zurudovoru_audio_out_problem(x_.get())"}},
    {"tools/zurudovoru/nav.cpp",
     {"place_text(place).c_str()", "eltm.c_str()"}}, // a block number or "?"; format_time
    {"tools/zurudovoru/cmd_play.cpp",
     {"where.c_str()", "what.c_str()", "command_text(c->bytes).c_str()", "changes_text.c_str()",
      "doc.dump(2).c_str()"}},
    {"tools/zurudovoru/info.cpp",
     {"video.c_str()", "type", "format", "mode",          // chosen from literals
      "src.path.c_str()",                                 // the path the user gave
      "id", "escape_del(doc.dump(2, ' ', true)).c_str()", // hex digits; ASCII JSON
      "(\"title set \" + std::to_string(set)).c_str()",
      "mapfile_option().c_str()",    // the path given
      "damage_line(t, d).c_str()"}}, // numbers and words
    // Entries named by numbers and the language through disc_text; the
    // library's sentences; ASCII JSON; the path given.
    {"tools/zurudovoru/subtitles.cpp",
     {"entry_name(title, e).c_str()", "entry_name(a.title, e).c_str()",
      "entry_name(a.title, entries[i]).c_str()", "zurudovoru_spu_unit_damage_text(u)",
      "doc.dump(2, ' ', true).c_str()", "hex_id(e.stream).c_str()", "e.language.c_str()",
      "idx_out.name().c_str()", "why"}},
    {"tools/zurudovoru/vobsub.cpp", {"lang.c_str()"}}, // letters only, else "und"
    {"tools/zurudovoru/sectors.cpp", {"ext"}},         // "IFO" or "BUP"
};

// Every source of the printers and of the inspector, new ones included.
std::vector<std::string> sources() {
  std::vector<std::string> out;
  for (const char *dir : {"src/ifo_print", "src/nav_print", "tools/zurudovoru"})
    for (const auto &e :
         std::filesystem::directory_iterator(std::string(ZURU_SOURCE_DIR) + "/" + dir))
      if (e.path().extension() == ".cpp")
        out.push_back(std::string(dir) + "/" + e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim(const std::string &s) {
  const size_t a = s.find_first_not_of(" \t\n");
  const size_t b = s.find_last_not_of(" \t\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string squeeze(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '\n' || c == '\t')
      c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ')
      continue;
    out += c;
  }
  return trim(out);
}

// The arguments of the call whose '(' is at `open`, split at top-level
// commas; string literals are kept whole.
std::vector<std::string> call_arguments(const std::string &src, size_t open) {
  std::vector<std::string> args;
  std::string cur;
  int depth = 0;
  for (size_t i = open + 1; i < src.size(); ++i) {
    const char c = src[i];
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < src.size() && src[i] != c; ++i)
        if (src[i] == '\\')
          ++i;
      cur += src.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{')
      ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) {
        args.push_back(squeeze(cur));
        return args;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      args.push_back(squeeze(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  return args;
}

// The text of adjacent string literals ("a" "b"), or false when the
// argument is not only literals.
bool literal_text(const std::string &arg, std::string *text) {
  static const std::regex kLiterals(R"re(^("([^"\\]|\\.)*"\s*)+$)re");
  if (!std::regex_match(arg, kLiterals))
    return false;
  text->clear();
  static const std::regex kOne(R"re("((?:[^"\\]|\\.)*)")re");
  for (std::sregex_iterator it(arg.begin(), arg.end(), kOne), end; it != end; ++it)
    *text += (*it)[1];
  return true;
}

// The position of `what` in `arg` outside string and character literals.
size_t find_outside_literals(const std::string &arg, char what, size_t from = 0) {
  for (size_t i = from; i < arg.size(); ++i) {
    if (arg[i] == '"' || arg[i] == '\'') {
      const char q = arg[i];
      for (++i; i < arg.size() && arg[i] != q; ++i)
        if (arg[i] == '\\')
          ++i;
      continue;
    }
    if (arg[i] == what)
      return i;
  }
  return std::string::npos;
}

bool own_text(const std::string &file, const std::string &arg) {
  std::string ignored;
  if (literal_text(arg, &ignored))
    return true;
  // A choice: both branches must be our own text.
  const size_t q = find_outside_literals(arg, '?');
  const size_t colon = q == std::string::npos ? q : find_outside_literals(arg, ':', q + 1);
  if (colon != std::string::npos)
    return own_text(file, trim(arg.substr(q + 1, colon - q - 1))) &&
           own_text(file, trim(arg.substr(colon + 1)));
  // Through the helper: the inspector's disc_text (and the lambda that
  // quotes it) call zurudovoru_printable_text; the other functions build
  // their text from numbers and literals (the briefs pass a stream's
  // language through disc_text), or are the catalogue's names and
  // sentences made of the same.
  for (const char *own :
       {"disc_text(", "shown(", "format_ms(", "plural(", "size_text(", "rate_text(", "yes_no(",
        "stream_id(", "audio_brief(", "subpicture_brief(", "video_brief(",
        "zurudovoru_set_state_name(", "zurudovoru_title_rank_text(",
        "zurudovoru_block_position_name(", "deciding_signal(", "zurudovoru_play_step_reason(",
        "zurudovoru_play_end_name(", "bytes_text(", "objects_name("})
    if (arg.rfind(own, 0) == 0)
      return true;
  // The relations between titles, made of title numbers and words.
  for (const char *own : {"number_list(", "relations_text("})
    if (arg.rfind(own, 0) == 0)
      return true;
  auto it = kOwnText.find(file);
  return it != kOwnText.end() && it->second.count(arg) != 0;
}

TEST(DiscTextSources, NoPercentCAndPercentSOnlyOnOwnText) {
  const std::regex kCall(R"re(\b(v?s?n?f?printf)\s*\()re");
  const std::regex kConversion(
      R"re(%[-+ #0]*(\*|[0-9]+)?(\.(\*|[0-9]+))?(hh|h|ll|l|z|j|t|L)?([a-zA-Z%]))re");
  int calls = 0;
  for (const std::string &rel : sources()) {
    const std::string src = read_file(std::string(ZURU_SOURCE_DIR) + "/" + rel);
    ASSERT_FALSE(src.empty()) << rel;
    for (std::sregex_iterator it(src.begin(), src.end(), kCall), end; it != end; ++it) {
      const size_t open = static_cast<size_t>(it->position() + it->length() - 1);
      std::vector<std::string> args = call_arguments(src, open);
      // The format is the first literal argument (after the stream or
      // buffer and size, where the call takes them).
      size_t f = 0;
      std::string format;
      while (f < args.size() && !literal_text(args[f], &format))
        ++f;
      if (f == args.size())
        continue; // vfprintf of a caller's format: the logger's own
      ++calls;
      size_t next = f + 1;
      for (std::sregex_iterator c(format.begin(), format.end(), kConversion), cend; c != cend;
           ++c) {
        const std::string conv = (*c)[5];
        if (conv == "%")
          continue;
        next += ((*c)[1] == "*") + ((*c)[3] == "*"); // starred width / precision
        // A character only from a choice of character literals.
        static const std::regex kOwnChar(R"re(^([^?]*\?\s*)?'[^']'(\s*:\s*'[^']')?$)re");
        if (conv == "c" && next < args.size()) {
          EXPECT_TRUE(std::regex_match(args[next], kOwnChar))
              << rel << ": %c of `" << args[next] << "` in \"" << format << "\"";
        }
        if (conv == "s" && next < args.size()) {
          EXPECT_TRUE(own_text(rel, args[next]))
              << rel << ": %s of `" << args[next] << "` in \"" << format
              << "\": print disc text through zurudovoru_printable_text";
        }
        ++next;
      }
    }
  }
  EXPECT_GT(calls, 100); // the sources were read and their calls found
}

} // namespace
