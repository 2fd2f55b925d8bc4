# The screens around the runs: title and help, the settings page, stage select and result, slow
# runs around the play scene, and their layout at every screen shape.
vornack_add_test(game_screens_tests
  ${CMAKE_CURRENT_LIST_DIR}/screens/TitleHelpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/SelectResultTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/SettingsPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/SlowRunScreensTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/ScreenLayoutTest.cpp
)
