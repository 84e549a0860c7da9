# SPDX-License-Identifier: MIT
# The per-disc metadata block cache.
zuru_test(blocks_test ${CMAKE_CURRENT_LIST_DIR}/block_cache_test.cpp)
