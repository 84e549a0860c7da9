# SPDX-License-Identifier: MIT
# The Python package's builder discs, written by a helper program that
# scripts/ci-python.sh runs (it is not a test itself).
add_executable(python_discs ${CMAKE_CURRENT_LIST_DIR}/python_discs.cpp)
target_link_libraries(python_discs PRIVATE zuru_test_support zuru_warnings)
