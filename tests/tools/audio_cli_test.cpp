// SPDX-License-Identifier: MIT
// `zurudovoru audio` on builder discs carrying sine tones: DVD-Video LPCM
// titles and DVD-Audio tracks to WAVE and FLAC, decoded back by ffmpeg and
// checked by `flac -t` where they are installed (CI installs them); tracks
// that join into the title; two channel groups as two files; damage, and
// the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_cli.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/lpcm_stream.hpp"
#include "support/pes_pack.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"

namespace {

using zuru_test::LpcmFormat;
using Bytes = std::vector<uint8_t>;

Result cli(std::vector<std::string> args) { return run(std::move(args)); }

bool have(const char *program) {
  // The shell's exit status is 0 when `command -v` finds the program. The name is pasted in
  // unquoted, so pass a single plain word.
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a shell command.
Bytes shell(const std::string &cmd, int *rc) {
  Bytes out;
  FILE *p = ::popen(cmd.c_str(), "r");
  uint8_t buf[65536];
  // A failed popen skips the loop through the null test, leaving the output empty. Otherwise
  // reading goes on until fread returns 0, and pclose then waits for the command to end.
  for (size_t n; p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
    out.insert(out.end(), buf, buf + n);
  *rc = p != nullptr ? ::pclose(p) : -1;
  return out;
}

// The samples of a WAVE file the inspector wrote (its 68-byte header).
Bytes wave_data(const std::string &path) {
  const Bytes b = zuru_test::read_file(path);
  // A file shorter than the header yields no samples, so the caller's comparison fails instead of
  // the indexing below running past the end.
  if (b.size() < 68)
    return {};
  // The data chunk's size, low byte first. The top byte is widened before its shift because 0x80
  // << 24 does not fit an int. Going by this size leaves out the pad byte that follows an
  // odd-sized chunk.
  const size_t n = b[64] | b[65] << 8 | b[66] << 16 | size_t{b[67]} << 24;
  return Bytes(b.begin() + 68, b.begin() + 68 + static_cast<std::ptrdiff_t>(n));
}

// The tones as ffmpeg's s32le output holds them.
Bytes s32le(const LpcmFormat &fmt, const std::vector<int32_t> &tones, const std::vector<int> &order,
            int bits) {
  Bytes out;
  // Tones are interleaved, one value per channel in each sample period, so period t of channel c
  // is at t * n + c. The order argument picks the channels to emit and their sequence, which lets
  // one group be taken out of a larger set.
  const size_t n = static_cast<size_t>(fmt.channels());
  for (size_t t = 0; t < tones.size() / n; ++t)
    for (int c : order) {
      // The sample moves to the top of 32 bits: at 20 bits, 1 becomes 0x00001000 and -1 becomes
      // 0xFFFFF000. The conversion to unsigned comes first so that shifting a negative sample is
      // well defined.
      const uint32_t v = static_cast<uint32_t>(tones[t * n + static_cast<size_t>(c)])
                         << (32 - bits);
      for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
  return out;
}

// ffmpeg's decoding of a file, and `flac -t` of a FLAC file, when the
// programs are there.
void check_decoders(const std::string &path, const Bytes &want) {
  // A decoder that is not installed leaves a note on standard error and does not fail the test.
  // The wanted bytes must be in the form s32le() builds, whatever the file's own sample width.
  int rc = 0;
  if (have("ffmpeg")) {
    const Bytes got = shell("ffmpeg -v error -i '" + path + "' -f s32le -acodec pcm_s32le -", &rc);
    EXPECT_EQ(rc, 0);
    // Comparing inside EXPECT_TRUE makes a mismatch report the path rather than the contents of
    // two long byte vectors.
    EXPECT_TRUE(got == want) << path << ": ffmpeg decodes other samples";
  } else {
    std::fprintf(stderr, "note: ffmpeg not installed; %s not decoded by it\n", path.c_str());
  }
  // The length test comes first because size() - 5 is unsigned: on a shorter path it would wrap
  // round and substr would throw.
  if (path.size() > 5 && path.substr(path.size() - 5) == ".flac") {
    if (have("flac")) {
      shell("flac -t -s '" + path + "' 2>&1", &rc);
      EXPECT_EQ(rc, 0) << path;
    } else {
      std::fprintf(stderr, "note: flac not installed; %s not tested by it\n", path.c_str());
    }
  }
}

TEST(AudioCli, VideoTitleStreamToWaveAndFlac) {
  zuru_test::TempDir dir;
  LpcmFormat fmt;
  fmt.g1 = {20, 2};
  fmt.rate = 96000;
  std::vector<int32_t> tones;
  // 9600 sample periods at 96000 Hz last a tenth of a second, the 0:00:00.100 expected in the
  // messages below.
  const zuru_test::TitleDisc t = zuru_test::TitleDisc::tones(fmt, 9600, 1999, &tones);
  const std::string disc = dir.write("tones.iso", t.image());
  const std::string wav = dir.at("tones.wav"), flac = dir.at("tones.flac");
  Result r = cli({"audio", disc, "--title", "1", "--stream", "1", "-o", wav});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole text is compared, so a successful run must print its summary and the damage count on
  // standard error, even when that count is 0.
  EXPECT_EQ(r.err, "title 1 audio stream 1: 96000 Hz, 2 channels of 20 bits, WAVE written to " +
                       wav +
                       " (9600 sample periods, 0:00:00.100)\n"
                       "title 1 audio stream 1: 0 damaged packs filled with 0 sample periods "
                       "of silence\n");
  EXPECT_TRUE(wave_data(wav) == zuru_test::wave_bytes(fmt, tones, {0, 1}));
  // Without --stream the title's first stream is taken, so the FLAC file must hold the same tones
  // as the WAVE file.
  r = cli({"audio", disc, "--title", "1", "-o", flac, "--verify"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("FLAC written to " + flac + " (9600 sample periods, 0:00:00.100), verified"),
            std::string::npos)
      << r.err;
  for (const std::string &p : {wav, flac})
    check_decoders(p, s32le(fmt, tones, {0, 1}, 20));
  // Nothing that exists is replaced without --force.
  r = cli({"audio", disc, "--title", "1", "-o", wav});
  // This relies on the first command having left tones.wav in place; the refusal depends on that
  // file being there.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: " + wav + ": exists (use --force to replace it)\n");
  r = cli({"audio", disc, "--title", "1", "--stream", "2", "-o", dir.at("x.wav")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: audio stream 2 is out of range (title 1 has 1 audio streams)\n");
  r = cli({"audio", disc, "--title", "1", "-o", dir.at("x.mp3")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: " + dir.at("x.mp3") +
                       ": give --format wav, flac or raw (the extension names none)\n");
  // --track is refused for a DVD-Video title; the wording of the message is left open here.
  r = cli({"audio", disc, "--title", "1", "--track", "1", "-o", dir.at("x.wav")});
  EXPECT_EQ(r.status, 1);
}

// Each track of a DVD-Audio title, and the whole title: the tracks joined
// are the title, sample for sample.
TEST(AudioCli, AudioTracksJoinIntoTheTitle) {
  zuru_test::TempDir dir;
  LpcmFormat fmt;
  fmt.dvd_audio = true;
  fmt.rate = 44100;
  fmt.g1 = {16, 2};
  std::vector<std::vector<int32_t>> tones;
  const zuru_test::AudioDisc d =
      zuru_test::AudioDisc::tones(fmt, {4410, 2206, 3000}, zuru_test::pack_room(fmt) - 4, &tones);
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  d.write_tree(tree);
  Bytes joined;
  std::vector<int32_t> all;
  // Track numbers on the command line start at 1, while the tones vector is indexed from 0, hence
  // k - 1 below.
  for (int k = 1; k <= 3; ++k) {
    const std::string out = dir.at("track" + std::to_string(k) + ".wav");
    const Result r =
        cli({"audio", tree.root(), "--title", "1", "--track", std::to_string(k), "-o", out, "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With -q a successful run prints nothing, not even the summary.
    EXPECT_EQ(r.err, "");
    const Bytes data = wave_data(out);
    EXPECT_TRUE(data == zuru_test::wave_bytes(fmt, tones[static_cast<size_t>(k - 1)], {0, 1}))
        << "track " << k;
    joined.insert(joined.end(), data.begin(), data.end());
    all.insert(all.end(), tones[static_cast<size_t>(k - 1)].begin(),
               tones[static_cast<size_t>(k - 1)].end());
  }
  const std::string whole = dir.at("title.flac");
  const Result r = cli({"audio", tree.root(), "--title", "1", "-o", whole, "--verify"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("title 1 (3 tracks): 44100 Hz, 2 channels of 16 bits, FLAC written to"),
            std::string::npos)
      << r.err;
  // The samples read from the three track files are held against the generated tones, and the
  // title's FLAC file is decoded against those same tones next. Together the two checks show that
  // the joined tracks equal the title.
  EXPECT_TRUE(joined == zuru_test::wave_bytes(fmt, all, {0, 1}));
  check_decoders(whole, s32le(fmt, all, {0, 1}, 16));
  const Result stream = cli({"audio", tree.root(), "--title", "1", "--stream", "1", "-o", "-"});
  EXPECT_EQ(stream.status, 1);
  EXPECT_EQ(stream.err, "zurudovoru: " + tree.root() +
                            ": --stream is for DVD-Video titles (a DVD-Audio title has one audio "
                            "stream)\n");
}

// Two groups of different widths: two files, each its group's channels
// with their speaker mask; standard output is refused in one sentence.
TEST(AudioCli, TwoChannelGroupsGoToTwoFiles) {
  zuru_test::TempDir dir;
  LpcmFormat fmt;
  fmt.dvd_audio = true;
  fmt.rate = 48000;
  fmt.g1 = {24, 3};
  fmt.g2 = {16, 2};
  fmt.assignment = 14; // L R C | Ls Rs
  std::vector<std::vector<int32_t>> tones;
  const zuru_test::AudioDisc d =
      zuru_test::AudioDisc::tones(fmt, {4800}, zuru_test::pack_room(fmt), &tones);
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  d.write_tree(tree);
  // The second group's file takes its name from this one, with -2 put before the extension:
  // five.wav gives five-2.wav.
  const std::string out = dir.at("five.wav");
  Result r = cli({"audio", tree.root(), "--title", "1", "--track", "1", "-o", out, "--verify"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("channel group 2, WAVE written to " + dir.at("five-2.wav")),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(wave_data(out) == zuru_test::wave_bytes(fmt, tones[0], {0, 1, 2}));
  // Channels are numbered across both groups, so the second group's two are 3 and 4, after the
  // first group's 0 to 2.
  EXPECT_TRUE(wave_data(dir.at("five-2.wav")) == zuru_test::wave_bytes(fmt, tones[0], {3, 4}));
  const Bytes h = zuru_test::read_file(dir.at("five-2.wav"));
  // The channel mask fills bytes 40 to 43, so the file must reach 44 bytes before the mask is
  // read.
  ASSERT_GE(h.size(), 44u);
  // The low byte of the mask: back left 0x10 plus back right 0x20.
  EXPECT_EQ(h[40], 0x30); // BL BR
  check_decoders(out, s32le(fmt, tones[0], {0, 1, 2}, 24));
  // --format raw is given because "-" has no extension to name a format; the refusal then comes
  // from the two widths alone.
  r = cli({"audio", tree.root(), "--title", "1", "-o", "-", "--format", "raw"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: title 1 (1 track): its two channel groups differ in width and go "
                   "to two files; give -o FILE, not standard output\n");
}

TEST(AudioCli, DamagedPackIsSilenceAndCounted) {
  zuru_test::TempDir dir;
  LpcmFormat fmt;
  fmt.dvd_audio = true;
  fmt.rate = 96000;
  fmt.g1 = {24, 2};
  std::vector<std::vector<int32_t>> tones;
  // Not const, because a byte of the built disc is overwritten before write_tree puts it on disk;
  // a change after that call would not reach the files.
  zuru_test::AudioDisc d = zuru_test::AudioDisc::tones(fmt, {9600}, 1000, &tones);
  // The third pack's header length 7, too short for its fields.
  d.title_sets[0].aob_bytes[0][2 * 2048 + 14 + 14 + 3] = 7;
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  d.write_tree(tree);
  const std::string out = dir.at("damaged.wav");
  const Result r = cli({"audio", tree.root(), "--title", "1", "-o", out});
  // Damage is a warning, not a failure: the command still exits with 0 and writes the title at
  // full length.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("zurudovoru: warning: title 1 (1 track): a damaged pack (the LPCM header "
                       "length does not fit the packet), filled with silence\n"),
            std::string::npos)
      << r.err;
  // Bytes 2000-3000 lost: blocks 166 to 250 (12 bytes each), 168 periods.
  EXPECT_NE(r.err.find("1 damaged pack filled with 168 sample periods of silence"),
            std::string::npos)
      << r.err;
  // A block holds two periods of two 3-byte samples. Byte 2000 falls inside block 166, which
  // starts at byte 1992, so that whole block is lost; byte 3000 is exactly the start of block 250.
  // Periods 166 * 2 = 332 up to, but not including, 500 are therefore silent, and the tones after
  // them keep their places.
  std::vector<int32_t> want = tones[0];
  for (size_t t = 332; t < 500; ++t)
    want[2 * t] = want[2 * t + 1] = 0;
  EXPECT_TRUE(wave_data(out) == zuru_test::wave_bytes(fmt, want, {0, 1}));
}

// An AC-3 stream is written as it stands, from its first frame on.
TEST(AudioCli, CodedStreamAsItStands) {
  zuru_test::TempDir dir;
  zuru_test::TitleDisc t;
  t.layout.add_cell(1, 1, 1, 4);
  Bytes want;
  std::vector<Bytes> packs;
  for (int i = 0; i < 3; ++i) {
    // Packet 0 starts with the tail of a frame begun before the title;
    // its first frame begins two bytes in.
    Bytes body(1500);
    // The pattern is shifted by the packet number, so packets that are swapped or repeated would
    // show in the comparison.
    for (size_t k = 0; k < body.size(); ++k)
      body[k] = static_cast<uint8_t>(k * 7 + static_cast<size_t>(i));
    // The last two bytes point to the first frame, counted from the second of them: 1 means
    // directly after this header, 3 means two bytes further on.
    Bytes payload = {0x80, 0x01, 0x00, static_cast<uint8_t>(i == 0 ? 3 : 1)};
    payload.insert(payload.end(), body.begin(), body.end());
    // The two bytes skipped in packet 0 make the expected size 3 * 1500 - 2 = 4498, the count in
    // the message below.
    want.insert(want.end(), body.begin() + (i == 0 ? 2 : 0), body.end());
    zuru_test::PesSpec pes = zuru_test::private1(0x80, {}, 9000 + static_cast<uint64_t>(i));
    pes.payload = payload;
    packs.push_back(zuru_test::data_pack(0, {pes}));
  }
  t.layout.fill_data(packs);
  t.pgcs = {zuru_test::PgcSpec{{0}}};
  t.titles = {zuru_test::TitleSpec{}};
  t.audio = {{0x00, 0xC1, 'e', 'n', 0, 0, 0, 0}}; // AC-3, stereo
  const std::string disc = dir.write("ac3.iso", t.image());
  const std::string out = dir.at("title.ac3");
  // The packet bodies are a byte pattern rather than real AC-3 frames, so --verify has to succeed
  // here without the stream being decodable.
  Result r = cli({"audio", disc, "--title", "1", "-o", out, "--verify"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "title 1 audio stream 1: the AC-3 stream written as it stands to " + out +
                       " (4498 bytes); ffmpeg decodes it, verified\n"
                       "title 1 audio stream 1: 0 damaged packs filled with 0 sample periods "
                       "of silence\n");
  EXPECT_TRUE(zuru_test::read_file(out) == want);
  // A .wav name asks for decoded samples, which a coded stream is not turned into; the message
  // names the raw format instead.
  r = cli({"audio", disc, "--title", "1", "-o", dir.at("title.wav")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: title 1 audio stream 1 is AC-3, extracted as it stands (--format "
                   "raw, .ac3): ffmpeg decodes it\n");
}

TEST(AudioCli, TwentyBitDvdAudioIsRefused) {
  zuru_test::TempDir dir;
  LpcmFormat fmt;
  fmt.dvd_audio = true;
  fmt.g1 = {20, 2};
  const zuru_test::AudioDisc d = zuru_test::AudioDisc::tones(fmt, {960}, 1000);
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  d.write_tree(tree);
  const std::string out = dir.at("twenty.wav");
  const Result r = cli({"audio", tree.root(), "--title", "1", "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: title 1 (1 track): 20-bit DVD-Audio samples are not supported "
                   "(their packing is not publicly described)\n");
  // The refusal must leave no sound data under the requested name.
  EXPECT_TRUE(zuru_test::read_file(out).empty());
}

} // namespace
