// Prints a disc's identifier and its title sets' stream counts, with the
// header-only C++ handles: everything is released in reverse order of
// declaration, the disc last.
//
//   disc_summary DISC
#include <cstdio>

#include <zurudovoru/zurudovoru.hpp>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DISC\n", argv[0]);
    return 2;
  }
  zurudovoru::Disc disc = zurudovoru::Disc::open(argv[1]);
  if (!disc)
    return 1;
  unsigned char id[16];
  if (DVDDiscID(disc, id) == 0) {
    std::printf("disc id ");
    for (unsigned char b : id)
      std::printf("%02x", b);
    std::printf("\n");
  }
  zurudovoru::Ifo vmg = zurudovoru::Ifo::open_vmgi(disc);
  if (!vmg || !vmg->vmgi_mat)
    return 1;
  for (int ts = 1; ts <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++ts) {
    zurudovoru::Ifo vts = zurudovoru::Ifo::open_vtsi(disc, ts);
    if (!vts)
      continue;
    std::printf("title set %d: %d audio, %d subpicture streams\n", ts,
                vts->vtsi_mat->nr_of_vts_audio_streams, vts->vtsi_mat->nr_of_vts_subp_streams);
  }
  return 0;
}
