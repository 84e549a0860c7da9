// SPDX-License-Identifier: MIT
// A disc whose every text field holds bytes a terminal obeys: ESC, BEL,
// NUL, DEL, C1 controls (raw, and as the two bytes of their UTF-8 form),
// Latin-1 letters and a backslash. The information files are otherwise
// well formed, so every table is read and every dump section printed.
//
// Text fields: the ISO 9660 volume and volume set identifiers, the UDF
// volume and volume set identifiers and every file name's neighbour (a
// directory with a hostile name), the provider identifier, the language
// codes of every audio and sub-picture stream record, the menu language
// units' codes and the parental management country codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuru_test {

// The hostile bytes, in the order the builder uses them.
const std::string &hostile_text();

// The disc as an image (VIDEO_TS.IFO/BUP, VTS_01_0.IFO/BUP, menu and title
// objects). The volume names hold `volume_text` (the hostile text when it
// is empty).
std::vector<uint8_t> hostile_text_image(const std::string &volume_text = "");

// A disc whose UDF volume identifier is "SETNAME" and whose volume set
// identifier is a 16-bit d-string of four characters: 'S', the C1 control
// U+009B, U+00E9 and U+0414 (beyond Latin-1).
std::vector<uint8_t> wide_udf_names_image();

// What output of disc text must never contain: a byte below 0x20 other
// than newline and tab, DEL, a C1 control (0x80-0x9F) raw or in its UTF-8
// form (C2 80 to C2 9F). In `utf8` text (a JSON document) bytes from 0x80
// on must form UTF-8 sequences and none may encode U+0080-U+009F; in other
// text no byte of 0x80-0x9F may stand at all. Returns a description of the
// first offender, or an empty string when the text is clean.
std::string terminal_control_in(const std::string &text, bool utf8 = false);

} // namespace zuru_test
