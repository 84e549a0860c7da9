# SPDX-License-Identifier: MIT
# Title PGCIT reads with many distinct chains (sharing detection scales).
zuru_bench(chains_bench ${CMAKE_CURRENT_LIST_DIR}/chains_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_chains_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
