// SPDX-License-Identifier: MIT
// What an inspector's look at a disc costs in reads of the medium.
//
// On an optical drive every seek costs about 100 ms and every read command a
// few ms, so what matters is how many requests reach the medium, how many
// bytes they carry and how many of them do not start where the previous one
// ended. Each disc below is opened, and the inspector's work is done on it:
// the catalogue (every information file opened), the disc identifier, and
// the ISO 9660 and UDF volume names.
//
// Image mode goes through a counting stream over the image in memory: it
// counts read calls, bytes, and seeks (reads not starting where the last one
// ended, the first read included). The minimum is what the same work needs:
// the distinct blocks it reads with the cache on but nothing read ahead
// (each request exactly as made, the UDF lookup pre-caching a directory's
// file entries as it always does), each once, and one seek per separate
// extent of those blocks. Folder mode counts the system calls the library makes
// (pread, open, opendir) through a small interposer in this program; its
// minimum is one read per information file.
//
// The benchmarks time the work with the cache on and off; the table printed
// at the end holds the counts, cache on and off, measured in the same run.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blocks/block_cache.hpp"
#include "support/ifo_builder.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_read.h"
#include "zurudovoru/udf.h"

// ---- Folder mode: counting the library's system calls --------------------

namespace {
bool g_counting = false;
struct SysCounts {
  uint64_t preads = 0, bytes = 0, opens = 0, opendirs = 0;
};
SysCounts g_sys;

template <typename F> F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
ssize_t pread(int fd, void *buf, size_t n, off_t at) {
  static auto next = real<ssize_t (*)(int, void *, size_t, off_t)>("pread");
  ssize_t r = next(fd, buf, n, at);
  if (g_counting) {
    ++g_sys.preads;
    g_sys.bytes += r > 0 ? static_cast<uint64_t>(r) : 0;
  }
  return r;
}
ssize_t pread64(int fd, void *buf, size_t n, off_t at) { return pread(fd, buf, n, at); }
int open(const char *path, int flags, ...) {
  static auto next = real<int (*)(const char *, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  if (g_counting)
    ++g_sys.opens;
  return next(path, flags, mode);
}
int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return open(path, flags, mode);
}
DIR *opendir(const char *path) {
  static auto next = real<DIR *(*)(const char *)>("opendir");
  if (g_counting)
    ++g_sys.opendirs;
  return next(path);
}
}

namespace {

constexpr uint64_t kBlock = DVD_BLOCK_LEN;

void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---- Image mode: the counting stream ---------------------------------------

struct CountingStream {
  const std::vector<uint8_t> *image = nullptr;
  uint64_t pos = 0, last_end = UINT64_MAX;
  uint64_t reads = 0, bytes = 0, seeks = 0;
  std::vector<bool> delivered; // per block
  dvd_stream_cb cb{};

  explicit CountingStream(const std::vector<uint8_t> &img) : image(&img) {
    cb.seek = [](void *p, uint64_t at) {
      static_cast<CountingStream *>(p)->pos = at;
      return 0;
    };
    cb.read = [](void *p, void *buf, int n) {
      auto *s = static_cast<CountingStream *>(p);
      uint64_t size = s->image->size();
      uint64_t len =
          s->pos >= size ? 0 : std::min<uint64_t>(static_cast<uint64_t>(n), size - s->pos);
      std::memcpy(buf, s->image->data() + s->pos, len);
      ++s->reads;
      s->bytes += len;
      if (s->pos != s->last_end)
        ++s->seeks;
      for (uint64_t b = s->pos / kBlock; b < (s->pos + len) / kBlock; ++b)
        s->delivered[b] = true;
      s->pos += len;
      s->last_end = s->pos;
      return static_cast<int>(len);
    };
    delivered.assign(img.size() / kBlock + 1, false);
  }
  // Distinct blocks delivered and the separate extents they form.
  void needed(uint64_t *blocks, uint64_t *extents) const {
    *blocks = *extents = 0;
    for (size_t b = 0; b < delivered.size(); ++b)
      if (delivered[b]) {
        ++*blocks;
        if (b == 0 || !delivered[b - 1])
          ++*extents;
      }
  }
};

// ---- The inspector's work ----------------------------------------------------

int inspect(dvd_disc_t *disc) {
  int done = 0;
  zurudovoru_catalog_t *cat = nullptr;
  done += zurudovoru_catalog_open(disc, &cat) == 0;
  zurudovoru_catalog_close(cat);
  unsigned char id[16];
  done += DVDDiscID(disc, id) == 0;
  char volid[33];
  unsigned char volset[128];
  DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  return done;
}

// ---- The discs -----------------------------------------------------------------

struct DiscFiles {
  std::string label;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files; // name, bytes
  std::vector<uint8_t> image;
  std::unique_ptr<zuru_test::TempDir> tree;
  size_t info_files = 0; // IFOs the work reads
};

std::vector<uint8_t> sample_file(const char *name) {
  return read_file(zuru_test::sample_path(std::string("sample/VIDEO_TS/") + name));
}

void finish(DiscFiles &d) {
  zuru_test::UdfImage img;
  d.tree = std::make_unique<zuru_test::TempDir>();
  d.tree->mkdir("VIDEO_TS");
  for (auto &[name, bytes] : d.files) {
    img.add_file("/VIDEO_TS/" + name, bytes);
    std::ofstream(d.tree->path() + "/VIDEO_TS/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  d.image = img.build();
}

// The manager, title sets of `vts` each (IFO, BUP, a small title VOB).
DiscFiles make_disc(const std::string &label, int title_sets, const std::vector<uint8_t> &vts) {
  DiscFiles d;
  d.label = label;
  std::vector<uint8_t> vmg = sample_file("VIDEO_TS.IFO");
  vmg[0x3e] = static_cast<uint8_t>(title_sets >> 8); // vmg_nr_of_title_sets
  vmg[0x3f] = static_cast<uint8_t>(title_sets);
  d.files.push_back({"VIDEO_TS.IFO", vmg});
  d.files.push_back({"VIDEO_TS.BUP", vmg});
  d.files.push_back({"VIDEO_TS.VOB", sample_file("VIDEO_TS.VOB")});
  for (int t = 1; t <= title_sets; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", t);
    d.files.push_back({name, vts});
    std::snprintf(name, sizeof name, "VTS_%02d_0.BUP", t);
    d.files.push_back({name, vts});
    std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", t);
    d.files.push_back({name, std::vector<uint8_t>(16 * kBlock, 0)});
  }
  d.info_files = static_cast<size_t>(title_sets) + 1;
  finish(d);
  return d;
}

// A title set whose information file is 136 KB: its title VOBU map lists
// some 34 000 units (a long feature).
std::vector<uint8_t> large_title_set() {
  zuru_test::TitleSetTables t;
  t.vobu_admap->sectors.clear();
  for (uint32_t i = 0; i < 33600; ++i)
    t.vobu_admap->sectors.push_back(i * 20);
  return t.file().data;
}

std::vector<DiscFiles> &discs() {
  static std::vector<DiscFiles> all = [] {
    std::vector<DiscFiles> v;
    DiscFiles sample;
    sample.label = "sample";
    for (const char *f : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO",
                          "VTS_01_0.BUP", "VTS_01_1.VOB"})
      sample.files.push_back({f, sample_file(f)});
    sample.info_files = 2;
    finish(sample);
    sample.image = read_file(zuru_test::sample_path("sample.iso")); // the real layout
    v.push_back(std::move(sample));
    v.push_back(make_disc("136 KB title set", 1, large_title_set()));
    v.push_back(make_disc("99 title sets", 99, sample_file("VTS_01_0.IFO")));
    return v;
  }();
  return all;
}

struct ImageFigures {
  uint64_t reads, bytes, seeks, blocks, extents;
};

ImageFigures run_image(const DiscFiles &d, bool cache, bool read_ahead = true) {
  zuru::testing::set_block_read_ahead(read_ahead);
  CountingStream s(d.image);
  dvd_disc_t *disc = DVDOpenStream2(&s, &kQuiet, &s.cb);
  if (!cache)
    DVDUDFCacheLevel(disc, 0);
  benchmark::DoNotOptimize(inspect(disc));
  DVDClose(disc);
  zuru::testing::set_block_read_ahead(true);
  ImageFigures f{s.reads, s.bytes, s.seeks, 0, 0};
  s.needed(&f.blocks, &f.extents);
  return f;
}

SysCounts run_tree(const DiscFiles &d, bool cache) {
  g_sys = SysCounts{};
  g_counting = true;
  dvd_disc_t *disc = DVDOpen2(nullptr, &kQuiet, d.tree->path().c_str());
  if (!cache)
    DVDUDFCacheLevel(disc, 0);
  benchmark::DoNotOptimize(inspect(disc));
  DVDClose(disc);
  g_counting = false;
  return g_sys;
}

void BM_InspectImage(benchmark::State &state) {
  const DiscFiles &d = discs()[static_cast<size_t>(state.range(0))];
  for (auto _ : state)
    run_image(d, state.range(1) != 0);
  state.SetLabel(d.label + (state.range(1) ? ", cache on" : ", cache off"));
}
BENCHMARK(BM_InspectImage)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_InspectFolder(benchmark::State &state) {
  const DiscFiles &d = discs()[static_cast<size_t>(state.range(0))];
  for (auto _ : state)
    run_tree(d, state.range(1) != 0);
  state.SetLabel(d.label + (state.range(1) ? ", cache on" : ", cache off"));
}
BENCHMARK(BM_InspectFolder)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMicrosecond);

void print_figures() {
  std::printf("\nImage mode (counting stream); minimum = distinct blocks, separate extents\n");
  std::printf("%-18s %-6s %7s %10s %6s   %10s %8s   %s\n", "disc", "cache", "reads", "bytes",
              "seeks", "min bytes", "min seeks", "bytes/min");
  for (const DiscFiles &d : discs()) {
    const ImageFigures need = run_image(d, true, false);
    const uint64_t min_bytes = need.blocks * kBlock;
    for (bool cache : {false, true}) {
      const ImageFigures f = run_image(d, cache);
      std::printf(
          "%-18s %-6s %7llu %10llu %6llu   %10llu %8llu   %.3f\n", d.label.c_str(),
          cache ? "on" : "off", static_cast<unsigned long long>(f.reads),
          static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(f.seeks),
          static_cast<unsigned long long>(min_bytes), static_cast<unsigned long long>(need.extents),
          min_bytes ? static_cast<double>(f.bytes) / static_cast<double>(min_bytes) : 0.0);
    }
  }
  std::printf("\nFolder mode (system calls); minimum = one read per information file\n");
  std::printf("%-18s %-6s %7s %10s %6s %8s   %s\n", "disc", "cache", "preads", "bytes", "opens",
              "opendirs", "min reads");
  for (const DiscFiles &d : discs())
    for (bool cache : {false, true}) {
      const SysCounts c = run_tree(d, cache);
      std::printf("%-18s %-6s %7llu %10llu %6llu %8llu   %zu\n", d.label.c_str(),
                  cache ? "on" : "off", static_cast<unsigned long long>(c.preads),
                  static_cast<unsigned long long>(c.bytes),
                  static_cast<unsigned long long>(c.opens),
                  static_cast<unsigned long long>(c.opendirs), d.info_files);
    }
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_figures();
  return 0;
}
