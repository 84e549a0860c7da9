list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ifo_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_vmgi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_vtsi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_open.cpp)
