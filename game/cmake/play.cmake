# The play scene: the scene of a run, the play layer and touch input, the pause and loading
# overlay, the random source.
list(APPEND GAME_SOURCES
  play/GameLayer.cpp
  play/GameScene.cpp
  play/GameSceneEnd.cpp
  play/GameScenePause.cpp
  play/GhostRecorder.cpp
  play/GhostRun.cpp
  play/InputLayer.cpp
  play/ModalLayer.cpp
  play/PauseLayer.cpp
  play/PracticeLog.cpp
  play/PracticeRecord.cpp
  play/PracticeRun.cpp
  play/RandomSource.cpp
  play/TouchPoint.cpp
)
