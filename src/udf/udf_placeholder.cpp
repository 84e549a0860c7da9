// Placeholder until the UDF reader lands: finds nothing.
#include "disc/disc_internal.hpp"
#include "zurudovoru/udf.h"

namespace zuru {
void UDFCacheFree(udf_cache_t *) {}
} // namespace zuru

extern "C" {
ZURU_API uint32_t UDFFindFile(dvd_disc_t *, const char *, uint32_t *filesize) {
  if (filesize != nullptr)
    *filesize = 0;
  return 0;
}
ZURU_API int UDFGetVolumeIdentifier(dvd_disc_t *, char *, unsigned int) { return 0; }
ZURU_API int UDFGetVolumeSetIdentifier(dvd_disc_t *, uint8_t *, unsigned int) { return 0; }
}
