# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/spu_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spu_demux.cpp)
