// SPDX-License-Identifier: MIT
// A disc image held in memory and served through the stream callbacks,
// counting block reads and able to fail chosen blocks.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "support/capture_log.hpp"
#include "zurudovoru/disc.h"

namespace zuru_test {

class MemoryStream {
public:
  explicit MemoryStream(std::vector<uint8_t> image = {});

  dvd_stream_cb *cb() { return &cb_; }
  void *priv() { return this; }
  // A stream disc hands one private pointer to the stream callbacks and to
  // the logger: this logger records into `log`.
  const dvd_log_cb *log_cb() const { return &log_cb_; }
  CaptureLog log;

  std::vector<uint8_t> image;
  // Reads that touch one of these blocks fail with -1.
  std::set<uint64_t> bad_blocks;
  // Reads that touch one of these blocks fail while its count is above
  // zero; each failing read takes one off (a block that a retry recovers).
  std::map<uint64_t, int> flaky_blocks;
  // When set, each read callback returns at most this many bytes.
  int max_chunk = 0;
  // Counters: seek calls, read calls, and the 2048-byte blocks delivered
  // (each block counted once per delivery).
  uint64_t seeks = 0;
  uint64_t reads = 0;
  std::vector<uint64_t> block_reads; // one counter per block of the image
  uint64_t pos = 0;

  uint64_t total_block_reads() const;
  void reset_counts();

private:
  dvd_stream_cb cb_;
  dvd_log_cb log_cb_;
};

} // namespace zuru_test
