// SPDX-License-Identifier: MIT
// Misuses of the C++ layer that must not compile, one per value of
// ZURU_MISUSE; 0 holds the well-formed uses they break, so that a failure
// to compile is the misuse's own and not the file's (tests/api/tests.cmake
// compiles every case with try_compile at configure time).
#include <cstddef>
#include <utility>

#include "zurudovoru/zurudovoru.hpp"

void misuse(zurudovoru::Disc &disc, zurudovoru::File &file) {
  std::byte block[DVD_BLOCK_LEN]{};
  const std::byte read_only[DVD_BLOCK_LEN]{};
  (void)block;
  (void)read_only;
#if ZURU_MISUSE == 0
  DVDClose(nullptr);
  dvd_disc_t *raw = disc.get();
  (void)raw;
  auto ifo = zurudovoru::Ifo::open(disc, 0);
  auto opened = zurudovoru::File::open(zurudovoru::Disc::open("x").value(), 1, DVD_DOMAIN_INFO);
  (void)file.read_blocks(0, block);
  DVDCloseFile(nullptr);
  zurudovoru::File moved_file = std::move(file);
  zurudovoru::Disc moved = std::move(disc);
#elif ZURU_MISUSE == 1
  DVDClose(disc); // the disc would be closed twice
#elif ZURU_MISUSE == 2
  dvd_disc_t *raw = disc; // no implicit conversion to the raw pointer
  (void)raw;
#elif ZURU_MISUSE == 3
  zurudovoru::Disc copy = disc; // one owner per disc
#elif ZURU_MISUSE == 4
  auto ifo = zurudovoru::Ifo::open(disc.get(), 0); // a raw disc cannot be kept alive
#elif ZURU_MISUSE == 5
  (void)file.read_blocks(0, read_only); // reads need writable bytes
#elif ZURU_MISUSE == 6
  // A Result is not a disc: its error must be looked at first.
  auto opened = zurudovoru::File::open(zurudovoru::Disc::open("x"), 1, DVD_DOMAIN_INFO);
#elif ZURU_MISUSE == 7
  DVDCloseFile(file); // the file would be closed twice
#elif ZURU_MISUSE == 8
  zurudovoru::File copy = file; // a copy would close the file twice
#else
#error "unknown ZURU_MISUSE case"
#endif
}
