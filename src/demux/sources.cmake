# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/demux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demux_api.cpp)
