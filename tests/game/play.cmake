# The play scene: the game scene, touch input, the pause and loading overlay, play-throughs and
# the practice log and its stored record.
vornack_add_test(game_play_tests
  ${CMAKE_CURRENT_LIST_DIR}/play/InputLayerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/PlayThroughTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/GameSceneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/PauseLayerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/PracticeLogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/PracticeRecordTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play/GhostRunTest.cpp
)
