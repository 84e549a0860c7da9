list(APPEND ZURU_SOURCES ${CMAKE_CURRENT_LIST_DIR}/udf_placeholder.cpp)
