# SPDX-License-Identifier: MIT
# The disc catalogue: the model on the sample and on builder discs, the
# ranking, the JSON document, the disc identifier, allocation failure.
find_package(nlohmann_json 3 REQUIRED)
zuru_test(catalog_test
  ${CMAKE_CURRENT_LIST_DIR}/catalog_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_titles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_streams_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_rank_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_relations_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_discs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_json_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_alloc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_first_played_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_identity_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_chapters_test.cpp)
target_link_libraries(catalog_test PRIVATE nlohmann_json::nlohmann_json)
