# The UDF reader; the UDF image builder shared by every image-mode test.
target_sources(zuru_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/udf_image.cpp)
zuru_test(udf_test
  ${CMAKE_CURRENT_LIST_DIR}/udf_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_lookup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udf_cache_test.cpp)
