# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/udf_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_dstring.cpp)
