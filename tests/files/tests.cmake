# SPDX-License-Identifier: MIT
# Opening a disc, its files by domain, and reading them.
zuru_test(disc_open_test ${CMAKE_CURRENT_LIST_DIR}/open_test.cpp)
zuru_test(disc_files_test
  ${CMAKE_CURRENT_LIST_DIR}/file_open_path_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_names_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_open_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system_calls_test.cpp)
