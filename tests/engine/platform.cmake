# Logging, files, the saved store and the platform loops.
vornack_add_test(platform_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/platform/LogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/FileUtilsTest.cpp
)
vornack_add_test(platform_store_tests
  ${CMAKE_CURRENT_LIST_DIR}/platform/UserDefaultTest.cpp
)
target_link_libraries(platform_store_tests PRIVATE SQLite::SQLite3)
vornack_add_test(platform_loop_tests
  ${CMAKE_CURRENT_LIST_DIR}/platform/PlatformLoopTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/WindowLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/FramePacerTest.cpp
)
target_link_libraries(platform_loop_tests PRIVATE SDL2::SDL2)
