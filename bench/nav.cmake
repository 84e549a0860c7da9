# SPDX-License-Identifier: MIT
zuru_bench(nav_bench ${CMAKE_CURRENT_LIST_DIR}/nav_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/nav_packet.cpp)
