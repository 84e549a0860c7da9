# SPDX-License-Identifier: MIT
# Separate discs on separate threads (see thread_stress.cpp). The program
# needs only the static library, so that the ThreadSanitizer build of CI
# compiles nothing else (scripts/ci-threads.sh).
find_package(Threads REQUIRED)
add_executable(thread_stress ${CMAKE_CURRENT_LIST_DIR}/thread_stress.cpp)
target_link_libraries(thread_stress PRIVATE zurudovoru_static Threads::Threads zuru_warnings)
target_compile_definitions(thread_stress PRIVATE ZURU_TEST_DATA="${ZURU_SAMPLE_DIR}")
add_test(NAME thread_stress COMMAND thread_stress)
