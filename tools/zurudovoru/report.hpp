// SPDX-License-Identifier: MIT
// The disc report: one self-contained HTML page of what is on a disc, where
// it lies, how its menus lead to its titles and what a player does first.
#pragma once

#include <string>

#include "inspect.hpp"

namespace inspector {

// The page of an opened disc and its catalogue. The same disc gives the
// same bytes; every piece of disc text in it is escaped for HTML.
std::string report_html(const DiscSource &src, const zurudovoru::Catalog &catalog);
// HTML text of disc bytes: made printable (disc_text), then & < > " ' as
// entities.
std::string html_text(const std::string &bytes);

// The page to FILE.html (standard output when empty or "-"); an existing
// regular file is replaced only with `force`.
int cmd_report(const std::string &path, const std::string &out, bool force);

} // namespace inspector
