// SPDX-License-Identifier: MIT
// ifoOpen of a large title set: 99 titles of 99 chapters each.
//
// The title set's IFO holds 99 program chains of 99 programs and 99 cells,
// a part-of-title table of 99 x 99 entries, a cell address table of 9801
// cells, a VOBU map of 98010 entries and 99 time maps of 600 entries: the
// records that dominate the decoding of a real disc's information files.
// The disc is an in-memory UDF image served through the stream callbacks,
// so the figure is the decoding and not the host's file system.
//
// BM_IfoOpen times the whole open. BM_DecodeRecords times only the
// decoding of the cell playback records, time map entries and VOBU map
// entries of that file, through today's decoders and through the
// field-at-a-time decoders they replaced (kept here, and only here, as the
// baseline), so that the ratio of the two is measured in the same run.
#include <benchmark/benchmark.h>

#include "times_reporter.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_records.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/ifo_mgr_builder.hpp"
#include "support/memory_stream.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/bitreader.h"
#include "zurudovoru/disc.h"
#include "zurudovoru/ifo_read.h"

namespace {

void quiet(void *, dvd_log_level_t, const char *, va_list) {}
const dvd_log_cb kQuiet = {quiet};

constexpr size_t kTitles = 99, kChapters = 99;
constexpr size_t kVobusPerCell = 10, kTimeMapEntries = 600;

zuru_test::IfoCanvas large_title_set() {
  using namespace zuru_test;
  TitleSetTables t;
  t.mat.vts_last_sector = 0x00ffffff;
  t.pgcit = Pgcit{};
  t.pgcit->chains.clear();
  t.pgcit->srp.clear();
  t.ptt = VtsPttSrpt{};
  t.ptt->titles.clear();
  t.c_adt = CAdt{};
  t.c_adt->cells.clear();
  t.c_adt->nr_of_vobs = kTitles;
  t.vobu_admap = VobuAdmap{};
  t.vobu_admap->sectors.clear();
  uint32_t sector = 0;
  for (size_t title = 0; title < kTitles; ++title) {
    Pgc pgc;
    std::vector<Ptt> parts;
    for (size_t ch = 0; ch < kChapters; ++ch) {
      const uint32_t first = sector;
      for (size_t v = 0; v < kVobusPerCell; ++v)
        t.vobu_admap->sectors.push_back(sector++);
      pgc.program_map.push_back(static_cast<uint8_t>(ch + 1));
      pgc.cells.push_back(CellPlayback::span(first, sector - 1, sector - 1));
      pgc.positions.push_back({static_cast<uint16_t>(title + 1), 0, static_cast<uint8_t>(ch + 1)});
      parts.push_back({static_cast<uint16_t>(title + 1), static_cast<uint16_t>(ch + 1)});
      t.c_adt->cells.push_back(
          {static_cast<uint16_t>(title + 1), static_cast<uint8_t>(ch + 1), 0, first, sector - 1});
    }
    t.pgcit->chains.push_back(pgc);
    PgciSrp srp;
    srp.chain = title;
    t.pgcit->srp.push_back(srp);
    t.ptt->titles.push_back(parts);
  }
  IfoCanvas c = t.file();
  // Time maps after the last table; the management table is patched to
  // name them (vts_tmapt at 0xD4, vtsi_last_sector at 0x1C).
  Tmapt tmapt;
  for (size_t title = 0; title < kTitles; ++title) {
    TimeMap map;
    for (size_t e = 0; e < kTimeMapEntries; ++e)
      map.entries.push_back(static_cast<uint32_t>(title * 10000 + e * 16));
    tmapt.maps.push_back(map);
  }
  const auto tmapt_sector = static_cast<uint32_t>(c.size() / kBlock);
  const std::vector<uint8_t> table = tmapt.bytes();
  c.put_table(tmapt_sector, table);
  c.resize(((c.size() + kBlock - 1) / kBlock) * kBlock);
  c.put_u32(0xD4, tmapt_sector);
  c.put_u32(0x1C, static_cast<uint32_t>(c.size() / kBlock - 1));
  return c;
}

struct Disc {
  zuru_test::MemoryStream stream;
  dvd_disc_t *disc = nullptr;
  Disc() {
    zuru_test::UdfImage image;
    image.add_file("/VIDEO_TS/VIDEO_TS.IFO", std::vector<uint8_t>(2048, 0));
    zuru_test::add_info(image, 1, zuru_test::InfoPair(large_title_set()));
    stream.image = image.build();
    disc = DVDOpenStream2(stream.priv(), &kQuiet, stream.cb());
  }
  ~Disc() { DVDClose(disc); }
};

void BM_IfoOpen(benchmark::State &state) {
  Disc d;
  for (auto _ : state) {
    ifo_info_t *ifo = d.disc != nullptr ? ifoOpen(d.disc, 1) : nullptr;
    if (ifo == nullptr || ifo->vts_tmapt == nullptr || ifo->vts_pgcit == nullptr ||
        ifo->vts_pgcit->nr_of_pgci_srp != kTitles) {
      ifoClose(ifo);
      state.SkipWithError("cannot open the built title set");
      return;
    }
    benchmark::DoNotOptimize(ifo);
    ifoClose(ifo);
  }
}
BENCHMARK(BM_IfoOpen)->Unit(benchmark::kMillisecond);

// ---- the decoders before: one bit-reader call per field, one checked
// ---- read per word --------------------------------------------------------

void old_decode_cell(const uint8_t *raw, cell_playback_t &cell) {
  zuru::ifo::RecordBits<24> b(raw, 24);
  cell.block_mode = b.take(2);
  cell.block_type = b.take(2);
  cell.seamless_play = b.take(1);
  cell.interleaved = b.take(1);
  cell.stc_discontinuity = b.take(1);
  cell.seamless_angle = b.take(1);
  cell.zero_1 = b.take(1);
  cell.still_vobus = b.take(1);
  cell.restricted = b.take(1);
  cell.cell_type = b.take(5);
  cell.still_time = static_cast<uint8_t>(b.take(8));
  cell.cell_cmd_nr = static_cast<uint8_t>(b.take(8));
  cell.playback_time.hour = static_cast<uint8_t>(b.take(8));
  cell.playback_time.minute = static_cast<uint8_t>(b.take(8));
  cell.playback_time.second = static_cast<uint8_t>(b.take(8));
  cell.playback_time.frame_u = static_cast<uint8_t>(b.take(8));
  cell.first_sector = b.take(32);
  cell.first_ilvu_end_sector = b.take(32);
  cell.last_vobu_start_sector = b.take(32);
  cell.last_sector = b.take(32);
}

void old_words(const uint8_t *raw, uint32_t *out, size_t n) {
  zuru::Cursor c(raw, n * 4);
  for (size_t k = 0; k < n; ++k)
    out[k] = c.be32();
}

// The raw records of the built file, as the readers see them.
struct Records {
  std::vector<uint8_t> cells; // 24-byte cell playback records
  std::vector<uint8_t> words; // big-endian 32-bit entries (time and VOBU maps)
  Records() {
    for (size_t i = 0; i < kTitles * kChapters; ++i) {
      const auto cell = zuru_test::CellPlayback::span(static_cast<uint32_t>(i * 10),
                                                      static_cast<uint32_t>(i * 10 + 9),
                                                      static_cast<uint32_t>(i * 10 + 9))
                            .bytes();
      cells.insert(cells.end(), cell.begin(), cell.end());
    }
    const size_t n = kTitles * kChapters * kVobusPerCell + kTitles * kTimeMapEntries;
    for (size_t k = 0; k < n; ++k)
      for (int s = 24; s >= 0; s -= 8)
        words.push_back(static_cast<uint8_t>(k >> s));
  }
};

std::map<std::string, double> g_seconds;

template <bool Old> void BM_DecodeRecords(benchmark::State &state) {
  static const Records r;
  const size_t cells = r.cells.size() / 24, words = r.words.size() / 4;
  std::vector<cell_playback_t> out(cells);
  std::vector<uint32_t> w(words);
  for (auto _ : state) {
    if constexpr (Old) {
      for (size_t i = 0; i < cells; ++i)
        old_decode_cell(r.cells.data() + 24 * i, out[i]);
      old_words(r.words.data(), w.data(), words);
    } else {
      zuru::Cursor c(r.cells.data(), r.cells.size());
      zuru::ifo::decode_cell_playback(c, cells, out.data());
      zuru::Cursor m(r.words.data(), r.words.size());
      zuru::ifo::decode_be32_words(m, words, w.data());
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeRecords<true>)->Name("BM_DecodeRecords/before")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRecords<false>)->Name("BM_DecodeRecords/after")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  zuru_bench::TimesReporter reporter(g_seconds);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto before = g_seconds.find("BM_DecodeRecords/before");
  const auto after = g_seconds.find("BM_DecodeRecords/after");
  if (before != g_seconds.end() && after != g_seconds.end() && after->second > 0)
    std::printf("record decoding, before / after: %.2fx\n", before->second / after->second);
  benchmark::Shutdown();
  return 0;
}
