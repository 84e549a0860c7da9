# SPDX-License-Identifier: MIT
# The sub-picture scan of a long title against a pread of the same blocks.
zuru_bench(subpicture_bench ${CMAKE_CURRENT_LIST_DIR}/subpicture_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp)
target_link_libraries(subpicture_bench PRIVATE zuru_test_support)
