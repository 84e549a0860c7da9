// SPDX-License-Identifier: MIT
// Reading our VobSub output back through ffprobe and ffmpeg (Debian's
// ffmpeg; CI installs it, a developer's machine may not have it: tests
// skip then, saying so).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_cli.hpp"

namespace {

// The program's path on PATH, or empty.
inline std::string find_program(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    const size_t end = dirs.find(':', at);
    const std::string dir =
        dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string p = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(p.c_str(), X_OK) == 0)
      return p;
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return "";
}

#define SKIP_WITHOUT_FFMPEG()                                                                      \
  do {                                                                                             \
    if (find_program("ffprobe").empty() || find_program("ffmpeg").empty())                         \
      GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/install-deps.sh installs "    \
                      "them): the VobSub output is not read back";                                 \
  } while (0)

struct ProbedStream {
  std::string language;
  int packets = -1;
  int decoded = 0;     // subtitle frames ffprobe decoded
  int with_bitmap = 0; // of them, those with a picture (one rectangle or more)
  std::string extradata;
};

// ffprobe's view of every stream of `file`: language, packets read, and
// the subtitles decoded from them.
inline std::vector<ProbedStream> probe(const std::string &file, std::string *err = nullptr) {
  std::vector<ProbedStream> out;
  Result r = run_program(find_program("ffprobe"),
                         {"-v", "error", "-count_packets", "-show_streams", "-of", "json", file});
  if (err != nullptr)
    *err = r.err;
  if (r.status != 0)
    return out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  for (const auto &s : j.at("streams")) {
    ProbedStream p;
    if (s.contains("tags") && s["tags"].contains("language"))
      p.language = s["tags"]["language"].get<std::string>();
    p.packets = std::stoi(s.value("nb_read_packets", std::string("-1")));
    out.push_back(p);
  }
  // Subtitle frames carry no stream index: one stream at a time.
  for (size_t i = 0; i < out.size(); ++i) {
    r = run_program(find_program("ffprobe"),
                    {"-v", "error", "-select_streams", std::to_string(i), "-show_frames",
                     "-show_entries", "subtitle=num_rects", "-of", "json", file});
    if (err != nullptr)
      *err += r.err;
    if (r.status != 0)
      return {};
    const nlohmann::json frames =
        nlohmann::json::parse(r.out).value("frames", nlohmann::json::array());
    for (const auto &f : frames) {
      ++out[i].decoded;
      if (f.value("num_rects", 0) > 0)
        ++out[i].with_bitmap;
    }
  }
  return out;
}

// The codec private data of each stream of a Matroska remux of `idx`
// (ffmpeg -c copy), as text: the idx header a player needs, palette
// included.
inline std::vector<std::string> remux_extradata(const std::string &idx, const std::string &mks,
                                                std::string *err = nullptr) {
  Result r =
      run_program(find_program("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-i", idx, "-map", "0",
                                           "-c", "copy", "-f", "matroska", mks});
  if (err != nullptr)
    *err = "ffmpeg: status " + std::to_string(r.status) + ": " + r.err;
  if (r.status != 0)
    return {};
  r = run_program(find_program("ffprobe"),
                  {"-v", "error", "-show_streams", "-show_data", "-of", "json", mks});
  std::vector<std::string> out;
  if (err != nullptr)
    *err += "ffprobe: status " + std::to_string(r.status) + ": " + r.err;
  if (r.status != 0)
    return out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  for (const auto &s : j.at("streams")) {
    // A hex dump: "00000000: 7369 7a65 ...  size: ..." per 16 bytes.
    std::string text;
    const std::string dump = s.value("extradata", std::string());
    size_t at = 0;
    while (at < dump.size()) {
      size_t end = dump.find('\n', at);
      if (end == std::string::npos)
        end = dump.size();
      const std::string line = dump.substr(at, end - at);
      at = end + 1;
      const size_t colon = line.find(": ");
      if (colon == std::string::npos)
        continue;
      const std::string hex = line.substr(colon + 2, 40);
      for (size_t i = 0; i + 1 < hex.size(); ++i) {
        if (hex[i] == ' ')
          continue;
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
          break;
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        ++i;
      }
    }
    out.push_back(text);
  }
  return out;
}

} // namespace
