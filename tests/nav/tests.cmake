zuru_test(nav_test
  ${CMAKE_CURRENT_LIST_DIR}/pci_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsi_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_nav_test.cpp)
target_sources(zuru_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/nav_packet.cpp)
