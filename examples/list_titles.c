/* SPDX-License-Identifier: MIT */
/* Lists the titles of a disc with their chapters: the C API from a C99
 * program.
 *
 *   list_titles DISC
 */
#include <stdio.h>

#include <zurudovoru/zurudovoru.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DISC\n", argv[0]);
    return 2;
  }
  dvd_disc_t *disc = DVDOpen(argv[1]);
  if (disc == NULL)
    return 1;
  ifo_info_t *vmg = ifoOpen(disc, 0);
  if (vmg == NULL || vmg->tt_srpt == NULL) {
    fprintf(stderr, "%s: no readable title search table\n", argv[1]);
    ifoClose(vmg);
    DVDClose(disc);
    return 1;
  }
  for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; t++) {
    const title_info_t *ti = &vmg->tt_srpt->title[t];
    printf("title %d: title set %d, %d chapters, %d angles\n", t + 1, ti->title_set_nr,
           ti->nr_of_ptts, ti->nr_of_angles);
  }
  ifoClose(vmg);
  DVDClose(disc);
  return 0;
}
