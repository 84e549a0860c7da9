# SPDX-License-Identifier: MIT
zuru_test(nav_test
  ${CMAKE_CURRENT_LIST_DIR}/pci_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsi_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_nav_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_split_test.cpp)
# The decoders' sources, so that tests can show that each message names the
# line that holds its check.
target_compile_definitions(nav_test PRIVATE ZURU_NAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}/src/nav_read")
