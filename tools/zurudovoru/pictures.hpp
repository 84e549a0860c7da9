// SPDX-License-Identifier: MIT
// The inspector's pictures: a map of where everything lies on a disc
// (map.cpp) and a graph of how its commands lead from insertion through
// the menus to the titles (graph.cpp). Both write the same bytes for the
// same disc, and every piece of disc text in them is escaped.
#pragma once

#include <string>
#include <vector>

#include "zurudovoru/catalog.h"

namespace inspector {

// An SVG of the disc's sectors to FILE (standard output when empty or
// "-"); an existing regular file is replaced only with `force`.
int cmd_map(const std::string &path, const std::string &out, bool force);
// The navigation graph as DOT, or as SVG through Graphviz's dot; `out`
// and `force` as for the map.
int cmd_graph(const std::string &path, const std::string &format, const std::string &out,
              bool force);

struct DiscSource;
// The map's SVG document of an opened disc and its catalogue.
std::string map_svg(const DiscSource &src, zurudovoru_catalog_t *cat);
// Whether Graphviz's dot is on PATH, and the navigation graph drawn by it
// as SVG (throws Failure when dot is missing or fails).
bool dot_available();
std::string graph_svg(const DiscSource &src, zurudovoru_catalog_t *cat);

// Runs `args` (the program's path first) with `input` on its standard
// input and returns what it printed; *status is its waitpid status. Throws
// Failure when it cannot be started.
std::string run_filter(const std::vector<std::string> &args, const std::string &input, int *status);
// A program on PATH, or empty.
std::string find_program(const std::string &name);

// Text made safe for an XML attribute or element: disc bytes made
// printable first (disc_text), then & < > " ' as entities.
std::string xml_text(const std::string &printable);
// Text made safe inside a DOT double-quoted string: " and \ escaped.
std::string dot_text(const std::string &printable);

} // namespace inspector
