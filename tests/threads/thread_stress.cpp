// SPDX-License-Identifier: MIT
// Separate discs on separate threads: eight threads each open the bundled
// sample (as an image, a directory tree and a caller stream, with and
// without a logger of their own), read every information file, decode every
// navigation pack of the title set, compute the disc identifier, dump the
// information files and packets, and close; then they all read one
// catalogue at once. Built with ThreadSanitizer in
// CI, where any report fails the run; in the other builds it checks the
// same work for memory errors and leaks.
//
// The dumps write to standard output, which is pointed at an in-memory file
// for the run. Every round's work is measured once on one thread first (its
// output bytes and messages), so that the threaded run can be checked to the
// byte: a lost, torn or doubled line changes the totals.
//
// A plain program, not a gtest one, so that the sanitizer build compiles
// only the library and this file.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zurudovoru/zurudovoru.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 6;
constexpr const char kDiscId[] = "3747869b4ab56124b14044430e6af1b6";

std::string sample(const char *name) { return std::string(ZURU_TEST_DATA) + "/" + name; }

std::atomic<int> failures{0};

void fail(const char *what, int round) {
  std::fprintf(stderr, "thread stress: %s (round kind %d)\n", what, round);
  failures.fetch_add(1);
}

// ---- Loggers that count what they receive ------------------------------

struct Counter {
  std::atomic<long> messages{0};
  static void fn(void *priv, dvd_log_level_t, const char *format, va_list args) {
    // Formatting on the logging thread, as a real logger would.
    char buf[512];
    std::vsnprintf(buf, sizeof buf, format, args);
    static_cast<Counter *>(priv)->messages.fetch_add(1, std::memory_order_relaxed);
  }
};

Counter default_counter;

// ---- A caller stream over the image bytes ------------------------------

std::vector<uint8_t> image_bytes;

struct Stream {
  size_t pos = 0;
  Counter log;
  static int seek(void *priv, uint64_t pos) {
    auto *s = static_cast<Stream *>(priv);
    if (pos > image_bytes.size())
      return -1;
    s->pos = static_cast<size_t>(pos);
    return 0;
  }
  static int read(void *priv, void *buf, int size) {
    auto *s = static_cast<Stream *>(priv);
    size_t n = std::min(static_cast<size_t>(size), image_bytes.size() - s->pos);
    std::memcpy(buf, image_bytes.data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
  }
};

// ---- Navigation packs ---------------------------------------------------

// The PCI and DSI data of a navigation pack: a pack header, a system header,
// then two private stream 2 packets whose first data byte is the sub-stream
// (0 PCI, 1 DSI). False when the block is no navigation pack.
bool nav_spans(const uint8_t *b, size_t &pci, size_t &dsi) {
  static const uint8_t start[3] = {0, 0, 1};
  if (std::memcmp(b, start, 3) != 0 || b[3] != 0xBA)
    return false;
  size_t pos = 14 + (b[13] & 7);
  if (std::memcmp(b + pos, start, 3) != 0 || b[pos + 3] != 0xBB)
    return false;
  pos += 6 + ((size_t{b[pos + 4]} << 8) | b[pos + 5]);
  size_t spans[2];
  for (int sub = 0; sub < 2; ++sub) {
    if (pos + 7 > DVD_BLOCK_LEN || std::memcmp(b + pos, start, 3) != 0 || b[pos + 3] != 0xBF ||
        b[pos + 6] != sub)
      return false;
    size_t len = (size_t{b[pos + 4]} << 8) | b[pos + 5];
    spans[sub] = pos + 7;
    pos += 6 + len;
  }
  pci = spans[0];
  dsi = spans[1];
  return dsi + DSI_READ_SIZE <= DVD_BLOCK_LEN && pci + PCI_READ_SIZE <= dsi;
}

// ---- One round ----------------------------------------------------------

enum Kind { kImage, kTree, kStream, kKinds };

struct Result {
  long nav_packs = 0;
  long own_messages = 0;
};

// Everything a player or a scanner does with one disc, start to end. Odd
// round numbers give the disc a logger of its own.
Result round_of(int round) {
  Result r;
  const Kind kind = static_cast<Kind>(round % kKinds);
  const bool own_logger = (round / kKinds) % 2 == 1;
  Stream stream;
  const dvd_log_cb own_cb{Counter::fn};
  const dvd_log_cb *cb = own_logger ? &own_cb : nullptr;
  dvd_disc_t *disc = nullptr;
  const std::string iso = sample("sample.iso"), tree = sample("sample");
  switch (kind) {
  case kImage:
    disc = own_logger ? DVDOpen2(&stream.log, cb, iso.c_str()) : DVDOpen(iso.c_str());
    break;
  case kTree:
    disc = own_logger ? DVDOpen2(&stream.log, cb, tree.c_str()) : DVDOpen(tree.c_str());
    break;
  default: {
    static dvd_stream_cb callbacks{Stream::seek, Stream::read};
    // The stream's private pointer is the logger's too.
    disc = DVDOpenStream2(&stream, nullptr, &callbacks);
    break;
  }
  }
  if (disc == nullptr) {
    fail("open", round);
    return r;
  }

  unsigned char id[16];
  char hex[33];
  if (DVDDiscID(disc, id) != 0) {
    fail("disc id", round);
  } else {
    for (int i = 0; i < 16; ++i)
      std::snprintf(hex + 2 * i, 3, "%02x", id[i]);
    if (std::strcmp(hex, kDiscId) != 0)
      fail("disc id value", round);
  }
  if (kind != kTree) {
    char volid[33];
    unsigned char volset[128];
    if (DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) != 0 ||
        std::strcmp(volid, "ZURU_SAMPLE") != 0)
      fail("UDF volume name", round);
  }

  ifo_info_t *vmg = ifoOpen(disc, 0);
  if (vmg == nullptr || vmg->vmgi_mat == nullptr) {
    fail("ifoOpen of the manager", round);
  } else {
    for (int t = 1; t <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++t) {
      ifo_info_t *vts = ifoOpen(disc, t);
      if (vts == nullptr || vts->vts_pgcit == nullptr)
        fail("ifoOpen of a title set", round);
      ifoClose(vts);
    }
  }
  ifoClose(vmg);
  ifo_print(disc, 0);
  ifo_print(disc, 1);

  dvd_file_t *vob = DVDOpenFile(disc, 1, DVD_DOMAIN_TITLE_VOBS);
  if (vob == nullptr) {
    fail("title objects", round);
  } else {
    std::vector<unsigned char> blocks(static_cast<size_t>(DVDFileSize(vob)) * DVD_BLOCK_LEN);
    const int32_t n = DVDFileSize(vob);
    if (QuillonBlocks(vob, 0, n, blocks.data()) != n)
      fail("title object blocks", round);
    for (int32_t b = 0; b < n; ++b) {
      const uint8_t *p = blocks.data() + static_cast<size_t>(b) * DVD_BLOCK_LEN;
      size_t pci_at, dsi_at;
      if (!nav_spans(p, pci_at, dsi_at))
        continue;
      pci_t pci;
      dsi_t dsi;
      navRead_PCI(&pci, p + pci_at);
      navRead_DSI(&dsi, p + dsi_at);
      // The sample's title set is one VOB starting at the file's block 0.
      if (dsi.dsi_gi.nv_pck_lbn != static_cast<uint32_t>(b) ||
          pci.pci_gi.nv_pck_lbn != static_cast<uint32_t>(b))
        fail("navigation pack block number", round);
      if (r.nav_packs++ == 0) {
        navPrint_PCI(&pci);
        navPrint_DSI(&dsi);
      }
    }
    DVDCloseFile(vob);
  }
  // A damaged packet: its failed checks go to the default logger.
  std::vector<uint8_t> ff(DVD_BLOCK_LEN, 0xFF);
  pci_t pci;
  navRead_PCI(&pci, ff.data());
  DVDClose(disc);
  r.own_messages = stream.log.messages.load();
  return r;
}

// One catalogue read by every thread at once: its disc identifier is
// digested on the first request, whichever thread makes it.
void shared_catalogue() {
  const std::string iso = sample("sample.iso");
  dvd_disc_t *disc = DVDOpen(iso.c_str());
  zurudovoru_catalog_t *cat = nullptr;
  if (disc == nullptr || zurudovoru_catalog_open(disc, &cat) != ZURUDOVORU_OK) {
    fail("catalogue", -1);
    DVDClose(disc);
    return;
  }
  DVDClose(disc); // the catalogue keeps no reference to it
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&go, cat, t] {
      while (!go.load())
        std::this_thread::yield();
      if (t % 2 == 1) {
        char *json = zurudovoru_catalog_json(cat);
        if (json == nullptr || std::strstr(json, kDiscId) == nullptr)
          fail("catalogue document", -1);
        zurudovoru_json_free(json);
      }
      const char *id = zurudovoru_catalog_disc_id(cat);
      if (id == nullptr || std::strcmp(id, kDiscId) != 0)
        fail("catalogue disc id", -1);
    });
  go = true;
  for (auto &th : threads)
    th.join();
  zurudovoru_catalog_close(cat);
}

// The built-in sink under eight threads at once: every message must come
// out as one whole line, the prefix, the text and the newline together.
// Standard output is pointed at a fresh in-memory file for the round.
void builtin_sink_lines() {
  constexpr int kMessages = 400;
  std::fflush(stdout);
  const int memfd = ::memfd_create("thread-stress-lines", 0);
  const int saved = ::dup(1);
  if (memfd < 0 || saved < 0 || ::dup2(memfd, 1) < 0) {
    fail("redirecting standard output for the built-in sink", -1);
    return;
  }
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&go, t] {
      while (!go.load())
        std::this_thread::yield();
      for (int i = 0; i < kMessages; ++i)
        QuillonLog(nullptr, nullptr, DVD_LOGGER_LEVEL_WARN, "thread %d says %s %d", t,
                   "a line of some length to widen the window", i);
    });
  go = true;
  for (auto &th : threads)
    th.join();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::string text;
  char buf[65536];
  ssize_t n;
  ::lseek(memfd, 0, SEEK_SET);
  while ((n = ::read(memfd, buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(n));
  ::close(memfd);
  long lines = 0, torn = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(at, end - at);
    int t = -1, i = -1;
    char tail[8];
    if (std::sscanf(line.c_str(),
                    "zurudovoru: thread %d says a line of some length to widen the window %d%1s",
                    &t, &i, tail) != 2 ||
        t < 0 || t >= kThreads || i < 0 || i >= kMessages)
      ++torn;
    ++lines;
    at = end + 1;
  }
  if (torn != 0 || lines != long{kThreads} * kMessages)
    fail("the built-in sink tore or lost lines under threads", -1);
}

off_t output_size(int fd) {
  std::fflush(stdout);
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

} // namespace

int main() {
  FILE *img = std::fopen(sample("sample.iso").c_str(), "rb");
  if (img == nullptr) {
    std::perror("sample.iso");
    return 1;
  }
  image_bytes.resize(2398208);
  image_bytes.resize(std::fread(image_bytes.data(), 1, image_bytes.size(), img));
  std::fclose(img);

  // Standard output into an in-memory file for the dumps.
  const int memfd = ::memfd_create("thread-stress-dumps", 0);
  const int saved_stdout = ::dup(1);
  if (memfd < 0 || saved_stdout < 0 || ::dup2(memfd, 1) < 0) {
    std::perror("thread stress: redirecting standard output");
    return 1;
  }
  const dvd_log_cb default_cb{Counter::fn};
  zurudovoru_set_default_logger(&default_counter, &default_cb);

  // Each round's output and messages, measured on one thread.
  const int kinds = 2 * kKinds;
  std::vector<off_t> bytes(kinds);
  std::vector<long> defaults(kinds);
  std::vector<Result> expected(kinds);
  for (int k = 0; k < kinds; ++k) {
    off_t before = output_size(memfd);
    long logged = default_counter.messages.load();
    expected[k] = round_of(k);
    bytes[k] = output_size(memfd) - before;
    defaults[k] = default_counter.messages.load() - logged;
  }

  off_t want_bytes = output_size(memfd);
  long want_default = default_counter.messages.load();
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kRounds; ++i) {
      want_bytes += bytes[(t + i) % kinds];
      want_default += defaults[(t + i) % kinds];
    }
    threads.emplace_back([t, &go, &expected] {
      while (!go.load())
        std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        const int k = (t + i) % kinds;
        Result r = round_of(k);
        if (r.nav_packs != expected[k].nav_packs)
          fail("navigation packs found", k);
        if (r.own_messages != expected[k].own_messages)
          fail("messages to the disc's own logger", k);
      }
    });
  }
  go = true;
  // The default logger is switched to the same sink while the threads log.
  for (int i = 0; i < 100; ++i) {
    zurudovoru_set_default_logger(&default_counter, &default_cb);
    std::this_thread::yield();
  }
  for (auto &th : threads)
    th.join();
  zurudovoru_set_default_logger(nullptr, nullptr);

  shared_catalogue();
  builtin_sink_lines();

  const off_t got_bytes = output_size(memfd);
  const long got_default = default_counter.messages.load();
  ::dup2(saved_stdout, 1);
  ::close(saved_stdout);
  ::close(memfd);

  if (got_bytes != want_bytes)
    fail("dump output bytes differ from the single-threaded rounds", -1);
  if (got_default != want_default)
    fail("messages to the default logger differ from the single-threaded rounds", -1);
  if (expected[kImage].nav_packs == 0 || bytes[kImage] == 0 || defaults[kImage] == 0)
    fail("a round found no packs, printed nothing or logged nothing", -1);
  std::printf("thread stress: %d threads x %d rounds, %" PRId64 " dump bytes, %ld messages, "
              "%ld navigation packs a round\n",
              kThreads, kRounds, static_cast<int64_t>(got_bytes), got_default,
              expected[kImage].nav_packs);
  std::printf("%d passed, %d failed\n", failures.load() == 0 ? 1 : 0, failures.load() == 0 ? 0 : 1);
  return failures.load() == 0 ? 0 : 1;
}
