// SPDX-License-Identifier: MIT
// Sub-picture units, their packets, and title VOBs that carry them.
//
// spu_unit() writes a unit from a bitmap of 2-bit pixel values: the two
// fields run-length coded, then a first control sequence that starts the
// display (forced or not) and sets colours, contrasts, area and the field
// offsets, and a second that stops it. The writer follows the format's
// documents, independently of the library's reader, so that a test of the
// reader checks it against a second reading.
//
// SpuDisc puts such units into the title objects of a TitleDisc: each
// unit's fragments, one private stream 1 packet per pack, in data blocks
// the test names (so that fragments of several streams can interleave),
// the navigation packs' presentation times set per cell (so that a cell
// may start at any PTS: jumps between cells), and the information file's
// sub-picture streams, their control words and the chain's colour table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/pes_pack.hpp"
#include "support/title_disc.hpp"

namespace zuru_test {

struct SpuSpec {
  uint16_t x = 100, y = 400;
  int width = 16, height = 6;
  std::vector<uint8_t> pixels; // width × height values 0-3; empty: spu_pattern()
  bool forced = false;
  uint16_t start_delay = 0;                       // in units of 1024 ticks
  int stop_delay = 200;                           // in units of 1024 ticks; -1: no stop sequence
  std::array<uint8_t, 4> colour{0, 1, 2, 3};      // colour-table entry of pixel values 0-3
  std::array<uint8_t, 4> contrast{0, 15, 15, 15}; // of pixel values 0-3
};

// A picture with runs of every code length: a frame of value 1 around
// rows of 2 and 3, all lines distinct.
std::vector<uint8_t> spu_pattern(int width, int height);
// One line's run-length codes, padded to a whole byte.
std::vector<uint8_t> rle_line(const uint8_t *pixels, int width);
// The whole unit.
std::vector<uint8_t> spu_unit(const SpuSpec &unit);

// Private stream 1 packets carrying `unit` in `fragments` pieces for
// sub-stream 0x20 + stream; the first has the PTS.
std::vector<PesSpec> spu_packets(const std::vector<uint8_t> &unit, int stream, uint64_t pts,
                                 int fragments = 1);
// A 2048-byte pack of the packets, padded (or, when fewer than 6 bytes are
// left, with PES stuffing in the last packet).
std::vector<uint8_t> ps_pack(uint64_t scr, std::vector<PesSpec> packets);

struct SpuStreamDecl {
  std::string language = "en";
  uint8_t code_extension = 1;
  int id = 0; // the physical stream (0x20 + id) of every display mode
};

struct SpuDisc {
  TitleDisc title;
  std::vector<SpuStreamDecl> streams;
  std::array<uint32_t, 16> palette{}; // 0x00YYCrCb
  std::vector<uint64_t> cell_pts;     // PTS of each laid cell's start (default i × 90000)
  bool wide = false;                  // 16:9 video

  // The data blocks (not navigation packs) of laid cell `cell`, in order.
  std::vector<uint32_t> data_blocks(size_t cell) const;
  // Puts `unit` of stream `stream` into the given blocks, one fragment each.
  void put_unit(int stream, uint64_t pts, const std::vector<uint8_t> &unit,
                const std::vector<uint32_t> &blocks);
  // Any pack at a block (a video or audio pack between the units).
  void put_pack(uint32_t block, std::vector<uint8_t> pack);

  std::vector<uint8_t> vob() const;
  IfoCanvas title_set_ifo() const;
  std::vector<uint8_t> image() const;

private:
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> packs_;
};

// A disc of one title: two cells of 3 VOBUs, the second starting at a PTS
// far from the first's end; streams en (id 0), fr (id 1, forced units
// only) and de (id 2, declared but without units); units split over two
// packets and interleaved with another stream's. The palette has black,
// white, red and grey first.
SpuDisc spu_sample_disc();

} // namespace zuru_test
