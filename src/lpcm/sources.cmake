# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lpcm.cpp)
