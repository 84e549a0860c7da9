# SPDX-License-Identifier: MIT
# ifoOpen of every title set against the number of sets (10, 33, 99).
zuru_bench(sets_bench ${CMAKE_CURRENT_LIST_DIR}/sets_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/memory_stream.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/capture_log.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
