# SPDX-License-Identifier: MIT
if(TARGET zurudovoru-cli)
  find_package(nlohmann_json 3 REQUIRED)
  zuru_test(cli_test ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp)
  target_link_libraries(cli_test PRIVATE nlohmann_json::nlohmann_json)
  zuru_test(copy_cli_test ${CMAKE_CURRENT_LIST_DIR}/copy_cli_test.cpp)
  target_link_libraries(copy_cli_test PRIVATE util)
  foreach(t cli_test copy_cli_test)
    target_compile_definitions(${t} PRIVATE ZURU_CLI_PATH="$<TARGET_FILE:zurudovoru-cli>")
    add_dependencies(${t} zurudovoru-cli)
  endforeach()
  target_compile_definitions(cli_test PRIVATE ZURU_LIB_PATH="$<TARGET_SONAME_FILE:zurudovoru>"
    ZURU_SAMPLE_RELATIVE="${ZURU_SAMPLE_RELATIVE}")
endif()
if(TARGET zurudovoru-cli)
  zuru_test(cli_vm_test ${CMAKE_CURRENT_LIST_DIR}/cli_vm_test.cpp)
  target_link_libraries(cli_vm_test PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(cli_vm_test PRIVATE ZURU_CLI_PATH="$<TARGET_FILE:zurudovoru-cli>")
  add_dependencies(cli_vm_test zurudovoru-cli)
  add_test(NAME commands_documented
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/commands_documented.sh $<TARGET_FILE:zurudovoru-cli>
      ${PROJECT_SOURCE_DIR})
endif()
if(TARGET zurudovoru-cli)
  zuru_test(pictures_test ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp)
  target_compile_definitions(pictures_test PRIVATE ZURU_CLI_PATH="$<TARGET_FILE:zurudovoru-cli>"
    ZURU_PICTURES_DIR="${CMAKE_CURRENT_LIST_DIR}/pictures")
  add_dependencies(pictures_test zurudovoru-cli)
endif()
if(TARGET zurudovoru-cli)
  zuru_test(nav_cli_test ${CMAKE_CURRENT_LIST_DIR}/nav_cli_test.cpp)
  target_compile_definitions(nav_cli_test PRIVATE ZURU_CLI_PATH="$<TARGET_FILE:zurudovoru-cli>"
    ZURU_NAV_DIR="${CMAKE_CURRENT_LIST_DIR}/nav")
  add_dependencies(nav_cli_test zurudovoru-cli)
endif()
# The VobSub writer, read back through ffmpeg when it is installed.
if(TARGET zurudovoru-cli)
  zuru_test(vobsub_test ${CMAKE_CURRENT_LIST_DIR}/vobsub_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/subtitles_cli_test.cpp
    ${PROJECT_SOURCE_DIR}/tools/zurudovoru/vobsub.cpp)
  target_include_directories(vobsub_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/zurudovoru)
  target_link_libraries(vobsub_test PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(vobsub_test PRIVATE ZURU_CLI_PATH="$<TARGET_FILE:zurudovoru-cli>")
  add_dependencies(vobsub_test zurudovoru-cli)
endif()
