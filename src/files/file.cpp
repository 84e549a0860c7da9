// SPDX-License-Identifier: MIT
// Files on the disc, opened by kind (domain) and title-set number.
//
// A DVD names its files after the title set they belong to. With "VIDEO"
// and 'V' on a video disc, "AUDIO" and 'A' on a DVD-Audio disc:
//
//   domain           title 0 (the manager)   title set n
//   information      VIDEO_TS.IFO            VTS_nn_0.IFO
//   backup           VIDEO_TS.BUP            VTS_nn_0.BUP
//   menu objects     VIDEO_TS.VOB            VTS_nn_0.VOB
//   title objects    (none)                  VTS_nn_1.VOB .. VTS_nn_9.VOB
//   simple audio manager (DVD-Audio only)    AUDIO_PP.IFO, whatever the title
//
// nn has at least two digits (title 100 is VTS_100_0.IFO); audio title sets
// end in .AOB. All of them live in /VIDEO_TS (/AUDIO_TS). A title set's
// objects are cut into up to nine parts of at most 1 GiB; one dvd_file_t
// covers them all. A DVD-Audio disc has a single menu, AUDIO_TS.VOB.
//
// Image mode finds each name through the UDF file system. On an image the
// parts of a title set lie one after the other, so the set is read as one
// run of blocks from the first part's first block; the first blocks of
// parts 2 to 9 are not looked at. Path mode finds names in the host's
// directory tree, ignoring case, in the root first, then in VIDEO_TS/ and
// video_ts/, and opens every part file on its own.
//
// Not checked: that image-mode parts really are contiguous, that a part
// has a whole number of blocks (the remainder is dropped), or that a
// title set's parts have no gaps beyond the first missing one (the list
// ends there).
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "base/alloc.hpp"
#include "base/ascii.hpp"
#include "blocks/block_cache.hpp"
#include "blocks/disc_internal.hpp"
#include "device/system.hpp"
#include "files/file_internal.hpp"
#include "files/file_names.hpp"
#include "files/file_query.hpp"
#include "files/folder_cache.hpp"
#include "iso9660/iso_find.hpp"
#include "zurudovoru/udf.h"

namespace zuru {

FileSystem image_file_system(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr)
    return FileSystem::unknown;
  dvd_device_t *dev = disc->device;
  if (dev->file_system == 0) {
    // An image whose UDF root can be found (the lookup every first file
    // open makes anyway), or whose recognition sequence names UDF, is
    // UDF's: a damaged one too, its failures stay as they were. A UDF
    // anchor stands at block 256: an image known to end before it is not
    // asked for the block.
    uint32_t size = 0;
    if ((image_bytes_from(disc, 256) >= DVD_BLOCK_LEN && UDFFindFile(disc, "/", &size) != 0) ||
        iso9660_names_udf(disc))
      dev->file_system = static_cast<uint8_t>(FileSystem::udf);
    else if (iso9660_present(disc))
      dev->file_system = static_cast<uint8_t>(FileSystem::iso9660);
    else
      dev->file_system = static_cast<uint8_t>(FileSystem::none);
  }
  return static_cast<FileSystem>(dev->file_system);
}

uint32_t find_image_file(dvd_disc_t *disc, const char *path, uint32_t *size) {
  // An image with a UDF file system is read through it alone, exactly as
  // before; so is one with neither.
  if (image_file_system(disc) == FileSystem::iso9660)
    return iso9660_find_file(disc, path, size);
  return UDFFindFile(disc, path, size);
}

namespace {

// Room for every generated name: "/AUDIO_TS/ATS_2147483647_9.AOB" is 30.
constexpr size_t kNameBuffer = 64;

const char *ts_word(const dvd_disc_t *disc) { return disc->is_audio ? "AUDIO" : "VIDEO"; }
const char *ts_word_lower(const dvd_disc_t *disc) { return disc->is_audio ? "audio" : "video"; }
bool image_mode(const dvd_disc_t *disc) { return disc->device->is_image != 0; }

// Formats into a kFullPathBuffer buffer; false when the result would be
// longer than kMaxFullPath (the buffer is then left empty).
__attribute__((format(printf, 2, 3))) bool format_path(char *out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(out, kFullPathBuffer, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) > kMaxFullPath) {
    out[0] = '\0';
    return false;
  }
  return true;
}

// The size of a host file in blocks, remainder dropped. Sizes beyond what
// a 32-bit block count holds (4 TiB) are cut to it: no block past that can
// be addressed anyway.
int32_t host_blocks(const struct stat &st) {
  if (st.st_size <= 0)
    return 0;
  int64_t blocks = static_cast<int64_t>(st.st_size) / DVD_BLOCK_LEN;
  return blocks > INT32_MAX ? INT32_MAX : static_cast<int32_t>(blocks);
}

dvd_file_t *new_file(dvd_disc_t *disc) {
  auto *file = alloc_zeroed<dvd_file_t>();
  if (file != nullptr)
    file->disc = disc;
  return file;
}

void release_file(dvd_file_t *file) {
  if (file == nullptr)
    return;
  // Only path-mode files have part inputs; image-mode slots are all null.
  for (dvd_input_t *input : file->part_inputs)
    if (input != nullptr)
      dvdinput_close(input);
  mem_free(file->cache);
  mem_free(file);
}

dvd_input_t *open_input(dvd_disc_t *disc, const char *full) {
  return dvdinput_open(disc->log_private, &disc->logger, full, nullptr);
}

// ---- Image mode ----------------------------------------------------------

dvd_file_t *DVDOpenFileUDF(dvd_disc_t *disc, const char *name, bool whole_file_copy) {
  uint32_t length = 0;
  uint32_t block = find_image_file(disc, name, &length);
  if (block == 0) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDOpenFileUDF:UDFFindFile %s failed", name);
    return nullptr;
  }
  dvd_file_t *file = new_file(disc);
  if (file == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDOpenFileUDF:malloc failed");
    return nullptr;
  }
  file->start_block = block;
  file->size_blocks = static_cast<int32_t>(length / DVD_BLOCK_LEN);
  file->metadata = 1;

  // The copy holds `length` bytes, of which the whole blocks are read; a
  // failed copy is no error, reads then go to the disc.
  if (whole_file_copy && length < kWholeFileCopyLimit) {
    auto *copy = static_cast<uint8_t *>(mem_alloc(length));
    if (copy != nullptr) {
      if (DVDMetaReadBlocks(disc, block, file->size_blocks, copy,
                            uint64_t{block} + static_cast<uint64_t>(file->size_blocks)) ==
          file->size_blocks)
        file->cache = copy;
      else
        mem_free(copy);
    }
  }
  return file;
}

// Image-mode name of a title set's video objects: part 0 is the menu.
void objects_name_udf(const dvd_disc_t *disc, int title, int part, char *name) {
  disc_file_name(name, kNameBuffer, disc->is_audio, title, part,
                 title == 0 ? "VOB" : objects_ext(disc->is_audio), InFolder::yes);
}

dvd_file_t *DVDOpenVideoObjectsUDF(dvd_disc_t *disc, int title, bool menu) {
  char name[kNameBuffer];
  objects_name_udf(disc, title, menu ? 0 : 1, name);
  uint32_t length = 0;
  uint32_t block = find_image_file(disc, name, &length);
  if (block == 0)
    return nullptr;
  dvd_file_t *file = new_file(disc);
  if (file == nullptr)
    return nullptr;
  file->start_block = block;
  file->size_blocks = static_cast<int32_t>(length / DVD_BLOCK_LEN);
  if (!menu) {
    // UDF lengths are 32-bit: nine parts of at most 2^21 blocks each cannot
    // overflow the block count.
    for (int part = 2; part <= 9; ++part) {
      objects_name_udf(disc, title, part, name);
      if (find_image_file(disc, name, &length) == 0)
        break;
      file->size_blocks += static_cast<int32_t>(length / DVD_BLOCK_LEN);
    }
  }
  return file;
}

// ---- Path mode -----------------------------------------------------------

dvd_file_t *DVDOpenFilePath(dvd_disc_t *disc, const char *name) {
  char full[kFullPathBuffer];
  if (!findDVDFile(disc, name, full)) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDOpenFilePath:findDVDFile %s failed", name);
    return nullptr;
  }
  dvd_input_t *input = open_input(disc, full);
  if (input == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDOpenFilePath:dvdinput_open %s failed", full);
    return nullptr;
  }
  dvd_file_t *file = new_file(disc);
  if (file == nullptr) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "DVDOpenFilePath:dvd_file malloc failed");
    dvdinput_close(input);
    return nullptr;
  }
  struct stat st;
  if (system_calls().stat(full, &st) < 0) {
    log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Can't stat() %s.", name);
    mem_free(file);
    dvdinput_close(input); // not yet the file's: closed on its own
    return nullptr;
  }
  file->part_inputs[0] = input;
  file->part_blocks[0] = file->size_blocks = host_blocks(st);
  file->metadata = 1;
  file->source = host_file_source(disc, full);
  return file;
}

// Path-mode name of the menu objects. A DVD-Audio disc has one menu,
// whatever the title.
void menu_name_path(const dvd_disc_t *disc, int title, char *name) {
  if (title == 0 || disc->is_audio)
    disc_file_name(name, kNameBuffer, disc->is_audio, 0, 0, "VOB");
  else
    disc_file_name(name, kNameBuffer, false, title, 0, "VOB");
}

void part_name_path(const dvd_disc_t *disc, int title, int part, char *name) {
  disc_file_name(name, kNameBuffer, disc->is_audio, title, part, objects_ext(disc->is_audio));
}

dvd_file_t *DVDOpenVideoObjectsPath(dvd_disc_t *disc, int title, bool menu) {
  dvd_file_t *file = new_file(disc);
  if (file == nullptr)
    return nullptr;
  char name[kNameBuffer];
  char full[kFullPathBuffer];
  struct stat st;

  if (menu) {
    menu_name_path(disc, title, name);
    if (!findDVDFile(disc, name, full)) {
      release_file(file);
      return nullptr;
    }
    dvd_input_t *input = open_input(disc, full);
    if (input == nullptr) {
      release_file(file);
      return nullptr;
    }
    if (system_calls().stat(full, &st) < 0) {
      log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Can't stat() %s.", name);
      dvdinput_close(input); // not in the file's slots yet
      release_file(file);
      return nullptr;
    }
    file->part_inputs[0] = input;
    file->part_blocks[0] = file->size_blocks = host_blocks(st);
    return file;
  }

  // Parts 1 to 9 in slots 0 to 8. The list ends at the first part that is
  // missing, cannot be examined or cannot be opened, so every slot with
  // blocks has its input and reads never meet a hole.
  for (int part = 1; part <= 9; ++part) {
    part_name_path(disc, title, part, name);
    if (!findDVDFile(disc, name, full))
      break;
    if (system_calls().stat(full, &st) < 0) {
      log_disc(disc, DVD_LOGGER_LEVEL_ERROR, "Can't stat() %s.", name);
      break;
    }
    int32_t blocks = host_blocks(st);
    if (blocks > INT32_MAX - file->size_blocks)
      break; // the set's block count must stay a 32-bit value
    dvd_input_t *input = open_input(disc, full);
    if (input == nullptr)
      break;
    file->part_inputs[part - 1] = input;
    file->part_blocks[part - 1] = blocks;
    file->size_blocks += blocks;
  }
  if (file->part_inputs[0] == nullptr) {
    release_file(file);
    return nullptr;
  }
  return file;
}

// ---- Stat ----------------------------------------------------------------

// Sizes of the first file and, for title objects, of parts 2 to 9.
int DVDStatVideoObjectsUDF(dvd_disc_t *disc, int title, bool menu, dvd_file_stat_t *out) {
  char name[kNameBuffer];
  objects_name_udf(disc, title, menu ? 0 : 1, name);
  uint32_t length = 0;
  if (find_image_file(disc, name, &length) == 0)
    return -1;
  out->total_size = out->part_sizes[0] = length;
  out->part_count = 1;
  if (!menu) {
    for (int part = 2; part <= 9; ++part) {
      objects_name_udf(disc, title, part, name);
      if (find_image_file(disc, name, &length) == 0)
        break;
      out->part_sizes[out->part_count++] = length;
      out->total_size += length;
    }
  }
  return 0;
}

// Path mode: the name of the first file follows the title set whatever the
// disc kind (on a DVD-Audio disc, ATS_nn_0.AOB for the menu).
bool stat_path(dvd_disc_t *disc, const char *name, int64_t *size) {
  char full[kFullPathBuffer];
  if (!findDVDFile(disc, name, full))
    return false;
  struct stat st;
  if (system_calls().stat(full, &st) < 0) {
    log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Can't stat() %s.", name);
    return false;
  }
  *size = static_cast<int64_t>(st.st_size);
  return true;
}

int DVDStatVideoObjectsPath(dvd_disc_t *disc, int title, bool menu, dvd_file_stat_t *out) {
  char name[kNameBuffer];
  disc_file_name(name, kNameBuffer, disc->is_audio, title, menu ? 0 : 1,
                 title == 0 ? "VOB" : objects_ext(disc->is_audio));
  int64_t size = 0;
  if (!stat_path(disc, name, &size))
    return -1;
  out->total_size = out->part_sizes[0] = size;
  out->part_count = 1;
  if (!menu) {
    for (int part = 2; part <= 9; ++part) {
      disc_file_name(name, kNameBuffer, disc->is_audio, title, part, objects_ext(disc->is_audio));
      if (!stat_path(disc, name, &size))
        break;
      out->part_sizes[out->part_count++] = size;
      out->total_size += size;
    }
  }
  return 0;
}

// Names of the information and backup files (title 0: the manager's).
void info_name(const dvd_disc_t *disc, int title, bool backup, char *name) {
  disc_file_name(name, kNameBuffer, disc->is_audio, title, 0, backup ? "BUP" : "IFO",
                 InFolder::yes);
}

constexpr const char *kSamgName = "/AUDIO_TS/AUDIO_PP.IFO";

// DVDFileStat once its arguments are known to be valid.
int file_stat(dvd_disc_t *disc, int title, int d, dvd_file_stat_t *stat) {
  const bool image = image_mode(disc);
  if (d == DVD_DOMAIN_MENU_VOBS || d == DVD_DOMAIN_TITLE_VOBS) {
    const bool menu = d == DVD_DOMAIN_MENU_VOBS;
    if (!menu && title == 0)
      return -1;
    return image ? DVDStatVideoObjectsUDF(disc, title, menu, stat)
                 : DVDStatVideoObjectsPath(disc, title, menu, stat);
  }

  char name[kNameBuffer];
  if (d == DVD_DOMAIN_SAMG_INFO) {
    if (!disc->is_audio) {
      log_disc(disc, DVD_LOGGER_LEVEL_WARN, "SAMG IFO is exclusive to DVD-Audio");
      return -1;
    }
    std::snprintf(name, kNameBuffer, "%s", kSamgName);
  } else {
    info_name(disc, title, d == DVD_DOMAIN_INFO_BACKUP, name);
  }
  int64_t size = 0;
  if (image) {
    uint32_t length = 0;
    if (find_image_file(disc, name, &length) == 0)
      return -1;
    size = length;
  } else if (!stat_path(disc, name, &size)) {
    return -1;
  }
  stat->total_size = stat->part_sizes[0] = size;
  stat->part_count = 1;
  return 0;
}

} // namespace

// ---- Directory search ------------------------------------------------------

bool listed_name_matches(const char *entry, const char *name) { return ascii_equal(entry, name); }

int listed_full_path(const char *dir, const char *entry, char *full) {
  size_t n = std::strlen(dir);
  const char *sep = (n > 0 && dir[n - 1] == '/') ? "" : "/";
  // Too long a path is not found: never cut it into another name.
  return format_path(full, "%s%s%s", dir, sep, entry) ? 0 : -1;
}

int findInDirectory(const char *dir, const char *name, char *full) {
  DIR *listing = system_calls().opendir(dir);
  if (listing == nullptr)
    return -2;
  int result = -1;
  while (const struct dirent *entry = system_calls().readdir(listing)) {
    if (!listed_name_matches(entry->d_name, name))
      continue;
    result = listed_full_path(dir, entry->d_name, full);
    break;
  }
  system_calls().closedir(listing);
  return result;
}

int findDVDFile(const dvd_disc_t *disc, const char *name, char *full) {
  full[0] = '\0';
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "/%s_TS/", ts_word(disc));
  if (ascii_equal_n(name, prefix, 10))
    name += 10;
  const char *root = disc->device->root_path;
  if (root == nullptr)
    return 0;
  if (find_in_directory_cached(disc, root, name, full) == 0)
    return 1;
  char dir[kFullPathBuffer];
  if (format_path(dir, "%s/%s_TS/", root, ts_word(disc)) &&
      find_in_directory_cached(disc, dir, name, full) == 0)
    return 1;
  if (format_path(dir, "%s/%s_ts/", root, ts_word_lower(disc)) &&
      find_in_directory_cached(disc, dir, name, full) == 0)
    return 1;
  full[0] = '\0';
  return 0;
}

} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API dvd_file_t *DVDOpenFile(dvd_disc_t *disc, int title, dvd_domain_t domain) {
  if (disc == nullptr || disc->device == nullptr || title < 0)
    return nullptr;
  char name[kNameBuffer];
  const int d = domain;
  switch (d) {
  case DVD_DOMAIN_INFO:
  case DVD_DOMAIN_INFO_BACKUP:
    info_name(disc, title, d == DVD_DOMAIN_INFO_BACKUP, name);
    return image_mode(disc) ? DVDOpenFileUDF(disc, name, true) : DVDOpenFilePath(disc, name);
  case DVD_DOMAIN_SAMG_INFO:
    if (!disc->is_audio) {
      log_disc(disc, DVD_LOGGER_LEVEL_WARN, "SAMG IFO is exclusive to DVD-Audio");
      return nullptr;
    }
    return image_mode(disc) ? DVDOpenFileUDF(disc, kSamgName, false)
                            : DVDOpenFilePath(disc, kSamgName);
  case DVD_DOMAIN_MENU_VOBS:
    if (!image_mode(disc))
      return DVDOpenVideoObjectsPath(disc, title, true);
    if (disc->is_audio) {
      if (title != 0)
        log_disc(disc, DVD_LOGGER_LEVEL_INFO, "Defaulting to the only menu on DVD-Audio discs");
      title = 0;
    }
    return DVDOpenVideoObjectsUDF(disc, title, true);
  case DVD_DOMAIN_TITLE_VOBS:
    if (title == 0)
      return nullptr;
    return image_mode(disc) ? DVDOpenVideoObjectsUDF(disc, title, false)
                            : DVDOpenVideoObjectsPath(disc, title, false);
  default:
    log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Invalid domain for file open.");
    return nullptr;
  }
}

ZURU_API void DVDCloseFile(dvd_file_t *file) { release_file(file); }

ZURU_API int DVDFileStat(dvd_disc_t *disc, int title, dvd_domain_t domain, dvd_file_stat_t *stat) {
  // A null output is refused like the other invalid arguments rather than
  // written through.
  if (disc == nullptr || disc->device == nullptr || title < 0 || stat == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const int d = domain;
  if (d < DVD_DOMAIN_INFO || d > DVD_DOMAIN_SAMG_INFO) {
    log_disc(disc, DVD_LOGGER_LEVEL_WARN, "Invalid domain for file stat.");
    errno = EINVAL;
    return -1;
  }
  // Only invalid arguments set the error number: the directory search may
  // meet folders that do not exist on its way, which is no error here.
  int saved = errno;
  int result = file_stat(disc, title, d, stat);
  errno = saved;
  return result;
}

ZURU_API const char *zurudovoru_file_system(dvd_disc_t *disc) {
  if (disc == nullptr || disc->device == nullptr)
    return nullptr;
  if (!image_mode(disc))
    return "directory";
  switch (image_file_system(disc)) {
  case FileSystem::udf:
    return "udf";
  case FileSystem::iso9660:
    return "iso9660";
  default:
    return nullptr;
  }
}

ZURU_API uint32_t zurudovoru_find_file(dvd_disc_t *disc, const char *path, uint32_t *size) {
  uint32_t ignored = 0;
  if (size == nullptr)
    size = &ignored;
  *size = 0;
  if (disc == nullptr || disc->device == nullptr || path == nullptr || !image_mode(disc))
    return 0;
  return find_image_file(disc, path, size);
}

} // extern "C"

namespace zuru {

bool file_reads_past_size(const dvd_file_t *file) {
  return file != nullptr && file->cache == nullptr && file->disc->device->is_image != 0;
}

uint64_t file_medium_bytes(const dvd_file_t *file) {
  if (file == nullptr)
    return 0;
  if (file->disc->device->is_image != 0)
    return image_bytes_from(file->disc, file->start_block);
  // Path mode: the parts as they were examined at open, whole blocks (a
  // partial last block is never read).
  return static_cast<uint64_t>(file->size_blocks) * DVD_BLOCK_LEN;
}

} // namespace zuru
