# The application: launch, background and foreground, the first scene.
vornack_add_test(game_app_tests
  ${CMAKE_CURRENT_LIST_DIR}/app/GameApplicationTest.cpp
)
