/* SPDX-License-Identifier: MIT */
/* The umbrella header is plain C99, and the library links from C. */
#include <stdio.h>
#include <string.h>

#include "zurudovoru/zurudovoru.h"

int main(void) {
  if (zurudovoru_version_number() != ZURUDOVORU_VERSION_NUMBER) {
    fprintf(stderr, "header and library versions differ\n");
    return 1;
  }
  if (strcmp(zurudovoru_version(), ZURUDOVORU_VERSION_STRING) != 0)
    return 1;
  DVDClose(NULL);
  return DVD_BLOCK_LEN == 2048 ? 0 : 1;
}
