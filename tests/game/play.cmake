# The play scene: game scene, game layer and touch input, pause and loading overlay, screen
# metrics and image buttons, and the saved best scores.
vornack_add_test(play_tests
  ${CMAKE_CURRENT_LIST_DIR}/play/PlayWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/input_layer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/best_score_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/practice_log_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/play_records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/play_through_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/game_scene_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/pause_layer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/menu_item_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/screen_metrics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/course_view_test.cpp
)
