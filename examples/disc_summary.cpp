// SPDX-License-Identifier: MIT
// Prints a disc's identifier and its title sets' stream counts, with the
// header-only C++ handles: the IFO handles keep the disc open, so no order
// of release can use a closed disc.
//
//   disc_summary DISC
#include <cstdio>

#include <zurudovoru/zurudovoru.hpp>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DISC\n", argv[0]);
    return 2;
  }
  auto disc = zurudovoru::Disc::open(argv[1]);
  if (!disc) {
    std::fprintf(stderr, "%s: %s\n", argv[1], disc.error().message.c_str());
    return 1;
  }
  if (auto id = disc->disc_id()) {
    std::printf("disc id ");
    for (unsigned char b : *id)
      std::printf("%02x", b);
    std::printf("\n");
  }
  auto vmg = zurudovoru::Ifo::open_vmgi(*disc);
  if (!vmg || !(*vmg)->vmgi_mat)
    return 1;
  for (int ts = 1; ts <= (*vmg)->vmgi_mat->vmg_nr_of_title_sets; ++ts) {
    auto vts = zurudovoru::Ifo::open_vtsi(*disc, ts);
    if (!vts)
      continue;
    const vtsi_mat_t *mat = (*vts)->vtsi_mat;
    std::printf("title set %d: %d audio, %d subpicture streams\n", ts, mat->nr_of_vts_audio_streams,
                mat->nr_of_vts_subp_streams);
  }
  return 0;
}
