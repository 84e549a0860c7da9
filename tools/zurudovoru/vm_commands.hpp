// SPDX-License-Identifier: MIT
// The inspector's navigation subcommands: every command of a disc
// disassembled, and a player's run from insertion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zurudovoru/zurudovoru.hpp"

namespace inspector {

// title_set -1: the manager and every title set; 0: the manager only.
int cmd_commands(const std::string &path, int title_set, bool json);
// titles: stop once that many titles started; steps: the step limit (0:
// the library's default).
int cmd_play(const std::string &path, const std::vector<int> &presses, int title_limit,
             int step_limit, bool json);

// The text of `commands` for the whole disc ("" without a readable
// manager), and of `play` with the default options.
std::string commands_listing(const zurudovoru::Disc &disc);
std::string play_trace(const zurudovoru::Disc &disc);

// Disc text for a JSON string: disc_text of inspect.hpp (the library's
// printable-text rule, the Latin-1 letters left written as UTF-8).
std::string disc_text_utf8(const std::string &bytes);

// "30 02 00 00 00 01 00 00" and the disassembly of a command.
std::string command_bytes(const uint8_t bytes[8]);
std::string command_text(const uint8_t bytes[8]);

} // namespace inspector
