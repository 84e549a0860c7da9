# SPDX-License-Identifier: MIT
# Information files: the handle, check reporting and management tables;
# program chains, chain tables, search pointers, cell addresses and VOBU
# maps; time maps, parental management, title set attributes and text data;
# the DVD-Audio tables.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ifo_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_vmgi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_vtsi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_pgc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_pgcit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_srpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_cells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_tmapt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_ptl_mait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_vts_atrt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_txtdt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_amgi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_atsi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_samg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_tif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifo_audio_tt.cpp)
