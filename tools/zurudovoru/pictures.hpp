// SPDX-License-Identifier: MIT
// The inspector's pictures: a map of where everything lies on a disc
// (map.cpp) and a graph of how its commands lead from insertion through
// the menus to the titles (graph.cpp). Both write the same bytes for the
// same disc, and every piece of disc text in them is escaped.
#pragma once

#include <string>

namespace inspector {

// An SVG of the disc's sectors to FILE (standard output when empty).
int cmd_map(const std::string &path, const std::string &out);
// The navigation graph as DOT, or as SVG through Graphviz's dot.
int cmd_graph(const std::string &path, const std::string &format, const std::string &out);

// Text made safe for an XML attribute or element: disc bytes made
// printable first (disc_text), then & < > " ' as entities.
std::string xml_text(const std::string &printable);
// Text made safe inside a DOT double-quoted string: " and \ escaped.
std::string dot_text(const std::string &printable);
// Writes `text` to `out`, or to standard output when `out` is empty.
// Throws Failure when the file cannot be written.
void write_output(const std::string &out, const std::string &text);

} // namespace inspector
