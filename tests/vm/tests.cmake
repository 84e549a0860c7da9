# SPDX-License-Identifier: MIT
# Navigation commands: the disassembler and the machine that plays a disc's
# commands (its disc builder is tests/support/command_disc).
zuru_test(vm_test
  ${CMAKE_CURRENT_LIST_DIR}/disasm_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_disc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/first_played_test.cpp)
