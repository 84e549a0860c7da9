# SPDX-License-Identifier: MIT
zuru_test(base_test
  ${CMAKE_CURRENT_LIST_DIR}/alloc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_logger_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/md5_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp)
