# The stage layer: loading, scrolling, the ground's image, collision, pick-ups and whole runs.
vornack_add_test(game_stage_tests
  ${CMAKE_CURRENT_LIST_DIR}/stage/StageLoadingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/StageScrollTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/StageGroundImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/StageCollisionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/StagePickupTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/StageRunTest.cpp
)
