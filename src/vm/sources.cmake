# SPDX-License-Identifier: MIT
# Navigation commands: decoding, disassembly, and the machine that runs a
# disc's commands the way a player does.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disasm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cmd_target.cpp)
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/menu_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_registers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_resume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/first_played.cpp)
