// SPDX-License-Identifier: MIT
// Escaping and output shared by the map and the graph.
#include "pictures.hpp"

#include <cstdio>

#include "inspect.hpp"

namespace inspector {

// Turns text into something SVG or DOT can carry, and delivers the finished picture to a file or
// standard output. Both escapers copy in one pass, so an added "&" or backslash is not escaped
// again.
std::string xml_text(const std::string &printable) {
  std::string out;
  out.reserve(printable.size());
  for (char c : printable) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string dot_text(const std::string &printable) {
  std::string out;
  out.reserve(printable.size());
  for (char c : printable) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

void write_output(const std::string &out, const std::string &text) {
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  std::FILE *f = std::fopen(out.c_str(), "wb");
  if (f == nullptr)
    throw Failure{out + ": cannot be created"};
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed even after a short write, since fclose comes first in the test. Buffered
  // bytes may reach the disk only at fclose, so its result counts too.
  if (std::fclose(f) != 0 || !ok)
    throw Failure{out + ": cannot be written"};
}

} // namespace inspector
