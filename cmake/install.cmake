# SPDX-License-Identifier: MIT
# Installation, in three components so that packagers can split them:
#   runtime      the shared library (with its SONAME link) and the licence
#   development  headers, the static library, pkg-config and CMake files,
#                API documentation and examples
#   tools        the inspector, its sample disc, man page and completion
#   cmake --install build --component runtime --prefix /usr
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZURU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zurudovoru)
set(ZURU_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zurudovoru)

# ---- The library
install(TARGETS zurudovoru EXPORT zurudovoruTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zurudovoru
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT zurudovoruTargets NAMESPACE zurudovoru::
  DESTINATION ${ZURU_CMAKE_DIR} COMPONENT development)
# The static library is its own export set, so that its CMake target exists
# exactly when the archive was installed.
if(ZURU_BUILD_STATIC)
  install(TARGETS zurudovoru_static EXPORT zurudovoruStaticTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(EXPORT zurudovoruStaticTargets NAMESPACE zurudovoru::
    DESTINATION ${ZURU_CMAKE_DIR} COMPONENT development)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zurudovoruConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zurudovoruConfig.cmake INSTALL_DESTINATION ${ZURU_CMAKE_DIR})
# Before 1.0 a minor release may change the interface: find_package(zurudovoru
# 0.1) accepts 0.1.x only. From 1.0 on, any later 1.x.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(ZURU_PACKAGE_COMPATIBILITY SameMinorVersion)
else()
  set(ZURU_PACKAGE_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zurudovoruConfigVersion.cmake
  COMPATIBILITY ${ZURU_PACKAGE_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/zurudovoruConfig.cmake
  ${PROJECT_BINARY_DIR}/zurudovoruConfigVersion.cmake
  DESTINATION ${ZURU_CMAKE_DIR} COMPONENT development)

# ---- pkg-config: prefix is the install prefix, which lets pkg-config drop
# /usr/include and /usr/lib as system directories. A relocatable file (one
# that finds its prefix from its own place) only when asked for.
if(ZURU_PKGCONFIG_RELOCATABLE)
  file(RELATIVE_PATH ZURU_PC_UP "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig"
    "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" ZURU_PC_UP "${ZURU_PC_UP}")
  set(ZURU_PC_PREFIX "\${pcfiledir}/${ZURU_PC_UP}")
else()
  set(ZURU_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
# libdir and includedir relative to ${prefix} when they lie under it.
foreach(dir LIBDIR INCLUDEDIR)
  file(RELATIVE_PATH rel "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_${dir}}")
  if(rel MATCHES "^\\.\\./" OR IS_ABSOLUTE "${rel}")
    set(ZURU_PC_${dir} "${CMAKE_INSTALL_FULL_${dir}}")
  else()
    set(ZURU_PC_${dir} "\${prefix}/${rel}")
  endif()
endforeach()
# What a static link needs besides the archive: the C++ runtime of the
# compiler that built it (the C library aside, nothing else).
set(ZURU_PC_LIBS_PRIVATE "-lstdc++")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zurudovoru.pc.in
  ${PROJECT_BINARY_DIR}/zurudovoru.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zurudovoru.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# ---- Documents
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${ZURU_DOC_DIR} COMPONENT runtime)
# The whole examples folder, so that a new example comes along by itself.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${ZURU_DOC_DIR}/examples COMPONENT development)

# ---- The inspector: its sample disc and, on a prefix the dynamic linker does
# not search, a run path from the executable to the library, so that an
# install under ~/.local or /opt runs as it is, and still runs once moved.
if(TARGET zurudovoru-cli)
  install(TARGETS zurudovoru-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(FILES ${ZURU_SAMPLE_DIR}/sample.iso
    DESTINATION ${ZURU_SAMPLE_INSTALL_DIR} COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/inspector.md ${PROJECT_SOURCE_DIR}/docs/navigation.md
    DESTINATION ${ZURU_DOC_DIR} COMPONENT tools)
  set(zuru_system_libdir OFF)
  foreach(dir IN LISTS CMAKE_C_IMPLICIT_LINK_DIRECTORIES CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES
      CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES)
    if(dir STREQUAL CMAKE_INSTALL_FULL_LIBDIR)
      set(zuru_system_libdir ON)
    endif()
  endforeach()
  if(ZURU_INSTALL_RPATH AND NOT zuru_system_libdir)
    file(RELATIVE_PATH rel "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
    set_target_properties(zurudovoru-cli PROPERTIES INSTALL_RPATH "\$ORIGIN/${rel}")
  endif()
endif()
