# SPDX-License-Identifier: MIT
# DVD-Audio tables and the whole DVD-Audio disc.
zuru_test(ifo_audio_test
  ${CMAKE_CURRENT_LIST_DIR}/audio_tables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_tracks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_disc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_image_test.cpp)
