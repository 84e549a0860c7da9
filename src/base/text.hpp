// SPDX-License-Identifier: MIT
// Disc text made safe for a terminal.
//
// Text on a disc (volume names, provider and file-set identifiers, language
// and country codes, UDF names, text data) is whatever the mastering tool,
// or an attacker, wrote. Sent raw to a terminal, ESC and the C1 controls
// (0x80-0x9F, obeyed by terminals both as single bytes and once decoded as
// Latin-1 into UTF-8) can set the window title, move the cursor, hide text
// or worse. Every printer of disc text therefore goes through this one
// rule:
//
//   0x00-0x1F, 0x7F, 0x80-0x9F    "\xNN", two lower-case hex digits
//   '\'                           "\\", so that an escape is never confused
//                                 with the same four characters on disc
//   everything else               unchanged
//
// Printable ASCII is left exactly as it is, so the dump of a well-formed
// disc is the same byte for byte. Bytes 0xA0-0xFF are Latin-1 letters and
// signs and stay as they are: no terminal obeys them, and with the C1 range
// escaped no run of disc bytes can form the UTF-8 encoding of a C1 control
// (C2 80-C2 9F) either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace zuru {

// Longest printable form of one disc byte ("\xNN").
constexpr size_t kPrintableMaxPerByte = 4;

// The printable form of one byte into `out` (at least 5 bytes, terminated);
// returns its length (1, 2 or 4).
size_t printable_byte(uint8_t byte, char *out);

// The printable form of n bytes into out (out_size bytes, terminated when
// out_size > 0, cut at a whole character). Returns the length of the whole
// printable form, whatever out_size is.
size_t printable_text(char *out, size_t out_size, const void *text, size_t n);

// Writes the printable form of n bytes to `stream`.
void print_disc_text(std::FILE *stream, const void *text, size_t n);

// The length of a fixed-size text field: up to its first zero byte, at
// most n. Fields padded with zeros end there, as they always have.
size_t field_length(const void *field, size_t n);

} // namespace zuru
