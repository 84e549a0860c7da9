// Placeholder until files and reads land: nothing opens.
#include "disc/disc_internal.hpp"

extern "C" {
ZURU_API dvd_file_t *DVDOpenFile(dvd_disc_t *, int, dvd_domain_t) { return nullptr; }
ZURU_API void DVDCloseFile(dvd_file_t *) {}
ZURU_API int DVDFileStat(dvd_disc_t *, int, dvd_domain_t, dvd_file_stat_t *) { return -1; }
ZURU_API int32_t QuillonBlocks(dvd_file_t *, int32_t, int32_t, unsigned char *) { return -1; }
ZURU_API int32_t DVDFileSeek(dvd_file_t *, int32_t) { return -1; }
ZURU_API int32_t DVDFileSeekForce(dvd_file_t *, int32_t, int32_t) { return -1; }
ZURU_API int64_t QuillonBytes(dvd_file_t *, void *, int64_t) { return -1; }
ZURU_API int32_t DVDFileSize(dvd_file_t *) { return -1; }
}
