# SPDX-License-Identifier: MIT
zuru_bench(md5_bench ${CMAKE_CURRENT_LIST_DIR}/md5_bench.cpp)
