// SPDX-License-Identifier: MIT
// Discs for the title reader: builder layouts on a stream disc, plans made
// from their cells, and a loop that reads a whole plan.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "reader/reader.hpp"
#include "support/memory_stream.hpp"
#include "support/title_disc.hpp"

namespace zuru_test {

inline zuru::reader::CellRef cell_ref(const LaidCell &c) {
  zuru::reader::CellRef r;
  r.title_set = 1;
  r.first_sector = c.first;
  r.last_sector = c.last;
  r.block_mode = static_cast<uint8_t>(c.block_mode);
  r.block_type = static_cast<uint8_t>(c.block_type);
  r.interleaved = c.interleaved;
  r.vob_id = c.vob_id;
  r.cell_id = c.cell_id;
  return r;
}

// A builder disc on a stream.
struct StreamDisc {
  explicit StreamDisc(const TitleDisc &d, bool damage_title_set_info = false) : source(d) {
    vob = d.layout.bytes();
    if (damage_title_set_info) {
      UdfImage img;
      add_info(img, 0, InfoPair(d.manager_ifo()));
      std::vector<uint8_t> ifo = d.title_set_ifo().data;
      damage(ifo);
      add_info(img, 1, InfoPair(ifo, ifo));
      img.add_file("/VIDEO_TS/VTS_01_1.VOB", vob);
      stream = std::make_unique<MemoryStream>(img.build());
      vob_block = img.file_block("/VIDEO_TS/VTS_01_1.VOB");
    } else {
      stream = std::make_unique<MemoryStream>(d.image(&vob_block));
    }
    disc = DVDOpenStream2(stream->priv(), stream->log_cb(), stream->cb());
  }
  ~StreamDisc() {
    if (disc != nullptr)
      DVDClose(disc);
  }
  StreamDisc(const StreamDisc &) = delete;
  StreamDisc &operator=(const StreamDisc &) = delete;

  // Block `b` of the title objects fails every read / the next `times` reads.
  void bad(uint32_t b) { stream->bad_blocks.insert(uint64_t{vob_block} + b); }
  void flaky(uint32_t b, int times) { stream->flaky_blocks[uint64_t{vob_block} + b] = times; }

  // The plan that `angle` plays of the layout's cells `cells` (in that order).
  zuru::reader::Plan plan(const std::vector<size_t> &cells, int angle = 1) const {
    std::vector<zuru::reader::CellRef> refs;
    for (size_t i : cells)
      refs.push_back(cell_ref(source.layout.cells().at(i)));
    zuru::reader::Plan p;
    EXPECT_TRUE(zuru::reader::select_cells(refs.data(), refs.size(), angle, &p));
    return p;
  }
  // The blocks `angle` plays of those cells, as the layout knows them.
  std::vector<uint32_t> blocks(const std::vector<size_t> &cells, int angle = 1) const {
    std::vector<uint32_t> out;
    const auto &all = source.layout.cells();
    for (size_t k = 0; k < cells.size(); ++k) {
      const LaidCell &c = all.at(cells[k]);
      if (c.block_type == 1 && c.block_mode != 0) {
        // The block's cells follow in the list: take the chosen angle's.
        size_t n = 1;
        while (k + n < cells.size() && all.at(cells[k + n]).block_mode >= 2 &&
               all.at(cells[k + n - 1]).block_mode != 3)
          ++n;
        size_t pick = angle >= 1 && static_cast<size_t>(angle) <= n ? k + size_t(angle) - 1 : k;
        const LaidCell &chosen = all.at(cells[pick]);
        out.insert(out.end(), chosen.blocks.begin(), chosen.blocks.end());
        k += n - 1;
        continue;
      }
      out.insert(out.end(), c.blocks.begin(), c.blocks.end());
    }
    return out;
  }

  TitleDisc source;
  std::vector<uint8_t> vob;
  uint32_t vob_block = 0;
  std::unique_ptr<MemoryStream> stream;
  dvd_disc_t *disc = nullptr;
};

struct ReadResult {
  std::vector<uint8_t> bytes;
  int32_t last = 0; // the call that ended the loop: 0 or minus a status
};

// Reads until the end or an error, `chunk` blocks per call.
inline ReadResult read_all(zuru::reader::Reader *r, int32_t chunk = 64) {
  ReadResult out;
  std::vector<uint8_t> buf(size_t(chunk) * 2048);
  for (int guard = 0; guard < 1000000; ++guard) {
    int32_t n = r->read(buf.data(), chunk);
    if (n <= 0) {
      out.last = n;
      break;
    }
    out.bytes.insert(out.bytes.end(), buf.begin(), buf.begin() + static_cast<long>(n) * 2048);
  }
  return out;
}

struct ReaderDeleter {
  void operator()(zuru::reader::Reader *r) const { zuru::reader::Reader::destroy(r); }
};
using ReaderPtr = std::unique_ptr<zuru::reader::Reader, ReaderDeleter>;

inline ReaderPtr make_reader(const StreamDisc &d, zuru::reader::Plan plan,
                             zuru::reader::Options o = {}) {
  return ReaderPtr(zuru::reader::Reader::create(d.disc, std::move(plan), o));
}

} // namespace zuru_test
