# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/spu_assemble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spu_unit.cpp)
