// SPDX-License-Identifier: MIT
#include "audio.hpp"

#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "audio_file.hpp"
#include "inspect.hpp"
#include "output.hpp"
#include "title_choice.hpp"
#include "zurudovoru/audio_out.h"
#include "zurudovoru/catalog.h"
#include "zurudovoru/demux.h"

namespace inspector {

// Pulls one audio stream off a DVD and writes it as WAVE, FLAC or raw bytes. The command parses
// its options into a shared argument struct, opens the disc and branches on whether it holds
// DVD-Audio or DVD-Video. Either branch settles the stream's coding first, builds one Extraction
// for it, selects that stream in a demuxer, runs the demuxer dry and then calls finish once.
// Packets pass from the demuxer through the library's audio decoder into writers, which are opened
// only when the first decoded data shows the sample format. Errors travel as thrown Failure
// values.
CLI::App *add_audio_command(CLI::App &app, AudioArgs &a) {
  auto *audio = app.add_subcommand(
      "audio", "Extract a DVD-Audio title or track, or a DVD-Video title's audio stream, as a "
               "WAVE or FLAC file (linear PCM) or as its elementary stream");
  audio->add_option("disc", a.disc, "Disc image, drive or directory")->required();
  add_title_option(audio, a.title, "Title number (1-based; on DVD-Audio the audio title)")
      ->required();
  // Left out, the value is negative, which the code below reads as "all tracks". The check refuses
  // 0, so 0 stays free to mark a video title in Piece.
  audio->add_option("--track", a.track, "DVD-Audio: only this track of the title (1-based)")
      ->check(CLI::PositiveNumber);
  // The range here is only a first filter; video_audio compares the number with the streams the
  // title really has.
  audio
      ->add_option("--stream", a.stream,
                   "DVD-Video: the title's audio stream (1-based; "
                   "default 1)")
      ->check(CLI::Range(1, 8));
  audio->add_option("-o,--output", a.out, "Output file (.wav, .flac, ...); - for standard output")
      ->required();
  audio
      ->add_option("--format", a.format,
                   "wav, flac or raw (little-endian PCM; coded streams are always raw); "
                   "default from the output's extension")
      ->check(CLI::IsMember({"wav", "flac", "raw"}));
  audio->add_flag("--verify", a.verify, "Read the written file back and compare its samples");
  audio->add_flag("-f,--force", a.force, "Replace an existing regular file");
  audio->add_flag("-q,--quiet", a.quiet, "No summary");
  return audio;
}

namespace {

struct DemuxClose {
  void operator()(zurudovoru_demux_t *d) const { zurudovoru_demux_close(d); }
};
using Demux = std::unique_ptr<zurudovoru_demux_t, DemuxClose>;
struct AudioClose {
  void operator()(zurudovoru_audio_out_t *a) const { zurudovoru_audio_out_close(a); }
};
using AudioOut = std::unique_ptr<zurudovoru_audio_out_t, AudioClose>;

// Returns the text after the last dot of the file name, without the dot and with its case kept. A
// dot in a directory name doesn't count: for "disc.d/song" the dot stands before the slash, so the
// result is empty. "-" gives an empty result too.
std::string extension_of(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  return path.substr(dot + 1);
}

// "song.wav" -> "song-2.wav": where a second channel group goes.
std::string second_name(const std::string &path) {
  const std::string ext = extension_of(path);
  if (ext.empty())
    return path + "-2";
  // The extra 1 removes the dot: "song.wav" has 8 characters, less 3 for "wav" and 1 for the dot
  // leaves "song".
  return path.substr(0, path.size() - ext.size() - 1) + "-2." + ext;
}

// Used only for the file name hint in the message that refuses WAVE or FLAC for a coded stream.
const char *raw_extension(int coding) {
  switch (coding) {
  case ZURUDOVORU_AUDIO_AC3:
    return "ac3";
  case ZURUDOVORU_AUDIO_DTS:
    return "dts";
  case ZURUDOVORU_AUDIO_MPEG:
    return "mpa";
  case ZURUDOVORU_AUDIO_MLP:
    return "mlp";
  default:
    return "raw";
  }
}

// Multiplies before dividing so that the milliseconds survive integer division: 66150 periods at
// 44100 Hz give 1500 ms. Coded streams have rate 0, which would otherwise divide by zero.
std::string duration_text(uint64_t periods, uint32_t rate) {
  return rate == 0 ? "-" : format_ms(static_cast<int64_t>(periods * 1000 / rate));
}

// One thing to demultiplex: a DVD-Video title or one DVD-Audio track.
struct Piece {
  int title = 0, track = 0; // track 0: a video title
};

// The extraction: packets of one stream in, sound files out.
class Extraction {
public:
  // Every check that needs only the arguments and the coding is made here, before an output file
  // is opened, so a wrong option leaves nothing behind. The arguments are kept by reference and
  // must outlive the object.
  Extraction(const AudioArgs &a, int container, int coding, std::string what)
      : a_(a), container_(container), coding_(coding), what_(std::move(what)) {
    zurudovoru_audio_out_t *raw = nullptr;
    const int st = zurudovoru_audio_out_open(container, coding, &raw);
    if (st != ZURUDOVORU_OK)
      throw Failure{what_ + ": " + zurudovoru_strerror(st)};
    // Handing the pointer to the member at once means that a Failure thrown further down still
    // closes it: members already built are destroyed even when the constructor doesn't complete.
    x_.reset(raw);
    // An explicit --format wins over the extension. Standard output has no extension, so linear
    // PCM sent there needs --format.
    const std::string fmt = !a.format.empty() ? a.format : extension_of(a.out);
    if (coding != ZURUDOVORU_AUDIO_LPCM) {
      // (Nor into a file whose name says WAVE or FLAC.)
      if (fmt == "wav" || fmt == "flac")
        throw Failure{what_ + " is " + zurudovoru_audio_out_coding_name(coding) +
                      ", extracted as it stands (--format raw, ." + raw_extension(coding) +
                      "): ffmpeg decodes it"};
      kind_ = AudioKind::raw;
    } else {
      // "pcm" can come only from an extension, since the option itself accepts just wav, flac and
      // raw.
      if (fmt == "wav")
        kind_ = AudioKind::wav;
      else if (fmt == "flac")
        kind_ = AudioKind::flac;
      else if (fmt == "raw" || fmt == "pcm")
        kind_ = AudioKind::raw;
      else
        throw Failure{a.out + ": give --format wav, flac or raw (the extension names none)"};
    }
    if (a.verify && a.out == "-")
      throw Failure{"--verify reads the written file back: give -o FILE, not standard output"};
  }

  // Every packet of the demuxer.
  void run(zurudovoru_demux_t *d) {
    // The demuxer answers 1 for each packet, 0 at the end and a negated error code on failure. The
    // method may be called again with another demuxer: decoder, open files and counters carry on
    // from where the last one stopped.
    int st;
    while ((st = zurudovoru_demux_next(d)) == 1) {
      const int sub = zurudovoru_demux_substream(d);
      const int id = zurudovoru_demux_stream_id(d);
      if (zurudovoru_audio_out_coding_of(container_, id, sub) != coding_)
        continue; // (DVD-Audio: the other of LPCM and MLP)
      size_t size = 0;
      const uint8_t *payload = zurudovoru_demux_payload(d, &size);
      uint64_t pts = 0;
      const int has_pts = zurudovoru_demux_pts(d, &pts);
      int fed = zurudovoru_audio_out_feed(x_.get(), payload, size, has_pts, pts);
      // A file has one sample format, fixed when its writer began, so a change in mid-stream can't
      // be written and ends the run. The time given counts from the start of the whole extraction,
      // not of the current track.
      if (fed == ZURUDOVORU_AUDIO_FORMAT_CHANGED)
        throw Failure{what_ + ": the sample format changes after " +
                      duration_text(periods_, rate_) + " (from " + format_text_ +
                      "); extract its tracks one by one"};
      if (fed == ZURUDOVORU_AUDIO_UNSUPPORTED)
        throw Failure{what_ + ": " + zurudovoru_audio_out_problem(x_.get()) +
                      " (their packing is not publicly described)"};
      if (fed != ZURUDOVORU_OK)
        throw Failure{what_ + ": " + zurudovoru_strerror(fed)};
      // The library's count is a running total, so only a rise over the last value seen means new
      // damage. The total is stored even under --quiet; only the warning is held back.
      if (zurudovoru_audio_out_damaged_packets(x_.get()) > damaged_) {
        damaged_ = zurudovoru_audio_out_damaged_packets(x_.get());
        if (!a_.quiet)
          std::fprintf(stderr,
                       "zurudovoru: warning: %s: a damaged pack (%s), filled with "
                       "silence\n",
                       what_.c_str(), zurudovoru_audio_out_problem(x_.get()));
      }
      // Takes out what this packet yielded before the next one is fed.
      write_data();
    }
    if (st < 0)
      throw Failure{what_ + ": " + zurudovoru_strerror(-st) +
                    (st == -ZURUDOVORU_IO
                         ? " (block " + std::to_string(zurudovoru_demux_error_block(d)) + ")"
                         : std::string())};
  }

  // Completes the files, verifies them, prints the summary.
  void finish() {
    // Files are opened by the first data to arrive, so an empty list means that nothing was
    // extracted.
    if (files_.empty())
      throw Failure{what_ + ": no packets of the stream were found"};
    for (File &f : files_) {
      // The writer must finish before the commit, because it may still have output to send through
      // the sink into the file.
      f.writer->finish();
      f.out->commit();
    }
    if (a_.verify)
      for (File &f : files_) {
        // This has to follow the commit, as the file is read back by its path. It is held against
        // the period count and hash the writer gathered while writing.
        const std::string problem =
            verify_audio_file(kind_, f.path, f.format, f.writer->periods(), f.writer->hash());
        if (!problem.empty())
          throw Failure{"verify: " + problem};
      }
    if (a_.quiet)
      return;
    const uint64_t silent = zurudovoru_audio_out_silent_periods(x_.get());
    for (const File &f : files_) {
      // For a coded stream a period is one byte, which is why the same periods() call is printed
      // as samples here and as bytes in the other branch.
      if (coding_ == ZURUDOVORU_AUDIO_LPCM)
        std::fprintf(stderr, "%s: %s, %s%s written to %s (%llu sample periods, %s)%s\n",
                     what_.c_str(), format_text_.c_str(), f.group.c_str(),
                     kind_ == AudioKind::wav    ? "WAVE"
                     : kind_ == AudioKind::flac ? "FLAC"
                                                : "raw PCM",
                     f.out->name().c_str(), static_cast<unsigned long long>(f.writer->periods()),
                     duration_text(f.writer->periods(), f.format.rate).c_str(),
                     a_.verify ? ", verified" : "");
      else
        std::fprintf(stderr,
                     "%s: the %s stream written as it stands to %s (%llu bytes); ffmpeg "
                     "decodes it%s\n",
                     what_.c_str(), zurudovoru_audio_out_coding_name(coding_),
                     f.out->name().c_str(), static_cast<unsigned long long>(f.writer->periods()),
                     a_.verify ? ", verified" : "");
    }
    std::fprintf(stderr, "%s: %llu damaged pack%s filled with %llu sample periods of silence\n",
                 what_.c_str(), static_cast<unsigned long long>(damaged_), damaged_ == 1 ? "" : "s",
                 static_cast<unsigned long long>(silent));
  }

private:
  // One output file and its chain. The sink is made from the Output and the writer refers to the
  // sink, so the order of the members matters: they are destroyed from last to first, writer
  // before sink before file. Moving a File into the vector is harmless, since the pointers move
  // but the objects they own stay in place.
  struct File {
    std::string path, group;
    AudioFormat format;
    std::unique_ptr<Output> out;
    std::unique_ptr<ByteSink> sink;
    std::unique_ptr<AudioWriter> writer;
  };

  // Asks the decoder about output 0 or 1. Called only once data has come out, when the format is
  // known.
  AudioFormat format_of(int o) const {
    AudioFormat f;
    f.channels = zurudovoru_audio_out_channels(x_.get(), o);
    f.bits = zurudovoru_audio_out_bits(x_.get(), o);
    f.container_bits = zurudovoru_audio_out_container_bits(x_.get(), o);
    f.rate = zurudovoru_audio_out_rate(x_.get(), o);
    f.mask = zurudovoru_audio_out_channel_mask(x_.get(), o);
    return f;
  }

  // Runs once, at the first data. Linear PCM may need two files, when its channel groups differ in
  // width; a coded stream always goes to one.
  void open_files() {
    const bool pcm = coding_ == ZURUDOVORU_AUDIO_LPCM;
    const int outputs = pcm ? zurudovoru_audio_out_outputs(x_.get()) : 1;
    // Two files can't share one standard output, and this shows only after the first packet, too
    // late for the constructor's checks.
    if (outputs == 2 && a_.out == "-")
      throw Failure{what_ + ": its two channel groups differ in width and go to two files; "
                            "give -o FILE, not standard output"};
    for (int o = 0; o < outputs; ++o) {
      File f;
      f.path = o == 0 ? a_.out : second_name(a_.out);
      if (pcm) {
        f.format = format_of(o);
        if (outputs == 2)
          f.group = o == 0 ? "channel group 1, " : "channel group 2, ";
      } else {
        f.format = AudioFormat{1, 8, 8, 0, 0}; // bytes as they stand
      }
      f.out = std::make_unique<Output>(f.path, a_.force, a_.disc, "audio");
      f.sink = output_sink(*f.out);
      f.writer = make_audio_writer(kind_, *f.sink);
      f.writer->begin(f.format);
      files_.push_back(std::move(f));
    }
    // Builds the text used by the summary and the format-change message, such as "48000 Hz, 2
    // channels of 24 bits, 2 channels of 16 bits". The rate comes from the first group and stands
    // for both.
    if (pcm) {
      const AudioFormat f = format_of(0);
      rate_ = f.rate;
      format_text_ = std::to_string(f.rate) + " Hz";
      for (int o = 0; o < outputs; ++o) {
        const AudioFormat g = format_of(o);
        format_text_ += ", " + std::to_string(g.channels) + " channel" +
                        (g.channels == 1 ? "" : "s") + " of " + std::to_string(g.bits) + " bits";
      }
    }
  }

  // Asks both outputs after every packet; a null pointer means that the output has nothing this
  // time.
  void write_data() {
    for (int o = 0; o < 2; ++o) {
      size_t n = 0;
      const auto *p = static_cast<const uint8_t *>(zurudovoru_audio_out_data(x_.get(), o, &n));
      if (p == nullptr)
        continue;
      if (files_.empty())
        open_files();
      if (static_cast<size_t>(o) >= files_.size())
        continue;
      File &f = files_[static_cast<size_t>(o)];
      // The decoder counts bytes and the writer counts periods, one sample of every channel. In
      // 16-bit stereo a period is 4 bytes, so 4096 bytes make 1024 periods.
      const size_t per = static_cast<size_t>(f.format.period_bytes());
      f.writer->write(p, n / per);
      // Both groups cover the same stretch of time, so counting the second as well would double
      // the duration.
      if (o == 0)
        periods_ += n / per;
    }
  }

  const AudioArgs &a_;
  int container_, coding_;
  std::string what_;
  AudioOut x_;
  AudioKind kind_ = AudioKind::raw;
  std::vector<File> files_;
  uint64_t damaged_ = 0, periods_ = 0;
  uint32_t rate_ = 0;
  std::string format_text_;
};

Demux open_demux(const AudioArgs &a, const DiscSource &src, const zurudovoru::Catalog &cat,
                 const Piece &p) {
  zurudovoru_demux_t *raw = nullptr;
  const int st =
      p.track == 0
          ? zurudovoru_demux_open_title(src.disc.get(), cat.get(), p.title, nullptr, &raw)
          : zurudovoru_demux_open_track(src.disc.get(), cat.get(), p.title, p.track, nullptr, &raw);
  // Takes ownership before the status is examined, so the throws below can't leak a handle.
  Demux d(raw);
  if (st == ZURUDOVORU_NO_SUCH_TITLE)
    throw Failure{"title " + std::to_string(p.title) + " is out of range (the disc has " +
                  std::to_string(src.audio ? zurudovoru_catalog_audio_title_count(cat.get())
                                           : zurudovoru_catalog_title_count(cat.get())) +
                  (src.audio ? " audio titles)" : " titles)")};
  if (st == ZURUDOVORU_NO_SUCH_TRACK)
    throw Failure{"track " + std::to_string(p.track) + " is out of range (title " +
                  std::to_string(p.title) + " has " +
                  std::to_string(zurudovoru_audio_title_track_count(
                      zurudovoru_catalog_audio_title(cat.get(), p.title - 1))) +
                  " tracks)"};
  if (st != ZURUDOVORU_OK)
    throw Failure{a.disc + ": " + zurudovoru_strerror(st)};
  return d;
}

// DVD-Video: one audio stream of a title.
int video_audio(const AudioArgs &a, const DiscSource &src, const zurudovoru::Catalog &cat) {
  if (a.track >= 0)
    throw Failure{a.disc + ": --track is for DVD-Audio discs (--stream chooses a DVD-Video "
                           "title's audio stream)"};
  const zurudovoru_title_t *t = nullptr;
  // Video titles are matched by the number they report, not by their position in the catalog.
  // DVD-Audio titles are instead addressed by position, title number less one.
  for (int i = 0; i < zurudovoru_catalog_title_count(cat.get()); ++i)
    if (zurudovoru_title_number(zurudovoru_catalog_title(cat.get(), i)) == a.title)
      t = zurudovoru_catalog_title(cat.get(), i);
  if (t == nullptr)
    throw Failure{"title " + std::to_string(a.title) + " is out of range (the disc has " +
                  std::to_string(zurudovoru_catalog_title_count(cat.get())) + " titles)"};
  const int k = a.stream < 0 ? 1 : a.stream;
  if (k > zurudovoru_title_audio_count(t))
    throw Failure{"audio stream " + std::to_string(k) + " is out of range (title " +
                  std::to_string(a.title) + " has " +
                  std::to_string(zurudovoru_title_audio_count(t)) + " audio streams)"};
  const zurudovoru_audio_t *s = zurudovoru_title_audio(t, k - 1);
  const int id = zurudovoru_audio_stream_id(s);
  // MPEG audio has stream ids of its own from 0xC0 up. The other codings share private stream 1
  // (0xBD) and are told apart by a substream id: 0x81 becomes stream 0xBD, substream 0x81, while
  // 0xC0 stays stream 0xC0.
  const int stream = id >= 0xC0 ? id : 0xBD;
  const int coding = zurudovoru_audio_out_coding_of(ZURUDOVORU_AUDIO_VOB, stream, id);
  const std::string what =
      "title " + std::to_string(a.title) + " audio stream " + std::to_string(k);
  if (coding == ZURUDOVORU_AUDIO_UNKNOWN)
    throw Failure{what + " is " + zurudovoru_audio_format(s) + ", which cannot be extracted"};
  // Built before the demuxer is opened, so an unsuitable format or output is reported without
  // reading the title.
  Extraction x(a, ZURUDOVORU_AUDIO_VOB, coding, what);
  Demux d = open_demux(a, src, cat, Piece{a.title, 0});
  if (stream == 0xBD)
    zurudovoru_demux_select(d.get(), 0xBD, id);
  else
    zurudovoru_demux_select(d.get(), stream, -1);
  x.run(d.get());
  x.finish();
  return 0;
}

// DVD-Audio: a title's tracks, or one of them.
int dvd_audio(const AudioArgs &a, const DiscSource &src, const zurudovoru::Catalog &cat) {
  if (a.stream >= 0)
    throw Failure{a.disc + ": --stream is for DVD-Video titles (a DVD-Audio title has one audio "
                           "stream)"};
  // The title is used less one as an index just below, so it must be in range first.
  if (a.title < 1 || a.title > zurudovoru_catalog_audio_title_count(cat.get()))
    throw Failure{"title " + std::to_string(a.title) + " is out of range (the disc has " +
                  std::to_string(zurudovoru_catalog_audio_title_count(cat.get())) +
                  " audio titles)"};
  const int tracks =
      zurudovoru_audio_title_track_count(zurudovoru_catalog_audio_title(cat.get(), a.title - 1));
  std::vector<Piece> pieces;
  // A single track isn't checked against the count here; open_demux reports one that is out of
  // range.
  if (a.track >= 0)
    pieces.push_back(Piece{a.title, a.track});
  else
    for (int k = 1; k <= tracks; ++k)
      pieces.push_back(Piece{a.title, k});
  if (pieces.empty())
    throw Failure{"title " + std::to_string(a.title) + " has no tracks"};
  // The coding: the first packet of LPCM (0xA0) or MLP (0xA1) decides.
  int coding = ZURUDOVORU_AUDIO_UNKNOWN;
  {
    // A demuxer just for this look ahead, closed at the end of the block. The loop below opens the
    // first track afresh, so the packet read here isn't lost from the output.
    Demux d = open_demux(a, src, cat, pieces[0]);
    zurudovoru_demux_select(d.get(), 0xBD, 0xA0);
    zurudovoru_demux_select(d.get(), 0xBD, 0xA1);
    if (zurudovoru_demux_next(d.get()) == 1)
      coding = zurudovoru_audio_out_coding_of(ZURUDOVORU_AUDIO_AOB, 0xBD,
                                              zurudovoru_demux_substream(d.get()));
  }
  const std::string what =
      "title " + std::to_string(a.title) +
      (a.track >= 0 ? " track " + std::to_string(a.track)
                    : " (" + std::to_string(tracks) + (tracks == 1 ? " track)" : " tracks)"));
  if (coding == ZURUDOVORU_AUDIO_UNKNOWN)
    throw Failure{what + ": no LPCM or MLP packets were found"};
  Extraction x(a, ZURUDOVORU_AUDIO_AOB, coding, what);
  // One extraction over the tracks in turn: a block cut where one track's
  // last pack ends joins the next track's first, and the whole title is
  // the tracks end to end.
  for (const Piece &p : pieces) {
    Demux d = open_demux(a, src, cat, p);
    zurudovoru_demux_select(d.get(), 0xBD, coding == ZURUDOVORU_AUDIO_MLP ? 0xA1 : 0xA0);
    x.run(d.get());
  }
  // Called once, after the last track, because it closes the files that all the tracks share.
  x.finish();
  return 0;
}

} // namespace

// With SIGPIPE ignored, writing to a pipe whose reader has gone returns an error instead of
// killing the process. Both branches return 0, and failures leave as exceptions.
int cmd_audio(const AudioArgs &a) {
  const DiscSource src = open_source(a.disc);
  const zurudovoru::Catalog cat = open_catalog(src);
  ::signal(SIGPIPE, SIG_IGN);
  return src.audio ? dvd_audio(a, src, cat) : video_audio(a, src, cat);
}

} // namespace inspector
