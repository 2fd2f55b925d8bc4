# The stage layer: loading, objects, scrolling and collision.
list(APPEND GAME_SOURCES
  stage/GameMapLayer.cpp
  stage/GameMapLayerCollision.cpp
  stage/GameMapLayerLoading.cpp
  stage/GameMapLayerObjects.cpp
  stage/GameMapLayerScroll.cpp
  stage/MapObjectValues.cpp
)
