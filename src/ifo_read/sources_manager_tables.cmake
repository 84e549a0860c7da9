list(APPEND ZURU_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ifo_tmapt.cpp ${CMAKE_CURRENT_LIST_DIR}/ifo_ptl_mait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_vts_atrt.cpp ${CMAKE_CURRENT_LIST_DIR}/ifo_txtdt.cpp)
