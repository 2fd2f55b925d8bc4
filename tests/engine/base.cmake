# The engine's base: logging, files, the saved store, values, numbers and property lists.
vornack_add_test(engine_base_tests
  ${CMAKE_CURRENT_LIST_DIR}/base/LogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base/FileUtilsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base/UserDefaultTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base/ValueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base/NumberTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base/DeterministicMathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base/PlistReaderTest.cpp
)
target_link_libraries(engine_base_tests PRIVATE SQLite::SQLite3 SDL2::SDL2 ZLIB::ZLIB)
