// SPDX-License-Identifier: MIT
// Shared fixture of the manager table tests: a directory-tree disc holding
// one built information file, opened with only its management table, so
// that a test runs one table reader on it and sees that reader's messages
// alone.
#pragma once

#include <gtest/gtest.h>

#include "base/alloc.hpp"
#include "ifo_read/core_fixture.hpp"
#include "support/ifo_mgr_builder.hpp"

namespace zuru_mgr_test {

using zuru_core_test::check_texts;

struct IfoDisc : zuru_core_test::TreeDisc {
  zuru_core_test::IfoPtr ifo;

  // The manager (title 0) or a title set built in `file`, opened with its
  // management table only; the log starts empty.
  ifo_info_t *open_file(int title, const zuru_test::IfoCanvas &file) {
    put(title, zuru_test::InfoPair(file));
    open();
    ifo.reset(title == 0 ? ifoOpenVMGI(disc.get()) : ifoOpenVTSI(disc.get(), title));
    EXPECT_NE(ifo, nullptr) << log.dump();
    log.clear();
    return ifo.get();
  }
};

// Runs a reader that must fail and checks that it left nothing allocated.
template <typename Read> int read_expecting_no_leak(Read read, ifo_info_t *ifo) {
  const int64_t before = zuru::testing::live_allocations();
  int r = read(ifo);
  if (r == 0) {
    EXPECT_EQ(zuru::testing::live_allocations(), before) << "a failed read kept memory";
  }
  return r;
}

} // namespace zuru_mgr_test
