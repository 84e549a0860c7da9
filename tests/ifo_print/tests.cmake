zuru_test(dump_test
  ${CMAKE_CURRENT_LIST_DIR}/time_attr_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pgc_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_print_sample_test.cpp)
