# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/print_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_attr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_pgc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_print.cpp)
