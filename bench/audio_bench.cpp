// SPDX-License-Identifier: MIT
// LPCM extraction's throughput against a plain pread loop over the same
// blocks, in the same run.
//
// The track is 60 s of 24-bit stereo at 96 kHz in DVD-Audio packs (about
// 34 MB of audio objects, blocks cut at pack ends), the one track of a
// builder DVD-Audio disc in a directory tree. Each iteration reads the
// whole ATS_01_1.AOB in 1 MiB steps with pread. `extract_wav` also splits
// every pack, unpacks its LPCM packet to little-endian WAVE samples and
// writes them to /dev/null, as the inspector writes a WAVE file;
// `demux_audio_out` does the same through the C API, as the inspector
// does: the demultiplexer on the track (title reader, pack split,
// timing), each packet to zurudovoru_audio_out_feed. The page cache is
// warm after the first pass, so the ratios show what demultiplexing and
// unpacking add to reading. Printed at the end: each / pread, the medians
// of alternated runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "audio/extract.hpp"
#include "nav_read/pack_split.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/lpcm_stream.hpp"
#include "support/temp_dir.hpp"
#include "zurudovoru/zurudovoru.h"

namespace {

constexpr size_t kChunk = 512; // blocks per pread

struct Fixture {
  zuru_test::DiscTree tree{zuru_test::TreeLayout::upper, true};
  size_t blocks = 0;
  uint64_t periods = 0;
  int fd = -1, null_fd = -1;
  dvd_disc_t *disc = nullptr;
  zurudovoru_catalog_t *cat = nullptr;

  Fixture() {
    zuru_test::LpcmFormat fmt;
    fmt.dvd_audio = true;
    fmt.rate = 96000;
    fmt.g1 = {24, 2};
    periods = 60 * 96000;
    zuru_test::AudioDisc::tones(fmt, {periods}, zuru_test::pack_room(fmt)).write_tree(tree);
    const std::string path = tree.dir.at(tree.folder() + "/" + tree.on_disk(tree.part_name(1, 1)));
    fd = ::open(path.c_str(), O_RDONLY);
    null_fd = ::open("/dev/null", O_WRONLY);
    disc = DVDOpenAudio(nullptr, nullptr, tree.root().c_str());
    if (fd < 0 || null_fd < 0 || disc == nullptr ||
        zurudovoru_catalog_open(disc, &cat) != ZURUDOVORU_OK)
      std::abort();
    blocks = static_cast<size_t>(::lseek(fd, 0, SEEK_END)) / DVD_BLOCK_LEN;
  }
  ~Fixture() {
    zurudovoru_catalog_close(cat);
    DVDClose(disc);
    ::close(fd);
    ::close(null_fd);
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// Reads block run [b, b + n) into buf; false on a short read.
bool read_run(const Fixture &f, size_t b, size_t n, std::vector<uint8_t> &buf) {
  const size_t want = n * DVD_BLOCK_LEN;
  return ::pread(f.fd, buf.data(), want, static_cast<off_t>(b * DVD_BLOCK_LEN)) ==
         static_cast<ssize_t>(want);
}

void BM_pread(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<uint8_t> buf(kChunk * DVD_BLOCK_LEN);
  for (auto _ : state) {
    for (size_t b = 0; b < f.blocks; b += kChunk) {
      if (!read_run(f, b, std::min(kChunk, f.blocks - b), buf)) {
        state.SkipWithError("short read");
        return;
      }
      benchmark::DoNotOptimize(buf.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.blocks * DVD_BLOCK_LEN));
}

void BM_extract(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<uint8_t> buf(kChunk * DVD_BLOCK_LEN);
  // One call's output: the samples of kChunk packs, written at once.
  std::vector<uint8_t> pcm(kChunk * zuru::lpcm::max_output(DVD_BLOCK_LEN));
  for (auto _ : state) {
    zuru::audio::Extractor x;
    x.start(zuru::lpcm::Container::audio, zuru::audio::Coding::lpcm);
    for (size_t b = 0; b < f.blocks; b += kChunk) {
      const size_t n = std::min(kChunk, f.blocks - b);
      if (!read_run(f, b, n, buf)) {
        state.SkipWithError("short read");
        return;
      }
      size_t used = 0;
      for (size_t k = 0; k < n; ++k) {
        zuru::nav::PackSplit split;
        if (!zuru::nav::split_pack(buf.data() + k * DVD_BLOCK_LEN, &split))
          continue;
        for (size_t i = 0; i < split.count; ++i) {
          const zuru::nav::PesPacket &p = split.packets[i];
          if (p.stream_id != 0xBD || p.substream != 0xA0)
            continue;
          uint8_t *out[2] = {pcm.data() + used, nullptr};
          size_t periods = 0;
          if (x.feed(p.payload, p.payload_size, p.has_pts, p.pts, out, &periods) !=
              zuru::audio::Fed::ok) {
            state.SkipWithError("damaged packet");
            return;
          }
          used += periods * x.unpacker().period_bytes(0);
        }
      }
      if (::write(f.null_fd, pcm.data(), used) != static_cast<ssize_t>(used)) {
        state.SkipWithError("short write");
        return;
      }
    }
    if (x.produced() != f.periods) {
      state.SkipWithError("periods lost");
      return;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.blocks * DVD_BLOCK_LEN));
}

void BM_demux_audio_out(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state) {
    zurudovoru_demux_t *d = nullptr;
    zurudovoru_audio_out_t *a = nullptr;
    if (zurudovoru_demux_open_track(f.disc, f.cat, 1, 1, nullptr, &d) != ZURUDOVORU_OK ||
        zurudovoru_audio_out_open(ZURUDOVORU_AUDIO_AOB, ZURUDOVORU_AUDIO_LPCM, &a) !=
            ZURUDOVORU_OK) {
      state.SkipWithError("open failed");
      return;
    }
    zurudovoru_demux_select(d, 0xBD, 0xA0);
    while (zurudovoru_demux_next(d) == 1) {
      size_t size = 0, n = 0;
      const uint8_t *p = zurudovoru_demux_payload(d, &size);
      uint64_t pts = 0;
      const int has_pts = zurudovoru_demux_pts(d, &pts);
      if (zurudovoru_audio_out_feed(a, p, size, has_pts, pts) != ZURUDOVORU_OK)
        break;
      const void *pcm = zurudovoru_audio_out_data(a, 0, &n);
      if (pcm != nullptr && ::write(f.null_fd, pcm, n) != static_cast<ssize_t>(n))
        break;
    }
    const uint64_t got = zurudovoru_audio_out_produced(a);
    zurudovoru_audio_out_close(a);
    zurudovoru_demux_close(d);
    if (got != f.periods) {
      state.SkipWithError("periods lost");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.blocks * DVD_BLOCK_LEN));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (r.error_occurred || it == r.counters.end())
        continue;
      if (r.run_type == Run::RT_Iteration)
        rates_[r.run_name.function_name].push_back(it->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double raw = rate("pread"), lib = rate("extract_wav"), api = rate("demux_audio_out");
    if (raw > 0 && lib > 0)
      std::printf("\nThroughput ratio (LPCM extraction to WAVE samples / pread): %.3f\n",
                  lib / raw);
    if (raw > 0 && api > 0)
      std::printf("Throughput ratio (demultiplexer and audio out API / pread): %.3f\n", api / raw);
  }

private:
  // The median of the alternated runs.
  double rate(const std::string &name) const {
    auto it = rates_.find(name);
    if (it == rates_.end() || it->second.empty())
      return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> rates_;
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  fixture();
  // Alternated, so that load from elsewhere on the machine hits both alike.
  for (int i = 0; i < 5; ++i) {
    benchmark::RegisterBenchmark("pread", BM_pread)->MinTime(0.3);
    benchmark::RegisterBenchmark("extract_wav", BM_extract)->MinTime(0.3);
    benchmark::RegisterBenchmark("demux_audio_out", BM_demux_audio_out)->MinTime(0.3);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
