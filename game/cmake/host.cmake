# The bridge to the host activity: the host interface, the calls the game makes, and a recording host.
list(APPEND GAME_SOURCES
  host/platform_bridge.cpp
)
