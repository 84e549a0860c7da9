# Navigation commands: the disassembler and the machine that plays a disc's
# commands; the builder of discs with commands and menus.
target_sources(zuru_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/command_disc.cpp)
zuru_test(vm_test
  ${CMAKE_CURRENT_LIST_DIR}/disasm_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_disc_test.cpp)
