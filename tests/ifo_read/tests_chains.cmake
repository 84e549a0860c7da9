# SPDX-License-Identifier: MIT
# Program chains, chain tables, title and part-of-title search pointers,
# cell address tables and VOBU maps.
zuru_test(ifo_chains_test
  ${CMAKE_CURRENT_LIST_DIR}/chains_pgc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chains_pgcit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chains_srpt_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chains_cells_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chains_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chains_records_test.cpp)
