// SPDX-License-Identifier: MIT
// A simulated optical drive: what the inspector's commands would cost on one.
//
// A DVD drive moves its head in about 100 ms and then reads 10-20 MB/s, so
// the time a command takes on a real disc is set by how many of its reads do
// not start where the previous one ended and by how many bytes it reads;
// the processor's share hardly counts. Nobody can time that on a laptop's
// SSD, so this program charges it instead: the library reads the disc through
// its stream interface, over the image file, and every read that does not
// start where the last one ended (the first one included) costs one seek;
// every byte costs its transfer time.
//
// The floor of a command is the same work done at the physical limit: each
// block it needs read once, one seek per separate extent of those blocks.
// Its blocks are the distinct blocks the command reads with the block
// cache's read-ahead off (every request exactly as made).
//
// For a directory tree (the library reads the files itself) the same charge
// is made on the library's preads, counted through an interposer in this
// program: a pread that does not start where the last one ended in the same
// file costs a seek. Opening files and directories is left to the host's
// file system and not charged; the table lists the opens.
//
// Usage: drive_sim [--seek-ms N] [--mbps N] [--trace]  (defaults 100 ms and
// 10 MB/s; --trace lists every charged read on stderr).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/block_cache.hpp"
#include "support/temp_dir.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/disc.h"
#include "zurudovoru/reader.h"
#include "zurudovoru/vm.h"

namespace {

constexpr uint64_t kBlock = DVD_BLOCK_LEN;
bool g_trace = false; // each charged read to stderr

// One medium's reads: each read is (file, first byte, bytes); the image is
// file 0, a tree's files are told apart by their inode.
struct Charge {
  uint64_t reads = 0, bytes = 0, seeks = 0;
  uint64_t last_file = UINT64_MAX, last_end = UINT64_MAX;
  std::set<std::pair<uint64_t, uint64_t>> blocks; // (file, block) delivered

  void read(uint64_t file, uint64_t at, uint64_t len) {
    if (g_trace)
      std::fprintf(stderr, "  read file %llu block %llu, %llu blocks%s\n",
                   static_cast<unsigned long long>(file),
                   static_cast<unsigned long long>(at / kBlock),
                   static_cast<unsigned long long>((len + kBlock - 1) / kBlock),
                   file != last_file || at != last_end ? " (seek)" : "");
    ++reads;
    bytes += len;
    if (file != last_file || at != last_end)
      ++seeks;
    for (uint64_t b = at / kBlock; b < (at + len + kBlock - 1) / kBlock; ++b)
      blocks.insert({file, b});
    last_file = file;
    last_end = at + len;
  }
  // Separate extents of the delivered blocks.
  uint64_t extents() const {
    uint64_t n = 0;
    std::pair<uint64_t, uint64_t> prev{UINT64_MAX, UINT64_MAX};
    for (const auto &fb : blocks) {
      if (fb.first != prev.first || fb.second != prev.second + 1)
        ++n;
      prev = fb;
    }
    return n;
  }
};

// ---- A directory tree: the library's preads ---------------------------------

bool g_counting = false;
uint64_t g_opens = 0;
Charge g_tree;

template <typename F> F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {
ssize_t pread(int fd, void *buf, size_t n, off_t at) {
  static auto next = real<ssize_t (*)(int, void *, size_t, off_t)>("pread");
  ssize_t r = next(fd, buf, n, at);
  if (g_counting && r > 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0)
      g_tree.read(static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(at),
                  static_cast<uint64_t>(r));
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
    ++g_opens;
  return next(path, flags, mode);
}
int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return open(path, flags, mode);
}
}

namespace {

double g_seek_s = 0.100;
double g_bytes_per_s = 10e6;

void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// ---- The image: the stream over the file ------------------------------------

struct ImageStream {
  int fd = -1;
  uint64_t pos = 0;
  Charge charge;
  dvd_stream_cb cb{};

  explicit ImageStream(int file) : fd(file) {
    cb.seek = [](void *p, uint64_t at) {
      static_cast<ImageStream *>(p)->pos = at;
      return 0;
    };
    cb.read = [](void *p, void *buf, int n) {
      auto *s = static_cast<ImageStream *>(p);
      const bool was = g_counting;
      g_counting = false; // the image's own preads are not the tree's
      ssize_t r = ::pread(s->fd, buf, static_cast<size_t>(n), static_cast<off_t>(s->pos));
      g_counting = was;
      if (r < 0)
        return -1;
      if (r > 0)
        s->charge.read(0, s->pos, static_cast<uint64_t>(r));
      s->pos += static_cast<uint64_t>(r);
      return static_cast<int>(r);
    };
  }
};

// ---- The commands ---------------------------------------------------------------

using Work = std::function<void(dvd_disc_t *)>;

void catalogue(dvd_disc_t *disc) {
  zurudovoru_catalog_t *cat = nullptr;
  zurudovoru_catalog_open(disc, &cat);
  zurudovoru_catalog_close(cat);
}

void info(dvd_disc_t *disc) {
  zurudovoru_catalog_t *cat = nullptr;
  if (zurudovoru_catalog_open(disc, &cat) == 0)
    zurudovoru_json_free(zurudovoru_catalog_json(cat));
  zurudovoru_catalog_close(cat);
}

void disc_id(dvd_disc_t *disc) {
  unsigned char id[16];
  DVDDiscID(disc, id);
}

void play(dvd_disc_t *disc) { zurudovoru_play_free(zurudovoru_play(disc, nullptr)); }

void copy_title(dvd_disc_t *disc) {
  zurudovoru_catalog_t *cat = nullptr;
  if (zurudovoru_catalog_open(disc, &cat) != 0)
    return;
  zurudovoru_reader_t *r = nullptr;
  if (zurudovoru_reader_open_title(disc, cat, 1, nullptr, &r) == 0) {
    std::vector<uint8_t> buf(512 * kBlock);
    while (zurudovoru_reader_read(r, buf.data(), 512) > 0) {
    }
  }
  zurudovoru_reader_close(r);
  zurudovoru_catalog_close(cat);
}

const std::vector<std::pair<const char *, Work>> &commands() {
  static const std::vector<std::pair<const char *, Work>> all = {
      {"info", info}, {"id", disc_id},      {"catalogue", catalogue},
      {"play", play}, {"copy", copy_title},
  };
  return all;
}

// ---- The discs -------------------------------------------------------------------

struct Disc {
  std::string label;
  std::string image; // path of the image file
  std::string tree;  // path of the folder holding VIDEO_TS
};

std::vector<uint8_t> sample_file(const char *name) {
  return read_file(zuru_test::sample_path(std::string("sample/VIDEO_TS/") + name));
}

// The sample's manager and `sets` title sets: the first the sample's own
// (its title VOB whole), the others its information file with a small VOB.
Disc make_disc(zuru_test::TempDir &dir, int sets) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  std::vector<uint8_t> vmg = sample_file("VIDEO_TS.IFO");
  vmg[0x3e] = static_cast<uint8_t>(sets >> 8); // vmg_nr_of_title_sets
  vmg[0x3f] = static_cast<uint8_t>(sets);
  files.emplace_back("VIDEO_TS.IFO", vmg);
  files.emplace_back("VIDEO_TS.BUP", vmg);
  files.emplace_back("VIDEO_TS.VOB", sample_file("VIDEO_TS.VOB"));
  const std::vector<uint8_t> vts = sample_file("VTS_01_0.IFO");
  for (int t = 1; t <= sets; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", t);
    files.emplace_back(name, vts);
    std::snprintf(name, sizeof name, "VTS_%02d_0.BUP", t);
    files.emplace_back(name, vts);
    std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", t);
    files.emplace_back(name,
                       t == 1 ? sample_file("VTS_01_1.VOB") : std::vector<uint8_t>(16 * kBlock, 0));
  }
  Disc d;
  d.label = std::to_string(sets) + (sets == 1 ? " title set" : " title sets");
  const std::string base = dir.path() + "/" + std::to_string(sets);
  d.tree = base + "-tree";
  d.image = base + ".iso";
  dir.mkdir(std::to_string(sets) + "-tree");
  dir.mkdir(std::to_string(sets) + "-tree/VIDEO_TS");
  zuru_test::UdfImage img;
  for (auto &[name, bytes] : files) {
    img.add_file("/VIDEO_TS/" + name, bytes);
    write_file(d.tree + "/VIDEO_TS/" + name, bytes);
  }
  write_file(d.image, img.build());
  return d;
}

// ---- Measuring -------------------------------------------------------------------

struct Figures {
  uint64_t reads = 0, bytes = 0, seeks = 0, opens = 0;
  uint64_t blocks = 0, extents = 0; // of the floor
  double time() const {
    return static_cast<double>(seeks) * g_seek_s + static_cast<double>(bytes) / g_bytes_per_s;
  }
  double floor() const {
    return static_cast<double>(extents) * g_seek_s +
           static_cast<double>(blocks * kBlock) / g_bytes_per_s;
  }
};

Figures run_image(const Disc &d, const Work &work, bool read_ahead) {
  zuru::testing::set_block_read_ahead(read_ahead);
  int fd = ::open(d.image.c_str(), O_RDONLY);
  Figures f;
  if (fd < 0)
    return f;
  ImageStream s(fd);
  dvd_disc_t *disc = DVDOpenStream2(&s, &kQuiet, &s.cb);
  if (disc) {
    struct stat st {};
    if (fstat(fd, &st) == 0)
      zurudovoru_set_stream_size(disc, static_cast<uint64_t>(st.st_size));
    work(disc);
    DVDClose(disc);
  }
  ::close(fd);
  zuru::testing::set_block_read_ahead(true);
  f.reads = s.charge.reads;
  f.bytes = s.charge.bytes;
  f.seeks = s.charge.seeks;
  f.blocks = s.charge.blocks.size();
  f.extents = s.charge.extents();
  return f;
}

Figures run_tree(const Disc &d, const Work &work, bool read_ahead) {
  zuru::testing::set_block_read_ahead(read_ahead);
  g_tree = Charge{};
  g_opens = 0;
  g_counting = true;
  dvd_disc_t *disc = DVDOpen2(nullptr, &kQuiet, d.tree.c_str());
  if (disc) {
    work(disc);
    DVDClose(disc);
  }
  g_counting = false;
  zuru::testing::set_block_read_ahead(true);
  Figures f;
  f.reads = g_tree.reads;
  f.bytes = g_tree.bytes;
  f.seeks = g_tree.seeks;
  f.opens = g_opens;
  f.blocks = g_tree.blocks.size();
  f.extents = g_tree.extents();
  return f;
}

using Runner = Figures (*)(const Disc &, const Work &, bool);

void report(const char *medium, const std::vector<Disc> &discs, Runner run) {
  std::printf("\n%s; seek %.0f ms, %.1f MB/s\n", medium, g_seek_s * 1000, g_bytes_per_s / 1e6);
  std::printf("%-16s %-10s %6s %10s %6s %6s   %10s %7s   %9s %9s %6s\n", "disc", "command", "reads",
              "bytes", "seeks", "opens", "floor B", "extents", "time s", "floor s", "ratio");
  for (const Disc &d : discs)
    for (const auto &[name, work] : commands()) {
      const bool trace = g_trace;
      g_trace = false;
      const Figures need = run(d, work, false);
      g_trace = trace;
      if (g_trace)
        std::fprintf(stderr, "%s, %s:\n", d.label.c_str(), name);
      Figures f = run(d, work, true);
      f.blocks = need.blocks;
      f.extents = need.extents;
      std::printf("%-16s %-10s %6llu %10llu %6llu %6llu   %10llu %7llu   %9.3f %9.3f %6.3f\n",
                  d.label.c_str(), name, static_cast<unsigned long long>(f.reads),
                  static_cast<unsigned long long>(f.bytes),
                  static_cast<unsigned long long>(f.seeks),
                  static_cast<unsigned long long>(f.opens),
                  static_cast<unsigned long long>(f.blocks * kBlock),
                  static_cast<unsigned long long>(f.extents), f.time(), f.floor(),
                  f.floor() > 0 ? f.time() / f.floor() : 0.0);
    }
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--trace") {
      g_trace = true;
      --i;
      continue;
    }
    if (i + 1 == argc) {
      std::fprintf(stderr, "drive_sim: option %s lacks its value.\n", opt.c_str());
      return 2;
    }
    const double v = std::strtod(argv[i + 1], nullptr);
    if (opt == "--seek-ms" && v >= 0) {
      g_seek_s = v / 1000;
    } else if (opt == "--mbps" && v > 0) {
      g_bytes_per_s = v * 1e6;
    } else {
      std::fprintf(stderr, "drive_sim: unknown option %s (use --seek-ms N, --mbps N).\n",
                   opt.c_str());
      return 2;
    }
  }
  zuru_test::TempDir dir;
  std::vector<Disc> discs;
  Disc sample;
  sample.label = "sample";
  sample.image = zuru_test::sample_path("sample.iso");
  sample.tree = zuru_test::sample_path("sample");
  discs.push_back(sample);
  for (int sets : {1, 10, 99})
    discs.push_back(make_disc(dir, sets));
  report("Image (stream over the file)", discs, run_image);
  report("Directory tree (the library's preads)", discs, run_tree);
  return 0;
}
