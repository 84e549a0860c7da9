// SPDX-License-Identifier: MIT
// Escaping and output shared by the map and the graph.
#include "pictures.hpp"

#include "inspect.hpp"

namespace inspector {

// Goes through the input once, byte by byte, so the ampersand of an entity just written is not
// escaped again; multi-byte UTF-8 passes through unchanged.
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

// Puts one backslash before a quote or backslash and copies other bytes, newlines included, as
// they are.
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

} // namespace inspector
