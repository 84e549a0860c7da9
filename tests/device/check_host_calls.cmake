# SPDX-License-Identifier: MIT
# Every host file call the library makes goes through the system-call table
# (src/device/system.hpp), so that tests can fail, interrupt or shorten it:
# no object of the library but the table's own may refer to one directly.
execute_process(COMMAND nm -A -u ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
set(calls
  open open64 openat openat64 creat close
  read pread pread64 preadv preadv64 readv write pwrite pwrite64
  fstat fstat64 __fxstat __fxstat64 stat stat64 __xstat __xstat64 lstat lstat64
  fstatat fstatat64 statx fcntl fcntl64 lseek lseek64 ioctl mmap mmap64
  realpath opendir fdopendir readdir readdir64 closedir scandir
  fopen fopen64 fdopen)
string(REPLACE "\n" ";" lines "${out}")
set(bad "")
set(table_seen FALSE)
foreach(line IN LISTS lines)
  # archive:member:   U symbol[@version]
  if(line MATCHES "^[^:]*:([^:]+):[ \t]+U ([^ @]+)")
    set(member "${CMAKE_MATCH_1}")
    set(sym "${CMAKE_MATCH_2}")
    list(FIND calls "${sym}" idx)
    if(idx EQUAL -1)
      continue()
    endif()
    if(member MATCHES "^system\\.cpp\\.o(bj)?$")
      set(table_seen TRUE)
    else()
      list(APPEND bad "${member}: ${sym}")
    endif()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "host calls made outside the system-call table: ${bad}")
endif()
# A check that finds nothing at all is looking at the wrong file.
if(NOT table_seen)
  message(FATAL_ERROR "no host call found in system.cpp.o: is ${LIB} the library archive?")
endif()
message(STATUS "host calls ok")
