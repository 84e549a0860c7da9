# SPDX-License-Identifier: MIT
# IFO handle, open/close, check reporting, management tables, stream
# attributes.
zuru_test(ifo_core_test
  ${CMAKE_CURRENT_LIST_DIR}/core_attributes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_mat_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_open_test.cpp)
