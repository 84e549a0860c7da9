# SPDX-License-Identifier: MIT
# ifoOpen of a 99-title x 99-chapter title set, and its record decoders
# against the field-at-a-time ones they replaced.
zuru_bench(ifo_open_bench ${CMAKE_CURRENT_LIST_DIR}/ifo_open_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_chains_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_mgr_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/memory_stream.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/capture_log.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
