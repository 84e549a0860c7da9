# Every build replays the fuzz regression inputs and the seed corpus
# through the fuzz targets' entry points (no libFuzzer needed).
foreach(target image ifo nav)
  add_executable(fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE zurudovoru_static zuru_warnings)
  add_test(NAME fuzz_replay_${target}
    COMMAND fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/regressions/${target}
            ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target}
            $<$<STREQUAL:${target},image>:${ZURU_SAMPLE_DIR}/sample.iso>)
endforeach()

# Writes the seed corpus from the test builders (not a test; see the
# program's header).
add_executable(fuzz_make_seeds ${CMAKE_CURRENT_LIST_DIR}/make_seeds.cpp)
target_link_libraries(fuzz_make_seeds PRIVATE zuru_test_support zuru_warnings)
