// SPDX-License-Identifier: MIT
// Text data manager information (TXTDT_MGI) of the video manager IFO, at
// sector vmgi_mat->txtdt_mgi.
//
//   offset size field
//   0      12   disc name
//   12      2   reserved
//   14      2   number of language units
//   16      4   offset of the last byte of the text data
//
// Only these 20 bytes are loaded, exactly as they stand in the file (disc
// byte order). Nothing in them is converted, checked or followed: the
// language units behind the header are not read, so no offset or count in
// it is ever trusted.
#include "base/alloc.hpp"
#include "blocks/disc_log.hpp"
#include "ifo_read/ifo_internal.hpp"
#include "ifo_read/ifo_readers.hpp"

extern "C" {

ZURU_API int ifoRead_TXTDT_MGI(ifo_info_t *ifo) {
  if (ifo == nullptr || ifo->vmgi_mat == nullptr)
    return 0;
  if (ifo->vmgi_mat->txtdt_mgi == 0)
    return 1; // no text data: the member is left as it is
  ifoFree_TXTDT_MGI(ifo);

  if (!zuru::ifo::seek_to(ifo, static_cast<uint64_t>(ifo->vmgi_mat->txtdt_mgi) * DVD_BLOCK_LEN))
    return 0;
  txtdt_mgi_t *txtdt_mgi = zuru::alloc_zeroed<txtdt_mgi_t>();
  if (txtdt_mgi == nullptr)
    return 0;
  if (!zuru::ifo::read_bytes(ifo, txtdt_mgi->bytes, TXTDT_MGI_SIZE)) {
    zuru::log_disc(ifo->disc, DVD_LOGGER_LEVEL_ERROR, "Unable to read TXTDT_MGI.");
    zuru::mem_free(txtdt_mgi);
    return 0;
  }
  ifo->txtdt_mgi = txtdt_mgi;
  return 1;
}

ZURU_API void ifoFree_TXTDT_MGI(ifo_info_t *ifo) {
  if (ifo == nullptr)
    return;
  zuru::mem_free(ifo->txtdt_mgi);
  ifo->txtdt_mgi = nullptr;
}

} // extern "C"
