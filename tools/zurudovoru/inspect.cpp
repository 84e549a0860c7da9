// SPDX-License-Identifier: MIT
#include "inspect.hpp"
#include "rescue.hpp"

#include <cstdio>
#include <cstring>

namespace inspector {

namespace {

// Tested inside the log callback on each message, so set_verbose also affects discs that are
// already open.
bool g_verbose = false;

void log_to_stderr(void *, dvd_log_level_t, const char *format, va_list args) {
  if (!g_verbose)
    return;
  std::fputs("zurudovoru: library: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

// Static storage keeps this table alive for the whole run, so the pointer given out by
// library_logger stays valid however long a disc is kept.
const dvd_log_cb g_logger = {log_to_stderr};

// The high nibble is the tens and the low nibble the ones: 0x59 gives 5 * 10 + 9 = 59. Nibbles
// above 9 are not rejected, so 0x1f gives 25.
int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

// strnlen bounds the read, so a field that fills all n bytes without a terminator is fine. Only
// trailing padding goes; leading spaces stay.
std::string trim(const char *s, size_t n) {
  std::string out(s, strnlen(s, n));
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
    out.pop_back();
  return out;
}

// One name of the UDF primary volume descriptor, decoded by the library.
std::optional<std::string> udf_name(dvd_disc_t *disc, int which) {
  // With no buffer the call only reports the length; a negative result becomes nullopt, which
  // differs from an empty name.
  const int64_t n = zurudovoru_udf_volume_name(disc, which, nullptr, 0);
  if (n < 0)
    return std::nullopt;
  std::string text(static_cast<size_t>(n), '\0');
  // The extra byte is the terminator slot that std::string keeps past its text.
  zurudovoru_udf_volume_name(disc, which, text.data(), text.size() + 1);
  return text;
}

} // namespace

const dvd_log_cb *library_logger() { return &g_logger; }
void set_verbose(bool verbose) { g_verbose = verbose; }

void report_failure(const Failure &f) {
  std::fflush(stdout); // what came before it, first
  std::fprintf(stderr, "zurudovoru: %s\n", f.what.c_str());
}

// Failures leave as a Failure whose text starts with the given path. Both out pointers may be
// null, and they are written only once the disc is open.
zurudovoru::Disc open_disc(const std::string &given, bool *audio_out, std::string *mode_out) {
  auto opened = zurudovoru::Disc::open_named(given, nullptr, library_logger());
  if (!opened) {
    switch (opened.error().status) {
    case ZURUDOVORU_NO_SUCH_PATH:
      throw Failure{given + ": " + opened.error().message};
    case ZURUDOVORU_NOT_A_DVD:
      throw Failure{given + ": no VIDEO_TS or AUDIO_TS manager information file (VIDEO_TS.IFO, "
                            "AUDIO_TS.IFO) nor any title set information file on this disc"};
    case ZURUDOVORU_NO_MEMORY:
      throw Failure{given + ": out of memory"};
    default:
      throw Failure{given + ": not a disc image, drive or disc directory that can be read"};
    }
  }
  zurudovoru::Disc disc = std::move(*opened);
  if (audio_out != nullptr)
    *audio_out = zurudovoru_disc_is_audio(disc.get()) != 0;
  if (mode_out != nullptr)
    *mode_out = zurudovoru_disc_is_tree(disc.get()) != 0 ? "tree" : "image";
  return disc;
}

VolumeNames volume_names(dvd_disc_t *disc) {
  VolumeNames v;
  char volid[33];
  unsigned char volset[128];
  if (DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) == 0) {
    v.iso_volume_id = latin1_to_utf8(trim(volid, sizeof volid));
    v.iso_volume_set_id = latin1_to_utf8(trim(reinterpret_cast<char *>(volset), sizeof volset));
  }
  std::optional<std::string> udf_id = udf_name(disc, ZURUDOVORU_UDF_VOLUME_ID);
  std::optional<std::string> udf_set = udf_name(disc, ZURUDOVORU_UDF_VOLUME_SET_ID);
  // The UDF names are kept as a pair: if either cannot be read, neither is set. The ISO names do
  // not depend on them.
  if (udf_id && udf_set) {
    v.udf_volume_id = std::move(udf_id);
    v.udf_volume_set_id = std::move(udf_set);
  }
  return v;
}

void print_volume_names(const VolumeNames &v) {
  // Every name is UTF-8, shown through the library's printable-text rule.
  auto shown = [](const std::optional<std::string> &s) {
    // The quotes tell a missing name, shown as a bare -, from an empty one, shown as "".
    return s ? "\"" + utf8_disc_text(*s) + "\"" : std::string("-");
  };
  std::printf("ISO 9660 volume: %s, volume set: %s\n", shown(v.iso_volume_id).c_str(),
              shown(v.iso_volume_set_id).c_str());
  std::printf("UDF volume: %s, volume set: %s\n", shown(v.udf_volume_id).c_str(),
              shown(v.udf_volume_set_id).c_str());
}

DiscSource open_source(const std::string &path) {
  DiscSource src;
  src.path = path;
  src.disc = open_disc(path, &src.audio, &src.mode);
  src.volumes = volume_names(src.disc.get());
  // The map file comes last because apply_mapfile is handed a source whose disc, mode and volume
  // names are already filled in.
  if (!mapfile_option().empty())
    apply_mapfile(src, mapfile_option(), mapfile_written());
  return src;
}

// Needs src.audio as open_source set it, since that picks the file names used in the error texts.
zurudovoru::Catalog open_catalog(const DiscSource &src, bool say_warnings) {
  auto opened = zurudovoru::Catalog::open(src.disc);
  const int status = opened ? ZURUDOVORU_OK : opened.error().status;
  const char *kind = src.audio ? "AUDIO_TS" : "VIDEO_TS";
  switch (status) {
  case ZURUDOVORU_OK:
    break;
  case ZURUDOVORU_MANAGER_DAMAGED:
    throw Failure{src.path + ": " + kind + ".IFO and " + kind +
                  ".BUP are both damaged or unreadable"};
  case ZURUDOVORU_IO:
    throw Failure{src.path + ": " + kind + ".IFO and " + kind + ".BUP cannot be read"};
  default:
    throw Failure{src.path + ": " + zurudovoru_strerror(status)};
  }
  // Each status but ZURUDOVORU_OK has thrown by now, so the result holds a catalog that can be
  // moved out.
  if (!say_warnings)
    return std::move(*opened);
  std::fflush(stdout);
  for (const char *warning : opened->warnings())
    std::fprintf(stderr, "zurudovoru: warning: %s\n", disc_text(warning).c_str());
  return std::move(*opened);
}

// Negative times print as "-". Hours are neither padded nor wrapped at 24: 3723004 gives
// 1:02:03.004.
std::string format_ms(int64_t ms) {
  if (ms < 0)
    return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return buf;
}

// Input must be Latin-1; text already in UTF-8 would be encoded twice. 0xe9 becomes 0xc3 0xa9. The
// loop variable is unsigned so that bytes from 0x80 up do not turn negative and pass as ASCII.
std::string latin1_to_utf8(const std::string &bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

std::string disc_text(const std::string &bytes) {
  // The library's rule for disc text (controls as \xNN, '\' doubled), then
  // the Latin-1 letters it leaves as they are written as UTF-8.
  std::string shown(zurudovoru_printable_text(nullptr, 0, bytes.data(), bytes.size()), '\0');
  zurudovoru_printable_text(shown.data(), shown.size() + 1, bytes.data(), bytes.size());
  return latin1_to_utf8(shown);
}

std::string disc_text(const char *s) { return disc_text(std::string(s)); }

std::string utf8_disc_text(const std::string &text) {
  // Characters below 0x100 (one byte, or C2/C3 and a continuation byte)
  // take the rule of disc_text, so that Latin-1 letters and C1 controls
  // show as they always have; longer characters are letters.
  std::string out;
  auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
  for (size_t i = 0; i < text.size();) {
    const unsigned lead = byte(i);
    const size_t len = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    // Leads 0xc0 and 0xc1 could only start overlong forms, and those from 0xf5 up lie beyond
    // Unicode. A sequence cut off by the end of the text is not whole either.
    bool whole = lead >= 0xc2 && lead < 0xf5 && i + len <= text.size();
    for (size_t k = 1; whole && k < len; ++k)
      whole = (byte(i + k) & 0xc0) == 0x80;
    if (!whole || lead < 0xc4) {
      // ASCII, a character below 0x100, or a byte that starts none.
      const unsigned c = whole ? ((lead & 0x1f) << 6) | (byte(i + 1) & 0x3f) : lead;
      // The two-byte form is folded back to one Latin-1 byte first, as disc_text expects: C3 A9
      // becomes 0xe9, which disc_text writes as C3 A9 again.
      out += disc_text(std::string(1, static_cast<char>(c)));
      // A bad lead uses up one byte only, so the byte after it is tried as a new start.
      i += whole ? 2 : 1;
    } else {
      out += text.substr(i, len);
      i += len;
    }
  }
  return out;
}

std::string format_time(const dtime_t &t, double *seconds, double *fps) {
  // The top two bits of frame_u hold the rate code and the low six the BCD frame count: 0x52 is
  // code 1, 25 fps, with 12 frames.
  int rate_code = (t.frame_u >> 6) & 3;
  double rate = rate_code == 1 ? 25.0 : rate_code == 3 ? 29.97 : 0.0;
  int frames = bcd(static_cast<uint8_t>(t.frame_u & 0x3f));
  int h = bcd(t.hour), m = bcd(t.minute), s = bcd(t.second);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", h, m, s, frames);
  // With an unknown rate the frames are left out of the seconds. 01:02:03.12 at 25 fps gives 3723
  // + 12 / 25 = 3723.48; the digits after the dot are frames, not hundredths.
  if (seconds != nullptr)
    *seconds = h * 3600.0 + m * 60.0 + s + (rate > 0 ? frames / rate : 0.0);
  if (fps != nullptr)
    *fps = rate;
  return buf;
}

// Returns an empty string when the library cannot compute the ID, otherwise 32 lowercase hex
// digits.
std::string disc_id_hex(const zurudovoru::Disc &disc) {
  unsigned char id[16];
  if (DVDDiscID(disc.get(), id) != 0)
    return "";
  char hex[33];
  // Each step writes two digits and a terminator that the next step overwrites; the last one lands
  // in hex[32].
  for (size_t i = 0; i < sizeof id; ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", id[i]);
  return hex;
}

} // namespace inspector
