# Files on the disc and reading them; the directory-tree builder.
target_sources(zuru_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/disc_tree.cpp)
zuru_test(disc_files_test
  ${CMAKE_CURRENT_LIST_DIR}/file_open_path_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_open_image_test.cpp)
