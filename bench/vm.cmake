# SPDX-License-Identifier: MIT
# A player's run to the first title on the sample and a 99-title disc.
zuru_bench(vm_bench ${CMAKE_CURRENT_LIST_DIR}/vm_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/command_disc.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_chains_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_mgr_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/nav_packet.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
