# SPDX-License-Identifier: MIT
# The device layer: opening files, reading whole blocks, and the host calls
# failing underneath (scripted through support/system_calls.hpp).
zuru_test(device_test ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp)

# No host file call bypasses the table the tests script.
add_test(NAME host_calls_through_table
  COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:zurudovoru_static>
          -P ${CMAKE_CURRENT_LIST_DIR}/check_host_calls.cmake)
