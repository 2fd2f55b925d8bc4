# The play scene's named events.
list(APPEND GAME_SOURCES
  events/GameEvents.cpp
)
