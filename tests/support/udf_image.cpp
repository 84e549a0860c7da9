// SPDX-License-Identifier: MIT
#include "support/udf_image.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zuru_test {

namespace {

// Builds a UDF disc image in memory from a tree of files and directories, optionally with an ISO
// 9660 volume descriptor in front. Nodes are gathered first, and make adds missing parents on the
// way. build() then gives every node its blocks before it writes anything, because the descriptors
// point at one another by block number. Numbers inside the partition count from its start, while
// the block lookups return image blocks and work only after a build. Many tags, lengths and flags
// come straight from settable fields, so an image can also describe itself inconsistently.
constexpr size_t kBlock = 2048;
constexpr uint32_t kAnchorBlock = 256;
// One extent holds at most 2^30 - 1 bytes; larger files take several,
// each a whole number of blocks.
constexpr uint64_t kMaxExtent = (uint64_t{1} << 30) - kBlock;

[[noreturn]] void misuse(const char *what, const std::string &path) {
  std::fprintf(stderr, "UdfImage: %s: %s\n", what, path.c_str());
  std::abort();
}

std::string parent_of(const std::string &path) {
  size_t slash = path.rfind('/');
  // A path such as "/VIDEO_TS" has its only slash at 0, where cutting there would leave an empty
  // string instead of the root.
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}
std::string name_of(const std::string &path) { return path.substr(path.rfind('/') + 1); }

uint64_t blocks_for(uint64_t bytes) { return (bytes + kBlock - 1) / kBlock; }

// CRC-ITU-T (x^16 + x^12 + x^5 + 1), as the descriptor tag's CRC.
uint16_t crc16(const uint8_t *p, size_t n) {
  // Starts from 0 and takes each byte's high bit first. The x^16 term falls away in the cast to 16
  // bits, which leaves 0x1021.
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint16_t>(p[i] << 8);
    for (int b = 0; b < 8; ++b)
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// A descriptor being written: a byte buffer with little-endian writers.
struct Desc {
  std::vector<uint8_t> b;
  // Starts as zeros, so any field that is not written reads as 0. The writers do not check offsets
  // against the size.
  explicit Desc(size_t n) : b(n, 0) {}
  void u8(size_t at, uint8_t v) { b[at] = v; }
  void u16(size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void u32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void u64(size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
      b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Takes 8 bytes, little-endian and then big-endian: 0x01020304 becomes 04 03 02 01 01 02 03 04.
  void both32(size_t at, uint32_t v) { // ISO 9660 both-byte-order field
    u32(at, v);
    for (int i = 0; i < 4; ++i)
      b[at + 4 + i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
  }
  void both16(size_t at, uint16_t v) {
    u16(at, v);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
  }
  void text(size_t at, const std::string &s, size_t width, char pad) {
    for (size_t i = 0; i < width; ++i)
      b[at + i] = static_cast<uint8_t>(i < s.size() ? s[i] : pad);
  }
  void raw(size_t at, const std::vector<uint8_t> &v) {
    std::copy(v.begin(), v.end(), b.begin() + at);
  }
  // "*OSTA UDF Compliant" style entity identifier.
  void regid(size_t at, const char *id) {
    // The flags byte at the given offset stays 0; the identifier follows it, cut at 23 bytes so
    // that it cannot reach the suffix.
    text(at + 1, id, std::min<size_t>(23, std::strlen(id)), 0);
  }
  // The 16-byte tag: identifier, version 2, checksum, serial, CRC over the
  // descriptor body, and the tag location.
  void tag(uint16_t id, uint32_t location, size_t body = 0) {
    // Must be the last write to a descriptor, since the CRC covers the body as it stands now. A
    // body of 0 means everything after the tag.
    u16(0, id);
    u16(2, 2);
    u16(6, 1);
    size_t n = body == 0 ? b.size() - 16 : body;
    n = std::min(n, b.size() - 16);
    u16(8, crc16(b.data() + 16, n));
    u16(10, static_cast<uint16_t>(n));
    u32(12, location);
    // Sums the tag's other 15 bytes, CRC and location included, and so can be formed only after
    // them.
    uint8_t sum = 0;
    for (int i = 0; i < 16; ++i)
      if (i != 4)
        sum = static_cast<uint8_t>(sum + b[i]);
    b[4] = sum;
  }
};

// OSTA compressed unicode: compression identifier, then one byte (8) or two
// bytes high first (16) per character.
std::vector<uint8_t> osta(const std::string &s, int form) {
  // "AB" becomes 08 41 42 in form 8 and 10 00 41 00 42 in form 16. Each byte of the string counts
  // as one character.
  std::vector<uint8_t> out{static_cast<uint8_t>(form)};
  for (char c : s) {
    if (form == 16)
      out.push_back(0);
    out.push_back(static_cast<uint8_t>(c));
  }
  return out;
}

// A d-string of `width` bytes: the OSTA bytes, zero padding, and the number
// of bytes used in the last byte.
std::vector<uint8_t> dstring(const std::string &s, int form, size_t width) {
  std::vector<uint8_t> v = osta(s, form);
  if (v.size() > width - 1)
    v.resize(width - 1);
  // "DISC" in form 8 uses 5 bytes, the compression identifier included. An empty string records 0,
  // although its identifier byte is still written.
  uint8_t used = static_cast<uint8_t>(s.empty() ? 0 : v.size());
  v.resize(width, 0);
  v[width - 1] = used;
  return v;
}

void put_block(std::vector<uint8_t> &image, uint64_t block, const std::vector<uint8_t> &bytes) {
  // The bytes may run over several blocks, as a file's data does; the image grows when they end
  // past it.
  size_t at = static_cast<size_t>(block * kBlock);
  if (image.size() < at + bytes.size())
    image.resize(at + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

std::vector<Vd> standard_sequence() {
  std::vector<Vd> v;
  for (Vd d : {Vd::primary, Vd::implementation_use, Vd::partition, Vd::logical_volume,
               Vd::unallocated, Vd::terminator})
    v.push_back(d);
  return v;
}

// The root has to be the first node: build() takes it from the front, and make's recursion through
// the parents stops there.
UdfImage::UdfImage() { make("/", true); }

UdfNode &UdfImage::make(const std::string &path, bool directory) {
  if (path.empty() || path[0] != '/' || (path.size() > 1 && path.back() == '/'))
    misuse("not an absolute path", path);
  // A path that already exists gives back its node, so adding a file twice replaces its data, and
  // a parent already made is reused.
  for (auto &n : nodes_)
    if (n->path == path) {
      if (n->directory != directory)
        misuse("file and directory of one name", path);
      return *n;
    }
  if (path != "/") {
    // Parents are made first, so a directory stands before its children in nodes_: "/a/b/c" adds
    // "/a", then "/a/b", then itself.
    UdfNode &parent = make(parent_of(path), true);
    (void)parent;
  }
  // Nodes are held by pointer, so references handed out earlier stay valid as the list grows.
  nodes_.push_back(std::make_unique<UdfNode>());
  nodes_.back()->path = path;
  nodes_.back()->directory = directory;
  return *nodes_.back();
}

UdfNode &UdfImage::add_file(const std::string &path, std::vector<uint8_t> data) {
  UdfNode &n = make(path, false);
  n.data = std::move(data);
  return n;
}

UdfNode &UdfImage::add_dir(const std::string &path) { return make(path, true); }

UdfNode &UdfImage::node(const std::string &path) {
  for (auto &n : nodes_)
    if (n->path == path)
      return *n;
  misuse("no such node", path);
}

const UdfImage::Placed &UdfImage::placed(const std::string &path) const {
  auto it = placed_.find(path);
  if (it == placed_.end())
    misuse("not placed (build first)", path);
  return it->second;
}

uint32_t UdfImage::file_block(const std::string &path) const {
  const Placed &p = placed(path);
  // An empty file takes no block; its data number is merely the next free one, so 0 is returned
  // instead.
  return p.data_bytes == 0 ? 0 : partition_start_block + p.data;
}
uint32_t UdfImage::icb_block(const std::string &path) const {
  return partition_start_block + placed(path).icb;
}
// The directory's identifiers point at icb_block; the file entry itself stands fe_gap blocks after
// it.
uint32_t UdfImage::entry_block(const std::string &path) const {
  for (auto &n : nodes_)
    if (n->path == path)
      return icb_block(path) + n->fe_gap;
  misuse("no such node", path);
}
uint32_t UdfImage::dir_block(const std::string &path) const {
  return partition_start_block + placed(path).data;
}
uint64_t UdfImage::data_length(const std::string &path) const { return placed(path).data_bytes; }
size_t UdfImage::fid_offset(const std::string &path) const { return placed(path).fid_offset; }
// 0 when the sequence holds no primary volume descriptor.
uint32_t UdfImage::pvd_block(bool reserve_seq) const {
  return reserve_seq ? pvd_reserve_ : pvd_main_;
}

void UdfImage::put_u8(std::vector<uint8_t> &image, size_t offset, uint8_t v) {
  put_bytes(image, offset, {v});
}
void UdfImage::put_le16(std::vector<uint8_t> &image, size_t offset, uint16_t v) {
  put_bytes(image, offset, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}
void UdfImage::put_le32(std::vector<uint8_t> &image, size_t offset, uint32_t v) {
  put_bytes(image, offset,
            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
             static_cast<uint8_t>(v >> 24)});
}
// Tags are not recomputed, so a change to bytes that a descriptor's CRC or checksum covers leaves
// the stored value out of step.
void UdfImage::put_bytes(std::vector<uint8_t> &image, size_t offset,
                         const std::vector<uint8_t> &bytes) {
  if (image.size() < offset + bytes.size())
    image.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<uint8_t> UdfImage::build() {
  placed_.clear();
  const UdfNode &root = *nodes_.front();

  // Children of each directory, in the order added.
  std::map<std::string, std::vector<const UdfNode *>> children;
  for (auto &n : nodes_)
    if (n->path != "/")
      children[parent_of(n->path)].push_back(n.get());

  // The identifier bytes and FID size of each named node.
  auto identifier = [](const UdfNode &n) {
    return n.raw_name.empty() ? osta(name_of(n.path), n.name_form) : n.raw_name;
  };
  // 38 fixed bytes plus both variable parts, rounded up to a multiple of 4: a 13-byte identifier
  // gives 51 and takes 52. Sizing and writing share this, so the identifiers fit the blocks set
  // aside for them.
  auto fid_size = [](size_t l_iu, size_t l_fi) { return (38 + l_iu + l_fi + 3) / 4 * 4; };
  std::map<std::string, uint64_t> dir_bytes;
  for (auto &n : nodes_) {
    if (!n->directory)
      continue;
    uint64_t bytes = fid_size(0, 0); // the parent entry
    for (const UdfNode *c : children[n->path])
      bytes += fid_size(c->l_iu, identifier(*c).size());
    dir_bytes[n->path] = bytes;
  }

  // Placement, in partition blocks: FSD (+ terminator), directories (entry
  // then FIDs), file entries, file data.
  uint32_t next = fsd_offset + (fsd_terminator ? 2 : 1);
  for (auto &n : nodes_)
    if (n->directory) {
      Placed &p = placed_[n->path];
      // With fsd_offset 0, a terminator and no gap, the root's entry is at block 2 and its
      // identifiers start at 3. The blocks of a gap stay zero.
      p.icb = next;
      next += n->fe_gap + 1;
      p.data = next;
      p.data_bytes = dir_bytes[n->path];
      next += static_cast<uint32_t>(blocks_for(p.data_bytes));
    }
  // Files take two passes, so that all their entries come before the first block of file data.
  for (auto &n : nodes_)
    if (!n->directory) {
      placed_[n->path].icb = next;
      next += n->fe_gap + 1;
    }
  for (auto &n : nodes_)
    if (!n->directory) {
      Placed &p = placed_[n->path];
      p.data = next;
      p.data_bytes = n->data.size();
      next += static_cast<uint32_t>(blocks_for(n->data.size()));
    }
  const uint32_t pstart = partition_start_block;
  image_blocks_ = std::max<size_t>(min_blocks, size_t{pstart} + next);
  // A negative partition_length means the partition runs to the end of the image; any other value
  // is written as it is, without moving anything.
  const uint32_t plength = partition_length >= 0 ? static_cast<uint32_t>(partition_length)
                                                 : static_cast<uint32_t>(image_blocks_ - pstart);

  std::vector<uint8_t> image(image_blocks_ * kBlock, 0);

  // ---- ISO 9660 and the volume recognition sequence
  if (iso9660) {
    // Holds identifiers and sizes but no root directory record, so the files are described by the
    // UDF structures alone.
    Desc pvd(kBlock);
    pvd.u8(0, 1);
    pvd.text(1, "CD001", 5, ' ');
    pvd.u8(6, 1);
    pvd.text(8, "", 32, ' ');
    pvd.text(40, iso_volume_id, 32, ' ');
    pvd.both32(80, static_cast<uint32_t>(image_blocks_));
    pvd.both16(120, 1);
    pvd.both16(124, 1);
    pvd.both16(128, 2048);
    pvd.text(190, iso_volume_set_id, 128, ' ');
    pvd.text(318, "", 128 * 3 + 37 * 3, ' ');
    pvd.u8(881, 1);
    put_block(image, 16, pvd.b);
    Desc term(kBlock);
    term.u8(0, 255);
    term.text(1, "CD001", 5, ' ');
    term.u8(6, 1);
    put_block(image, 17, term.b);
    // Follows the ISO terminator in blocks 18 to 20; NSR02 between the two area markers announces
    // the UDF volume. Without iso9660 these are left out too.
    const char *vrs[] = {"BEA01", "NSR02", "TEA01"};
    for (int i = 0; i < 3; ++i) {
      Desc d(kBlock);
      d.text(1, vrs[i], 5, ' ');
      d.u8(6, 1);
      put_block(image, 18 + static_cast<uint64_t>(i), d.b);
    }
  }

  // ---- volume descriptor sequences
  pvd_main_ = pvd_reserve_ = 0;
  auto write_sequence = [&](const UdfSequence &seq, uint32_t first, uint32_t &pvd_at) {
    uint32_t block = first;
    uint32_t number = 0;
    for (Vd vd : seq.descriptors) {
      Desc d(kBlock);
      // Every descriptor takes a number and a block, a blank one included, though that one gets no
      // tag.
      d.u32(16, number++);
      switch (vd) {
      case Vd::primary:
        d.u32(20, 0);
        d.raw(24, dstring(volume_id, volume_id_form, 32));
        d.u16(56, 1);
        d.u16(58, 1);
        d.u16(60, 2);
        d.u16(62, 2);
        d.u32(64, 1);
        d.u32(68, 1);
        d.raw(72, dstring(volume_set_id, volume_set_id_form, 128));
        d.text(201, "OSTA Compressed Unicode", 23, 0);
        d.text(265, "OSTA Compressed Unicode", 23, 0);
        d.regid(388, "*zuru image builder");
        d.tag(1, block, 490 - 16);
        // Keeps the first primary descriptor when a sequence holds several; 0 means none was seen
        // yet, hence the reset before both sequences.
        if (pvd_at == 0)
          pvd_at = block;
        break;
      case Vd::implementation_use:
        d.regid(20, "*UDF LV Info");
        d.tag(4, block, 512 - 16);
        break;
      case Vd::partition:
        d.u16(20, 1); // space allocated
        d.u16(22, seq.partition_number);
        d.regid(24, "+NSR02");
        d.u32(184, 1); // read-only access
        d.u32(188, pstart);
        d.u32(192, plength);
        d.regid(196, "*zuru image builder");
        d.tag(5, block, 356 - 16);
        break;
      case Vd::logical_volume:
        d.text(21, "OSTA Compressed Unicode", 23, 0);
        d.raw(84, dstring(volume_id, volume_id_form, 128));
        d.u32(212, seq.logical_block_size);
        d.regid(216, "*OSTA UDF Compliant");
        // The location is relative to the partition, unlike the tag locations in this sequence,
        // which are image blocks.
        d.u32(248, kBlock); // file set descriptor extent, a long AD
        d.u32(252, fsd_offset);
        d.u32(264, 6);
        d.u32(268, 1);
        d.regid(272, "*zuru image builder");
        // Names the integrity sequence, two blocks from 64, which must match where the integrity
        // descriptor and its terminator are written below.
        d.u32(432, 2 * kBlock);
        d.u32(436, 64);
        d.u8(440, 1); // type 1 partition map
        d.u8(441, 6);
        d.u16(442, 1);
        // The map refers to the partition descriptor by this number, so both are taken from the
        // same field of the sequence.
        d.u16(444, seq.partition_number);
        d.tag(6, block, 446 - 16);
        break;
      case Vd::unallocated:
        d.tag(7, block, 24 - 16);
        break;
      case Vd::terminator:
        d.tag(8, block, 512 - 16);
        break;
      case Vd::blank:
        break;
      }
      put_block(image, block++, d.b);
    }
  };
  // Each sequence brings its own descriptors, partition number and block size, so the reserve can
  // differ from the main one.
  write_sequence(main, main_block, pvd_main_);
  write_sequence(reserve, reserve_block, pvd_reserve_);
  {
    // Logical volume integrity descriptor and its terminator, as written
    // after the sequences (not read by the library).
    Desc lvid(kBlock);
    lvid.u32(32, 1); // closed
    lvid.tag(9, 64, 128);
    put_block(image, 64, lvid.b);
    Desc term(kBlock);
    term.tag(8, 65, 512 - 16);
    put_block(image, 65, term.b);
  }

  // ---- anchor
  if (anchor) {
    Desc a(kBlock);
    // A negative length means 16 blocks, 32768 bytes, which leaves room beyond the six descriptors
    // of the standard sequence.
    auto len = [](const UdfSequence &s) {
      return s.length >= 0 ? static_cast<uint32_t>(s.length) : uint32_t{16 * kBlock};
    };
    a.u32(16, len(main));
    a.u32(20, main_block);
    a.u32(24, len(reserve));
    a.u32(28, reserve_block);
    a.tag(anchor_tag, kAnchorBlock, 512 - 16);
    put_block(image, kAnchorBlock, a.b);
  }

  // ---- file set descriptor
  {
    Desc f(kBlock);
    f.u16(28, 3);
    f.u16(30, 3);
    f.u32(32, 1);
    f.u32(36, 1);
    f.text(49, "OSTA Compressed Unicode", 23, 0);
    f.raw(112, dstring(volume_id, 8, 128));
    f.text(241, "OSTA Compressed Unicode", 23, 0);
    f.raw(304, dstring(volume_id, 8, 32));
    f.u32(400, root.icb_length);
    f.u32(404, placed("/").icb);
    f.u16(408, root.icb_partition);
    f.regid(416, "*OSTA UDF Compliant");
    // From here on tag locations count from the partition's start, while put_block still needs
    // pstart added.
    f.tag(fsd_tag, fsd_offset, 512 - 16);
    put_block(image, pstart + uint64_t{fsd_offset}, f.b);
    if (fsd_terminator) {
      Desc t(kBlock);
      t.tag(8, fsd_offset + 1, 512 - 16);
      put_block(image, pstart + uint64_t{fsd_offset} + 1, t.b);
    }
  }

  // ---- directories: their identifier descriptors
  auto fid = [&](uint8_t characteristics, const std::vector<uint8_t> &name, uint16_t l_iu,
                 uint16_t tag, uint32_t icb_len, uint32_t icb_loc, uint16_t icb_part,
                 uint32_t location) {
    Desc d(fid_size(l_iu, name.size()));
    d.u16(16, 1);
    d.u8(18, characteristics);
    d.u8(19, static_cast<uint8_t>(name.size()));
    d.u32(20, icb_len);
    d.u32(24, icb_loc);
    d.u16(28, icb_part);
    d.u16(36, l_iu);
    // The name stands after the implementation use bytes, which stay zero. The tag's CRC runs to
    // the end of the buffer, padding included.
    d.raw(38 + l_iu, name);
    d.tag(tag, location);
    return d.b;
  };
  for (auto &n : nodes_) {
    if (!n->directory)
      continue;
    const Placed &dir = placed(n->path);
    std::vector<uint8_t> fids;
    // The root is its own parent, so its first identifier leads back to itself.
    const UdfNode &parent = n->path == "/" ? root : node(parent_of(n->path));
    fids = fid(0x0A, {}, 0, 257, parent.icb_length, placed(parent.path).icb, parent.icb_partition,
               dir.data);
    for (const UdfNode *c : children[n->path]) {
      // The block in which this identifier starts: with 2100 bytes already written, that is the
      // directory's second. One identifier may run across a block boundary.
      uint32_t location = dir.data + static_cast<uint32_t>(fids.size() / kBlock);
      // Kept as a byte offset in the whole image, so that fid_offset can be used directly with the
      // put functions.
      placed_[c->path].fid_offset = (size_t{pstart} + dir.data) * kBlock + fids.size();
      std::vector<uint8_t> one =
          fid(c->directory ? 0x02 : 0x00, identifier(*c), c->l_iu, c->fid_tag, c->icb_length,
              placed(c->path).icb, c->icb_partition, location);
      fids.insert(fids.end(), one.begin(), one.end());
    }
    put_bytes(image, (size_t{pstart} + dir.data) * kBlock, fids);
  }

  // ---- file entries, and the files' data
  for (auto &n : nodes_) {
    const Placed &p = placed(n->path);
    Desc e(kBlock);
    e.u16(20, n->icb_strategy);
    e.u16(22, 0);
    e.u16(24, 1);
    e.u8(27, static_cast<uint8_t>(n->file_type >= 0 ? n->file_type : n->directory ? 4 : 5));
    e.u32(44, n->directory ? 0x14A5u : 0x1084u); // read (and search) for all
    e.u16(48, 1);
    // Changes only the length the entry states; the blocks and the descriptors still follow the
    // real data.
    uint64_t info = n->info_length >= 0 ? static_cast<uint64_t>(n->info_length) : p.data_bytes;
    e.u64(56, info);
    e.u64(64, blocks_for(p.data_bytes));
    e.regid(128, "*zuru image builder");
    e.u64(160, 16 + p.icb);

    // Descriptors: the extra ones before, the real ones, the extra after.
    std::vector<UdfAd> ads = n->ads_before;
    if (!n->no_ads && p.data_bytes > 0)
      for (uint64_t off = 0; off < p.data_bytes; off += kMaxExtent) {
        UdfAd ad;
        ad.location = p.data + static_cast<uint32_t>(off / kBlock);
        // A file of 2^30 bytes takes two extents: the first is one block short of 2^30, and the
        // second has 2048 bytes and starts 524287 blocks after the first.
        ad.length = static_cast<uint32_t>(std::min(kMaxExtent, p.data_bytes - off));
        ads.push_back(ad);
      }
    ads.insert(ads.end(), n->ads_after.begin(), n->ads_after.end());
    const size_t ad_size = n->ad == AdForm::short_ad ? 8 : n->ad == AdForm::long_ad ? 16 : 20;
    // Descriptors start behind the extended attributes: l_ea 100 puts them at 276. A length that
    // does not fit the block leaves them at 176 but is still written to the entry.
    size_t at = 176 + (176 + size_t{n->l_ea} <= kBlock ? n->l_ea : 0);
    size_t written = 0;
    for (const UdfAd &ad : ads) {
      // Descriptors that do not fit are dropped. With no extended attributes, 234 short ones fill
      // the block.
      if (at + ad_size > kBlock)
        break;
      // The length has the low 30 bits and the flags the top two: flags 1 with 2048 bytes gives
      // 0x40000800.
      uint32_t word = (ad.length & 0x3FFFFFFF) | (uint32_t{ad.flags} << 30);
      e.u32(at, word);
      if (n->ad == AdForm::short_ad) {
        e.u32(at + 4, ad.location);
      } else if (n->ad == AdForm::long_ad) {
        e.u32(at + 4, ad.location);
        e.u16(at + 8, ad.partition);
      } else {
        e.u32(at + 4, ad.length & 0x3FFFFFFF); // recorded length
        e.u32(at + 8, ad.length & 0x3FFFFFFF); // information length
        e.u32(at + 12, ad.location);
        e.u16(at + 16, ad.partition);
      }
      at += ad_size;
      written += ad_size;
    }
    e.u32(168, n->l_ea);
    // Unless overridden, counts only descriptors that were really written, not those dropped for
    // lack of room.
    e.u32(172, n->l_ad >= 0 ? static_cast<uint32_t>(n->l_ad) : static_cast<uint32_t>(written));
    int ad_type = n->ad == AdForm::short_ad ? 0 : n->ad == AdForm::long_ad ? 1 : 2;
    e.u16(34, static_cast<uint16_t>(n->icb_flags >= 0 ? n->icb_flags : ad_type));
    // Written after all other fields, with the CRC ending at the last descriptor instead of the
    // end of the block.
    e.tag(n->fe_tag, p.icb + n->fe_gap,
          std::min<size_t>(kBlock - 16,
                           176 - 16 + (176 + size_t{n->l_ea} <= kBlock ? n->l_ea : 0) + written));
    put_block(image, uint64_t{pstart} + p.icb + n->fe_gap, e.b);
    // The extents were laid out without gaps, so the data goes in as one run however many
    // descriptors name it.
    if (!n->directory && !n->data.empty())
      put_block(image, uint64_t{pstart} + p.data, n->data);
  }

  // Writes past the planned end, such as the anchor at block 256 of a small image, have grown the
  // buffer; this restores the size the volume descriptor states.
  image.resize(image_blocks_ * kBlock, 0);
  return image;
}

} // namespace zuru_test
