# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/nav_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nav_pci.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nav_dsi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_split.cpp)
