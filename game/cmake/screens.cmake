# The screens around the runs: title, stage select, result and help.
list(APPEND GAME_SOURCES
  screens/TitleLayer.cpp
  screens/SelectStageLayer.cpp
  screens/ClearLayer.cpp
  screens/HelpLayer.cpp
)
