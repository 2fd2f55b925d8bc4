list(APPEND GAME_SOURCES
  app/platform_bridge.cpp
)
