# SPDX-License-Identifier: MIT
# The ISO 9660 file system of images that carry no UDF one.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/iso_find.cpp)
