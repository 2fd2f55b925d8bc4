# The player and the scripted enemies.
list(APPEND GAME_SOURCES
  actors/GameEnemy.cpp
  actors/GameObject.cpp
  actors/GamePlayer.cpp
)
