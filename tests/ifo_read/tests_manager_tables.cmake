# SPDX-License-Identifier: MIT
# Time maps, parental management, title set attributes and text data.
zuru_test(ifo_mgr_test
  ${CMAKE_CURRENT_LIST_DIR}/mgr_tmapt_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mgr_ptl_mait_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mgr_vts_atrt_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mgr_txtdt_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mgr_sample_test.cpp)
