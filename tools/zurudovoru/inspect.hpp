// SPDX-License-Identifier: MIT
// What the inspector learns about a disc, gathered once through the C API
// and then printed as text or JSON.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zurudovoru/zurudovoru.hpp"

namespace inspector {

// An error worth one line on standard error: the file it concerns and why.
struct Failure {
  std::string what;
};
// The line of a failure on standard error: "zurudovoru: " and its text.
void report_failure(const Failure &f);

// The volume names of an image (none for a directory tree) as UTF-8: the
// ISO 9660 names' bytes read as Latin-1, the UDF names as the library
// decodes their d-strings.
struct VolumeNames {
  std::optional<std::string> iso_volume_id, iso_volume_set_id;
  std::optional<std::string> udf_volume_id, udf_volume_set_id;
};
VolumeNames volume_names(dvd_disc_t *disc);
void print_volume_names(const VolumeNames &v);

// A disc as the DISC argument names it: an image, a drive, a directory,
// or one information file (whose folder is opened).
struct DiscSource {
  std::string path;   // the argument
  std::string mode;   // "image" or "tree"
  bool audio = false; // opened as DVD-Audio
  zurudovoru::Disc disc;
  VolumeNames volumes;
};
DiscSource open_source(const std::string &path);

// The catalogue of a source; its warnings go to standard error (unless
// `say_warnings` is false: the caller records them). Throws Failure when
// the disc's manager and its backup are unusable.
zurudovoru::Catalog open_catalog(const DiscSource &src, bool say_warnings = true);

// h:mm:ss.mmm of a duration in milliseconds ("-" when unknown).
std::string format_ms(int64_t ms);

// Disc text for a terminal: the library's zurudovoru_printable_text (bytes
// below 0x20, 0x7F and 0x80-0x9F as \xNN, a backslash as two), the rest
// taken as Latin-1 and written as UTF-8.
std::string disc_text(const std::string &bytes);
std::string disc_text(const char *s);
// Disc text already decoded to UTF-8 through the same rule: characters
// below 0x100 as disc_text shows them, the others as they are.
std::string utf8_disc_text(const std::string &text);
// Disc text (Latin-1 bytes) as UTF-8, for the JSON document.
std::string latin1_to_utf8(const std::string &bytes);

// The handle of a Result, or an empty handle when the call failed (the
// library has logged why; the inspector words its own message).
template <typename T> T or_empty(zurudovoru::Result<T> r) { return r ? std::move(*r) : T{}; }

// Logging of the library: off unless -v, then to standard error.
const dvd_log_cb *library_logger();
void set_verbose(bool verbose);

// Opens a disc (video first; a disc with AUDIO_TS only is opened as
// DVD-Audio; a folder of title set files only is opened as DVD-Video; an
// information file's folder for the file). Throws Failure with a clear
// reason.
zurudovoru::Disc open_disc(const std::string &path, bool *audio_out = nullptr,
                           std::string *mode_out = nullptr);

std::string disc_id_hex(const zurudovoru::Disc &disc);

// hh:mm:ss.ff of a playing time, and its length in seconds and frame rate.
std::string format_time(const dtime_t &t, double *seconds, double *fps);

} // namespace inspector
