// zurudovoru: a disc inspector built on the library's C API.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "zurudovoru/zurudovoru.h"

namespace {

int info(const char *path) {
  dvd_disc_t *disc = DVDOpen(path);
  if (disc == nullptr) {
    std::fprintf(stderr, "zurudovoru: %s: not a disc that can be opened\n", path);
    return 1;
  }
  struct stat st;
  std::printf("disc: %s\n", path);
  if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode))
    std::printf("opened as: directory tree\n");
  else
    std::printf("opened as: image, %lld blocks of %d bytes\n",
                static_cast<long long>(st.st_size / DVD_BLOCK_LEN), DVD_BLOCK_LEN);
  DVDClose(disc);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const char *path = ZURU_SAMPLE_DISC;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "info") == 0)
    ++i;
  if (i < argc)
    path = argv[i];
  return info(path);
}
