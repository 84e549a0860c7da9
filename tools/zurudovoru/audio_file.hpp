// SPDX-License-Identifier: MIT
// Sound files from the library's PCM: RIFF WAVE with WAVE_FORMAT_EXTENSIBLE
// and its channel mask, FLAC through libFLAC (with the MD5 of the samples in
// its STREAMINFO), and raw little-endian PCM; and the re-reading that
// --verify makes of each.
//
// Samples arrive as the library hands them out: little-endian, interleaved
// in output channel order, 16-bit samples in 2 bytes, 20- and 24-bit ones
// in 3 (20-bit values shifted up by 4). A writer keeps a 64-bit FNV-1a hash
// of these bytes and their count; the verifiers decode the written file
// back into the same bytes and compare both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace inspector {

struct AudioFormat {
  int channels = 0;
  int bits = 0;           // valid bits: 16, 20 or 24
  int container_bits = 0; // 16 or 24
  uint32_t rate = 0;
  uint32_t mask = 0; // WAVE speaker bits (0: positions unknown)
  int period_bytes() const { return channels * container_bits / 8; }
};

// Where a writer's bytes go. seek() is false where the output cannot seek
// (a pipe): the writers then leave the sizes they cannot know.
class ByteSink {
public:
  virtual ~ByteSink() = default;
  // Throws Failure when the bytes cannot be written.
  virtual void write(const void *data, size_t n) = 0;
  virtual bool seek(uint64_t offset) = 0;
  virtual uint64_t tell() const = 0;
};

class Output;
// A sink over an output of the inspector: writes at the end go out as
// they come; seeking back works where the output can rewrite (a file, not
// standard output, a FIFO or a device).
std::unique_ptr<ByteSink> output_sink(Output &out);

enum class AudioKind { wav, flac, raw };

class AudioWriter {
public:
  virtual ~AudioWriter() = default;
  // Throws Failure for a format the file cannot hold.
  virtual void begin(const AudioFormat &f) = 0;
  virtual void write(const uint8_t *pcm, size_t periods) = 0;
  // Completes the file (sizes, STREAMINFO). Throws Failure.
  virtual void finish() = 0;

  uint64_t periods() const { return periods_; }
  uint64_t hash() const { return hash_; }

protected:
  void account(const uint8_t *pcm, size_t bytes, size_t periods);
  uint64_t periods_ = 0;
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::unique_ptr<AudioWriter> make_audio_writer(AudioKind kind, ByteSink &sink);

// Decodes the file at `path` and compares its format, sample count and
// hash with what was written. Empty when they agree, else the sentence
// saying how they differ. (A raw file is compared by its bytes.)
std::string verify_audio_file(AudioKind kind, const std::string &path, const AudioFormat &f,
                              uint64_t periods, uint64_t hash);

// FNV-1a over bytes, continuing from `h`.
uint64_t fnv1a(uint64_t h, const uint8_t *p, size_t n);

} // namespace inspector
