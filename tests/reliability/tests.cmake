# SPDX-License-Identifier: MIT
# Whole discs under failure: every allocation of the operations a player
# makes, and the damage real discs get.
zuru_test(reliability_test
  ${CMAKE_CURRENT_LIST_DIR}/alloc_failure_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_equivalence_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/damaged_disc_test.cpp)
