// SPDX-License-Identifier: MIT
// ISO 9660-only disc images, as a mastering tool writes them without a UDF
// bridge (the common home-made image), for the tests of the ISO 9660
// reader and of everything that opens files on such an image.
//
//   block 16     primary volume descriptor (2048-byte blocks, the root's record)
//   block 17     volume descriptor set terminator
//   block 18     the directories, root first, then in the order added, each
//                its self and parent records and its entries sorted by
//                identifier; a record never crosses a block
//   then         the files' data one after the other in the order added
//                (VTS_01_1.VOB, VTS_01_2.VOB ... contiguous, as on discs)
//
// No path tables and no Joliet or Rock Ridge records: the library walks the
// directories from the root's record. Identifiers are "NAME.EXT;1" in upper
// case unless a node says otherwise.
//
//   IsoImage img;
//   img.add_file("/VIDEO_TS/VTS_01_1.VOB", bytes).extents = 3; // multi-extent
//   img.lower_case = true;                                     // "vts_01_1.vob;1"
//   std::vector<uint8_t> image = img.build();
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuru_test {

struct IsoNode {
  std::string path; // absolute; "/" is the root
  bool directory = false;
  std::vector<uint8_t> data; // a file's contents

  bool version = true;       // ";1" after a file's name
  bool trailing_dot = false; // "NAME." for a name without extension
  // A file written as this many extents (records with the multi-extent
  // flag on all but the last), each but the last a whole number of blocks.
  size_t extents = 1;
  bool contiguous = true; // false: one empty block between the extents
  uint8_t unit_size = 0;  // interleaved file: file unit size (and gap) non-zero
  uint8_t ear_blocks = 0; // extended attribute record blocks before the data
};

class IsoImage {
public:
  IsoImage();

  // A file with its contents; missing parent directories are added. The
  // returned node stays valid until the image is destroyed.
  IsoNode &add_file(const std::string &path, std::vector<uint8_t> data = {});
  IsoNode &add_dir(const std::string &path);

  std::vector<uint8_t> build();

  // ---- locators of the last build (absolute blocks)
  uint32_t file_block(const std::string &path) const; // first data block (after the EAR)
  uint32_t dir_block(const std::string &path) const;
  size_t blocks() const { return image_blocks_; }

  // ---- knobs
  bool lower_case = false;    // every identifier written in lower case
  uint16_t block_size = 2048; // the descriptor's logical block size
  bool terminator = true;     // a terminator at block 17
  std::string volume_id = "ZURU_ISO";
  size_t min_blocks = 0;

private:
  struct Placed {
    uint32_t block = 0; // first block (of the first extent, EAR included)
    uint32_t bytes = 0; // a directory's length
  };
  IsoNode &make(const std::string &path, bool directory);
  std::string identifier(const IsoNode &n) const;
  std::vector<const IsoNode *> children(const std::string &dir) const;
  size_t dir_bytes(const std::string &dir) const;
  void write_dir(std::vector<uint8_t> &img, const IsoNode &dir) const;

  std::vector<std::unique_ptr<IsoNode>> nodes_; // add order, root first
  std::map<std::string, Placed> placed_;
  size_t image_blocks_ = 0;
};

} // namespace zuru_test
