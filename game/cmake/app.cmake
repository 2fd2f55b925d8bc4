# The application: launch, lifecycle and the first scene, and the scene makers it registers.
list(APPEND GAME_SOURCES
  app/GameApplication.cpp
  app/GameScreens.cpp
)
