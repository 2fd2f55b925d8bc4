# The run: stage layer, player, enemies, collision, events, records, sound and animation helpers.
vornack_add_test(stage_tests
  ${CMAKE_CURRENT_LIST_DIR}/stage/StageWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/services_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/ui_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/player_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/enemy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/stage_loading_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/stage_scroll_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/stage_ground_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/stage_collision_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/stage_pickup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/stage_run_test.cpp
)
