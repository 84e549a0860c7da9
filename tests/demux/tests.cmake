# SPDX-License-Identifier: MIT
zuru_test(demux_test
  ${CMAKE_CURRENT_LIST_DIR}/demux_test.cpp)
