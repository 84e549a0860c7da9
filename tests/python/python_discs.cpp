// SPDX-License-Identifier: MIT
// Writes builder discs for the Python package's tests into a folder:
//
//   feature.iso  DVD-Video, two title sets. Title 1 (set 1, PAL): a 10 s
//                cell, a three-angle block of 20 s cells, a 10 s cell, in
//                three chapters. Title 2 (set 2, NTSC): three chapters of
//                one 1-minute cell (1800 frames) each.
//   audio.iso    DVD-Audio: the audio builder's small disc (two audio title
//                sets; set 1 with titles of 2 and 1 tracks, set 2 with one
//                title of 3 tracks).
//   hybrid.iso   both: that audio disc and a video side of two titles, each
//                of two 30 s chapters (information files only).
//   many.iso     DVD-Video of 99 titles of 99 chapters (eleven title sets
//                of nine titles, each title one chain of 99 one-cell
//                programs of 37 s): the disc of many records the
//                package's benchmark and its fast-path tests read.
//   series.iso   DVD-Video: four episodes of about 22 minutes (two cells
//                each), title 5 playing them all, titles 6-9 a copy of
//                each episode.
//   names.iso    DVD-Video whose UDF volume set identifier holds 16-bit
//                characters, one beyond Latin-1 (wide_udf_names_image).
//   subtitles.iso the sub-picture builder's sample disc: one title of two
//                cells, streams en, fr (forced units) and de (no units).
//
// Usage: python_discs FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "support/audio_disc.hpp"
#include "support/catalog_disc.hpp"
#include "support/hostile_disc.hpp"
#include "support/spu_disc.hpp"

namespace {

bool write(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> feature() {
  using namespace zuru_test;
  std::vector<CellPlayback> angles = {cell(0, 99, hmsf(0, 0, 10))};
  for (unsigned mode = 1; mode <= 3; ++mode) {
    CellPlayback c = cell(100 * mode, 100 * mode + 99, hmsf(0, 0, 20));
    c.block_mode = mode;
    c.block_type = 1;
    c.seamless_angle = 1;
    c.interleaved = 1;
    angles.push_back(c);
  }
  angles.push_back(cell(400, 499, hmsf(0, 0, 10)));
  const uint8_t ntsc = 0xC0;
  std::vector<CellPlayback> minutes;
  for (uint32_t i = 0; i < 3; ++i)
    minutes.push_back(cell(1000 * i, 1000 * i + 999, hmsf(0, 1, 0, 0, ntsc)));
  VideoDisc d = VideoDisc::of(
      {VideoTitleSet::of({chain(angles, {1, 2, 5})}, {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}}),
       VideoTitleSet::of({chain(minutes)}, {{Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}})});
  d.manager.tt_srpt->titles[0].nr_of_angles = 3;
  return d.image();
}

std::vector<uint8_t> hybrid() {
  zuru_test::UdfImage img;
  zuru_test::AudioDisc::small().add_to(img);
  zuru_test::VideoDisc::simple(2, 2, 30).add_to(img);
  return img.build();
}

std::vector<uint8_t> many() {
  std::vector<zuru_test::VideoTitleSet> sets;
  for (int s = 0; s < 11; ++s)
    sets.push_back(zuru_test::VideoDisc::simple(9, 99, 37).sets[0]);
  return zuru_test::VideoDisc::of(std::move(sets)).image();
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: python_discs FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!write(dir + "/feature.iso", feature()) ||
      !write(dir + "/audio.iso", zuru_test::AudioDisc::small().image()) ||
      !write(dir + "/hybrid.iso", hybrid()) || !write(dir + "/many.iso", many()) ||
      !write(dir + "/series.iso",
             zuru_test::episode_disc({1300, 1320, 1400, 1310}, true, true).image()) ||
      !write(dir + "/names.iso", zuru_test::wide_udf_names_image()) ||
      !write(dir + "/subtitles.iso", zuru_test::spu_sample_disc().image())) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
