# SPDX-License-Identifier: MIT
# The UDF reader.
zuru_test(udf_test
  ${CMAKE_CURRENT_LIST_DIR}/udf_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_lookup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_cache_test.cpp)
