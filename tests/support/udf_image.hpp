// SPDX-License-Identifier: MIT
// UDF disc images written the way DVD mastering tools lay them out, for the
// tests of the UDF reader and of everything that opens files on an image.
//
//   block 0-15   empty (system area)
//   block 16     ISO 9660 primary volume descriptor (optional), 17 its
//                terminator, 18-20 the BEA01/NSR02/TEA01 recognition sequence
//   block 32     main volume descriptor sequence (16 blocks): primary volume,
//                implementation use, partition, logical volume, unallocated
//                space and terminating descriptors
//   block 48     reserve volume descriptor sequence, the same
//   block 256    anchor volume descriptor pointer
//   block 257    the partition: file set descriptor and its terminator, then
//                each directory's file entry followed by its file identifier
//                descriptors (root first, then in the order added), then one
//                file entry per file, then the files' data one after the
//                other in the order the files were added (so VTS_01_1.VOB,
//                VTS_01_2.VOB ... added in turn are contiguous, as on discs)
//
// No ISO 9660 directory records or path tables are written: the library
// reads only the ISO primary descriptor's names.
//
// Every field the reader looks at is a knob, so that each failure case is a
// one-line variation of the good image; anything else is a byte patch after
// build() with put_le16/put_le32 at a place the locators give:
//
//   UdfImage img;
//   img.add_file("/VIDEO_TS/VIDEO_TS.IFO", bytes).ad = AdForm::long_ad;
//   img.main.descriptors = {Vd::primary, Vd::logical_volume, Vd::terminator};
//   std::vector<uint8_t> image = img.build();
//   UdfImage::put_le32(image, img.entry_offset("/VIDEO_TS/VIDEO_TS.IFO") + 168, 0xFFFFFFF0);
//
// Tags carry their checksum, CRC and location as written by mastering tools
// (the reader checks none of them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuru_test {

// How a file entry writes its allocation descriptors (ICB flags bits 0-2:
// 0 short, 1 long, 2 extended).
enum class AdForm : uint8_t { short_ad, long_ad, extended_ad };

// An extra allocation descriptor; location relative to the partition.
struct UdfAd {
  uint32_t location = 0;
  uint32_t length = 0; // low 30 bits of the extent length
  uint16_t partition = 0;
  uint8_t flags = 0; // top 2 bits of the extent length
};

// One directory or file, with the knobs of its file identifier descriptor
// (in its parent directory) and of its file entry.
struct UdfNode {
  std::string path; // absolute; "/" is the root
  bool directory = false;
  std::vector<uint8_t> data; // a file's contents

  // ---- its file identifier descriptor (the root's are in the file set
  // descriptor: icb_length and icb_partition of its root ICB)
  int name_form = 8;             // OSTA compression identifier: 8 or 16
  std::vector<uint8_t> raw_name; // non-empty: the identifier bytes as written
  uint16_t fid_tag = 257;
  uint16_t l_iu = 0; // implementation use bytes before the name
  uint32_t icb_length = 2048;
  uint16_t icb_partition = 0;

  // ---- its file entry
  uint16_t fe_tag = 261;
  int file_type = -1; // -1: 4 for a directory, 5 for a file
  uint16_t icb_strategy = 4;
  AdForm ad = AdForm::short_ad;
  int icb_flags = -1;                       // -1: the AD type of `ad`; else the whole u16 at 34
  uint32_t l_ea = 0;                        // written as given; its bytes are reserved (zero) only
                                            // when they fit in the block
  int64_t l_ad = -1;                        // -1: the bytes of descriptors written
  bool no_ads = false;                      // write no allocation descriptor at all
  std::vector<UdfAd> ads_before, ads_after; // around the real descriptor
  int64_t info_length = -1;                 // -1: the data's size (directories: their FIDs)
  uint32_t fe_gap = 0;                      // empty blocks at the ICB location before the entry
};

// Volume descriptors of a sequence.
enum class Vd : uint8_t {
  primary,            // tag 1
  implementation_use, // tag 4
  partition,          // tag 5
  logical_volume,     // tag 6
  unallocated,        // tag 7
  terminator,         // tag 8
  blank,              // an all-zero block
};

// primary, implementation use, partition, logical volume, unallocated
// space, terminator: the sequence mastering tools write.
std::vector<Vd> standard_sequence();

struct UdfSequence {
  std::vector<Vd> descriptors = standard_sequence();
  uint16_t partition_number = 0;
  uint32_t logical_block_size = 2048;
  int64_t length = -1; // the anchor's length in bytes; -1: 16 blocks
};

class UdfImage {
public:
  UdfImage();

  // A file with its contents; missing parent directories are added. The
  // returned node stays valid until the image is destroyed.
  UdfNode &add_file(const std::string &path, std::vector<uint8_t> data = {});
  UdfNode &add_dir(const std::string &path);
  // An existing node ("/" is the root); aborts when there is none.
  UdfNode &node(const std::string &path);

  // The image. Locators below describe the last build.
  std::vector<uint8_t> build();

  // ---- locators (absolute blocks / absolute byte offsets in the image)
  uint32_t partition_start() const { return partition_start_block; }
  uint32_t file_block(const std::string &path) const;  // first data block; 0 when empty
  uint32_t icb_block(const std::string &path) const;   // the block its ICB points at
  uint32_t entry_block(const std::string &path) const; // its file entry (after fe_gap)
  size_t entry_offset(const std::string &path) const { return size_t{entry_block(path)} * 2048; }
  uint32_t dir_block(const std::string &path) const;   // a directory's first FID block
  uint64_t data_length(const std::string &path) const; // bytes of a file or directory
  size_t fid_offset(const std::string &path) const;    // its FID in the parent directory
  uint32_t pvd_block(bool reserve = false) const;      // UDF primary volume descriptor, 0 if none
  uint32_t fsd_block() const { return partition_start_block + fsd_offset; }
  size_t blocks() const { return image_blocks_; }

  // Little-endian patches (the image grows when needed).
  static void put_u8(std::vector<uint8_t> &image, size_t offset, uint8_t v);
  static void put_le16(std::vector<uint8_t> &image, size_t offset, uint16_t v);
  static void put_le32(std::vector<uint8_t> &image, size_t offset, uint32_t v);
  static void put_bytes(std::vector<uint8_t> &image, size_t offset,
                        const std::vector<uint8_t> &bytes);

  // ---- volume knobs
  bool iso9660 = true; // ISO 9660 descriptors at block 16-20
  std::string iso_volume_id = "ZURU_TEST";
  std::string iso_volume_set_id = "ZURU TEST SET";
  std::string volume_id = "ZURU_TEST"; // UDF d-strings of the primary descriptor
  int volume_id_form = 8;
  std::string volume_set_id = "3C1E5A7B00000001";
  int volume_set_id_form = 8;

  bool anchor = true; // anchor at block 256 (false: the block stays empty)
  uint16_t anchor_tag = 2;
  UdfSequence main, reserve;
  uint32_t main_block = 32, reserve_block = 48;

  uint32_t partition_start_block = 257;
  int64_t partition_length = -1; // -1: up to the image's end
  uint32_t fsd_offset = 0;       // empty blocks in the partition before the FSD
  uint16_t fsd_tag = 256;
  bool fsd_terminator = true; // terminating descriptor after the FSD
  size_t min_blocks = 0;      // pad the image to at least this many blocks

private:
  struct Placed {
    uint32_t icb = 0;  // partition-relative ICB location
    uint32_t data = 0; // partition-relative first data / FID block
    uint64_t data_bytes = 0;
    size_t fid_offset = 0; // absolute
  };
  UdfNode &make(const std::string &path, bool directory);
  const Placed &placed(const std::string &path) const;

  std::vector<std::unique_ptr<UdfNode>> nodes_; // add order, root first
  std::map<std::string, Placed> placed_;
  size_t image_blocks_ = 0;
  uint32_t pvd_main_ = 0, pvd_reserve_ = 0;
};

} // namespace zuru_test
