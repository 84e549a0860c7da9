# Every build replays the fuzz regression inputs and the seed corpus
# through the fuzz targets' entry points (no libFuzzer needed).
foreach(target image ifo nav catalog vm)
  add_executable(fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE zurudovoru_static zuru_warnings)
  add_test(NAME fuzz_replay_${target}
    COMMAND fuzz_replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/regressions/${target}
            ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target}
            $<$<STREQUAL:${target},catalog>:${PROJECT_SOURCE_DIR}/fuzz/corpus/image>
            $<$<OR:$<STREQUAL:${target},image>,$<STREQUAL:${target},catalog>>:${ZURU_SAMPLE_DIR}/sample.iso>)
  # In the sanitizer builds a single allocation above 1 GiB is a finding: a
  # length taken from a damaged disc must not decide one. (The largest an
  # image can rightly ask for is the disc identifier's copy of an
  # information file, whose UDF extent holds at most 1 GiB.) The other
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
