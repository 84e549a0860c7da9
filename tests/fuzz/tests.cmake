# SPDX-License-Identifier: MIT
# Every build replays the fuzz regression inputs and the seed corpus
# through the fuzz targets' entry points (no libFuzzer needed).
foreach(target image ifo nav catalog vm lpcm spu)
  add_executable(fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE zurudovoru_static zuru_warnings)
  add_test(NAME fuzz_replay_${target}
    COMMAND fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/regressions/${target}
            ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target}
            $<$<STREQUAL:${target},catalog>:${PROJECT_SOURCE_DIR}/fuzz/corpus/image>
            $<$<OR:$<STREQUAL:${target},image>,$<STREQUAL:${target},catalog>>:${ZURU_SAMPLE_DIR}/sample.iso>)
  # Every build: the targets abort when an input makes a single allocation
  # above twice its medium plus 1 MiB (fuzz/alloc_bound.hpp). In the
  # sanitizer builds, ASan also refuses any allocation above 1 GiB, so that
  # even a target run on a medium of unknown size stays bounded; the other
  # builds ignore the variable.
  set_tests_properties(fuzz_replay_${target} PROPERTIES ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=string_append::max_allocation_size_mb=1024")
endforeach()
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(fuzz_replay_catalog PRIVATE nlohmann_json::nlohmann_json)

# Writes the seed corpus from the test builders (not a test; see the
# program's header).
add_executable(fuzz_make_seeds ${CMAKE_CURRENT_LIST_DIR}/make_seeds.cpp)
target_link_libraries(fuzz_make_seeds PRIVATE zuru_test_support zuru_warnings)
