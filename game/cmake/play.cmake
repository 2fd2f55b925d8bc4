# The play scene: the scene of a run, the play layer and touch input, the pause and loading
# overlay, the random source; and the presentation kit's screen metrics and image buttons.
list(APPEND GAME_SOURCES
  play/RandomSource.cpp
  play/ModalLayer.cpp
  play/PauseLayer.cpp
  play/TouchPoint.cpp
  play/InputLayer.cpp
  play/GameLayer.cpp
  play/GameScene.cpp
  play/GameSceneEnd.cpp
  play/GameScenePause.cpp
  play/PracticeLog.cpp
  play/PracticeRun.cpp
  ui/VisibleRect.cpp
  ui/GameViewHelper.cpp
  ui/CommonFunctionLayout.cpp
  ui/MenuItemSpriteFrame.cpp
)
