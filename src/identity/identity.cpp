// SPDX-License-Identifier: MIT
// Disc identity and volume names.
//
// The disc identifier is the MD5 digest (RFC 1321) of the manager's
// information file followed by those of the first title sets, each taken
// whole in 2048-byte blocks: VIDEO_TS.IFO, VTS_01_0.IFO, ... (AUDIO_TS.IFO,
// ATS_01_0.IFO, ... on a DVD-Audio disc). At most ten files take part, so
// title sets beyond 9 are ignored; backups and video objects never do. The
// same bytes are read in image and in path mode, so a disc and a copy of
// its files have the same identifier.
//
// The ISO 9660 names come from the primary volume descriptor in block 16:
//
//   offset size field
//   40      32  volume identifier      (a-characters, blank padded)
//   190    128  volume set identifier  (blank padded)
//
// Its type byte and standard identifier are not examined: on a DVD image
// block 16 is the primary descriptor, and a wrong block merely gives wrong
// names. The UDF names come from the UDF reader.
#include <sys/types.h>

#include <cstring>

#include "base/alloc.hpp"
#include "base/cursor.hpp"
#include "base/md5.hpp"
#include "blocks/block_cache.hpp"
#include "blocks/disc_log.hpp"
#include "blocks/disc_query.hpp"
#include "files/file_query.hpp"
#include "zurudovoru/ifo_read.h"
#include "zurudovoru/udf.h"

namespace zuru {

namespace {

// Information files hashed: the manager and up to nine title sets.
constexpr int kMaxIdentityFiles = 10;

constexpr uint32_t kIsoPvdBlock = 16;
constexpr size_t kIsoVolumeIdAt = 40;
constexpr size_t kIsoVolumeIdSize = 32;
constexpr size_t kIsoVolumeSetIdAt = 190;
constexpr size_t kIsoVolumeSetIdSize = 128;

// The number of files to hash, from the manager table the handle holds:
// the audio manager's count on a DVD-Audio disc, the video manager's
// otherwise. A manager file that holds neither (a title set's table found
// under the manager's name) gives just itself.
int identity_files(const ifo_info_t *ifo) {
  int title_sets = 0;
  if (ifo->ifo_format == IFO_FORMAT_AUDIO && ifo->amgi_mat != nullptr)
    title_sets = ifo->amgi_mat->amg_nr_of_title_sets;
  else if (ifo->ifo_format == IFO_FORMAT_VIDEO && ifo->vmgi_mat != nullptr)
    title_sets = ifo->vmgi_mat->vmg_nr_of_title_sets;
  return title_sets + 1 < kMaxIdentityFiles ? title_sets + 1 : kMaxIdentityFiles;
}

// Feeds one whole information file to the digest. Returns 1 when it was
// hashed, 0 when it is not there (skipped), -1 on failure.
int hash_file(dvd_disc_t *disc, int title, Md5 *digest) {
  dvd_file_t *file = DVDOpenFile(disc, title, DVD_DOMAIN_INFO);
  if (file == nullptr)
    return 0;
  const int32_t blocks = DVDFileSize(file);
  const uint64_t length = blocks < 0 ? 0 : static_cast<uint64_t>(blocks) * DVD_BLOCK_LEN;
  AlignedBlocks buffer;
  // A size the medium cannot hold (a damaged or hostile extent length) is
  // refused before it sizes the copy: a small image claiming a 2 GiB file
  // must not make us allocate 2 GiB.
  if (length >= kMaxIdentityFileBytes || length > file_medium_bytes(file) ||
      !buffer.allocate(static_cast<size_t>(blocks))) {
    DVDCloseFile(file);
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDDiscId, failed to allocate memory for file read");
    return -1;
  }
  const int64_t got = QuillonBytes(file, buffer.data(), static_cast<int64_t>(length));
  if (got != static_cast<int64_t>(length)) {
    log_disc(disc, DVD_LOGGER_LEVEL_WARN, "DVDDiscId read returned %zd bytes, wanted %zd",
             static_cast<ssize_t>(got), static_cast<ssize_t>(length));
    DVDCloseFile(file);
    return -1;
  }
  md5_update(digest, buffer.data(), static_cast<size_t>(length));
  DVDCloseFile(file);
  return 1;
}

} // namespace

} // namespace zuru

extern "C" {

ZURU_API int DVDDiscID(dvd_disc_t *disc, unsigned char *discid) {
  if (disc == nullptr || discid == nullptr)
    return 0;
  ifo_info_t *vmg = ifoOpen(disc, 0);
  if (vmg == nullptr) {
    zuru::log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDDiscId, failed to open VMG IFO");
    return -1;
  }
  const int files = zuru::identity_files(vmg);
  ifoClose(vmg);

  zuru::Md5 digest;
  zuru::md5_init(&digest);
  int hashed = 0;
  for (int title = 0; title < files; ++title) {
    int r = zuru::hash_file(disc, title, &digest);
    if (r < 0)
      return -1;
    hashed += r;
  }
  zuru::md5_final(&digest, discid);
  return hashed > 0 ? 0 : -1;
}

ZURU_API int DVDISOVolumeInfo(dvd_disc_t *disc, char *volid, unsigned int volid_size,
                              unsigned char *volsetid, unsigned int volsetid_size) {
  if (disc == nullptr)
    return -1;
  if (!zuru::disc_has_device(disc))
    return 0;
  if (!zuru::disc_reads_blocks(disc))
    return -1; // a directory tree has no volume descriptors

  zuru::AlignedBlocks buffer;
  if (!buffer.allocate(1)) {
    zuru::log_disc(disc, DVD_LOGGER_LEVEL_ERROR,
                   "DVDISOVolumeInfo, failed to allocate memory for file read");
    return -1;
  }
  // Through the disc's cache: a program asking again reads nothing more.
  if (zuru::DVDMetaReadBlocks(disc, zuru::kIsoPvdBlock, 1, buffer.data(), zuru::kIsoPvdBlock + 1) !=
      1) {
    zuru::log_disc(disc, DVD_LOGGER_LEVEL_ERROR,
                   "DVDISOVolumeInfo, failed to read ISO9660 Primary Volume Descriptor");
    return -1;
  }
  zuru::Cursor pvd(buffer.data(), DVD_BLOCK_LEN);

  if (volid != nullptr && volid_size > 0) {
    // Cut at the first blank: the identifier is blank padded.
    const uint8_t *id = pvd.at(zuru::kIsoVolumeIdAt).span(zuru::kIsoVolumeIdSize);
    size_t n = 0;
    while (n < zuru::kIsoVolumeIdSize && id[n] != ' ')
      ++n;
    const size_t copy = volid_size < n + 1 ? volid_size : n + 1;
    std::memcpy(volid, id, copy - 1);
    volid[copy - 1] = '\0';
  }
  if (volsetid != nullptr && volsetid_size > 0) {
    const size_t copy =
        volsetid_size < zuru::kIsoVolumeSetIdSize ? volsetid_size : zuru::kIsoVolumeSetIdSize;
    zuru::Cursor at = pvd.at(zuru::kIsoVolumeSetIdAt);
    at.bytes(volsetid, copy);
  }
  return 0;
}

ZURU_API int DVDUDFVolumeInfo(dvd_disc_t *disc, char *volid, unsigned int volid_size,
                              unsigned char *volsetid, unsigned int volsetid_size) {
  if (!zuru::disc_reads_blocks(disc))
    return -1;
  if (volid != nullptr && volid_size > 0 && UDFGetVolumeIdentifier(disc, volid, volid_size) == 0)
    return -1;
  if (volsetid != nullptr && volsetid_size > 0 &&
      UDFGetVolumeSetIdentifier(disc, volsetid, volsetid_size) == 0)
    return -1;
  return 0;
}

} // extern "C"
