# SPDX-License-Identifier: MIT
# The ISO 9660 reader, and discs whose files it finds.
zuru_test(iso9660_test
  ${CMAKE_CURRENT_LIST_DIR}/iso_find_test.cpp)
