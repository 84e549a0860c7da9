# SPDX-License-Identifier: MIT
# The device layer: opening files, reading whole blocks, and the host calls
# failing underneath (scripted through support/system_calls.hpp).
zuru_test(device_test ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp)
