# SPDX-License-Identifier: MIT
zuru_test(lpcm_test
  ${CMAKE_CURRENT_LIST_DIR}/lpcm_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lpcm_disc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extract_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_out_test.cpp)
