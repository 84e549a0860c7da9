# SPDX-License-Identifier: MIT
# Documentation: man pages (scdoc), the bash completion and, on request, the
# API reference (Doxygen, target `docs`).
#   ZURU_BUILD_MAN  AUTO (when scdoc is installed), ON or OFF
set(ZURU_BUILD_MAN AUTO CACHE STRING "Build the man pages with scdoc: AUTO, ON or OFF")
set_property(CACHE ZURU_BUILD_MAN PROPERTY STRINGS AUTO ON OFF)

# Dates in generated pages come from SOURCE_DATE_EPOCH (the packager's, or
# the last commit's), so that they do not change from build to build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZURU_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE ZURU_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    RESULT_VARIABLE zuru_git_result)
  if(NOT zuru_git_result EQUAL 0)
    set(ZURU_SOURCE_DATE_EPOCH "")
  endif()
endif()
set(zuru_date_env)
if(ZURU_SOURCE_DATE_EPOCH)
  set(zuru_date_env SOURCE_DATE_EPOCH=${ZURU_SOURCE_DATE_EPOCH})
endif()

# ---- Man pages. zurudovoru(1) is put together from docs/man/zurudovoru.1/:
# head.scd, then one command-<name>.scd per command in name order, then
# tail.scd, so that a new command is a new file.
if(NOT ZURU_BUILD_MAN STREQUAL "OFF")
  find_program(ZURU_SCDOC scdoc)
  if(NOT ZURU_SCDOC AND ZURU_BUILD_MAN STREQUAL "ON")
    message(FATAL_ERROR "ZURU_BUILD_MAN=ON but scdoc is not installed")
  endif()
endif()
if(ZURU_SCDOC AND NOT ZURU_BUILD_MAN STREQUAL "OFF")
  set(man_src ${PROJECT_SOURCE_DIR}/docs/man)
  file(GLOB man_commands CONFIGURE_DEPENDS ${man_src}/zurudovoru.1/command-*.scd)
  list(SORT man_commands)
  set(man1_parts ${man_src}/zurudovoru.1/head.scd ${man_commands}
    ${man_src}/zurudovoru.1/tail.scd)
  set(man1 ${PROJECT_BINARY_DIR}/man/zurudovoru.1)
  set(man3 ${PROJECT_BINARY_DIR}/man/libzurudovoru.3)
  add_custom_command(OUTPUT ${man1}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env ${zuru_date_env}
      sh -c "cat \"$@\" | \"${ZURU_SCDOC}\" > \"${man1}\"" sh ${man1_parts}
    DEPENDS ${man1_parts} VERBATIM)
  add_custom_command(OUTPUT ${man3}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env ${zuru_date_env}
      sh -c "\"${ZURU_SCDOC}\" < \"$1\" > \"${man3}\"" sh ${man_src}/libzurudovoru.3.scd
    DEPENDS ${man_src}/libzurudovoru.3.scd VERBATIM)
  add_custom_target(man ALL DEPENDS ${man1} ${man3})
  install(FILES ${man3} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  if(TARGET zurudovoru-cli)
    install(FILES ${man1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  endif()
endif()

# ---- Bash completion, where bash-completion looks under a prefix.
if(TARGET zurudovoru-cli)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/zurudovoru/zurudovoru.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME zurudovoru COMPONENT tools)
endif()

# ---- API reference: `cmake --build build --target docs` writes
# build/docs/html/index.html from the public headers' comments. The headers
# use plain C comments; a filter hands them to Doxygen as documentation.
find_package(Doxygen QUIET)
find_package(Python3 QUIET COMPONENTS Interpreter)
if(DOXYGEN_FOUND AND Python3_Interpreter_FOUND)
  set(ZURU_DOXYGEN_FILTER "${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/docs/doxygen-filter.py")
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
    COMMAND ${CMAKE_COMMAND} -E env ${zuru_date_env} ${DOXYGEN_EXECUTABLE}
      ${PROJECT_BINARY_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "API reference in ${PROJECT_BINARY_DIR}/docs/html" VERBATIM)
endif()
# Installed with the development files when it was built.
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/ OPTIONAL
  DESTINATION ${ZURU_DOC_DIR}/api COMPONENT development)
