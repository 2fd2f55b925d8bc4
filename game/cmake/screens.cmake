# The screens around the runs: title, stage select, result and help.
list(APPEND GAME_SOURCES
  screens/ClearLayer.cpp
  screens/HelpLayer.cpp
  screens/SelectStageLayer.cpp
  screens/TitleLayer.cpp
)
