/* Calls with a domain as a C caller passes it: any int value. */
#include "zurudovoru/disc.h"

dvd_file_t *open_with_domain(dvd_disc_t *disc, int title, int domain) {
  return DVDOpenFile(disc, title, (dvd_domain_t)domain);
}

int stat_with_domain(dvd_disc_t *disc, int title, int domain, dvd_file_stat_t *stat) {
  return DVDFileStat(disc, title, (dvd_domain_t)domain, stat);
}
