# SPDX-License-Identifier: MIT
# Reads, bytes and seeks of an inspector's work on a disc, cache on and off.
zuru_bench(io_bench ${CMAKE_CURRENT_LIST_DIR}/io_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_chains_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
target_link_libraries(io_bench PRIVATE ${CMAKE_DL_LIBS})
