zuru_test(dump_test
  ${CMAKE_CURRENT_LIST_DIR}/time_attr_print_test.cpp)
