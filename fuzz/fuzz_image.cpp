// The input as a whole disc image read through the stream callbacks, then
// every lookup and open a player makes on it.
#include "fuzz_common.hpp"

namespace {

void walk(dvd_disc_t *disc) {
  static const char *const names[] = {
      "/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VIDEO_TS.BUP", "/VIDEO_TS/VIDEO_TS.VOB",
      "/VIDEO_TS/VTS_01_0.IFO", "/VIDEO_TS/VTS_01_1.VOB", "/AUDIO_TS/AUDIO_TS.IFO",
      "/AUDIO_TS/AUDIO_PP.IFO", "/AUDIO_TS/ATS_01_0.IFO", "/NO/SUCH/FILE"};
  for (const char *n : names) {
    uint32_t size = 0;
    UDFFindFile(disc, n, &size);
  }
  char volid[33];
  unsigned char volset[128];
  DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  unsigned char id[16];
  DVDDiscID(disc, id);

  int sets = 0;
  if (ifo_info_t *mgr = ifoOpen(disc, 0)) {
    if (mgr->vmgi_mat != nullptr)
      sets = mgr->vmgi_mat->vmg_nr_of_title_sets;
    else if (mgr->amgi_mat != nullptr)
      sets = mgr->amgi_mat->amg_nr_of_title_sets;
    ifoClose(mgr);
  }
  if (sets > 3)
    sets = 3; // each title set is opened the same way; three show it
  ifo_print(disc, 0);
  for (int t = 1; t <= sets; ++t) {
    if (ifo_info_t *vts = ifoOpen(disc, t))
      ifoClose(vts);
    ifo_print(disc, t);
  }
  if (dvd_file_t *f = DVDOpenFile(disc, 1, DVD_DOMAIN_TITLE_VOBS)) {
    unsigned char block[DVD_BLOCK_LEN];
    QuillonBlocks(f, 0, 1, block);
    DVDCloseFile(f);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  for (int audio = 0; audio < 2; ++audio) {
    zuru_fuzz::Bytes bytes{data, size, 0};
    dvd_stream_cb cb{zuru_fuzz::seek_cb, zuru_fuzz::read_cb};
    dvd_disc_t *disc = audio ? DVDOpenStreamAudio(&bytes, &zuru_fuzz::kQuiet, &cb)
                             : DVDOpenStream2(&bytes, &zuru_fuzz::kQuiet, &cb);
    if (disc == nullptr)
      continue;
    walk(disc);
    DVDClose(disc);
  }
  return 0;
}
