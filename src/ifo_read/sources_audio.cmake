# DVD-Audio tables: audio manager, audio title sets, simple audio manager,
# tracks information and audio titles.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_amgi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_atsi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_samg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_tif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_tt.cpp)
