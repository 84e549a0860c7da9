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

struct AudioStream {
  std::string format; // "AC-3", "MPEG-1", "MPEG-2", "LPCM", "DTS", ...
  int channels = 0;
  std::string language; // two letters, or empty
};

struct Title {
  int number = 0;    // 1-based, as the title search table lists it
  int title_set = 0; // video title set number
  int title_in_set = 0;
  int chapters = 0;
  int angles = 0;
  std::string length;  // hh:mm:ss.ff
  double length_seconds = 0;
  double frame_rate = 0; // 25, 29.97, or 0 when the disc names none
  std::vector<AudioStream> audio;
  std::vector<std::string> subpictures; // languages (empty string: none given)
};

struct AudioTrack {
  int number = 0;
  double start_seconds = 0;
  double length_seconds = 0;
};

struct AudioTitle {
  int title_set = 0;
  int number = 0; // within its title set
  double length_seconds = 0;
  std::vector<AudioTrack> tracks;
};

struct DiscReport {
  std::string path;
  std::string mode; // "image" or "tree"
  bool audio = false;
  std::optional<std::string> iso_volume_id, iso_volume_set_id;
  std::optional<std::string> udf_volume_id, udf_volume_set_id;
  std::string disc_id; // 32 hex digits, or empty
  int title_sets = 0;
  std::vector<Title> titles;
  std::vector<AudioTitle> audio_titles;
};

// Logging of the library: off unless -v, then to standard error.
const dvd_log_cb *library_logger();
void set_verbose(bool verbose);

// Opens a disc (video first; a disc with AUDIO_TS only is opened as
// DVD-Audio). Throws Failure with a clear reason.
zurudovoru::Disc open_disc(const std::string &path, bool *audio_out = nullptr,
                           std::string *mode_out = nullptr);

DiscReport inspect(const std::string &path);

std::string disc_id_hex(dvd_disc_t *disc);

// hh:mm:ss.ff of a playing time, and its length in seconds and frame rate.
std::string format_time(const dtime_t &t, double *seconds, double *fps);

// The cells of title `number` (1-based) in playing order, with their title
// set: (first_sector, last_sector) pairs of the first angle.
struct TitleCells {
  int title_set = 0;
  std::vector<std::pair<uint32_t, uint32_t>> cells;
};
TitleCells title_cells(dvd_disc_t *disc, int number);

} // namespace inspector
