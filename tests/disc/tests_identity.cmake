zuru_test(identity_test ${CMAKE_CURRENT_LIST_DIR}/md5_test.cpp ${CMAKE_CURRENT_LIST_DIR}/identity_test.cpp)
