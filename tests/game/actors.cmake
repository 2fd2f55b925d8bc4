# The player and the scripted enemies.
vornack_add_test(game_actors_tests
  ${CMAKE_CURRENT_LIST_DIR}/actors/GamePlayerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actors/GameEnemyTest.cpp
)
