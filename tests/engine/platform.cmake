# The platform loops, the window layout and the frame pacer.
vornack_add_test(engine_platform_tests
  ${CMAKE_CURRENT_LIST_DIR}/platform/PlatformLoopTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/WindowLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/FramePacerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/ShortTimeSlicesTest.cpp
)
target_link_libraries(engine_platform_tests PRIVATE SDL2::SDL2)
