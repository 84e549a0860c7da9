// SPDX-License-Identifier: MIT
#include "support/iso_image.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zuru_test {

namespace {

// Lays out an ISO 9660 image in memory from a list of file and directory nodes. Nodes are
// collected first; build() then gives directories their blocks, then files, and only after that
// writes descriptors, directory records and file data. The order matters because a directory's
// records hold the block numbers of its parent and children, kept in placed_. The sizing code and
// the writing code walk the same records and extents separately, so a change to one must be
// mirrored in the other.
constexpr size_t kBlock = 2048;

// Expects an absolute path: "/VIDEO_TS" gives "/", "/A/B" gives "/A", and the root is its own
// parent.
std::string parent_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// Little-endian copy first, then big-endian: 2048 (0x0800) becomes 00 08 08 00.
void put_both16(std::vector<uint8_t> &img, size_t at, uint16_t v) {
  img[at] = static_cast<uint8_t>(v);
  img[at + 1] = static_cast<uint8_t>(v >> 8);
  img[at + 2] = static_cast<uint8_t>(v >> 8);
  img[at + 3] = static_cast<uint8_t>(v);
}

// Fills eight bytes from both ends inwards, so the big-endian half mirrors the little-endian one:
// 18 becomes 12 00 00 00 00 00 00 12 in hex.
void put_both32(std::vector<uint8_t> &img, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    img[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    img[at + 7 - static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
}

// A pad byte keeps the length even: a 1-byte name takes 34 bytes, the 14 bytes of "VTS_01_1.VOB;1"
// take 48.
size_t record_length(size_t name_length) { return 33 + name_length + (name_length % 2 == 0); }

// Writes one directory record at `at`.
void put_record(std::vector<uint8_t> &img, size_t at, const std::string &name, uint32_t extent,
                uint32_t length, uint8_t flags, uint8_t unit, uint8_t ear) {
  const size_t len = record_length(name.size());
  img[at] = static_cast<uint8_t>(len);
  img[at + 1] = ear;
  put_both32(img, at + 2, extent);
  put_both32(img, at + 10, length);
  img[at + 18] = 126; // 2026
  img[at + 19] = 12;
  img[at + 20] = 22;
  img[at + 25] = flags;
  img[at + 26] = unit;
  img[at + 27] = unit;
  put_both16(img, at + 28, 1);
  img[at + 32] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), img.begin() + static_cast<long>(at) + 33);
}

// The pieces of a file's data: (offset, length) of each extent.
std::vector<std::pair<size_t, size_t>> pieces(const IsoNode &n) {
  std::vector<std::pair<size_t, size_t>> out;
  const size_t blocks = (n.data.size() + kBlock - 1) / kBlock;
  const size_t k = n.extents < 1 ? 1 : n.extents;
  // Rounding down leaves the remainder to the last extent: 10 blocks in 3 extents split 3, 3, 4.
  // With more extents than blocks, the data runs out early and the later pieces have length 0.
  const size_t per = k > 1 ? std::max<size_t>(1, blocks / k) : blocks;
  size_t at = 0;
  for (size_t i = 0; i < k; ++i) {
    const size_t len = i + 1 == k ? n.data.size() - at : std::min(per * kBlock, n.data.size() - at);
    out.emplace_back(at, len);
    at += len;
  }
  return out;
}

} // namespace

IsoImage::IsoImage() { make("/", true); }

IsoNode &IsoImage::make(const std::string &path, bool directory) {
  // A path already present returns its node as it is, ignoring the `directory` argument.
  for (auto &n : nodes_)
    if (n->path == path)
      return *n;
  // Parents are created before the node is appended, so a directory precedes its contents in
  // nodes_. The recursion ends at the root.
  if (path != "/")
    make(parent_of(path), true);
  nodes_.push_back(std::make_unique<IsoNode>());
  nodes_.back()->path = path;
  nodes_.back()->directory = directory;
  return *nodes_.back();
}

IsoNode &IsoImage::add_file(const std::string &path, std::vector<uint8_t> data) {
  IsoNode &n = make(path, false);
  n.data = std::move(data);
  return n;
}

IsoNode &IsoImage::add_dir(const std::string &path) { return make(path, true); }

std::string IsoImage::identifier(const IsoNode &n) const {
  std::string id = base_of(n.path);
  if (!n.directory) {
    // The dot goes in before the version, giving "NAME.;1".
    if (n.trailing_dot)
      id += ".";
    if (n.version)
      id += ";1";
  }
  if (lower_case)
    for (char &c : id)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return id;
}

std::vector<const IsoNode *> IsoImage::children(const std::string &dir) const {
  std::vector<const IsoNode *> out;
  // The root has to be excluded by name, since parent_of("/") is "/" and it would list itself.
  for (const auto &n : nodes_)
    if (n->path != "/" && parent_of(n->path) == dir)
      out.push_back(n.get());
  std::sort(out.begin(), out.end(),
            [this](const IsoNode *a, const IsoNode *b) { return identifier(*a) < identifier(*b); });
  return out;
}

// Needs no block numbers, only identifier lengths and extent counts, so build() can call it before
// anything is placed.
size_t IsoImage::dir_bytes(const std::string &dir) const {
  size_t at = 0;
  auto place = [&](size_t len) {
    // A record that would cross a block boundary moves to the next block. After the two 34-byte
    // records, 41 records of 48 bytes end at 2036, so a 42nd starts at 2048 and the directory
    // grows to 4096 bytes.
    if (at % kBlock + len > kBlock)
      at += kBlock - at % kBlock;
    at += len;
  };
  place(record_length(1));
  place(record_length(1));
  for (const IsoNode *c : children(dir))
    for (size_t i = 0; i < (c->directory ? 1 : pieces(*c).size()); ++i)
      place(record_length(identifier(*c).size()));
  return (at + kBlock - 1) / kBlock * kBlock;
}

// Runs once placed_ is complete, as at() throws for a parent or child without an entry. The bytes
// skipped at block ends stay zero from the image's initial fill.
void IsoImage::write_dir(std::vector<uint8_t> &img, const IsoNode &dir) const {
  const Placed &self = placed_.at(dir.path);
  const Placed &parent = placed_.at(dir.path == "/" ? "/" : parent_of(dir.path));
  size_t at = size_t{self.block} * kBlock;
  const size_t start = at;
  auto place = [&](size_t len) {
    if ((at - start) % kBlock + len > kBlock)
      at += kBlock - (at - start) % kBlock;
    const size_t here = at;
    at += len;
    return here;
  };
  put_record(img, place(34), std::string(1, '\0'), self.block, self.bytes, 2, 0, 0);
  put_record(img, place(34), std::string(1, '\1'), parent.block, parent.bytes, 2, 0, 0);
  for (const IsoNode *c : children(dir.path)) {
    const std::string id = identifier(*c);
    const Placed &p = placed_.at(c->path);
    if (c->directory) {
      put_record(img, place(record_length(id.size())), id, p.block, p.bytes, 2, 0, 0);
      continue;
    }
    const auto parts = pieces(*c);
    uint32_t block = p.block;
    for (size_t i = 0; i < parts.size(); ++i) {
      // 0x80 marks that another record of the same file follows; the last extent, or a sole one,
      // has 0.
      const uint8_t flags = i + 1 < parts.size() ? 0x80 : 0;
      put_record(img, place(record_length(id.size())), id, block,
                 static_cast<uint32_t>(parts[i].second), flags, c->unit_size,
                 i == 0 ? c->ear_blocks : 0);
      // Steps over this extent's rounded-up blocks, the attribute blocks that only the first
      // extent has, and the gap block. build() must advance by the same amounts when it copies the
      // data.
      block += static_cast<uint32_t>((parts[i].second + kBlock - 1) / kBlock) +
               (i == 0 ? c->ear_blocks : 0) + (c->contiguous ? 0 : 1);
    }
  }
}

std::vector<uint8_t> IsoImage::build() {
  placed_.clear();
  // Blocks 16 and 17 belong to the descriptors. With one-block directories "/" and "/VIDEO_TS" and
  // a 5000-byte file, the directories get 18 and 19, the file gets 20 to 22, and `next` ends at
  // 23.
  uint32_t next = 18;
  for (const auto &n : nodes_)
    if (n->directory) {
      Placed p;
      p.block = next;
      p.bytes = static_cast<uint32_t>(dir_bytes(n->path));
      placed_[n->path] = p;
      next += p.bytes / kBlock;
    }
  for (const auto &n : nodes_)
    if (!n->directory) {
      Placed p;
      // An empty file occupies no blocks and is recorded at block 0, which file_block() also
      // reports.
      p.block = n->data.empty() ? 0 : next;
      p.bytes = static_cast<uint32_t>(n->data.size());
      placed_[n->path] = p;
      if (n->data.empty())
        continue;
      for (const auto &part : pieces(*n))
        next +=
            static_cast<uint32_t>((part.second + kBlock - 1) / kBlock) + (n->contiguous ? 0 : 1);
      next += n->ear_blocks;
    }
  image_blocks_ = std::max<size_t>(next, min_blocks);
  std::vector<uint8_t> img(image_blocks_ * kBlock, 0);
  // The primary volume descriptor and the terminator.
  const size_t pvd = 16 * kBlock;
  img[pvd] = 1;
  std::copy_n("CD001", 5, img.begin() + pvd + 1);
  img[pvd + 6] = 1;
  // The field is 32 bytes wide: a shorter name is padded with spaces, a longer one cut.
  for (size_t i = 0; i < 32; ++i)
    img[pvd + 40 + i] = i < volume_id.size() ? static_cast<uint8_t>(volume_id[i]) : ' ';
  put_both32(img, pvd + 80, static_cast<uint32_t>(image_blocks_));
  put_both16(img, pvd + 120, 1);
  put_both16(img, pvd + 124, 1);
  // Only the descriptor's field follows the knob; the layout itself keeps using kBlock.
  put_both16(img, pvd + 128, block_size);
  const Placed &root = placed_.at("/");
  put_record(img, pvd + 156, std::string(1, '\0'), root.block, root.bytes, 2, 0, 0);
  img[pvd + 881] = 1;
  // Without a terminator block 17 is left zeroed but still reserved, so no other block number
  // changes.
  if (terminator) {
    img[17 * kBlock] = 255;
    std::copy_n("CD001", 5, img.begin() + 17 * kBlock + 1);
    img[17 * kBlock + 6] = 1;
  }
  for (const auto &n : nodes_) {
    if (n->directory) {
      write_dir(img, *n);
      continue;
    }
    if (n->data.empty())
      continue;
    // Data starts after the attribute blocks, whereas the directory record names the block where
    // those begin.
    size_t at = (size_t{placed_.at(n->path).block} + n->ear_blocks) * kBlock;
    for (const auto &part : pieces(*n)) {
      std::copy_n(n->data.begin() + static_cast<long>(part.first), part.second,
                  img.begin() + static_cast<long>(at));
      at += (part.second + kBlock - 1) / kBlock * kBlock + (n->contiguous ? 0 : kBlock);
    }
  }
  return img;
}

// Valid only after build(): a node added since has no placement, and at() throws. An unknown path
// aborts the program.
uint32_t IsoImage::file_block(const std::string &path) const {
  for (const auto &n : nodes_)
    if (n->path == path)
      return placed_.at(path).block == 0 ? 0 : placed_.at(path).block + n->ear_blocks;
  std::fprintf(stderr, "IsoImage: no %s\n", path.c_str());
  std::abort();
}

uint32_t IsoImage::dir_block(const std::string &path) const { return placed_.at(path).block; }

} // namespace zuru_test
