# Program chains, chain tables, search pointers, cell addresses, VOBU maps.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ifo_pgc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_pgcit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_srpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_cells.cpp)
