// SPDX-License-Identifier: MIT
#include "inspect.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace inspector {

namespace {

bool g_verbose = false;

void log_to_stderr(void *, dvd_log_level_t, const char *format, va_list args) {
  if (!g_verbose)
    return;
  std::fputs("zurudovoru: library: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

const dvd_log_cb g_logger = {log_to_stderr};

int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

std::string trim(const char *s, size_t n) {
  std::string out(s, strnlen(s, n));
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
    out.pop_back();
  return out;
}

// The 128-byte volume set identifier as its bytes, trailing blanks and
// zeros dropped.
std::string raw_id(const unsigned char *s, size_t n) {
  std::string out(reinterpret_cast<const char *>(s), n);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
    out.pop_back();
  return out;
}

// A UDF d-string of n bytes: a compression byte (8: one byte a character,
// 16: two, high byte first), the characters, and in the last byte the
// number of bytes used. Other forms are kept byte by byte. Disc text is
// Latin-1 here: a 16-bit character beyond it becomes '?'.
std::string udf_dstring(const unsigned char *s, size_t n) {
  size_t used = s[n - 1];
  if ((s[0] != 8 && s[0] != 16) || used == 0 || used > n - 1)
    return raw_id(s, n);
  std::string out;
  const size_t step = s[0] == 8 ? 1 : 2;
  for (size_t i = 1; i + step <= used; i += step) {
    unsigned c = step == 1 ? s[i] : (unsigned{s[i]} << 8) | s[i + 1];
    out += c > 0xff ? '?' : static_cast<char>(c);
  }
  return out;
}

} // namespace

const dvd_log_cb *library_logger() { return &g_logger; }
void set_verbose(bool verbose) { g_verbose = verbose; }

void report_failure(const Failure &f) {
  std::fflush(stdout); // what came before it, first
  std::fprintf(stderr, "zurudovoru: %s\n", f.what.c_str());
}

namespace {

bool has_info(dvd_disc_t *disc, int title) {
  dvd_file_stat_t fs;
  return DVDFileStat(disc, title, DVD_DOMAIN_INFO, &fs) == 0 ||
         DVDFileStat(disc, title, DVD_DOMAIN_INFO_BACKUP, &fs) == 0;
}

bool ends_with_info_name(const std::string &path) {
  if (path.size() < 4)
    return false;
  std::string ext = path.substr(path.size() - 4);
  for (char &c : ext)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".IFO" || ext == ".BUP";
}

// Why the user cannot read `path` (a file opened read-only, a folder
// listed), as the system says it ("Permission denied"); empty when it can
// be read. A folder's VIDEO_TS and AUDIO_TS folders are tried too, as the
// disc's files are found there.
std::string unreadable_cause(const std::string &path, bool folder) {
  if (!folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      return path + ": " + std::strerror(errno);
    ::close(fd);
    return "";
  }
  for (const char *sub : {"", "/VIDEO_TS", "/AUDIO_TS", "/video_ts", "/audio_ts"}) {
    const std::string dir = path + sub;
    struct stat st;
    if (*sub != '\0' && (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
      continue;
    DIR *d = ::opendir(dir.c_str());
    if (d == nullptr)
      return dir + ": " + std::strerror(errno);
    ::closedir(d);
  }
  return "";
}

} // namespace

zurudovoru::Disc open_disc(const std::string &given, bool *audio_out, std::string *mode_out) {
  struct stat st;
  if (::stat(given.c_str(), &st) != 0)
    throw Failure{given + ": " + std::strerror(errno)};
  // One information file stands for the folder that holds it.
  std::string path = given;
  if (S_ISREG(st.st_mode) && ends_with_info_name(given)) {
    const size_t slash = given.find_last_of('/');
    path = slash == std::string::npos ? "." : slash == 0 ? "/" : given.substr(0, slash);
    if (::stat(path.c_str(), &st) != 0)
      throw Failure{path + ": " + std::strerror(errno)};
  }
  const bool tree = S_ISDIR(st.st_mode);
  if (mode_out != nullptr)
    *mode_out = tree ? "tree" : "image";
  zurudovoru::Disc disc = or_empty(zurudovoru::Disc::open(path, nullptr, library_logger()));
  if (!disc) {
    const std::string cause = unreadable_cause(path, tree);
    throw Failure{!cause.empty() ? cause
                                 : given + ": not a disc image, drive or disc directory that can "
                                           "be read"};
  }
  if (audio_out != nullptr)
    *audio_out = false;
  if (has_info(disc.get(), 0))
    return disc;
  // No VIDEO_TS manager: perhaps a DVD-Audio disc.
  zurudovoru::Disc audio = or_empty(zurudovoru::Disc::open_audio(path, nullptr, library_logger()));
  if (audio && has_info(audio.get(), 0)) {
    if (audio_out != nullptr)
      *audio_out = true;
    return audio;
  }
  // Or title set files without their manager.
  for (int title = 1; title <= 99; ++title)
    if (has_info(disc.get(), title))
      return disc;
  if (const std::string cause = unreadable_cause(path, tree); !cause.empty())
    throw Failure{cause};
  throw Failure{given + ": no VIDEO_TS or AUDIO_TS manager information file (VIDEO_TS.IFO, "
                        "AUDIO_TS.IFO) nor any title set information file on this disc"};
}

VolumeNames volume_names(dvd_disc_t *disc) {
  VolumeNames v;
  char volid[33];
  unsigned char volset[128];
  if (DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) == 0) {
    v.iso_volume_id = trim(volid, sizeof volid);
    v.iso_volume_set_id = trim(reinterpret_cast<char *>(volset), sizeof volset);
  }
  std::memset(volset, 0, sizeof volset);
  if (DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) == 0) {
    v.udf_volume_id = trim(volid, sizeof volid);
    v.udf_volume_set_id = udf_dstring(volset, sizeof volset);
  }
  return v;
}

void print_volume_names(const VolumeNames &v) {
  // Every name is kept as its bytes (Latin-1) and shown through the
  // library's printable-text rule.
  auto shown = [](const std::optional<std::string> &s) {
    return s ? "\"" + disc_text(*s) + "\"" : std::string("-");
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
  return src;
}

zurudovoru::Catalog open_catalog(const DiscSource &src) {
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
  std::fflush(stdout);
  for (const char *warning : opened->warnings())
    std::fprintf(stderr, "zurudovoru: warning: %s\n", disc_text(warning).c_str());
  return std::move(*opened);
}

std::string format_ms(int64_t ms) {
  if (ms < 0)
    return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return buf;
}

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

std::string format_time(const dtime_t &t, double *seconds, double *fps) {
  int rate_code = (t.frame_u >> 6) & 3;
  double rate = rate_code == 1 ? 25.0 : rate_code == 3 ? 29.97 : 0.0;
  int frames = bcd(static_cast<uint8_t>(t.frame_u & 0x3f));
  int h = bcd(t.hour), m = bcd(t.minute), s = bcd(t.second);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", h, m, s, frames);
  if (seconds != nullptr)
    *seconds = h * 3600.0 + m * 60.0 + s + (rate > 0 ? frames / rate : 0.0);
  if (fps != nullptr)
    *fps = rate;
  return buf;
}

std::string disc_id_hex(const zurudovoru::Disc &disc) {
  unsigned char id[16];
  if (DVDDiscID(disc.get(), id) != 0)
    return "";
  char hex[33];
  for (size_t i = 0; i < sizeof id; ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", id[i]);
  return hex;
}

} // namespace inspector
