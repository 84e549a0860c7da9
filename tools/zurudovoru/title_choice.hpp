// SPDX-License-Identifier: MIT
// --title as every command takes it: a title number from 1 to 99, or
// "main" for the title the catalogue's ranking puts first.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "zurudovoru/catalog.h"

namespace inspector {

// The value of `title` after --title main.
constexpr int kMainTitle = -2;

// Adds --title to a command, into `title` (kMainTitle for "main"). A value
// that is neither is a usage error.
CLI::Option *add_title_option(CLI::App *command, int &title, const std::string &help);

// The main title of a catalogue as its place in the title list (1-based),
// or a Failure naming the disc and why no title can be chosen.
int main_title_place(const std::string &disc, const zurudovoru_catalog_t *cat);

// `title` itself, or for kMainTitle the main title of the disc (its
// number), read from the disc's catalogue.
int resolve_title(const std::string &disc, int title);

} // namespace inspector
