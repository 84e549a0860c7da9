# SPDX-License-Identifier: MIT
# The demultiplexer against the title reader and a plain pread loop over
# the same title.
zuru_bench(demux_bench ${CMAKE_CURRENT_LIST_DIR}/demux_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp)
