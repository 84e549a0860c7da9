// SPDX-License-Identifier: MIT
// The input as one information file of a directory disc: the first byte
// chooses which (VIDEO_TS.IFO, VTS_01_0.IFO, AUDIO_TS.IFO with an
// AUDIO_PP.IFO beside it, or ATS_01_0.IFO), the rest is its content. For
// the audio manager the body is split where a simple audio manager's
// identifier "DVDAUDIOSAPP" starts (after byte 0): AUDIO_TS.IFO before it,
// AUDIO_PP.IFO from it; without one both files get the whole body.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "alloc_bound.hpp"
#include "fuzz_common.hpp"
#include "ifo_print/print_internal.hpp"

namespace {

const char *const kNames[] = {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_0.IFO",
                              "AUDIO_TS/AUDIO_TS.IFO", "AUDIO_TS/ATS_01_0.IFO",
                              "AUDIO_TS/AUDIO_PP.IFO", nullptr};
const char *const kFolders[] = {"VIDEO_TS", "AUDIO_TS", nullptr};
zuru_fuzz::ScratchTree g_tree{"ifo", kFolders, kNames, {}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  if (size < 1)
    return 0;
  const int kind = data[0] % 4;
  const uint8_t *body = data + 1;
  const size_t n = size - 1;
  const std::string &dir = zuru_fuzz::scratch_dir(g_tree);
  zuru_fuzz::scratch_clear(g_tree);
  size_t first = n;
  if (kind == 2) {
    static const char kSamg[] = "DVDAUDIOSAPP";
    const size_t id = sizeof kSamg - 1;
    for (size_t i = 1; i + id <= n; ++i)
      if (std::memcmp(body + i, kSamg, id) == 0) {
        first = i;
        break;
      }
    if (first < n)
      zuru_fuzz::write_file(dir + "/AUDIO_TS/AUDIO_PP.IFO", body + first, n - first);
    else
      zuru_fuzz::write_file(dir + "/AUDIO_TS/AUDIO_PP.IFO", body, n);
  }
  zuru_fuzz::write_file(dir + "/" + kNames[kind], body, first);

  const bool audio = kind >= 2;
  // No file of the disc is longer than the input: neither may any single
  // allocation be (alloc_bound.hpp).
  zuru_fuzz::start_allocation_watch();
  dvd_disc_t *disc = audio ? DVDOpenAudio(nullptr, &zuru_fuzz::kQuiet, dir.c_str())
                           : DVDOpen2(nullptr, &zuru_fuzz::kQuiet, dir.c_str());
  if (disc == nullptr)
    return 0;
  const int title = kind % 2;
  // The dump of the handle as ifoOpen filled it (what ifo_print prints,
  // without its second open parsing the same bytes again); ifo_print
  // itself where the file cannot be opened.
  if (ifo_info_t *ifo = ifoOpen(disc, title)) {
    zuru::print::ifo_handle(ifo);
    zuru_fuzz::read_every_table(ifo);
    ifoClose(ifo);
  } else {
    ifo_print(disc, title);
  }
  if (ifo_info_t *ifo = title == 0 ? ifoOpenVMGI(disc) : ifoOpenVTSI(disc, title)) {
    zuru_fuzz::read_every_table(ifo);
    ifoClose(ifo);
  }
  unsigned char id[16];
  DVDDiscID(disc, id);
  DVDClose(disc);
  zuru_fuzz::check_allocation_bound(n);
  return 0;
}
