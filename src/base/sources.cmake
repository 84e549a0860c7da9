# SPDX-License-Identifier: MIT
# The allocation point, the version, logging, MD5 and printable disc text.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/alloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/md5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp)
