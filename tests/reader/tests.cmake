# SPDX-License-Identifier: MIT
zuru_test(reader_test
  ${CMAKE_CURRENT_LIST_DIR}/reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nav_packs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bad_blocks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_map_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scramble_test.cpp)
