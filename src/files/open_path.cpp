// SPDX-License-Identifier: MIT
// Opening a disc the way a user names one.
//
// A path names an image, a drive or a directory tree, and the user does not
// say which side of the disc to read: a disc with a video manager is read
// as DVD-Video (a hybrid disc too: its video side is what players show), a
// disc with only an audio manager as DVD-Audio, and a folder of title set
// files whose manager was lost as DVD-Video again. One information file
// (.IFO or .BUP, any case) stands for the folder that holds it. The
// inspector and the Python package both open discs through this call, so
// they agree on which side they read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/alloc.hpp"
#include "blocks/disc_internal.hpp"
#include "device/system.hpp"
#include "zurudovoru/catalog.h"
#include "zurudovoru/disc.h"

namespace zuru {

namespace {

constexpr int kMaxTitleSet = 99;

bool has_info(dvd_disc_t *disc, int title) {
  dvd_file_stat_t fs;
  return DVDFileStat(disc, title, DVD_DOMAIN_INFO, &fs) == 0 ||
         DVDFileStat(disc, title, DVD_DOMAIN_INFO_BACKUP, &fs) == 0;
}

bool names_info_file(const char *path) {
  const size_t n = std::strlen(path);
  if (n < 4)
    return false;
  char ext[5];
  for (size_t i = 0; i < 4; ++i) {
    const char c = path[n - 4 + i];
    ext[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  ext[4] = '\0';
  return std::strcmp(ext, ".IFO") == 0 || std::strcmp(ext, ".BUP") == 0;
}

// The folder of a file's path: "." without a '/', "/" for a file in the
// root. Null when memory runs out.
char *folder_of(const char *path) {
  const char *slash = std::strrchr(path, '/');
  if (slash == nullptr)
    return mem_strdup(".");
  if (slash == path)
    return mem_strdup("/");
  const auto n = static_cast<size_t>(slash - path);
  char *folder = static_cast<char *>(mem_alloc(n + 1));
  if (folder != nullptr) {
    std::memcpy(folder, path, n);
    folder[n] = '\0';
  }
  return folder;
}

int open_side(void *priv, const dvd_log_cb *logger, const char *path, dvd_disc_t **out) {
  dvd_disc_t *video = DVDOpen2(priv, logger, path);
  if (video == nullptr)
    return ZURUDOVORU_NOT_A_DISC;
  if (has_info(video, 0)) {
    *out = video;
    return ZURUDOVORU_OK;
  }
  dvd_disc_t *audio = DVDOpenAudio(priv, logger, path);
  if (audio != nullptr && has_info(audio, 0)) {
    DVDClose(video);
    *out = audio;
    return ZURUDOVORU_OK;
  }
  DVDClose(audio);
  for (int title = 1; title <= kMaxTitleSet; ++title) {
    if (has_info(video, title)) {
      *out = video;
      return ZURUDOVORU_OK;
    }
  }
  DVDClose(video);
  return ZURUDOVORU_NOT_A_DVD;
}

// Whether a folder that is there may not be listed (errno then says why).
bool unlistable(const char *dir) {
  DIR *listing = system_calls().opendir(dir);
  if (listing == nullptr)
    return errno == EACCES || errno == EPERM;
  system_calls().closedir(listing);
  return false;
}

// A path that exists but opens as no disc may be one the user may not
// read: an image or drive that cannot be opened, a folder, or the VIDEO_TS
// or AUDIO_TS folder in it, that cannot be listed. True with errno saying
// so (EACCES, EPERM); the cause is then not lost behind "no disc".
bool refused(const char *path) {
  struct stat st;
  if (system_calls().stat(path, &st) != 0)
    return false;
  if (!S_ISDIR(st.st_mode)) {
    const int fd = system_calls().open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      system_calls().close(fd);
      return false;
    }
    return errno == EACCES || errno == EPERM;
  }
  if (unlistable(path))
    return true;
  const size_t n = std::strlen(path);
  char *sub = static_cast<char *>(mem_alloc(n + sizeof "/VIDEO_TS"));
  if (sub == nullptr)
    return false;
  bool refused_sub = false;
  static const char *const kFolders[] = {"/VIDEO_TS", "/AUDIO_TS", "/video_ts", "/audio_ts"};
  for (const char *name : kFolders) {
    std::memcpy(sub, path, n);
    std::memcpy(sub + n, name, sizeof "/VIDEO_TS");
    if (system_calls().stat(sub, &st) == 0 && S_ISDIR(st.st_mode) && unlistable(sub)) {
      refused_sub = true;
      break;
    }
  }
  const int saved = errno;
  mem_free(sub);
  errno = saved;
  return refused_sub;
}

// open_side, with a refusal to read told apart from no disc.
int open_or_refused(void *priv, const dvd_log_cb *logger, const char *path, dvd_disc_t **out) {
  const int status = open_side(priv, logger, path, out);
  if ((status == ZURUDOVORU_NOT_A_DISC || status == ZURUDOVORU_NOT_A_DVD) && refused(path))
    return ZURUDOVORU_NO_SUCH_PATH;
  return status;
}

} // namespace

} // namespace zuru

using namespace zuru;

extern "C" {

ZURU_API int zurudovoru_open_path(void *priv, const dvd_log_cb *logger, const char *path,
                                  dvd_disc_t **out) {
  if (out == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  *out = nullptr;
  if (path == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  struct stat st;
  if (system_calls().stat(path, &st) != 0)
    return ZURUDOVORU_NO_SUCH_PATH; // errno as stat left it
  if (!S_ISREG(st.st_mode) || !names_info_file(path))
    return open_or_refused(priv, logger, path, out);
  char *folder = folder_of(path);
  if (folder == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  int status = ZURUDOVORU_NO_SUCH_PATH;
  if (system_calls().stat(folder, &st) == 0)
    status = open_or_refused(priv, logger, folder, out);
  const int saved = errno; // a failed stat's reason outlives the release
  mem_free(folder);
  errno = saved;
  return status;
}

ZURU_API int zurudovoru_disc_is_audio(const dvd_disc_t *disc) {
  return disc != nullptr && disc->is_audio != 0 ? 1 : 0;
}

ZURU_API int zurudovoru_disc_is_tree(const dvd_disc_t *disc) {
  return disc != nullptr && disc->device != nullptr && disc->device->is_image == 0 ? 1 : 0;
}

} // extern "C"
