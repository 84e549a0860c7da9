# SPDX-License-Identifier: MIT
# The inspector's report page against opening the disc and its catalogue.
if(TARGET zurudovoru-cli)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  set(zuru_tool_dir ${PROJECT_SOURCE_DIR}/tools/zurudovoru)
  zuru_bench(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp
    ${zuru_tool_dir}/report.cpp ${zuru_tool_dir}/sha256.cpp ${zuru_tool_dir}/map.cpp
    ${zuru_tool_dir}/graph.cpp ${zuru_tool_dir}/pictures.cpp ${zuru_tool_dir}/cmd_commands.cpp
    ${zuru_tool_dir}/cmd_play.cpp ${zuru_tool_dir}/inspect.cpp ${zuru_tool_dir}/output.cpp
    ${zuru_tool_dir}/rescue.cpp ${zuru_tool_dir}/title_reader.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/catalog_disc.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/ifo_chains_builder.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/ifo_mgr_builder.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/ifo_builder.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/capture_log.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/udf_image.cpp)
  target_link_libraries(report_bench PRIVATE CLI11::CLI11 nlohmann_json::nlohmann_json)
  target_compile_options(report_bench PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endif()
