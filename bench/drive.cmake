# SPDX-License-Identifier: MIT
# Simulated drive time of the inspector's commands against the physical floor.
zuru_bench(drive_sim ${CMAKE_CURRENT_LIST_DIR}/drive_sim.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
target_link_libraries(drive_sim PRIVATE ${CMAKE_DL_LIBS})
