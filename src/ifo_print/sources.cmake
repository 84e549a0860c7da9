list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/print_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_attr.cpp)
