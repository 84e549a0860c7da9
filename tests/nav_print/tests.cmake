# SPDX-License-Identifier: MIT
zuru_test(nav_print_test ${CMAKE_CURRENT_LIST_DIR}/nav_print_test.cpp)
