# The presentation kit: frame animations and the meter, image buttons, screen metrics and the
# course view.
vornack_add_test(game_ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/ui/AnimationAndMeterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/MenuItemSpriteFrameTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/ScreenMetricsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/CourseViewTest.cpp
)
