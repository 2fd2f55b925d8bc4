# The screens around the runs: title, stage select, result, help and settings.
list(APPEND GAME_SOURCES
  screens/ClearLayer.cpp
  screens/HelpLayer.cpp
  screens/SelectStageLayer.cpp
  screens/SettingsLayer.cpp
  screens/TitleLayer.cpp
)
