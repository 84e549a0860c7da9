# SPDX-License-Identifier: MIT
zuru_test(bitreader_test ${CMAKE_CURRENT_LIST_DIR}/bitreader_test.cpp)
