// SPDX-License-Identifier: MIT
// Title objects (VTS_nn_1.VOB) made of real VOBUs, and whole discs around
// them, for the title reader's tests.
//
// A VobLayout lays out cells one after the other: plain cells of
// consecutive VOBUs, and angle blocks, either interleaved (each angle's
// cell cut into interleaved units, ILVUs, standing unit by unit: unit 0 of
// angles 1, 2, 3, then unit 1 of each, ...) or not (each angle's cell
// whole, one after the other). Every VOBU starts with a navigation pack
// whose DSI gives its end, its VOB and cell, and in interleaved blocks the
// ILVU flags and end, the next unit of the same angle with its size, and
// the seamless angle table (angle a's next unit); the PCI's non-seamless
// angle table names the same places by VOBU. The other blocks of a VOBU
// hold the pattern of their block number (pattern_blocks of kDataTag), so
// every block of the file is unique and a read shows where it came from.
//
// A TitleDisc puts the objects of one title set on a UDF image with its
// information files: the title set's program chains (one per PgcSpec, its
// cells by index into the layout's cells, in playback order), part-of-title
// pointers, cell address table and VOBU map, and a manager whose title
// search table lists the titles.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ifo_chains_builder.hpp"
#include "support/udf_image.hpp"

namespace zuru_test {

struct LpcmFormat;

constexpr uint32_t kDataTag = 0x5600;

struct LaidCell {
  uint16_t vob_id = 1;
  uint8_t cell_id = 1;
  uint32_t first = 0,
           last = 0; // sectors of the cell (an interleaved cell: its first and last unit)
  unsigned block_mode = 0, block_type = 0;
  bool interleaved = false;
  std::vector<uint32_t> blocks;      // every block of the cell's VOBUs, in order
  std::optional<Time> playback_time; // in the program chains (default: 1 s)
};

// How an interleaved block's navigation packs describe the units, so that
// each of the reader's ways through them can be shown.
enum class IlvuLinks {
  next_address, // DSI next-ILVU start and size (and the angle tables)
  angle_tables, // next-ILVU start left 0: only the seamless angle table names the next unit
  nonseamless,  // only the PCI's non-seamless angle table names it
  none,         // no ILVU flags at all: the reader goes VOBU by VOBU by VOB and cell numbers
};

class VobLayout {
public:
  // A cell of `vobus` VOBUs of `blocks` blocks each (nav pack included).
  size_t add_cell(uint16_t vob_id, uint8_t cell_id, int vobus, int blocks = 4);
  // An angle block of `angles` cells (cell ids first_cell_id, +1, ...).
  // Interleaved: `units` ILVUs per angle, each of `vobus` VOBUs; the VOBUs
  // of angle a are `blocks + a - 1` blocks long, so units differ in size.
  // Not interleaved: each cell is `units * vobus` VOBUs. Returns the index
  // of its first cell.
  size_t add_angle_block(uint16_t vob_id, uint8_t first_cell_id, int angles, int units, int vobus,
                         int blocks = 3, bool interleaved = true,
                         IlvuLinks links = IlvuLinks::next_address);

  // Times of cell `cell`'s VOBUs, in order: VOBU i starts at first_ptm +
  // i * vobu_ticks (PCI vobu_s_ptm; vobu_e_ptm one VOBU later) and lies
  // i * vobu_ticks into the cell (DSI c_eltm at 25 frames a second:
  // vobu_ticks a multiple of 3600); the cell plays for all its VOBUs.
  void time_cell(size_t cell, uint32_t first_ptm, uint32_t vobu_ticks);
  // Gives the VOBU starting at block `start` other start and end times.
  void set_vobu_ptm(uint32_t start, uint32_t s_ptm, uint32_t e_ptm);
  // The first blocks of cell `cell`'s VOBUs, in order.
  std::vector<uint32_t> cell_vobus(size_t cell) const;
  // Block `block` (not a VOBU's first) holds `bytes` (2048) instead of
  // its pattern.
  void put_block(uint32_t block, std::vector<uint8_t> bytes);

  const std::vector<LaidCell> &cells() const { return cells_; }
  uint32_t blocks() const { return next_; }
  const std::vector<uint32_t> &vobu_starts() const { return vobu_starts_; }
  // Packs for the blocks that are no navigation pack, in block order (the
  // blocks after the last one keep their pattern).
  void fill_data(std::vector<std::vector<uint8_t>> packs) { data_ = std::move(packs); }
  // The VOB file.
  std::vector<uint8_t> bytes() const;
  // The bytes of blocks, in the order given, taken from bytes().
  static std::vector<uint8_t> pick(const std::vector<uint8_t> &vob,
                                   const std::vector<uint32_t> &blocks);

private:
  struct Vobu {
    uint32_t start = 0, blocks = 0;
    uint16_t vob_id = 0;
    uint8_t cell_id = 0;
    bool interleaved = false;
    int angles = 0;
    IlvuLinks links = IlvuLinks::next_address;
    uint16_t category = 0;
    uint32_t ilvu_last = 0;
    uint32_t next_unit = 0, next_unit_size = 0; // 0: none (end of cell)
    uint32_t angle_next[9] = {}, angle_size[9] = {};
    bool timed = false;
    uint32_t s_ptm = 0, e_ptm = 0;
    Time c_eltm{};
  };
  uint32_t add_vobu(uint16_t vob_id, uint8_t cell_id, uint32_t blocks, LaidCell &cell);
  std::vector<Vobu> vobus_;
  std::vector<LaidCell> cells_;
  std::vector<uint32_t> vobu_starts_;
  std::vector<std::vector<uint8_t>> data_;
  std::map<uint32_t, std::vector<uint8_t>> put_;
  uint32_t next_ = 0;
};

// A title: its program chain's cells (indices into the layout's cells) in
// playback order, with the programs starting at the given positions of
// that list (1-based cell numbers, as a program map holds them).
struct PgcSpec {
  std::vector<size_t> cells;
  std::vector<uint8_t> programs{1};
};

struct TitleSpec {
  uint8_t angles = 1;
  std::vector<Ptt> parts{Ptt{1, 1}}; // program chain and program of each chapter
};

class IsoImage;

struct TitleDisc {
  VobLayout layout;
  std::vector<PgcSpec> pgcs;
  std::vector<TitleSpec> titles;
  // The title set's audio stream attribute records (8 bytes each).
  std::vector<std::vector<uint8_t>> audio;

  // One title of one cell whose VOBUs (a navigation pack and 7 data
  // packs each) carry sine tones in DVD-Video LPCM (lpcm_stream.hpp's
  // packing): `periods` sample periods, `room` audio bytes per pack, blocks
  // cut at pack ends; the packs after the stream's last are padding.
  // `samples` receives the tones.
  static TitleDisc tones(const LpcmFormat &fmt, size_t periods, size_t room,
                         std::vector<int32_t> *samples = nullptr);
  // Broken cell tables: every cell of the chains ends the block before it
  // starts.
  bool cells_end_before_start = false;

  // The image; `vob_block` receives the first block of VTS_01_1.VOB.
  std::vector<uint8_t> image(uint32_t *vob_block = nullptr) const;
  // The files (both information files with their backups, the title
  // objects) added to an image of the caller's.
  void add_to(UdfImage &img) const;
  // The same files in an ISO 9660-only image.
  void add_to(IsoImage &img) const;
  // The information files alone.
  IfoCanvas title_set_ifo() const;
  IfoCanvas manager_ifo() const;
};

} // namespace zuru_test
