# SPDX-License-Identifier: MIT
zuru_test(identity_test ${CMAKE_CURRENT_LIST_DIR}/identity_test.cpp)
