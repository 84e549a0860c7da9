// SPDX-License-Identifier: MIT
// The inspector's `audio`: a DVD-Audio title or track, or an audio stream
// of a DVD-Video title, as a sound file (WAVE, FLAC or raw PCM) or, for
// coded streams, as its elementary stream.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace inspector {

struct AudioArgs {
  std::string disc;
  int title = -1;
  int track = -1;  // DVD-Audio; -1: every track of the title
  int stream = -1; // DVD-Video audio stream (1-based); -1: the first
  std::string out;
  std::string format; // wav, flac, raw; empty: from the extension
  bool verify = false;
  bool force = false;
  bool quiet = false;
};

// Registers the subcommand and its options on `app`.
CLI::App *add_audio_command(CLI::App &app, AudioArgs &args);

// Exit status 0; throws Failure (status 1) otherwise.
int cmd_audio(const AudioArgs &args);

} // namespace inspector
