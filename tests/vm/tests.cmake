# Navigation commands: the disassembler and the machine that plays a disc's
# commands.
zuru_test(vm_test
  ${CMAKE_CURRENT_LIST_DIR}/disasm_test.cpp)
