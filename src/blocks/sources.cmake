# SPDX-License-Identifier: MIT
# The block input layer and the disc record's image-mode block read.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disc_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bad_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_map.cpp)
