// What the layers above may ask of an open file beyond the public calls.
#pragma once

#include "zurudovoru/disc.h"

namespace zuru {

// True when byte reads of `file` are served from the disc image rather than
// from a whole-file copy or a host file, so that they go on past the file's
// recorded size (the file layer allows it, with a notice). Readers that size
// a table from a field on the disc cannot bound it by the recorded size
// then, and use a ceiling of their own. False for a null file.
bool file_reads_past_size(const dvd_file_t *file);

} // namespace zuru
