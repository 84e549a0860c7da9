# SPDX-License-Identifier: MIT
# The disc catalogue against the plain opens of the files it reads.
zuru_bench(catalog_bench ${CMAKE_CURRENT_LIST_DIR}/catalog_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/catalog_disc.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_chains_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_mgr_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/capture_log.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/memory_stream.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
