# SPDX-License-Identifier: MIT
zuru_test(spu_test
  ${CMAKE_CURRENT_LIST_DIR}/spu_assemble_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spu_unit_test.cpp)
