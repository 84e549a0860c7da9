# SPDX-License-Identifier: MIT
# The C++ layer: behaviour on the sample, and misuses that must not compile.
zuru_test(cpp_wrapper_test ${CMAKE_CURRENT_LIST_DIR}/cpp_wrapper_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpp_catalog_test.cpp)

# Compile-fail cases, compiled at configure time: case 0 (the well-formed
# uses) must compile, every other case must not. A failure stops the
# configuration, so CI cannot miss it. Editing the header reruns them.
set(zuru_misuse_cases
  "1: DVDClose on a Disc"
  "2: a Disc converted to dvd_disc_t *"
  "3: a Disc copied"
  "4: an Ifo opened on a raw disc pointer"
  "5: a read into read-only bytes"
  "6: a File opened on a Result<Disc>"
  "7: DVDCloseFile on a File"
  "8: a File copied")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/include/zurudovoru/zurudovoru.hpp
  ${CMAKE_CURRENT_LIST_DIR}/cpp_misuse.cpp)
foreach(misuse IN ITEMS "0: the well-formed uses" LISTS zuru_misuse_cases)
  string(REGEX MATCH "^[0-9]+" n "${misuse}")
  try_compile(zuru_misuse_compiles ${CMAKE_CURRENT_BINARY_DIR}/cpp_misuse/${n}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpp_misuse.cpp
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/include"
    COMPILE_DEFINITIONS -DZURU_MISUSE=${n}
    CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
    OUTPUT_VARIABLE zuru_misuse_output)
  if(n EQUAL 0 AND NOT zuru_misuse_compiles)
    message(FATAL_ERROR "zurudovoru.hpp: ${misuse} do not compile:\n${zuru_misuse_output}")
  elseif(NOT n EQUAL 0 AND zuru_misuse_compiles)
    message(FATAL_ERROR "zurudovoru.hpp: misuse ${misuse} compiles")
  endif()
endforeach()
message(STATUS "zurudovoru.hpp: 8 misuses refused at compile time")

# find_package(zurudovoru 0.N) accepts only 0.N.x while the major version is 0.
add_test(NAME package_version
  COMMAND ${CMAKE_COMMAND} -DVERSION_FILE=${PROJECT_BINARY_DIR}/zurudovoruConfigVersion.cmake
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/check_package_version.cmake)
