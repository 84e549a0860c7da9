// SPDX-License-Identifier: MIT
// The inspector's sound files: WAVE (EXTENSIBLE, with the channel mask),
// FLAC (with the MD5 of its samples) and raw PCM, each written from sine
// tones, read back by --verify's checks, and decoded by ffmpeg and checked
// by `flac -t` where those programs are installed (CI installs them).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio_file.hpp"
#include "output.hpp"
#include "support/lpcm_stream.hpp"
#include "support/temp_dir.hpp"

namespace {

using inspector::AudioFormat;
using inspector::AudioKind;
using zuru_test::LpcmFormat;
using Bytes = std::vector<uint8_t>;

bool have(const char *program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Standard output of a shell command; status in *rc.
Bytes run(const std::string &cmd, int *rc) {
  Bytes out;
  FILE *p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) {
    *rc = -1;
    return out;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    out.insert(out.end(), buf, buf + n);
  *rc = ::pclose(p);
  return out;
}

struct Written {
  uint64_t periods = 0, hash = 0;
};

Written write_file(AudioKind kind, const std::string &path, const AudioFormat &f,
                   const Bytes &pcm) {
  inspector::Output out(path, true, "/no/disc", "sound");
  auto sink = inspector::output_sink(out);
  auto w = inspector::make_audio_writer(kind, *sink);
  w->begin(f);
  // In uneven pieces, as packets arrive.
  const size_t per = static_cast<size_t>(f.period_bytes());
  const size_t total = pcm.size() / per;
  for (size_t at = 0, step = 1; at < total; at += step, step = step * 3 % 1000 + 1) {
    const size_t n = std::min(step, total - at);
    w->write(pcm.data() + at * per, n);
  }
  w->finish();
  out.commit();
  return {w->periods(), w->hash()};
}

// The tones as ffmpeg's s32le output holds them: left-justified in 32 bits.
Bytes s32le(const LpcmFormat &fmt, const zuru_test::Samples &tones, const std::vector<int> &order,
            int bits) {
  Bytes out;
  const size_t n = static_cast<size_t>(fmt.channels());
  for (size_t t = 0; t < tones.size() / n; ++t)
    for (int c : order) {
      const uint32_t v = static_cast<uint32_t>(tones[t * n + static_cast<size_t>(c)])
                         << (32 - bits);
      for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
  return out;
}

struct Case {
  const char *what;
  LpcmFormat fmt;
  AudioFormat format;
  std::vector<int> order;
};

std::vector<Case> cases() {
  auto fmt = [](int bits, int channels, int rate) {
    LpcmFormat s;
    s.rate = rate;
    s.g1 = {bits, channels};
    return s;
  };
  return {
      {"16-bit stereo 48 kHz", fmt(16, 2, 48000), {2, 16, 16, 48000, 0x3}, {0, 1}},
      {"16-bit mono", fmt(16, 1, 44100), {1, 16, 16, 44100, 0x4}, {0}},
      {"20-bit stereo 96 kHz", fmt(20, 2, 96000), {2, 20, 24, 96000, 0x3}, {0, 1}},
      {"24-bit mono 192 kHz", fmt(24, 1, 192000), {1, 24, 24, 192000, 0x4}, {0}},
      // L R Ls Rs LFE written FL FR LFE BL BR.
      {"24-bit five channels", fmt(24, 5, 48000), {5, 24, 24, 48000, 0x3B}, {0, 1, 4, 2, 3}},
  };
}

TEST(AudioFile, WaveHeaderIsExtensibleWithTheMask) {
  zuru_test::TempDir dir;
  const Case c = cases()[4];
  const zuru_test::Samples tones = zuru_test::sine_tones(c.fmt, 1001);
  const Bytes pcm = zuru_test::wave_bytes(c.fmt, tones, c.order);
  const std::string path = dir.at("five.wav");
  write_file(AudioKind::wav, path, c.format, pcm);
  const Bytes b = zuru_test::read_file(path);
  ASSERT_EQ(b.size(), 68 + pcm.size() + 1); // an odd data chunk gets its pad byte
  auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 40u);
  EXPECT_EQ(u16(20), 0xFFFE);
  EXPECT_EQ(u16(22), 5);
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(28), 48000u * 15);
  EXPECT_EQ(u16(32), 15);
  EXPECT_EQ(u16(34), 24);
  EXPECT_EQ(u16(36), 22);
  EXPECT_EQ(u16(38), 24);
  EXPECT_EQ(u32(40), 0x3Bu);
  EXPECT_EQ(Bytes(b.begin() + 44, b.begin() + 48), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(std::string(b.begin() + 60, b.begin() + 64), "data");
  EXPECT_EQ(u32(64), pcm.size());
  EXPECT_EQ(Bytes(b.begin() + 68, b.end() - 1), pcm);
}

// Every format in every kind of file: --verify's check passes, and fails
// once a sample byte is changed; ffmpeg decodes the tones back and `flac
// -t` passes the FLAC files.
TEST(AudioFile, EveryFormatReadsBack) {
  const bool ffmpeg = have("ffmpeg"), flac = have("flac");
  if (!ffmpeg || !flac)
    std::fprintf(stderr,
                 "note: %s not installed; only the inspector's own checks run "
                 "(scripts/install-deps.sh installs them)\n",
                 !ffmpeg ? "ffmpeg" : "flac");
  zuru_test::TempDir dir;
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    const zuru_test::Samples tones = zuru_test::sine_tones(c.fmt, 4801);
    const Bytes pcm = zuru_test::wave_bytes(c.fmt, tones, c.order);
    for (AudioKind kind : {AudioKind::wav, AudioKind::flac, AudioKind::raw}) {
      const char *ext = kind == AudioKind::wav ? "wav" : kind == AudioKind::flac ? "flac" : "raw";
      SCOPED_TRACE(ext);
      const std::string path = dir.at(std::string("tone.") + ext);
      const Written w = write_file(kind, path, c.format, pcm);
      EXPECT_EQ(w.periods, 4801u);
      EXPECT_EQ(inspector::verify_audio_file(kind, path, c.format, w.periods, w.hash), "");
      EXPECT_NE(inspector::verify_audio_file(kind, path, c.format, w.periods + 1, w.hash), "");
      if (ffmpeg && kind != AudioKind::raw) {
        int rc = 0;
        const Bytes got =
            run("ffmpeg -v error -i '" + path + "' -f s32le -acodec pcm_s32le -", &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(got == s32le(c.fmt, tones, c.order, c.format.bits))
            << "ffmpeg decodes other samples (" << got.size() << " bytes)";
      }
      if (flac && kind == AudioKind::flac) {
        int rc = 0;
        run("flac -t -s '" + path + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0);
      }
      // A changed sample: a WAVE or raw file's byte, a FLAC frame's.
      Bytes b = zuru_test::read_file(path);
      b[b.size() - 7] ^= 0x10;
      dir.write(std::string("tone.") + ext, b);
      EXPECT_NE(inspector::verify_audio_file(kind, path, c.format, w.periods, w.hash), "");
    }
  }
}

} // namespace
