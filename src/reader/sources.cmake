# SPDX-License-Identifier: MIT
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/catalog_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nav_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reader_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scramble.cpp)
