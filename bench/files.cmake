# SPDX-License-Identifier: MIT
# QuillonBlocks throughput against plain pread, path and image mode.
zuru_bench(read_bench ${CMAKE_CURRENT_LIST_DIR}/read_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
