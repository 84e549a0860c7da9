# SPDX-License-Identifier: MIT
# LPCM extraction of a long DVD-Audio track against a plain pread loop over
# the same blocks.
zuru_bench(audio_bench ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/audio_disc.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/disc_tree.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/lpcm_stream.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/pes_pack.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp)
