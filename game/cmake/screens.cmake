# The screens around the runs (title, stage select, result and help) and the table of scene
# makers through which they and the play scene change scenes.
list(APPEND GAME_SOURCES
  navigation/Navigation.cpp
  screens/TitleLayer.cpp
  screens/SelectStageLayer.cpp
  screens/ClearLayer.cpp
  screens/HelpLayer.cpp
)
