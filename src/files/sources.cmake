# SPDX-License-Identifier: MIT
# Opening a disc, its files by domain, and reading them.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/disc_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_path.cpp)
