# The presentation kit: screen metrics, image buttons, frame animations, the meter, the course view
# and the font table.
list(APPEND GAME_SOURCES
  ui/AnimateCreator.cpp
  ui/CommonFunctionDate.cpp
  ui/CommonFunctionLayout.cpp
  ui/CommonFunctionSound.cpp
  ui/CourseView.cpp
  ui/FontFiles.cpp
  ui/GameViewHelper.cpp
  ui/MenuItemSpriteFrame.cpp
  ui/MeterSprite.cpp
  ui/VisibleRect.cpp
)
