# SPDX-License-Identifier: MIT
# The disc catalogue: titles, chapters, cells, streams, menus and audio
# titles as one model built from every information file, its main-title
# ranking, its JSON document and its C API.
list(APPEND ZURU_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rank.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chapters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overview.cpp)
