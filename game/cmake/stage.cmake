# The run: the event channel, the stage layer, the actors, the saved records, the sound facade
# and the animation and meter helpers.
list(APPEND GAME_SOURCES
  events/GameEvents.cpp
  services/BestScores.cpp
  services/DecimalText.cpp
  services/PrivateUserDefault.cpp
  services/PlayRecords.cpp
  services/SoundManager.cpp
  ui/AnimateCreator.cpp
  ui/MeterSprite.cpp
  ui/CommonFunctionDate.cpp
  ui/CommonFunctionSound.cpp
  ui/CourseView.cpp
  actors/GameObject.cpp
  actors/GameEnemy.cpp
  actors/GamePlayer.cpp
  stage/MapObjectValues.cpp
  stage/GameMapLayer.cpp
  stage/GameMapLayerLoading.cpp
  stage/GameMapLayerObjects.cpp
  stage/GameMapLayerScroll.cpp
  stage/GameMapLayerCollision.cpp
)
