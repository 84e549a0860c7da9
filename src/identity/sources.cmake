# SPDX-License-Identifier: MIT
# The disc identifier and the volume names.
list(APPEND ZURU_SOURCES ${CMAKE_CURRENT_LIST_DIR}/identity.cpp)
