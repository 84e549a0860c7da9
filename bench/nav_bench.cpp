// SPDX-License-Identifier: MIT
// Decoding navigation packets, against copying the same bytes.
//
// A player decodes the PCI and DSI of every VOBU it plays or seeks over.
// The baseline is a memcpy of the bytes each decoder reads (790 for the
// PCI, 546 for the DSI), measured in the same run; the goal is a decode
// costing at most 20 copies. At the end the ratios are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/nav_packet.hpp"
#include "zurudovoru/nav_read.h"

namespace {

struct Packets {
  std::vector<uint8_t> pci; // PCI data, at least 790 bytes
  std::vector<uint8_t> dsi; // DSI data, at least 546 bytes
};

// The first navigation pack of the sample's title set (a title VOBU: no
// highlight, so no button checks run).
const Packets &title_packets() {
  static const Packets p = [] {
    std::ifstream in(std::string(ZURU_TEST_DATA) + "/sample/VIDEO_TS/VTS_01_1.VOB",
                     std::ios::binary);
    std::vector<uint8_t> block(DVD_BLOCK_LEN);
    in.read(reinterpret_cast<char *>(block.data()), DVD_BLOCK_LEN);
    zuru_test::NavPacketSpans s;
    Packets out;
    if (in && zuru_test::find_nav_packets(block.data(), block.size(), s)) {
      out.pci.assign(block.begin() + long(s.pci_offset),
                     block.begin() + long(s.pci_offset + s.pci_size));
      out.dsi.assign(block.begin() + long(s.dsi_offset),
                     block.begin() + long(s.dsi_offset + s.dsi_size));
    }
    return out;
  }();
  return p;
}

// A menu VOBU: a highlight with 3 groups of 12 buttons, 10 in use in each,
// so that every button check runs; the packet is plausible (no warning).
const std::vector<uint8_t> &menu_pci() {
  static const std::vector<uint8_t> bytes = [] {
    pci_t p;
    std::memset(&p, 0, sizeof p);
    p.pci_gi.nv_pck_lbn = 1234;
    p.pci_gi.vobu_s_ptm = 90000;
    p.pci_gi.vobu_e_ptm = 135000;
    p.hli.hl_gi.hli_ss = 1;
    p.hli.hl_gi.btngr_ns = 3;
    p.hli.hl_gi.btn_ns = 10;
    for (int g = 0; g < 3; ++g) {
      for (int j = 0; j < 10; ++j) {
        btni_t &b = p.hli.btnit[12 * g + j];
        b.btn_coln = 1;
        b.x_start = static_cast<uint16_t>(100 + 40 * j);
        b.x_end = static_cast<uint16_t>(b.x_start + 30);
        b.y_start = static_cast<uint16_t>(100 + 100 * g);
        b.y_end = static_cast<uint16_t>(b.y_start + 50);
        b.up = b.down = static_cast<uint8_t>(j + 1);
        b.left = static_cast<uint8_t>(j == 0 ? 10 : j);
        b.right = static_cast<uint8_t>(j == 9 ? 1 : j + 2);
        b.cmd.bytes[0] = 0x30;
        b.cmd.bytes[1] = 0x02;
        b.cmd.bytes[5] = static_cast<uint8_t>(j + 1);
      }
    }
    return zuru_test::pci_bytes(p);
  }();
  return bytes;
}

void copy(benchmark::State &state, const std::vector<uint8_t> &src, size_t n) {
  std::vector<uint8_t> dst(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_memcpy_pci(benchmark::State &state) { copy(state, title_packets().pci, PCI_READ_SIZE); }
void BM_memcpy_dsi(benchmark::State &state) { copy(state, title_packets().dsi, DSI_READ_SIZE); }

void read_pci(benchmark::State &state, const std::vector<uint8_t> &src) {
  pci_t pci;
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    navRead_PCI(&pci, src.data());
    benchmark::DoNotOptimize(&pci);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_navRead_PCI_title(benchmark::State &state) { read_pci(state, title_packets().pci); }
void BM_navRead_PCI_menu(benchmark::State &state) { read_pci(state, menu_pci()); }

void BM_navRead_DSI(benchmark::State &state) {
  const std::vector<uint8_t> &src = title_packets().dsi;
  dsi_t dsi;
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    navRead_DSI(&dsi, src.data());
    benchmark::DoNotOptimize(&dsi);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_memcpy_pci);
BENCHMARK(BM_navRead_PCI_title);
BENCHMARK(BM_navRead_PCI_menu);
BENCHMARK(BM_memcpy_dsi);
BENCHMARK(BM_navRead_DSI);

// Keeps each run's time per iteration (in ns) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns[r.benchmark_name()] =
            r.GetAdjustedRealTime() * (r.time_unit == benchmark::kNanosecond    ? 1.0
                                       : r.time_unit == benchmark::kMicrosecond ? 1e3
                                       : r.time_unit == benchmark::kMillisecond ? 1e6
                                                                                : 1e9);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ns;
};

void print_ratio(const RatioReporter &r, const char *what, const char *base) {
  const auto a = r.ns.find(what), b = r.ns.find(base);
  if (a != r.ns.end() && b != r.ns.end() && b->second > 0)
    std::printf("%-22s / %-14s = %5.2f (goal <= 20)\n", what, base, a->second / b->second);
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (title_packets().pci.size() < PCI_READ_SIZE || title_packets().dsi.size() < DSI_READ_SIZE) {
    std::fprintf(stderr, "cannot read the sample's first navigation pack\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "BM_navRead_PCI_title", "BM_memcpy_pci");
  print_ratio(reporter, "BM_navRead_PCI_menu", "BM_memcpy_pci");
  print_ratio(reporter, "BM_navRead_DSI", "BM_memcpy_dsi");
  benchmark::Shutdown();
  return 0;
}
