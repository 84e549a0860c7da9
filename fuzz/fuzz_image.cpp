// SPDX-License-Identifier: MIT
// The input as a whole disc image read through the stream callbacks, then
// every lookup and open a player makes on it, through UDF and through the
// ISO 9660 records (the file system of images without UDF), and once more
// with a rescue map laid over it.
//
// A UDF volume is found through the anchor at block 256, so a plain image
// is at least 257 blocks (514 KiB), nearly all of it zeros the mutator
// wastes its time on. An input of fewer than 257 blocks is therefore read
// as a circular image: padded to whole blocks, a block past its end is the
// block at that position modulo its length (a 64-block input has its
// anchor at block 0), on a disc of 1 MiB. Larger inputs are plain images
// that end where the input ends, as a truncated disc does. The library is
// told the disc's size, as an image file's size tells it, and no single
// allocation may exceed twice that plus 1 MiB (alloc_bound.hpp).
#include <initializer_list>
#include <string>

#include "alloc_bound.hpp"
#include "fuzz_common.hpp"
#include "ifo_print/print_internal.hpp"
#include "iso9660/iso_find.hpp"
#include "zurudovoru/catalog.h"

namespace {

void walk(dvd_disc_t *disc) {
  static const char *const names[] = {
      "/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VIDEO_TS.BUP", "/VIDEO_TS/VIDEO_TS.VOB",
      "/VIDEO_TS/VTS_01_0.IFO", "/VIDEO_TS/VTS_01_1.VOB", "/AUDIO_TS/AUDIO_TS.IFO",
      "/AUDIO_TS/AUDIO_PP.IFO", "/AUDIO_TS/ATS_01_0.IFO", "/NO/SUCH/FILE"};
  for (const char *n : names) {
    uint32_t size = 0;
    UDFFindFile(disc, n, &size);
    // The ISO 9660 records too, whether or not UDF serves the files.
    zuru::iso9660_find_file(disc, n, &size);
  }
  zurudovoru_file_system(disc);
  char volid[33];
  unsigned char volset[128];
  DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  char name[3 * 128];
  zurudovoru_udf_volume_name(disc, ZURUDOVORU_UDF_VOLUME_ID, name, sizeof name);
  zurudovoru_udf_volume_name(disc, ZURUDOVORU_UDF_VOLUME_SET_ID, name, sizeof name);
  unsigned char id[16];
  DVDDiscID(disc, id);

  // Each handle is dumped as it stands (the dump of ifo_print without its
  // second open of the same file, which would parse the same bytes again).
  int sets = 0;
  if (ifo_info_t *mgr = ifoOpen(disc, 0)) {
    if (mgr->vmgi_mat != nullptr)
      sets = mgr->vmgi_mat->vmg_nr_of_title_sets;
    else if (mgr->amgi_mat != nullptr)
      sets = mgr->amgi_mat->amg_nr_of_title_sets;
    zuru::print::ifo_handle(mgr);
    ifoClose(mgr);
  } else {
    ifo_print(disc, 0); // the dump of a file that cannot be opened
  }
  if (sets > 3)
    sets = 3; // each title set is opened the same way; three show it
  for (int t = 1; t <= sets; ++t) {
    if (ifo_info_t *vts = ifoOpen(disc, t)) {
      zuru::print::ifo_handle(vts);
      if (t == 1)
        zuru_fuzz::read_every_table(vts); // reads past an image file's recorded size too
      ifoClose(vts);
    }
  }
  for (dvd_domain_t domain : {DVD_DOMAIN_MENU_VOBS, DVD_DOMAIN_TITLE_VOBS}) {
    if (dvd_file_t *f = DVDOpenFile(disc, 1, domain)) {
      unsigned char block[DVD_BLOCK_LEN];
      QuillonBlocks(f, 0, 1, block);
      DVDCloseFile(f);
    }
    dvd_file_stat_t st;
    DVDFileStat(disc, 1, domain, &st);
  }
}

// With the UDF cache off the directory search reads through a two-block
// window: a different walk over the same descriptors.
void walk_uncached(dvd_disc_t *disc) {
  DVDUDFCacheLevel(disc, 0);
  static const char *const names[] = {"/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VTS_01_1.VOB",
                                      "/AUDIO_TS/AUDIO_PP.IFO", "/NO/SUCH"};
  for (const char *n : names) {
    uint32_t size = 0;
    UDFFindFile(disc, n, &size);
    // The ISO 9660 records too, whether or not UDF serves the files.
    zuru::iso9660_find_file(disc, n, &size);
  }
  zurudovoru_file_system(disc);
  char volid[33];
  UDFGetVolumeIdentifier(disc, volid, sizeof volid);
  if (ifo_info_t *mgr = ifoOpen(disc, 0))
    ifoClose(mgr);
}

// One disc open over the input, sized as the medium it is.
dvd_disc_t *open_disc(zuru_fuzz::Bytes *bytes, dvd_stream_cb *cb, bool audio) {
  dvd_disc_t *disc = audio ? DVDOpenStreamAudio(bytes, &zuru_fuzz::kQuiet, cb)
                           : DVDOpenStream2(bytes, &zuru_fuzz::kQuiet, cb);
  if (disc != nullptr)
    zurudovoru_set_stream_size(disc, bytes->disc_size());
  return disc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  constexpr size_t kPlain = size_t{257} * DVD_BLOCK_LEN;
  const bool wrap = size < kPlain;
  const size_t blocks = size == 0 ? 1 : (size + DVD_BLOCK_LEN - 1) / DVD_BLOCK_LEN;
  const size_t image = wrap ? blocks * DVD_BLOCK_LEN : size;
  dvd_stream_cb cb{zuru_fuzz::seek_cb, zuru_fuzz::read_cb};
  zuru_fuzz::start_allocation_watch();
  for (int audio = 0; audio < 2; ++audio) {
    zuru_fuzz::Bytes bytes{data, size, image, wrap};
    if (dvd_disc_t *disc = open_disc(&bytes, &cb, audio != 0)) {
      walk(disc);
      DVDClose(disc);
    }
  }
  zuru_fuzz::Bytes bytes{data, size, image, wrap};
  if (dvd_disc_t *disc = open_disc(&bytes, &cb, false)) {
    // A rescue map over the uncached walk: the input's text parsed as a
    // mapfile (refused at once, mostly), then a map leaving out a stretch
    // of blocks that the input's first bytes choose.
    zurudovoru_block_map_t *map = nullptr;
    if (zurudovoru_block_map_parse(reinterpret_cast<const char *>(data), size < 4096 ? size : 4096,
                                   &map, nullptr, nullptr) == ZURUDOVORU_OK)
      zurudovoru_block_map_free(map);
    const uint64_t hole = size >= 2 ? (uint64_t{data[0]} << 8 | data[1]) % (image / 2048) : 0;
    const std::string text = "0 + 1\n0 " + std::to_string(hole * 2048) + " +\n" +
                             std::to_string(hole * 2048) + " 16384 -\n";
    map = nullptr;
    if (hole > 0 && zurudovoru_block_map_parse(text.data(), text.size(), &map, nullptr, nullptr) ==
                        ZURUDOVORU_OK)
      zurudovoru_set_block_map(disc, map, nullptr);
    zurudovoru_block_map_free(map);
    walk_uncached(disc);
    DVDClose(disc);
  }
  zuru_fuzz::check_allocation_bound(static_cast<size_t>(bytes.disc_size()));
  return 0;
}
