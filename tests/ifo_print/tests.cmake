# SPDX-License-Identifier: MIT
zuru_test(dump_test
  ${CMAKE_CURRENT_LIST_DIR}/time_attr_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pgc_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_print_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_print_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostile_text_test.cpp)
zuru_test(dump_sources_test ${CMAKE_CURRENT_LIST_DIR}/disc_text_sources_test.cpp)
target_compile_definitions(dump_sources_test PRIVATE ZURU_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
