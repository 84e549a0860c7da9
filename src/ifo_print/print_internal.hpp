// SPDX-License-Identifier: MIT
// The text builders shared by the dumps: the attribute one-liners, the
// program chain and chain-table dumps, the management-table blocks of the
// IFO dump. They write to standard output, never fail and never change the
// records they are given.
//
// Every loop is bounded by what the record holds: a count that exceeds the
// fixed array it describes is printed as read, but only the array's entries
// are printed; an owned array that is absent prints no entries.
#pragma once

#include <cstddef>

#include "zurudovoru/ifo_types.h"

namespace zuru::print {

// One line fragment each, no newline.
void video_attr(const video_attr_t *attr);
void audio_attr(const audio_attr_t *attr);
void subp_attr(const subp_attr_t *attr);

// The user-operations text: "None" / "All" / the labels of the set flags,
// followed by a newline.
void user_ops(const uop_flags_t *uops);

// A program chain; null prints "None".
void pgc(const pgc_t *pgc);
// A program chain table; `menu` selects the menu-chain category text.
void pgcit(const pgcit_t *pgcit, bool menu);
// A menu PGCI unit table.
void pgci_ut(const pgci_ut_t *pgci_ut);

// The sections of the IFO dump, on an open handle.
void ifo_handle(const ifo_info_t *ifo);

// Disc text, printed through the one printable-text rule (base/text.hpp):
// a fixed-size field up to its first zero byte (at most n bytes, so that a
// field without a terminator never runs into the next one), and the two
// bytes of a language or country code, high byte first.
void field_text(const void *field, size_t n);
void code_text(unsigned code);

} // namespace zuru::print
