# SPDX-License-Identifier: MIT
zuru_test(subpicture_test ${CMAKE_CURRENT_LIST_DIR}/spu_demux_test.cpp)
