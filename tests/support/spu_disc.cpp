// SPDX-License-Identifier: MIT
#include "support/spu_disc.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "support/disc_tree.hpp"
#include "support/ifo_builder.hpp"
#include "support/nav_packet.hpp"
#include "support/pes_pack.hpp"
#include "support/udf_image.hpp"

namespace zuru_test {

namespace {

// Encodes bitmaps as sub-picture units, cuts them into packets and lays these over the title
// objects of a disc. Units pass from spu_unit through spu_packets and ps_pack to put_pack, which
// only stores them; vob() writes them into the layout's bytes after setting the navigation packs'
// times, and image() joins the result with the patched information file. Cells must be laid before
// data_blocks can name the blocks to fill.
constexpr size_t kPack = 2048;

class NibbleWriter {
public:
  // While half_ is set, the low nibble of the last byte is still free and zero, so it can be ORed
  // in.
  void put(unsigned nibble) {
    if (half_)
      out.back() = static_cast<uint8_t>(out.back() | (nibble & 0xf));
    else
      out.push_back(static_cast<uint8_t>((nibble & 0xf) << 4));
    half_ = !half_;
  }
  // The value is the run shifted up by 2 with the colour below, and its leading zero nibbles tell
  // a reader the code's length. Run 5 of colour 3 is 0x17, two nibbles; run 20 of colour 2 is
  // 0x052, three. Run 0 takes four and means the rest of the line. Runs must not exceed 255.
  void code(unsigned run, unsigned colour) {
    const unsigned v = run << 2 | colour;
    const int nibbles = run == 0 ? 4 : run < 4 ? 1 : run < 16 ? 2 : run < 64 ? 3 : 4;
    for (int i = nibbles - 1; i >= 0; --i)
      put(v >> (4 * i));
  }
  void align() { half_ = false; }
  std::vector<uint8_t> out;

private:
  bool half_ = false;
};

// Overwrites bytes that already exist; at() throws when the position lies outside the vector.
void put_be16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  b.at(at) = static_cast<uint8_t>(v >> 8);
  b.at(at + 1) = static_cast<uint8_t>(v);
}

void put_be32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  put_be16(b, at, v >> 16);
  put_be16(b, at + 2, v);
}

} // namespace

std::vector<uint8_t> spu_pattern(int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t *row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    int x = 0;
    // Stops at the row's end, and a negative count draws nothing. Row 0 uses 27 pixels before the
    // zeros, so the closing 1 appears only from width 28 on; at width 16 the second run of 2 is
    // cut to 9.
    auto run = [&](int n, uint8_t c) {
      for (int i = 0; i < n && x < width; ++i)
        row[x++] = c;
    };
    run(1, 1);
    run(y % 3 + 1, 2);
    run(5 + y, 3);
    run(20, 2);
    run(width - x - 1, 0);
    run(1, 1);
  }
  return px;
}

// Row 0 of the 16-pixel pattern has runs 1, 1, 5 and 9 of values 1, 2, 3 and 2: nibbles 5, 6, 17
// and 0002, so the bytes are 56 17 00 02.
std::vector<uint8_t> rle_line(const uint8_t *pixels, int width) {
  NibbleWriter w;
  int x = 0;
  while (x < width) {
    int n = 1;
    while (x + n < width && pixels[x + n] == pixels[x])
      ++n;
    // A last run of 1 to 3 is shorter as a plain one-nibble code than as the four-nibble code to
    // the line's end.
    if (x + n == width && n > 3) {
      w.code(0, pixels[x]); // to the end of the line
    } else {
      // A run that ends before the line does is split at 255, the largest one code holds: 300
      // becomes 255 and 45.
      for (int left = n; left > 0;) {
        const int part = std::min(left, 255);
        w.code(static_cast<unsigned>(part), pixels[x]);
        left -= part;
      }
    }
    x += n;
  }
  w.align();
  return w.out;
}

// Offsets and the total size are 16-bit, so the whole unit must stay below 65536 bytes. Given
// pixels must hold width × height values, as the rows are read by pointer.
std::vector<uint8_t> spu_unit(const SpuSpec &s) {
  const std::vector<uint8_t> px = s.pixels.empty() ? spu_pattern(s.width, s.height) : s.pixels;
  std::vector<uint8_t> u(4, 0);
  uint16_t field[2];
  // Field 0 takes the even lines and field 1 the odd ones; their start offsets are kept for the
  // 0x06 command.
  for (int f = 0; f < 2; ++f) {
    field[f] = static_cast<uint16_t>(u.size());
    for (int y = f; y < s.height; y += 2) {
      const std::vector<uint8_t> line =
          rle_line(px.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width), s.width);
      u.insert(u.end(), line.begin(), line.end());
    }
  }
  const size_t first = u.size();
  put_be16(u, 2, static_cast<uint32_t>(first));
  u.push_back(static_cast<uint8_t>(s.start_delay >> 8));
  u.push_back(static_cast<uint8_t>(s.start_delay));
  u.push_back(0); // next: filled below
  u.push_back(0);
  if (s.forced)
    u.push_back(0x00);
  u.push_back(0x01);
  u.push_back(0x03);
  // Pixel value 3 comes first, in the high nibble: the default colours give 32 10, the default
  // contrasts FF F0.
  u.push_back(static_cast<uint8_t>(s.colour[3] << 4 | s.colour[2]));
  u.push_back(static_cast<uint8_t>(s.colour[1] << 4 | s.colour[0]));
  u.push_back(0x04);
  u.push_back(static_cast<uint8_t>(s.contrast[3] << 4 | s.contrast[2]));
  u.push_back(static_cast<uint8_t>(s.contrast[1] << 4 | s.contrast[0]));
  // Both ends of the area are inclusive, packed as pairs of 12-bit values. x 100 with width 16
  // ends at 115 and gives 06 40 73; y 400 with height 6 ends at 405 and gives 19 01 95.
  const unsigned x2 = s.x + static_cast<unsigned>(s.width) - 1;
  const unsigned y2 = s.y + static_cast<unsigned>(s.height) - 1;
  for (uint8_t b : {static_cast<uint8_t>(0x05), static_cast<uint8_t>(s.x >> 4),
                    static_cast<uint8_t>((s.x & 0xf) << 4 | (x2 >> 8)), static_cast<uint8_t>(x2),
                    static_cast<uint8_t>(s.y >> 4),
                    static_cast<uint8_t>((s.y & 0xf) << 4 | (y2 >> 8)), static_cast<uint8_t>(y2)})
    u.push_back(b);
  u.push_back(0x06);
  u.push_back(static_cast<uint8_t>(field[0] >> 8));
  u.push_back(static_cast<uint8_t>(field[0]));
  u.push_back(static_cast<uint8_t>(field[1] >> 8));
  u.push_back(static_cast<uint8_t>(field[1]));
  u.push_back(0xff);
  // A sequence whose next offset is its own position is the last one. Without a stop sequence the
  // first therefore points to itself; otherwise it points to the stop sequence, which does.
  size_t last = first;
  if (s.stop_delay >= 0) {
    last = u.size();
    u.push_back(static_cast<uint8_t>(s.stop_delay >> 8));
    u.push_back(static_cast<uint8_t>(s.stop_delay));
    u.push_back(static_cast<uint8_t>(last >> 8));
    u.push_back(static_cast<uint8_t>(last));
    u.push_back(0x02);
    u.push_back(0xff);
  }
  put_be16(u, first + 2, static_cast<uint32_t>(last));
  put_be16(u, 0, static_cast<uint32_t>(u.size()));
  return u;
}

// Pieces are rounded up, so 100 bytes in 3 give 34, 34 and 32. The count is exact even when the
// unit is too short and later packets carry no data; put_unit relies on this when it pairs packets
// with blocks.
std::vector<PesSpec> spu_packets(const std::vector<uint8_t> &unit, int stream, uint64_t pts,
                                 int fragments) {
  std::vector<PesSpec> out;
  const size_t n = static_cast<size_t>(std::max(fragments, 1));
  const size_t piece = (unit.size() + n - 1) / n;
  for (size_t i = 0, at = 0; i < n; ++i) {
    const size_t len = std::min(piece, unit.size() - at);
    out.push_back(private1(static_cast<uint8_t>(0x20 + stream),
                           std::vector<uint8_t>(unit.begin() + static_cast<long>(at),
                                                unit.begin() + static_cast<long>(at + len)),
                           i == 0 ? std::optional<uint64_t>(pts) : std::nullopt));
    at += len;
  }
  return out;
}

std::vector<uint8_t> ps_pack(uint64_t scr, std::vector<PesSpec> packets) {
  // Packets are built once here just to measure them. With 2045 bytes used, 3 stuffing bytes fill
  // the pack exactly, and data_pack then adds no padding. The stuffing takes effect only if the
  // last packet has a PES header.
  size_t used = pack_header(scr).size();
  for (const PesSpec &p : packets)
    used += pes_packet(p).size();
  // Too little room for a padding packet: stuff the last PES header.
  if (used < kPack && used + 6 > kPack && !packets.empty())
    packets.back().header_stuffing += kPack - used;
  return data_pack(scr, packets);
}

std::vector<uint32_t> SpuDisc::data_blocks(size_t cell) const {
  const LaidCell &c = title.layout.cells().at(cell);
  // Each VOBU starts with its navigation pack, so these blocks are left out. The binary search
  // needs them in ascending order.
  const std::vector<uint32_t> &starts = title.layout.vobu_starts();
  std::vector<uint32_t> out;
  for (uint32_t b : c.blocks)
    if (!std::binary_search(starts.begin(), starts.end(), b))
      out.push_back(b);
  return out;
}

void SpuDisc::put_unit(int stream, uint64_t pts, const std::vector<uint8_t> &unit,
                       const std::vector<uint32_t> &blocks) {
  // Every fragment's pack gets the unit's PTS as its clock reference.
  const auto packets = spu_packets(unit, stream, pts, static_cast<int>(blocks.size()));
  for (size_t i = 0; i < blocks.size(); ++i)
    put_pack(blocks[i], ps_pack(pts, {packets[i]}));
}

void SpuDisc::put_pack(uint32_t block, std::vector<uint8_t> pack) {
  packs_.emplace_back(block, std::move(pack));
}

std::vector<uint8_t> SpuDisc::vob() const {
  std::vector<uint8_t> out = title.layout.bytes();
  // Presentation times of the navigation packs: each cell's VOBUs share
  // its second of playback evenly, from the cell's start PTS.
  for (size_t ci = 0; ci < title.layout.cells().size(); ++ci) {
    const LaidCell &c = title.layout.cells()[ci];
    const uint64_t base = ci < cell_pts.size() ? cell_pts[ci] : 90000u * ci;
    std::vector<uint32_t> starts;
    for (uint32_t s : title.layout.vobu_starts())
      if (std::find(c.blocks.begin(), c.blocks.end(), s) != c.blocks.end())
        starts.push_back(s);
    // A cell at 18000 with 3 VOBUs gets starts 18000, 48000 and 78000; each end equals the next
    // start, and the last is 108000.
    for (size_t k = 0; k < starts.size(); ++k) {
      NavPacketSpans spans;
      uint8_t *pack = out.data() + size_t{starts[k]} * kPack;
      if (!find_nav_packets(pack, kPack, spans))
        throw std::logic_error("SpuDisc: no navigation pack");
      std::vector<uint8_t> pci(pack + spans.pci_offset, pack + spans.pci_offset + 20);
      put_be32(pci, 12, static_cast<uint32_t>(base + 90000 * k / starts.size()));
      put_be32(pci, 16, static_cast<uint32_t>(base + 90000 * (k + 1) / starts.size()));
      std::copy(pci.begin(), pci.end(), pack + spans.pci_offset);
    }
  }
  // Applied last and in the order stored, so a later pack replaces an earlier one at the same
  // block, and one put on a navigation block hides the times set above.
  for (const auto &[block, pack] : packs_)
    std::copy(pack.begin(), pack.end(), out.begin() + static_cast<long>(size_t{block} * kPack));
  return out;
}

IfoCanvas SpuDisc::title_set_ifo() const {
  IfoCanvas c = title.title_set_ifo();
  const auto be32 = [&](size_t at) {
    return uint32_t{c.data.at(at)} << 24 | uint32_t{c.data.at(at + 1)} << 16 |
           uint32_t{c.data.at(at + 2)} << 8 | c.data.at(at + 3);
  };
  if (wide)
    c.put_u8(0x200, static_cast<uint8_t>(c.data.at(0x200) | 0x0c)); // 16:9
  c.put_u8(0x255, static_cast<uint8_t>(streams.size()));
  // All 32 slots are written, so those past the declared streams fall back to a default SubpAttr.
  for (size_t i = 0; i < 32; ++i) {
    SubpAttr a;
    if (i < streams.size()) {
      a = SubpAttr::lang(streams[i].language);
      a.code_extension = streams[i].code_extension;
    }
    c.put_bytes(0x256 + 6 * i, a.bytes());
  }
  const size_t pgcit = size_t{be32(0xcc)} * kBlock;
  const uint16_t chains = static_cast<uint16_t>(c.data.at(pgcit) << 8 | c.data.at(pgcit + 1));
  for (uint16_t k = 0; k < chains; ++k) {
    // Entries of 8 bytes follow an 8-byte table header; the last 4 of each hold the chain's offset
    // from the table's start.
    const size_t pgc = pgcit + be32(pgcit + 8 + 8 * k + 4);
    for (size_t i = 0; i < 32; ++i) {
      uint32_t word = 0;
      if (i < streams.size()) {
        const auto id = static_cast<uint32_t>(streams[i].id);
        // The top bit marks the stream as present, and each byte names the physical stream for one
        // display mode: id 1 gives 0x81010101.
        word = 0x80000000u | id << 24 | id << 16 | id << 8 | id;
      }
      c.put_u32(pgc + 28 + 4 * i, word);
    }
    for (size_t i = 0; i < 16; ++i)
      c.put_u32(pgc + 164 + 4 * i, palette[i]);
  }
  return c;
}

std::vector<uint8_t> SpuDisc::image() const {
  UdfImage img;
  add_info(img, 0, InfoPair(title.manager_ifo()));
  add_info(img, 1, InfoPair(title_set_ifo()));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", vob());
  return img.build();
}

SpuDisc spu_sample_disc() {
  SpuDisc d;
  const size_t c1 = d.title.layout.add_cell(1, 1, 3, 5);
  const size_t c2 = d.title.layout.add_cell(1, 2, 3, 5);
  d.title.pgcs.push_back(PgcSpec{{c1, c2}, {1, 2}});
  d.title.titles.push_back(TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}}});
  d.streams = {{"en", 1, 0}, {"fr", 9, 1}, {"de", 1, 2}};
  d.palette = {0x00108080, 0x00eb8080, 0x0051f05a, 0x007d8080};
  for (size_t i = 4; i < 16; ++i)
    d.palette[i] = 0x00108080;
  // The first cell starts at 0.2 s, the second at 100 s: a jump.
  d.cell_pts = {18000, 9000000};
  const std::vector<uint32_t> b1 = d.data_blocks(c1), b2 = d.data_blocks(c2);
  SpuSpec normal;
  SpuSpec forced;
  forced.forced = true;
  forced.width = 160;
  // An odd height gives the fields unequal line counts, 4 and 3.
  forced.height = 7;
  // Cell 1: an English unit in two fragments with a French forced unit
  // between them; then a second English unit.
  const auto en1 = spu_packets(spu_unit(normal), 0, 18000 + 9000, 2);
  // Packed by hand to keep the clock reference at 18000, where put_unit would use the PTS, 27000.
  d.put_pack(b1[0], ps_pack(18000, {en1[0]}));
  d.put_unit(1, 18000 + 18000, spu_unit(forced), {b1[1]});
  d.put_pack(b1[2], ps_pack(18000, {en1[1]}));
  d.put_unit(0, 18000 + 45000, spu_unit(normal), {b1[5], b1[6]});
  // Cell 2: one English unit, one French forced unit in three fragments.
  d.put_unit(0, 9000000 + 9000, spu_unit(normal), {b2[0]});
  d.put_unit(1, 9000000 + 27000, spu_unit(forced), {b2[3], b2[4], b2[5]});
  return d;
}

} // namespace zuru_test
