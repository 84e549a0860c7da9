# SPDX-License-Identifier: MIT
# The title reader against a plain pread loop over the same title.
zuru_bench(reader_bench ${CMAKE_CURRENT_LIST_DIR}/reader_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp)
