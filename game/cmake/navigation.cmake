# The table of scene makers between the play scene and the screens.
list(APPEND GAME_SOURCES
  navigation/Navigation.cpp
)
